// The one-pixel frame of the drawn lists.
#include "controls/basic_list_ctrl.h"

LRESULT CBasicListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCALCSIZE:
        if (GetPaintMode() & PAINT_MODE_BORDER) {
            auto* pParams = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            // Each side of the proposed client rectangle shrinks by one pixel before the list
            // computes it, which leaves a one-pixel ring for DrawBorder.
            static_cast<CRect*>(&pParams->rgrc[0])->DeflateRect(1, 1);
        }
        return CListCtrl::WindowProc(message, wParam, lParam);
    // Only the border ring is drawn; the platform's own non-client painting is skipped.
    case WM_NCPAINT: DrawBorder(); return 0;
    default: return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

void CBasicListCtrl::DrawBorder()
{
    CDC* pDC = GetWindowDC();
    if (!pDC)
        return;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // Window DC coordinates start at the window's own corner, so the rectangle is moved there.
    rcWindow.MoveToXY(0, 0);
    if (GetPaintMode() & PAINT_MODE_BORDER) {
        Graphics graphics(pDC);
        // Width minus 1 keeps the line inside the window: a window 100 wide gets its frame at x 0
        // and x 99.
        graphics.DrawRectangle(Pen(GetBorderColor(), 1.0f), 0, 0, rcWindow.Width() - 1, rcWindow.Height() - 1);
    }
    ReleaseDC(pDC);
}

void CBasicListCtrl::TakeOverHeader(CWnd& header)
{
    if (header.GetSafeHwnd())
        return;
    if (CHeaderCtrl* pHeader = GetHeaderCtrl(); pHeader && pHeader->GetSafeHwnd())
        header.SubclassWindow(pHeader->GetSafeHwnd());
}
