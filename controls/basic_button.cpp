// The drawn buttons' common part: class copies, hover tracking, check state and drawing.
#include "controls/basic_button.h"

#include <algorithm>

namespace {

// The pointer must rest this long before the hover look shows.
constexpr DWORD kHoverTime = 1;
// The focus mark keeps clear of the picture's rounded edge; on a small button (a close mark) it
// runs along the edge, where it does not hide the picture.
constexpr int kFocusInset = 3;
// Buttons whose shorter side is below this count as small and get the focus mark on their edge. A
// 20 x 80 button has a shorter side of 20, so its mark is not inset; a 24 x 24 one gets it 3
// pixels in.
constexpr int kSmallButtonSide = 24;

} // namespace

void CBasicButton::RegisterButtonClass(const char* szClassName)
{
    WNDCLASS wc;
    // The copy starts from the platform button class's own registration, so it keeps that class's
    // procedure and styles. If that class cannot be found, nothing is registered.
    if (!GetClassInfo(WC_BUTTON, &wc))
        return;
    wc.lpszClassName = szClassName;
    wc.hCursor = LoadCursor(IDC_HAND);
    AfxRegisterClass(&wc);
}

void CBasicButton::PreSubclassWindow()
{
    // Without the owner-draw type the platform paints the button itself and DrawItem is never
    // asked for.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CBasicButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { DrawButton(lpDrawItemStruct); }

void CBasicButton::OnMouseMoved(UINT, int, int) { }

void CBasicButton::OnMouseLeft() { }

void CBasicButton::OnMouseHovered(UINT, int, int) { }

CButtonLook CBasicButton::LookOf(const DRAWITEMSTRUCT& drawItem) const
{
    // The draw item carries only the ODS_ flags. Hover and check come from the flags that
    // WindowProc keeps.
    return CButtonLook{drawItem.itemState, m_nHover != 0, m_nChecked != 0};
}

void CBasicButton::DrawButton(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // This uses the push-button slice table; CCheckBoxButton picks from the check-box table
    // instead.
    if (lpDrawItemStruct)
        DrawButtonWithSlice(lpDrawItemStruct, SelectButtonSlice(GetSliceCount(), LookOf(*lpDrawItemStruct)));
}

void CBasicButton::DrawButtonWithSlice(LPDRAWITEMSTRUCT lpDrawItemStruct, int nSlice)
{
    CDC* pItemDC = lpDrawItemStruct ? CDC::FromHandle(lpDrawItemStruct->hDC) : nullptr;
    if (!pItemDC)
        return;
    CRect rc;
    GetClientRect(&rc);
    // Everything is composed in a bitmap of client size and copied to the item DC with one BitBlt,
    // so the button never shows half-drawn.
    CDC memoryDC;
    memoryDC.CreateCompatibleDC(pItemDC);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pItemDC, rc.Width(), rc.Height());
    CBitmap* pOld = memoryDC.SelectObject(&bitmap);
    {
        // The Graphics object is scoped, so it is released before the focus mark and the copy use
        // the memory DC.
        Graphics graphics(&memoryDC);
        PaintByMode(GetParent(), this, &graphics, &memoryDC);
        // Slices lie side by side in the strip. With a slice width of 30, slice 2 is taken from
        // source x 60 to 90 and drawn unscaled at the image origin.
        if (nSlice != kNoSlice && GetImage()) {
            const CPoint ptOrigin = GetImageOrigin();
            const CRect rcDest(ptOrigin.x, ptOrigin.y, ptOrigin.x + GetSliceWidth(), ptOrigin.y + GetImageHeight());
            graphics.DrawImage(*GetImage(), rcDest, nSlice * GetSliceWidth(), 0, GetSliceWidth(), GetImageHeight());
        }
        DrawButtonText(&graphics, lpDrawItemStruct);
    }
    // No focus mark while ODS_NOFOCUSRECT is set, even when the button has focus.
    if ((lpDrawItemStruct->itemState & ODS_FOCUS) && !(lpDrawItemStruct->itemState & ODS_NOFOCUSRECT)) {
        CRect rcFocus = rc;
        if (std::min(rc.Width(), rc.Height()) >= kSmallButtonSide)
            rcFocus.DeflateRect(kFocusInset, kFocusInset);
        memoryDC.DrawFocusRect(&rcFocus);
    }
    pItemDC->BitBlt(0, 0, rc.Width(), rc.Height(), &memoryDC, 0, 0, SRCCOPY);
    // The old bitmap goes back in before memoryDC and bitmap are destroyed at the end of scope.
    memoryDC.SelectObject(pOld);
}

