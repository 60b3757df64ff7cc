// What every drawn window of this kit (the text and image controls, the dialogs) does alike over
// its window class TBase (CWnd, CDialog): it paints its whole client area through a memory bitmap
// and so erases nothing, and after the default processing of a size change it follows the new
// client size. Its property frame holds the look. GUI thread only.
#pragma once

#include <cstdint>

#include "controls/buffered_paint.h"
#include "layout/property_frame.h"
#include "platform/window/window.h"

template <typename TBase>
class CDrawnWindow : public TBase, public CBasicPropertyFrame {
public:
    using TBase::TBase;

    // After every size change: the resize hook with the growth since the last size while the
    // layout is loaded, then the client rectangle is remembered.
    virtual void OnClientResized(UINT /*nType*/, int cx, int cy)
    {
        const CRect rcLast = GetLastClientRect();
        if (IsLayoutLoaded())
            OnResize(cx - rcLast.Width(), cy - rcLast.Height());
        CRect rcClient;
        TBase::GetClientRect(&rcClient);
        SetLastClientRect(rcClient);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: PaintBuffered(this, [this](CDC* pDC) { DrawClient(pDC); }); return 0;
        case WM_ERASEBKGND: return TRUE;
        case WM_SIZE: {
            const LRESULT nResult = TBase::WindowProc(message, wParam, lParam);
            OnClientResized(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                            HIWORD(static_cast<std::uintptr_t>(lParam)));
            return nResult;
        }
        default: return TBase::WindowProc(message, wParam, lParam);
        }
    }

protected:
    // Paints the whole client area into pDC, a memory DC of client size.
    virtual void DrawClient(CDC* pDC) = 0;
};
