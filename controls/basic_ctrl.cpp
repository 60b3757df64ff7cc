// The text and image controls' common part.
#include "controls/basic_ctrl.h"

#include "controls/none_border_dlg.h"

namespace {

int MarginOf(int nOffset) { return nOffset == -1 ? 1 : nOffset; }

} // namespace

void CBasicCtrl::RegisterControlClass(const char* szClassName)
{
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.hCursor = LoadCursor(IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = szClassName;
    RegisterClass(&wc);
}

void CBasicCtrl::DrawControl(CDC*) { }

void CBasicCtrl::DrawControlText(Graphics& graphics)
{
    if (!GetText() || !GetTextFont().IsAvailable())
        return;
    const SolidBrush brush(GetTextColor());
    const float x = static_cast<float>(MarginOf(GetTextOffset().x));
    const float y = static_cast<float>(MarginOf(GetTextOffset().y));
    CRect rc;
    GetClientRect(&rc);
    // The whole area from the offset on, not the measured box: the ink of a line may reach beyond
    // that box (overhangs, descenders), and drawing keeps it inside the area it is given.
    const RectF layout{x, y, static_cast<float>(rc.Width()) - 2 * x, static_cast<float>(rc.Height()) - y};
    graphics.DrawString(*GetText(), GetTextFont(), layout, nullptr, brush);
}

void CBasicCtrl::DrawImageSlice(Graphics& graphics)
{
    if (GetSliceWidth() == 0 || GetImageHeight() == 0)
        MeasureImage(GetSliceCount());
    if (!GetImage())
        return;
    const CPoint ptOrigin = GetImageOrigin();
    const CRect rcDest(ptOrigin.x, ptOrigin.y, ptOrigin.x + GetSliceWidth(), ptOrigin.y + GetImageHeight());
    graphics.DrawImage(*GetImage(), rcDest, GetSliceWidth() * GetCurrentSlice(), 0, GetSliceWidth(), GetImageHeight());
}

LRESULT CBasicCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        OnLButtonDown(lParam);
    return CDrawnWindow::WindowProc(message, wParam, lParam);
}

void CBasicCtrl::OnLButtonDown(LPARAM lParam)
{
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(&pt);
    pParent->ScreenToClient(&pt);
    if (pt.y < kDragBandHeight)
        pParent->SendMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), lParam);
}
