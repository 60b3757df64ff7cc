// The drawn list's painting and size changes.
#include "controls/basic_draw_list_ctrl.h"

#include "controls/buffered_paint.h"

void CBasicDrawListCtrl::DrawList(CDC* pDC)
{
    {
        // The Graphics object is scoped, so it is released before DrawItems draws on pDC.
        Graphics graphics(pDC);
        graphics.SetSmoothingMode(SmoothingMode::AntiAlias);
        CRect rcClient;
        GetClientRect(&rcClient);
        // The whole client area is filled with opaque white first, and the items are drawn over
        // it.
        graphics.FillRectangle(SolidBrush(0xFFFFFFFF), 0, 0, rcClient.Width(), rcClient.Height());
    }
    DrawItems(pDC);
}

void CBasicDrawListCtrl::DrawItems(CDC*) { }

// This only remembers the new client rectangle; unlike the drawn window's version, it calls no
// resize hook.
void CBasicDrawListCtrl::OnClientResized(UINT, int cx, int cy) { SetLastClientRect(CRect(0, 0, cx, cy)); }

LRESULT CBasicDrawListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: PaintBuffered(this, [this](CDC* pDC) { DrawList(pDC); }); return 0;
    // Nothing is erased, because the buffered paint covers the whole client area.
    case WM_ERASEBKGND: return TRUE;
    case WM_SIZE: {
        // The list handles the size change first, so the hook sees its finished state.
        const LRESULT nResult = CBasicListCtrl::WindowProc(message, wParam, lParam);
        OnClientResized(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return nResult;
    }
    default: return CBasicListCtrl::WindowProc(message, wParam, lParam);
    }
}
