// The "ScrollBar" class procedure: range, page and position, the thumb's geometry, clicks and
// drags told to the parent, and the look.
#include "platform/controls/scrollbar.h"

#include <algorithm>
#include <utility>

#include "platform/controls/control_look.h"
#include "platform/controls/control_support.h"
#include "platform/controls/standard_classes.h"

namespace velk::platform {

namespace {

// ScrollBarProc keeps one CScrollState per window and sends each message down one of three paths:
// OnMouse for clicks, drags and hovering, OnInfo for the SBM_ range, page and position messages,
// and Paint for drawing. Measure turns the state into trough and thumb pixels, and PositionAt runs
// that mapping backwards while the thumb is dragged. During a drag the position drawn and reported
// is nTrackPos; nPos changes only through SBM_ messages. Clamp keeps nMax at least nMin and nPos
// between nMin and Limit after every SBM_SETSCROLLINFO, SBM_SETPOS and SBM_SETRANGE. The
// CScrollBar members at the end wrap these messages in SendMessage calls.
struct CScrollState : CWindowExtra {
    int nMin = 0;
    int nMax = 100;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
    bool bDragging = false;
    bool bPaging = false;
    int nGrab = 0; // where in the thumb the drag took hold, pixels
    bool bHot = false;
};

// A thumb is at least kMinThumb pixels long unless the trough is shorter, and it is drawn
// kThumbInset pixels in from the bar's sides.
constexpr int kMinThumb = 24;
constexpr int kThumbInset = 4;

bool IsVertical(HWND hWnd) { return (CWnd::FromHandle(hWnd)->GetStyle() & SBS_VERT) != 0; }

int Limit(const CScrollState& state)
{
    // The highest position at which a whole page still fits: nMax - (nPage - 1), never below nMin,
    // so a page of 0 or 1 leaves nMax. Example: range 0..99 with page 10 gives 90. Long long keeps
    // extreme nMax and nPage values from overflowing int.
    const long long nLimit =
        static_cast<long long>(state.nMax) - std::max<long long>(static_cast<long long>(state.nPage) - 1, 0);
    return static_cast<int>(std::max<long long>(nLimit, state.nMin));
}

void Clamp(CScrollState& state)
{
    // A range given backwards is closed to a single position, nMax = nMin, before nPos is clamped
    // into it.
    state.nMax = std::max(state.nMax, state.nMin);
    state.nPos = std::clamp(state.nPos, state.nMin, Limit(state));
}

// The trough along the bar's length, and the thumb in it; an empty thumb when nothing scrolls.
struct CGeometry {
    int nTrackStart = 0;
    int nTrackLength = 0;
    int nThumbStart = 0;
    int nThumbLength = 0;
};

CGeometry Measure(HWND hWnd, const CScrollState& state, int nPos)
{
    CRect rc;
    CWnd::FromHandle(hWnd)->GetClientRect(&rc);
    CGeometry geometry;
    // A 2-pixel border at each end: the trough starts at 2 and is 4 pixels shorter than the bar.
    geometry.nTrackStart = 2;
    geometry.nTrackLength = std::max((IsVertical(hWnd) ? rc.Height() : rc.Width()) - 4, 0);
    const long long nRange = static_cast<long long>(state.nMax) - state.nMin + 1;
    // No thumb when there is no page, when the page covers the whole range so nothing scrolls, or
    // when the bar has no room.
    if (state.nPage == 0 || nRange <= static_cast<long long>(state.nPage) || geometry.nTrackLength == 0)
        return geometry;
    // The thumb takes the page's share of the trough. Example: trough 196, range 0..99 (100
    // positions), page 10 gives 19, raised to kMinThumb, 24.
    const long long nLength = geometry.nTrackLength * static_cast<long long>(state.nPage) / nRange;
    geometry.nThumbLength = static_cast<int>(
        std::clamp<long long>(nLength, std::min(kMinThumb, geometry.nTrackLength), geometry.nTrackLength));
    const long long nSpan = static_cast<long long>(Limit(state)) - state.nMin;
    const int nFree = geometry.nTrackLength - geometry.nThumbLength;
    // The thumb start lies as far along the nFree spare pixels as nPos lies between nMin and
    // Limit. Example: nFree 172, limit 90, nPos 45 gives 2 + 86 = 88.
    geometry.nThumbStart =
        geometry.nTrackStart +
        static_cast<int>(nSpan > 0 ? nFree * (static_cast<long long>(nPos) - state.nMin) / nSpan : 0);
    return geometry;
}

int PositionAt(HWND hWnd, const CScrollState& state, int nThumbStart)
{
    // Measured at nMin only for the trough and thumb lengths, which do not depend on the position.
    const CGeometry geometry = Measure(hWnd, state, state.nMin);
    const int nFree = geometry.nTrackLength - geometry.nThumbLength;
    if (nFree <= 0)
        return state.nMin;
    const long long nSpan = static_cast<long long>(Limit(state)) - state.nMin;
    // Clamping the offset keeps the result within nMin..Limit even when the pointer drags past
    // either end.
    const long long nOffset = std::clamp(nThumbStart - geometry.nTrackStart, 0, nFree);
    // Adding nFree / 2 rounds to the nearest position. Example: thumb start 88, offset 86: (86 *
    // 90 + 86) / 172 = 45, the inverse of the Measure example.
    return static_cast<int>(state.nMin + (nOffset * nSpan + nFree / 2) / nFree);
}

void Tell(HWND hWnd, UINT nCode, int nPos = 0)
{
    // Only a bar with a parent reports; the notice carries the code in the low word of wParam and
    // the position in the high word.
    if (HWND hParent = ParentOf(hWnd))
        ::SendMessage(hParent, IsVertical(hWnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<int>(nCode), nPos),
                      reinterpret_cast<LPARAM>(hWnd));
}

void Paint(HWND hWnd, const CScrollState& state)
{
    using namespace velk::look;
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    CPaintDC dc(pWnd);
    CRect rc;
    pWnd->GetClientRect(&rc);
    dc.FillSolidRect(&rc, kTrough);
    // During a drag the thumb follows nTrackPos, not nPos.
    const CGeometry geometry = Measure(hWnd, state, state.bDragging ? state.nTrackPos : state.nPos);
    // A bar with no thumb, or a disabled one, shows only the trough.
    if (geometry.nThumbLength == 0 || !pWnd->IsWindowEnabled())
        return;
    CRect rcThumb = IsVertical(hWnd) ? CRect(kThumbInset, geometry.nThumbStart, rc.right - kThumbInset,
                                             geometry.nThumbStart + geometry.nThumbLength)
                                     : CRect(geometry.nThumbStart, kThumbInset,
                                             geometry.nThumbStart + geometry.nThumbLength, rc.bottom - kThumbInset);
    const COLORREF clr = state.bDragging ? kThumbActive : state.bHot ? kThumbHot : kThumb;
    // Half the thumb's thickness as radius gives it fully rounded ends.
    const double dRadius = (IsVertical(hWnd) ? rcThumb.Width() : rcThumb.Height()) / 2.0;
    FillRoundRect(dc, rcThumb, dRadius, clr, clr);
}

LRESULT OnMouse(HWND hWnd, CScrollState& state, UINT message, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    const int nAt = IsVertical(hWnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
    switch (message) {
    case WM_LBUTTONDOWN: {
        const CGeometry geometry = Measure(hWnd, state, state.nPos);
        // With no thumb a click does nothing and the mouse is not captured.
        if (geometry.nThumbLength == 0)
            return 0;
        // Capture keeps moves and the release reaching the bar when the pointer leaves it.
        pWnd->SetCapture();
        if (nAt >= geometry.nThumbStart && nAt < geometry.nThumbStart + geometry.nThumbLength) {
            state.bDragging = true;
            // nGrab keeps the pointer at the same spot in the thumb, so the thumb does not jump to
            // put its start under the pointer.
            state.nGrab = nAt - geometry.nThumbStart;
            state.nTrackPos = state.nPos;
            pWnd->Invalidate(FALSE);
        } else {
            state.bPaging = true;
            // One SB_PAGEUP or SB_PAGEDOWN per press, chosen by which side of the thumb was hit.
            Tell(hWnd, nAt < geometry.nThumbStart ? SB_PAGEUP : SB_PAGEDOWN);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // The first move after entering asks for WM_MOUSELEAVE; the bar counts as hot only if that
        // request succeeds.
        if (!state.bHot) {
            TRACKMOUSEEVENT track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hWnd;
            state.bHot = TrackMouseEvent(&track) != FALSE;
            pWnd->Invalidate(FALSE);
        }
        if (state.bDragging) {
            // nAt - nGrab is where the thumb's start would now be; a notice is sent only when that
            // maps to a different position.
            const int nPos = PositionAt(hWnd, state, nAt - state.nGrab);
            if (nPos != state.nTrackPos) {
                state.nTrackPos = nPos;
                pWnd->Invalidate(FALSE);
                Tell(hWnd, SB_THUMBTRACK, nPos);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        // Both flags are cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds
        // no drag or paging left to cancel.
        const bool bDragged = std::exchange(state.bDragging, false);
        const bool bPaged = std::exchange(state.bPaging, false);
        if (!bDragged && !bPaged)
            return 0;
        const int nTrackPos = state.nTrackPos;
        ReleaseCapture();
        pWnd->Invalidate(FALSE);
        if (bDragged)
            Tell(hWnd, SB_THUMBPOSITION, nTrackPos);
        // The parent's reaction to SB_THUMBPOSITION may destroy the bar, so SB_ENDSCROLL is sent
        // only if the window still exists.
        if (IsWindow(hWnd))
            Tell(hWnd, SB_ENDSCROLL);
        return 0;
    }
    case WM_MOUSELEAVE:
        state.bHot = false;
        pWnd->Invalidate(FALSE);
        return 0;
    default: return 0;
    }
}

LRESULT OnInfo(HWND hWnd, CScrollState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    auto* pInfo = reinterpret_cast<SCROLLINFO*>(lParam);
    switch (message) {
    case SBM_SETSCROLLINFO:
        // With no SCROLLINFO nothing changes and the current position is returned.
        if (!pInfo)
            return state.nPos;
        if (pInfo->fMask & SIF_RANGE) {
            state.nMin = pInfo->nMin;
            state.nMax = pInfo->nMax;
        }
        if (pInfo->fMask & SIF_PAGE)
            state.nPage = pInfo->nPage;
        if (pInfo->fMask & SIF_POS)
            state.nPos = pInfo->nPos;
        // Clamping after all fields lets a new range or page pull an old position in. Example:
        // range 0..99, page 10, position 95 becomes 90.
        Clamp(state);
        // For SBM_SETSCROLLINFO, wParam is the redraw flag.
        if (wParam)
            pWnd->Invalidate(FALSE);
        return state.nPos;
    case SBM_GETSCROLLINFO:
        if (!pInfo)
            return FALSE;
        if (pInfo->fMask & SIF_RANGE) {
            pInfo->nMin = state.nMin;
            pInfo->nMax = state.nMax;
        }
        if (pInfo->fMask & SIF_PAGE)
            pInfo->nPage = state.nPage;
        if (pInfo->fMask & SIF_POS)
            pInfo->nPos = state.nPos;
        if (pInfo->fMask & SIF_TRACKPOS)
            pInfo->nTrackPos = state.bDragging ? state.nTrackPos : state.nPos;
        return TRUE;
    case SBM_SETPOS: {
        const int nOld = state.nPos;
        // SBM_SETPOS returns the position from before the change, not the clamped new one.
        state.nPos = static_cast<int>(wParam);
        Clamp(state);
        if (lParam)
            pWnd->Invalidate(FALSE);
        return nOld;
    }
    case SBM_GETPOS: return state.nPos;
    case SBM_SETRANGE:
        state.nMin = static_cast<int>(wParam);
        state.nMax = static_cast<int>(lParam);
        Clamp(state);
        pWnd->Invalidate(FALSE);
        return state.nPos;
    case SBM_GETRANGE:
        // Either pointer may be null, and then that end is not written.
        if (wParam)
            *reinterpret_cast<int*>(wParam) = state.nMin;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = state.nMax;
        return 0;
    default: return 0;
    }
}

} // namespace

LRESULT ScrollBarProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CScrollState& state = StateOf<CScrollState>(hWnd);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_MOUSELEAVE: return OnMouse(hWnd, state, message, lParam);
    case WM_CAPTURECHANGED:
        // Losing capture to another window ends a drag or paging without any notice to the parent,
        // and nPos stays as it was.
        if ((state.bDragging || state.bPaging) && reinterpret_cast<HWND>(lParam) != hWnd) {
            state.bDragging = state.bPaging = false;
            CWnd::FromHandle(hWnd)->Invalidate(FALSE);
        }
        return 0;
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO:
    case SBM_SETPOS:
    case SBM_GETPOS:
    case SBM_SETRANGE:
    case SBM_GETRANGE: return OnInfo(hWnd, state, message, wParam, lParam);
    case WM_ENABLE: CWnd::FromHandle(hWnd)->Invalidate(FALSE); return 0;
    // Paint fills the whole client area itself, so the background is not erased.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: Paint(hWnd, state); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

} // namespace velk::platform

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // WS_CHILD is always added to the caller's style.
    return CreateEx(0, WC_SCROLLBAR, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CScrollBar::GetScrollPos() const { return static_cast<int>(SendMessage(SBM_GETPOS)); }

int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw)
{
    return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
}

void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
{
    SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO info;
    // Only SIF_RANGE is sent, so page and position stay, apart from what Clamp pulls in.
    info.fMask = SIF_RANGE;
    info.nMin = nMinPos;
    info.nMax = nMaxPos;
    SetScrollInfo(&info, bRedraw);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    // Without a window nothing is sent and the call fails.
    if (!lpScrollInfo || !m_hWnd)
        return FALSE;
    SendMessage(SBM_SETSCROLLINFO, bRedraw, reinterpret_cast<LPARAM>(lpScrollInfo));
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    if (!lpScrollInfo)
        return FALSE;
    // The caller's fMask is overwritten with nMask.
    lpScrollInfo->fMask = nMask;
    return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo)));
}

int CScrollBar::GetScrollLimit() const
{
    SCROLLINFO info;
    // Returns 0 when the information cannot be read.
    if (!GetScrollInfo(&info, SIF_RANGE | SIF_PAGE))
        return 0;
    return std::max(info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0), info.nMin);
}

void CScrollBar::ShowScrollBar(BOOL bShow) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }
