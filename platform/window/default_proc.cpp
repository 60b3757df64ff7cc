// DefWindowProc: what every window does with a message nobody else handles.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/window/window_system.h"

using velk::platform::CWindowRecord;
using velk::platform::CWindowSystem;

namespace {

// The width of the ring that the window's styles ask for.
int FrameWidth(const CWindowRecord* pRecord)
{
    // WS_EX_CLIENTEDGE takes precedence over WS_BORDER: a 2-pixel ring, otherwise 1 pixel with
    // WS_BORDER, otherwise none.
    if (pRecord->dwExStyle & WS_EX_CLIENTEDGE)
        return 2;
    return (pRecord->dwStyle & WS_BORDER) ? 1 : 0;
}

LRESULT CalcClientSize(const CWindowRecord* pRecord, NCCALCSIZE_PARAMS* pParams)
{
    const int nWidth = FrameWidth(pRecord);
    // rgrc[0] is shrunk by the ring on all four sides: a 100×50 window with WS_EX_CLIENTEDGE keeps
    // a 96×46 client area.
    static_cast<CRect*>(&pParams->rgrc[0])->DeflateRect(nWidth, nWidth);
    return 0;
}

// Focus marks show in a top-level window once the keyboard was used in it.
LRESULT UiState(const CWindowSystem& system, const CWindowRecord* pRecord)
{
    const CWindowRecord* pTop = system.TopLevelOf(const_cast<CWindowRecord*>(pRecord));
    // Returns 0 (cues shown) only when a top-level window is found and its bFocusCues is set;
    // otherwise it returns UISF_HIDEFOCUS.
    return pTop && pTop->bFocusCues ? 0 : UISF_HIDEFOCUS;
}

void PaintFrame(HWND hWnd, const CWindowRecord* pRecord)
{
    const int nWidth = FrameWidth(pRecord);
    if (nWidth == 0)
        return;
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    CDC* pDC = pWnd->GetWindowDC();
    // Window-relative coordinates with the origin at the window's top-left corner, ring included,
    // to match GetWindowDC.
    const CRect rc(0, 0, pRecord->rcWindow.Width(), pRecord->rcWindow.Height());
    const COLORREF clrOuter = GetSysColor(nWidth == 2 ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME);
    // Four 1-pixel lines along the outer edge: the button-shadow colour for a 2-pixel ring, the
    // window-frame colour for a 1-pixel one.
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, clrOuter);
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, clrOuter);
    pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), clrOuter);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), clrOuter);
    // A 2-pixel ring also gets a second ring one pixel further in, drawn in COLOR_3DLIGHT.
    if (nWidth == 2) {
        CRect rcInner = rc;
        rcInner.DeflateRect(1, 1);
        const COLORREF clrInner = GetSysColor(COLOR_3DLIGHT);
        pDC->FillSolidRect(rcInner.left, rcInner.top, rcInner.Width(), 1, clrInner);
        pDC->FillSolidRect(rcInner.left, rcInner.bottom - 1, rcInner.Width(), 1, clrInner);
        pDC->FillSolidRect(rcInner.left, rcInner.top, 1, rcInner.Height(), clrInner);
        pDC->FillSolidRect(rcInner.right - 1, rcInner.top, 1, rcInner.Height(), clrInner);
    }
    pWnd->ReleaseDC(pDC);
}

LRESULT HitTest(const CWindowSystem& system, const CWindowRecord* pRecord, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const POINT ptClient = system.ClientOriginOnScreen(pRecord);
    // The client rectangle is placed at its screen origin and tested first. A point inside the
    // window but outside the client area is HTBORDER, and any other point is HTNOWHERE; HTCAPTION
    // is never returned here.
    if (CRect(CPoint(ptClient), pRecord->rcClient.Size()).PtInRect(pt))
        return HTCLIENT;
    return system.WindowRectOnScreen(pRecord).PtInRect(pt) ? HTBORDER : HTNOWHERE;
}

LRESULT SetIcon(CWindowSystem& system, CWindowRecord* pRecord, WPARAM wParam, HICON hIcon)
{
    // Any wParam other than ICON_BIG selects the small slot.
    const bool bBig = wParam == ICON_BIG;
    HICON& hSlot = bBig ? pRecord->hIconBig : pRecord->hIconSmall;
    // The previous handle is returned to the sender; the record only swaps handles and draws
    // nothing.
    HICON hOld = std::exchange(hSlot, hIcon);
    if (!pRecord->IsChild() && system.Host()) {
        CIconPixels icon;
        // A null icon, or one without state, sends the host the CIconPixels as
        // default-constructed, with no pixels copied.
        if (hIcon && hIcon->GetState()) {
            cairo_surface_t* pSurface = hIcon->GetState()->pSurface;
            // cairo_surface_flush must run before the data pointer is read, so that pending
            // drawing reaches the image memory.
            cairo_surface_flush(pSurface);
            icon.nWidth = cairo_image_surface_get_width(pSurface);
            icon.nHeight = cairo_image_surface_get_height(pSurface);
            const int nStride = cairo_image_surface_get_stride(pSurface);
            const unsigned char* pData = cairo_image_surface_get_data(pSurface);
            icon.pixels.resize(static_cast<std::size_t>(icon.nWidth) * static_cast<std::size_t>(icon.nHeight));
            // The copy goes row by row because the surface stride can be larger than width × 4,
            // while icon.pixels is packed with exactly nWidth entries per row.
            for (int y = 0; y < icon.nHeight; ++y)
                std::memcpy(&icon.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.nWidth)],
                            pData + static_cast<std::ptrdiff_t>(y) * nStride,
                            static_cast<std::size_t>(icon.nWidth) * 4);
        }
        // Only top-level windows with a host get a native icon; a child window just keeps the
        // handle in its slot.
        system.Host()->SetNativeIcon(pRecord->hWnd, icon, bBig);
    }
    return reinterpret_cast<LRESULT>(hOld);
}

