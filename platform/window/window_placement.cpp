// Placing windows: position, size and z-order, showing and hiding, enabling, window shapes, and
// what the host reports of native windows moved or minimized by the user.
#include "platform/window/window_table.h"

#include <algorithm>

#include "platform/window/input_router.h"
#include "platform/window/message_queue.h"
#include "platform/window/painter.h"

namespace velk::platform {

// Lets the window choose its client area through WM_NCCALCSIZE, proposing the whole window
// rectangle in rgrc[0] and reading the answer back from there.
CRect CWindowTable::CalcClient(CWindowRecord* pRecord, const CRect& rcWindow)
{
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = params.rgrc[1] = rcWindow;
    params.rgrc[2] = pRecord->rcClient;
    Send(pRecord->hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    const RECT& rc = params.rgrc[0];
    // The client area never leaves the window rectangle.
    CRect rcClient;
    // Each client edge is clamped into the window, and right and bottom also stay no smaller than
    // left and top; with window (0,0)-(100,80), an answer of (-5,20)-(120,70) becomes
    // (0,20)-(100,70).
    rcClient.left = std::clamp(rc.left, rcWindow.left, rcWindow.right);
    rcClient.top = std::clamp(rc.top, rcWindow.top, rcWindow.bottom);
    rcClient.right = std::clamp(rc.right, rcClient.left, rcWindow.right);
    rcClient.bottom = std::clamp(rc.bottom, rcClient.top, rcWindow.bottom);
    return rcClient;
}

void CWindowTable::Reorder(CWindowRecord* pRecord, HWND hInsertAfter)
{
    // A top-level window has no stacking in the table: HWND_TOP and HWND_TOPMOST only ask the host
    // to raise it, and any other position does nothing.
    if (!pRecord->IsChild()) {
        if ((hInsertAfter == HWND_TOP || hInsertAfter == HWND_TOPMOST) && m_queue.Host())
            m_queue.Host()->RaiseNativeWindow(pRecord->hWnd);
        return;
    }
    CWindowRecord* pParent = Find(pRecord->hParent);
    std::vector<HWND>& siblings = pParent->children;
    // Removed first so that the window can't match itself in the search below and is never listed
    // twice.
    std::erase(siblings, pRecord->hWnd);
    // The front of the list is the top of the z-order; after a named sibling means just below it,
    // and a handle that isn't a sibling puts the window at the bottom.
    if (hInsertAfter == HWND_TOP || hInsertAfter == HWND_TOPMOST) {
        siblings.insert(siblings.begin(), pRecord->hWnd);
    } else if (auto it = std::find(siblings.begin(), siblings.end(), hInsertAfter); it != siblings.end()) {
        siblings.insert(it + 1, pRecord->hWnd);
    } else {
        siblings.push_back(pRecord->hWnd);
    }
    m_painter.InvalidateWhole(pRecord);
}

void CWindowTable::SetWindowPos(CWindowRecord* pRecord, HWND hInsertAfter, const CRect& rcRequested, UINT nFlags)
{
    const HWND hWnd = pRecord->hWnd;
    // The order is fixed: z-order first, then geometry, then showing or hiding.
    if (!(nFlags & SWP_NOZORDER))
        Reorder(pRecord, hInsertAfter);
    CRect rcNew = pRecord->rcWindow;
    if (!(nFlags & SWP_NOMOVE))
        rcNew.MoveToXY(rcRequested.left, rcRequested.top);
    if (!(nFlags & SWP_NOSIZE)) {
        // A negative requested size gives zero, so a width of -20 yields an empty window rather
        // than an inverted rectangle.
        rcNew.right = rcNew.left + std::max(rcRequested.Width(), 0);
        rcNew.bottom = rcNew.top + std::max(rcRequested.Height(), 0);
    }
    // Unchanged geometry sends nothing unless SWP_FRAMECHANGED asks for the frame to be
    // recalculated.
    if (rcNew != pRecord->rcWindow || (nFlags & SWP_FRAMECHANGED))
        ApplyWindowRect(pRecord, rcNew, !(nFlags & SWP_NOREDRAW), (nFlags & SWP_FRAMECHANGED) != 0);
    // Re-found because the messages sent by ApplyWindowRect may have destroyed the window.
    if ((pRecord = Find(hWnd)) == nullptr)
        return;
    if (nFlags & SWP_SHOWWINDOW)
        Show(pRecord, (nFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (nFlags & SWP_HIDEWINDOW)
        Show(pRecord, SW_HIDE);
}

void CWindowTable::ApplyWindowRect(CWindowRecord* pRecord, const CRect& rcNew, bool bRepaint, bool bFrameChanged)
{
    const HWND hWnd = pRecord->hWnd;
    const CRect rcOldWindow = pRecord->rcWindow;
    const CRect rcOldClient = pRecord->rcClient;
    // The parent is damaged at the old position before the rectangle changes, so whatever the move
    // uncovers gets repainted.
    if (pRecord->IsChild() && bRepaint && (pRecord->dwStyle & WS_VISIBLE))
        m_painter.InvalidateParentUnder(pRecord);
    pRecord->rcWindow = rcNew;
    pRecord->rcClient = CalcClient(pRecord, rcNew);
    // WM_NCCALCSIZE runs a handler that may destroy the window.
    if ((pRecord = Find(hWnd)) == nullptr)
        return;
    if (!pRecord->IsChild()) {
        // Only a change of size rebuilds the frame surface; a pure move keeps its pixels.
        if (rcNew.Size() != rcOldWindow.Size())
            m_painter.ResizeFrame(pRecord);
        if (m_queue.Host())
            m_queue.Host()->MoveNativeWindow(hWnd, rcNew);
    }
    // A change of size or frame repaints the whole window even when SWP_NOREDRAW was given,
    // because the frame surface or its layout is new.
    if (bRepaint || rcNew.Size() != rcOldWindow.Size() || bFrameChanged)
        m_painter.InvalidateWhole(pRecord);
    const CRect rcClient = pRecord->rcClient;
    // WM_MOVE and WM_SIZE follow the client area rather than the window rectangle, so a change
    // only in the frame may send either one.
    if (rcClient.TopLeft() != rcOldClient.TopLeft())
        Send(hWnd, WM_MOVE, 0, MAKELPARAM(rcClient.left, rcClient.top));
    if (rcClient.Size() != rcOldClient.Size() && Find(hWnd))
        Send(hWnd, WM_SIZE, pRecord->bIconic ? SIZE_MINIMIZED : SIZE_RESTORED,
             MAKELPARAM(rcClient.Width(), rcClient.Height()));
}

// Returns whether the window was visible before.
bool CWindowTable::Show(CWindowRecord* pRecord, int nCmdShow)
{
    if (nCmdShow == SW_HIDE)
        return Hide(pRecord);
    const HWND hWnd = pRecord->hWnd;
    const bool bWasVisible = (pRecord->dwStyle & WS_VISIBLE) != 0;
    const bool bTop = !pRecord->IsChild();
    const bool bMinimize = nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE;
    // Only minimize and restore commands on a top-level window change the iconic flag; other
    // commands leave it as it was.
    if (bTop && (bMinimize || nCmdShow == SW_RESTORE))
        pRecord->bIconic = bMinimize;
    // WM_SHOWWINDOW goes out only when the window was hidden, and before WS_VISIBLE is set.
    if (!bWasVisible) {
        Send(hWnd, WM_SHOWWINDOW, TRUE, 0);
        if ((pRecord = Find(hWnd)) == nullptr)
            return false;
        pRecord->dwStyle |= WS_VISIBLE;
        m_painter.InvalidateWhole(pRecord);
    }
    // The host show and the activation are repeated on every call, even for a window that is
    // already visible.
    if (bTop) {
        if (m_queue.Host())
            m_queue.Host()->ShowNativeWindow(hWnd, nCmdShow);
        // Every command except these three no-activate ones also activates the window.
        if (nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE)
            m_input.SetActive(hWnd);
    }
    return bWasVisible;
}

bool CWindowTable::Hide(CWindowRecord* pRecord)
{
    const HWND hWnd = pRecord->hWnd;
    const bool bTop = !pRecord->IsChild();
    // Hiding a hidden window sends nothing and returns false.
    if (!(pRecord->dwStyle & WS_VISIBLE))
        return false;
    Send(hWnd, WM_SHOWWINDOW, FALSE, 0);
    // Returns true even when the WM_SHOWWINDOW handler destroyed the window, since it was visible
    // before.
    if ((pRecord = Find(hWnd)) == nullptr)
        return true;
    // The parent is damaged while the child still counts as visible, so the area it leaves gets
    // repainted.
    if (pRecord->IsChild())
        m_painter.InvalidateParentUnder(pRecord);
    pRecord->dwStyle &= ~WS_VISIBLE;
    LoseFocusAndCapture(hWnd);
    if (bTop && m_queue.Host())
        m_queue.Host()->ShowNativeWindow(hWnd, SW_HIDE);
    return true;
}

// A window that can no longer take input gives up the focus and the capture it or a child holds.
void CWindowTable::LoseFocusAndCapture(HWND hWnd)
{
    // IsInside also matches hWnd itself, so the window's own focus or capture is dropped too.
    if (m_input.Focus() && IsInside(m_input.Focus(), hWnd))
        m_input.SetFocus(nullptr);
    if (m_input.Capture() && IsInside(m_input.Capture(), hWnd))
        m_input.ReleaseCapture();
}

bool CWindowTable::Enable(CWindowRecord* pRecord, bool bEnable)
{
    const HWND hWnd = pRecord->hWnd;
    const bool bWasDisabled = (pRecord->dwStyle & WS_DISABLED) != 0;
    // No change of state sends no WM_ENABLE; the return value is always the disabled state from
    // before.
    if (bWasDisabled == !bEnable)
        return bWasDisabled;
    if (bEnable) {
        pRecord->dwStyle &= ~WS_DISABLED;
    } else {
        pRecord->dwStyle |= WS_DISABLED;
        // Focus and capture are dropped before WM_ENABLE, so the handler already sees the window
        // without them.
        LoseFocusAndCapture(hWnd);
    }
    Send(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return bWasDisabled;
}

void CWindowTable::SetRegion(CWindowRecord* pRecord, const CRegion* pRegion, bool bRedraw)
{
    // The parent is damaged under the old shape before the new shape is stored.
    if (pRecord->IsChild() && bRedraw)
        m_painter.InvalidateParentUnder(pRecord);
    if (pRegion)
        pRecord->windowRegion = *pRegion;
    else
        pRecord->windowRegion.reset();
    if (!pRecord->IsChild() && m_queue.Host()) {
        // Null means no shape at all, and the host is told so by the flag; a region with no
        // rectangles still passes false.
        std::vector<CRect> shape = pRegion ? pRegion->Rects() : std::vector<CRect>{};
        m_queue.Host()->SetNativeShape(pRecord->hWnd, shape, pRegion == nullptr);
    }
    if (bRedraw)
        m_painter.InvalidateWhole(pRecord);
}

// A group is the run of siblings from one with WS_GROUP up to, but not including, the next one;
// the search wraps around inside the group, skips hidden and disabled controls, and returns
// hControl when no other control qualifies.
HWND CWindowTable::NextGroupItem(HWND hParent, HWND hControl, bool bPrevious) const
{
    const CWindowRecord* pParent = Find(hParent);
    if (!pParent)
        return nullptr;
    const std::vector<HWND>& siblings = pParent->children;
    auto it = std::find(siblings.begin(), siblings.end(), hControl);
    if (it == siblings.end())
        return nullptr;
    const std::size_t nIndex = static_cast<std::size_t>(it - siblings.begin());
    auto hasGroup = [&](std::size_t i) { return (Find(siblings[i])->dwStyle & WS_GROUP) != 0; };
    std::size_t nStart = nIndex;
    // Walks back to the group's first control, or to index 0 when no earlier sibling has WS_GROUP.
    while (nStart > 0 && !hasGroup(nStart))
        --nStart;
    std::size_t nEnd = nIndex + 1;
    while (nEnd < siblings.size() && !hasGroup(nEnd))
        ++nEnd;
    const std::size_t nCount = nEnd - nStart;
    for (std::size_t nStep = 1; nStep < nCount; ++nStep) {
        // For siblings [A(group), B, C, D(group)] and hControl C: nStart 0, nEnd 3, nCount 3;
        // forward step 1 gives (2+1)%3 = 0, which is A, and backward step 1 gives (2+3-1)%3 = 1,
        // which is B.
        std::size_t nOffset =
            bPrevious ? (nIndex - nStart + nCount - nStep) % nCount : (nIndex - nStart + nStep) % nCount;
        const CWindowRecord* pCandidate = Find(siblings[nStart + nOffset]);
        if ((pCandidate->dwStyle & WS_VISIBLE) && !(pCandidate->dwStyle & WS_DISABLED))
            return pCandidate->hWnd;
    }
    return hControl;
}

void CWindowTable::NativeMoved(HWND hTop, POINT ptScreen)
{
    CWindowRecord* pTop = Find(hTop);
    // The host reports the new screen origin, and an unchanged origin sends nothing.
    if (!pTop || pTop->IsChild() || pTop->rcWindow.TopLeft() == CPoint(ptScreen))
        return;
    const int dx = ptScreen.x - pTop->rcWindow.left;
    const int dy = ptScreen.y - pTop->rcWindow.top;
    // Both rectangles shift by the same amount and the size is kept, so the frame surface needs
    // nothing; a window at (100,100) with client (104,124) moved to (150,90) gets dx 50, dy -10
    // and client (154,114).
    pTop->rcWindow.OffsetRect(dx, dy);
    pTop->rcClient.OffsetRect(dx, dy);
    Send(hTop, WM_MOVE, 0, MAKELPARAM(pTop->rcClient.left, pTop->rcClient.top));
}

void CWindowTable::NativeIconic(HWND hTop, bool bIconic)
{
    CWindowRecord* pTop = Find(hTop);
    // Only a real change of state sends WM_SIZE, and it carries the client size, which is
    // unchanged.
    if (!pTop || pTop->IsChild() || pTop->bIconic == bIconic)
        return;
    pTop->bIconic = bIconic;
    Send(hTop, WM_SIZE, bIconic ? SIZE_MINIMIZED : SIZE_RESTORED,
         MAKELPARAM(pTop->rcClient.Width(), pTop->rcClient.Height()));
    // Re-found because WM_SIZE may destroy the window; a restored window repaints completely.
    if (!bIconic && (pTop = Find(hTop)) != nullptr)
        m_painter.InvalidateWhole(pTop);
}

} // namespace velk::platform