void CBasicButton::DrawButtonText(Graphics* pGraphics, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (pGraphics && lpDrawItemStruct)
        DrawTextOfButton(pGraphics, *lpDrawItemStruct, PressedText::Shifted);
}

void CBasicButton::DrawTextOfButton(Graphics* pGraphics, const DRAWITEMSTRUCT& drawItem, PressedText pressed)
{
    if (!GetText() || !GetTextFont().IsAvailable())
        return;
    const std::string& strText = *GetText();
    const SolidBrush brush(GetTextColor());
    RectF bound;
    // The text is measured against an empty layout rectangle, so bound is its natural unwrapped
    // size, which the centring uses.
    pGraphics->MeasureString(strText, GetTextFont(), RectF{}, nullptr, &bound);
    CRect rc;
    GetClientRect(&rc);
    // The text shifts only while the button is held and only for callers that ask for Shifted.
    const bool bPressed = pressed == PressedText::Shifted && (drawItem.itemState & ODS_SELECTED);
    const CPoint pt = ButtonTextOrigin(rc.Size(), bound.Width, bound.Height, GetTextOffset(), bPressed);
    pGraphics->DrawString(strText, GetTextFont(), RectF{static_cast<float>(pt.x), static_cast<float>(pt.y), 0, 0},
                          nullptr, brush);
}

CPoint ButtonTextOrigin(const CSize& client, float fTextWidth, float fTextHeight, const CPoint& ptOffset, bool bPressed)
{
    // Example: with a client width of 100, a text width of 41.7 and an x offset of 0, the width
    // truncates to 41 and x is (100 - 41) / 2 = 29.
    const int x = ptOffset.x != 0 ? ptOffset.x : (client.cx - static_cast<int>(fTextWidth)) / 2;
    const int y = ptOffset.y != 0 ? ptOffset.y : (client.cy - static_cast<int>(fTextHeight)) / 2;
    return bPressed ? CPoint(x + 1, y + 1) : CPoint(x, y);
}

void CBasicButton::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    // Tracking is requested once per stay of the pointer. The flag stays set until WM_MOUSELEAVE
    // clears it.
    if (m_nHover == 0) {
        m_nHover = 1;
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = kHoverTime;
        // A failed request leaves the flag clear, so that the next move asks again.
        m_nHover = _TrackMouseEvent(&track);
    }
    // The hook runs on every move, whether or not tracking was just requested.
    OnMouseMoved(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

LRESULT CBasicButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_MOUSELEAVE:
        // Clearing the flag lets the next move request tracking again. The repaint drops the hover
        // look.
        m_nHover = 0;
        OnMouseLeft();
        Invalidate(TRUE);
        break;
    case WM_MOUSEHOVER:
        OnMouseHovered(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // m_nHover is already set by the move, so this repaint shows the hover slice.
        Invalidate(TRUE);
        break;
    case BM_SETCHECK:
        // Indeterminate counts as checked and any other value as unchecked. Returning here keeps
        // the message from the base class.
        m_nChecked = (wParam == BST_CHECKED || wParam == BST_INDETERMINATE) ? 1 : 0;
        Invalidate(TRUE);
        return 0;
    // Only 1 or 0 comes back, never BST_INDETERMINATE.
    case BM_GETCHECK: return m_nChecked;
    default: break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