LRESULT EraseBackground(const CWindowRecord* pRecord, CDC* pDC)
{
    // Returns 0 (background not erased) when there is no class brush or no DC, and 1 after
    // filling.
    if (!pRecord->hbrBackground || !pDC)
        return 0;
    CRect rc(0, 0, pRecord->rcClient.Width(), pRecord->rcClient.Height());
    pDC->FillRect(&rc, pRecord->hbrBackground);
    return 1;
}

LRESULT SetText(CWindowSystem& system, CWindowRecord* pRecord, const char* pszText)
{
    // A null text pointer stores an empty title.
    pRecord->strText = pszText ? pszText : "";
    if (!pRecord->IsChild() && system.Host())
        system.Host()->SetNativeTitle(pRecord->hWnd, pRecord->strText);
    // PublishTitle runs for every window, child windows included, after any native title update.
    system.PublishTitle(pRecord);
    return TRUE;
}

LRESULT GetText(const CWindowRecord* pRecord, WPARAM nSize, char* pBuffer)
{
    if (nSize == 0 || !pBuffer)
        return 0;
    // nSize counts the terminator, so a text of "Hello" with nSize 4 copies "Hel" and returns 3;
    // with nSize 0 nothing is written.
    const std::size_t nCopied = std::min<std::size_t>(pRecord->strText.size(), nSize - 1);
    std::memcpy(pBuffer, pRecord->strText.data(), nCopied);
    pBuffer[nCopied] = '\0';
    return static_cast<LRESULT>(nCopied);
}

// The colours of a control's text and background: content (edits, lists) on the window colour,
// the rest on the button face.
LRESULT CtlColor(UINT message, CDC* pDC)
{
    const bool bContent = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    if (pDC) {
        pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        pDC->SetBkColor(GetSysColor(bContent ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    // The brush returned has the same system colour as the background set on the DC, so text cells
    // and filled areas match.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(bContent ? COLOR_WINDOW : COLOR_BTNFACE));
}

} // namespace

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowSystem& system = CWindowSystem::Get();
    CWindowRecord* pRecord = system.Find(hWnd);
    // A handle that is not registered gets 0 for every message.
    if (!pRecord)
        return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_QUERYUISTATE: return UiState(system, pRecord);
    case WM_NCCALCSIZE: return CalcClientSize(pRecord, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
    case WM_NCPAINT: PaintFrame(hWnd, pRecord); return 0;
    case WM_NCHITTEST: return HitTest(system, pRecord, lParam);
    case WM_ERASEBKGND: return EraseBackground(pRecord, reinterpret_cast<CDC*>(wParam));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // A BeginPaint and EndPaint pair with nothing drawn in between, for windows that do not
        // paint themselves.
        system.BeginPaint(hWnd, ps);
        system.EndPaint(hWnd, ps);
        return 0;
    }
    case WM_SETTEXT: return SetText(system, pRecord, reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT: return GetText(pRecord, wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(pRecord->strText.size());
    case WM_SETICON: return SetIcon(system, pRecord, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? pRecord->hIconBig : pRecord->hIconSmall);
    // WM_CLOSE destroys the window at once, with no confirmation step.
    case WM_CLOSE: system.Destroy(hWnd); return 0;
    case WM_NCLBUTTONDOWN:
        // Only a press on HTCAPTION in a top-level window starts a host-driven move, and it starts
        // from the current cursor position.
        if (wParam == static_cast<WPARAM>(HTCAPTION) && !pRecord->IsChild() && system.Host())
            system.Host()->BeginInteractiveMove(hWnd, system.CursorPos());
        return 0;
    case WM_MOUSEWHEEL:
        // A wheel turn nobody wants goes up to the parent.
        return pRecord->IsChild() ? system.Send(pRecord->hParent, message, wParam, lParam) : 0;
    // A control-colour message gets the colours and brush from CtlColor; every other message gets
    // 0.
    default: return IsCtlColorMessage(message) ? CtlColor(message, reinterpret_cast<CDC*>(wParam)) : 0;
    }
}
