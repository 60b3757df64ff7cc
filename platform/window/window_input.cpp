// Input routing: native mouse and key events become window messages when they are taken from the
// queue (so that capture and focus at that moment decide), with hit-testing, double clicks,
// hover and leave tracking, focus and capture.
#include "platform/window/window_system.h"

#include <glib.h>

#include <cstdlib>
#include <utility>

namespace velk::platform {

namespace {

// Two presses count as a double click within 500 ms and 4 pixels on each axis. Moving no more than
// 2 pixels keeps the hover wait running, and HOVER_DEFAULT means 400 ms.
constexpr HostTime kDoubleClickTime{500};
constexpr int kDoubleClickDistance = 4;
constexpr int kHoverDistance = 2;
constexpr DWORD kDefaultHoverTime = 400;

// Buttons without an MK_ flag give 0, so they leave m_nButtons as it is.
WPARAM ButtonFlag(HostMouseButton button)
{
    switch (button) {
    case HostMouseButton::Left: return MK_LBUTTON;
    case HostMouseButton::Right: return MK_RBUTTON;
    case HostMouseButton::Middle: return MK_MBUTTON;
    default: return 0;
    }
}

// In the non-client area, a right double click comes out as a plain WM_NCRBUTTONDOWN. A middle
// button there gives WM_NULL, which MouseMessage drops.
UINT ButtonMessage(HostMouseButton button, HostMouseKind kind, bool bDouble, bool bClient)
{
    const bool bDown = kind == HostMouseKind::ButtonDown;
    switch (button) {
    case HostMouseButton::Left:
        if (!bClient)
            return bDown ? (bDouble ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN) : WM_NCLBUTTONUP;
        return bDown ? (bDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case HostMouseButton::Right:
        if (!bClient)
            return bDown ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP;
        return bDown ? (bDouble ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    case HostMouseButton::Middle:
        if (!bClient)
            return WM_NULL;
        return bDown ? (bDouble ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    default: return WM_NULL;
    }
}

} // namespace

void CWindowSystem::QueueInput(const CRawInput& input) { m_input.push_back(input); }

bool CWindowSystem::TakeInput(MSG& msg)
{
    // Characters split from an earlier key press go out before newer raw input, so each WM_CHAR
    // follows its WM_KEYDOWN. Entries whose window is gone are dropped.
    while (!m_pendingChars.empty()) {
        msg = m_pendingChars.front();
        m_pendingChars.pop_front();
        if (Find(msg.hwnd))
            return true;
    }
    while (!m_input.empty()) {
        CRawInput input = m_input.front();
        m_input.pop_front();
        if (!Find(input.hTopLevel))
            continue;
        // An event that yields no message, such as a leave, is used up, and the loop goes on to
        // the next one.
        if (input.bKey ? KeyMessage(input, msg) : MouseMessage(input, msg))
            return true;
    }
    return false;
}

// Depth-first, children before the window itself, so the first hit child in list order wins.
// Hidden or disabled windows hide their whole subtree. WM_NCHITTEST gets screen coordinates: with
// the top level at (100, 50), frame point (20, 30) is sent as (120, 80). HTTRANSPARENT returns
// null, so the caller tries the next sibling and then the parent.
HWND CWindowSystem::HitTest(HWND hWnd, POINT ptFrame, LRESULT& nHit)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord || !(pRecord->dwStyle & WS_VISIBLE) || (pRecord->dwStyle & WS_DISABLED))
        return nullptr;
    if (!VisibleFrameArea(pRecord, false).Contains(ptFrame))
        return nullptr;
    // A copy is walked so that WM_NCHITTEST handlers may change the child list.
    std::vector<HWND> children = pRecord->children;
    for (HWND hChild : children)
        if (HWND hFound = HitTest(hChild, ptFrame, nHit))
            return hFound;
    CWindowRecord* pTop = TopLevelOf(pRecord);
    nHit = Send(hWnd, WM_NCHITTEST, 0, MAKELPARAM(pTop->rcWindow.left + ptFrame.x, pTop->rcWindow.top + ptFrame.y));
    return nHit == HTTRANSPARENT ? nullptr : hWnd;
}

void CWindowSystem::UpdateLeaveTracking(HWND hUnder, bool bInClient)
{
    // Tracking ends unless the pointer is still over the tracked window's client area. A leave
    // request then posts WM_MOUSELEAVE, and a pending hover is dropped with it.
    if (!m_tracking.hWnd || (m_tracking.hWnd == hUnder && bInClient))
        return;
    if (m_tracking.dwFlags & TME_LEAVE)
        Post(m_tracking.hWnd, WM_MOUSELEAVE, 0, 0);
    m_tracking = {};
}

bool CWindowSystem::MouseMessage(const CRawInput& input, MSG& msg)
{
    const CHostMouseEvent& event = input.mouse;
    CWindowRecord* pTop = Find(input.hTopLevel);
    const POINT ptScreen{pTop->rcWindow.left + event.pt.x, pTop->rcWindow.top + event.pt.y};
    m_ptCursor = ptScreen;
    // Cursor position, modifiers and button state are updated before any routing, even when no
    // message results.
    m_nModifiers = event.nModifiers & (MK_SHIFT | MK_CONTROL);
    if (event.kind == HostMouseKind::ButtonDown)
        m_nButtons |= ButtonFlag(event.button);
    else if (event.kind == HostMouseKind::ButtonUp)
        m_nButtons &= ~ButtonFlag(event.button);
    if (event.kind == HostMouseKind::Leave) {
        // While a window holds the capture, leaving the native window changes no tracking state.
        if (!m_hCapture) {
            UpdateLeaveTracking(nullptr, false);
            m_hUnder = nullptr;
        }
        return false;
    }

    LRESULT nHit = HTNOWHERE;
    const HWND hUnder = HitTest(input.hTopLevel, event.pt, nHit);
    UpdateLeaveTracking(hUnder, nHit == HTCLIENT);
    m_hUnder = hUnder;
    // Capture sends every mouse message to the capturing window and treats it as client-area
    // input.
    const HWND hTarget = m_hCapture ? m_hCapture : hUnder;
    CWindowRecord* pTarget = Find(hTarget);
    if (!pTarget)
        return false;
    const bool bClient = m_hCapture || nHit == HTCLIENT;
    // The native cursor is set only when the target's cursor differs from the one last shown.
    if (pTarget->hCursor != m_hShownCursor && m_pHost) {
        m_hShownCursor = pTarget->hCursor;
        m_pHost->SetNativeCursor(input.hTopLevel, m_hShownCursor ? m_hShownCursor : LoadCursor(IDC_ARROW));
    }
    const HostTime now = Now();
    // Moving more than 2 pixels from the anchor on either axis restarts the hover wait. With the
    // anchor at (100, 100), a move to (103, 100) sets a new anchor and a deadline of now plus
    // dwHoverTime.
    if (m_tracking.hWnd == hTarget && (m_tracking.dwFlags & TME_HOVER) &&
        (std::abs(ptScreen.x - m_tracking.ptAnchor.x) > kHoverDistance ||
         std::abs(ptScreen.y - m_tracking.ptAnchor.y) > kHoverDistance)) {
        m_tracking.ptAnchor = ptScreen;
        m_tracking.hoverDeadline = now + HostTime(m_tracking.dwHoverTime);
    }

    const POINT ptOrigin = ClientOriginOnScreen(pTarget);
    // Client coordinates are relative to the target's client origin. Under capture they can be
    // negative or beyond the client size.
    const LPARAM lClient = MAKELPARAM(ptScreen.x - ptOrigin.x, ptScreen.y - ptOrigin.y);
    const LPARAM lScreen = MAKELPARAM(ptScreen.x, ptScreen.y);
    const WPARAM nKeys = m_nButtons | m_nModifiers;
    msg = MSG{hTarget, WM_NULL, 0, 0, static_cast<DWORD>(now.count()), ptScreen};
    switch (event.kind) {
    case HostMouseKind::Move:
        msg.message = bClient ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
        msg.wParam = bClient ? nKeys : static_cast<WPARAM>(nHit);
        msg.lParam = bClient ? lClient : lScreen;
        break;
    case HostMouseKind::ButtonDown:
    case HostMouseKind::ButtonUp: {
        bool bDouble = false;
        if (event.kind == HostMouseKind::ButtonDown) {
            // A double click needs CS_DBLCLKS, the same window and button, at most 500 ms, and at
            // most 4 pixels on each axis from the last press. A press at (10, 10) and another at
            // (13, 12) 300 ms later make a double click. A third quick press is single, because
            // the memory was cleared.
            bDouble = (pTarget->nClassStyle & CS_DBLCLKS) && m_lastDown.hWnd == hTarget &&
                      m_lastDown.button == event.button && now - m_lastDown.time <= kDoubleClickTime &&
                      std::abs(ptScreen.x - m_lastDown.pt.x) <= kDoubleClickDistance &&
                      std::abs(ptScreen.y - m_lastDown.pt.y) <= kDoubleClickDistance;
            // After a double click the next press starts a new pair.
            m_lastDown = bDouble ? CClickMemory{} : CClickMemory{hTarget, event.button, now, ptScreen};
            // A press makes its top-level window the active one, which KeyMessage falls back on
            // when no window has the focus.
            m_hActive = input.hTopLevel;
        }
        msg.message = ButtonMessage(event.button, event.kind, bDouble, bClient);
        msg.wParam = bClient ? nKeys : static_cast<WPARAM>(nHit);
        msg.lParam = bClient ? lClient : lScreen;
        break;
    }
    case HostMouseKind::Wheel:
        msg.message = WM_MOUSEWHEEL;
        // The low word holds the key flags and the high word the wheel delta; lParam is in screen
        // coordinates.
        msg.wParam = MAKEWPARAM(static_cast<int>(nKeys), event.nWheelDelta);
        msg.lParam = lScreen;
        break;
    case HostMouseKind::Leave: break;
    }
    // WM_NULL, such as a non-client middle button, drops the event.
    return msg.message != WM_NULL;
}

bool CWindowSystem::KeyMessage(const CRawInput& input, MSG& msg)
{
    const CHostKeyEvent& event = input.key;
    // m_keysDown holds every key now down; it feeds the modifier flags and KeyState.
    if (event.bDown)
        m_keysDown.insert(event.nVirtualKey);
    else
        m_keysDown.erase(event.nVirtualKey);
    m_nModifiers = (m_keysDown.count(VK_SHIFT) ? MK_SHIFT : 0) | (m_keysDown.count(VK_CONTROL) ? MK_CONTROL : 0);
    // Keys go to the focus window, else to the active top-level window, else to the event's own
    // top-level window.
    HWND hTarget = Find(m_hFocus) ? m_hFocus : Find(m_hActive) ? m_hActive : input.hTopLevel;
    ShowFocusCuesFor(event, hTarget);
    // lParam for a press is a repeat count of 1. For a release, 0xC0000001 also sets the
    // previous-state and transition bits of the usual Windows keystroke layout.
    msg = MSG{hTarget,
              event.bDown ? WM_KEYDOWN : WM_KEYUP,
              event.nVirtualKey,
              event.bDown ? LPARAM{1} : LPARAM{static_cast<LPARAM>(0xC0000001u)},
              static_cast<DWORD>(Now().count()),
              m_ptCursor};
    // A press's text becomes one WM_CHAR per Unicode code point, queued for later TakeInput calls.
    // Text that is not valid UTF-8 yields none; two-byte "é" gives one WM_CHAR of 0xE9.
    if (event.bDown && !event.strText.empty()) {
        const std::string& strText = event.strText;
        if (g_utf8_validate(strText.data(), static_cast<gssize>(strText.size()), nullptr)) {
            for (const char* p = strText.c_str(); *p; p = g_utf8_next_char(p))
                m_pendingChars.push_back(MSG{hTarget, WM_CHAR, g_utf8_get_char(p), 1, msg.time, m_ptCursor});
        }
    }
    return true;
}

void CWindowSystem::ShowFocusCuesFor(const CHostKeyEvent& event, HWND hTarget)
{
    // As on other desktops, focus marks stay hidden until the keyboard moves the focus.
    const bool bNavigation =
        event.nVirtualKey == VK_TAB || (event.nVirtualKey >= VK_LEFT && event.nVirtualKey <= VK_DOWN);
    // bFocusCues belongs to a top-level window and is only ever set, on the first Tab or arrow
    // press. The focus window is then repainted so it can draw its mark.
    CWindowRecord* pTarget = Find(hTarget);
    CWindowRecord* pTop = pTarget ? TopLevelOf(pTarget) : nullptr;
    if (!event.bDown || !bNavigation || !pTop || pTop->bFocusCues)
        return;
    pTop->bFocusCues = true;
    if (CWindowRecord* pFocus = Find(m_hFocus))
        InvalidateClient(pFocus, nullptr, false);
}

HWND CWindowSystem::SetFocus(HWND hWnd)
{
    // An unknown non-null handle changes nothing and returns the current focus.
    if (hWnd && !Find(hWnd))
        return m_hFocus;
    const HWND hOld = m_hFocus;
    if (hOld == hWnd)
        return hOld;
    // m_hFocus is set before WM_KILLFOCUS, so the old window's handler sees the new focus. If that
    // handler moves the focus again, WM_SETFOCUS to hWnd is skipped.
    m_hFocus = hWnd;
    if (hOld && Find(hOld))
        Send(hOld, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd && m_hFocus == hWnd && Find(hWnd)) {
        m_hActive = TopLevelOf(Find(hWnd))->hWnd;
        Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(hOld), 0);
    }
    return hOld;
}

HWND CWindowSystem::SetCapture(HWND hWnd)
{
    const HWND hOld = m_hCapture;
    // Capturing an unknown handle amounts to releasing capture. The old holder hears of it through
    // WM_CAPTURECHANGED, with the new holder in lParam.
    m_hCapture = Find(hWnd) ? hWnd : nullptr;
    if (hOld && hOld != m_hCapture && Find(hOld))
        Send(hOld, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hCapture));
    return hOld;
}

bool CWindowSystem::ReleaseCapture()
{
    const HWND hOld = std::exchange(m_hCapture, nullptr);
    if (hOld && Find(hOld))
        Send(hOld, WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool CWindowSystem::TrackMouse(const TRACKMOUSEEVENT& track)
{
    const DWORD dwKinds = track.dwFlags & (TME_HOVER | TME_LEAVE);
    // A cancel clears only the named kinds, and only for the tracked window; tracking is dropped
    // once no kind remains. It returns TRUE even when nothing matched.
    if (track.dwFlags & TME_CANCEL) {
        if (m_tracking.hWnd == track.hwndTrack && (m_tracking.dwFlags &= ~dwKinds) == 0)
            m_tracking = {};
        return true;
    }
    CWindowRecord* pRecord = Find(track.hwndTrack);
    if (!pRecord || !dwKinds)
        return false;
    // A request for another window replaces the current tracking without posting that window's
    // leave.
    if (m_tracking.hWnd != track.hwndTrack)
        m_tracking = {};
    m_tracking.hWnd = track.hwndTrack;
    m_tracking.dwFlags |= dwKinds;
    if (dwKinds & TME_HOVER) {
        m_tracking.dwHoverTime = track.dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : track.dwHoverTime;
        m_tracking.ptAnchor = m_ptCursor;
        m_tracking.hoverDeadline = Now() + HostTime(m_tracking.dwHoverTime);
    }
    // A window the pointer is not over hears at once that it has been left.
    const POINT ptOrigin = ClientOriginOnScreen(pRecord);
    const CRect rcClient(CPoint(ptOrigin), pRecord->rcClient.Size());
    if (m_hUnder != track.hwndTrack || !rcClient.PtInRect(m_ptCursor))
        UpdateLeaveTracking(nullptr, false);
    return true;
}

void CWindowSystem::PostHoverIfDue()
{
    // Hover fires at most once per request: the flag is cleared whether or not a message goes out.
    // The message is posted only while the pointer is still over the tracked window.
    if (!(m_tracking.dwFlags & TME_HOVER) || Now() < m_tracking.hoverDeadline)
        return;
    m_tracking.dwFlags &= ~TME_HOVER;
    if (CWindowRecord* pRecord = Find(m_tracking.hWnd); pRecord && m_hUnder == m_tracking.hWnd) {
        const POINT ptOrigin = ClientOriginOnScreen(pRecord);
        Post(m_tracking.hWnd, WM_MOUSEHOVER, m_nButtons | m_nModifiers,
             MAKELPARAM(m_ptCursor.x - ptOrigin.x, m_ptCursor.y - ptOrigin.y));
    }
    if (!m_tracking.dwFlags)
        m_tracking = {};
}

HostTime CWindowSystem::HoverDeadline() const
{
    // Lets the wait for events wake in time for a hover; with no hover pending it returns
    // kNoDeadline.
    return (m_tracking.dwFlags & TME_HOVER) ? m_tracking.hoverDeadline : kNoDeadline;
}

short CWindowSystem::KeyState(int nVirtKey) const
{
    bool bDown = false;
    // Left and right buttons come from mouse state; every other code, including the middle button,
    // is looked up among the keys down.
    switch (nVirtKey) {
    case VK_LBUTTON: bDown = (m_nButtons & MK_LBUTTON) != 0; break;
    case VK_RBUTTON: bDown = (m_nButtons & MK_RBUTTON) != 0; break;
    default: bDown = m_keysDown.count(static_cast<UINT>(nVirtKey)) != 0; break;
    }
    // 0x8000 as a short is negative, which is what callers test for.
    return bDown ? static_cast<short>(0x8000) : 0;
}

void CWindowSystem::ForgetWindow(HWND hWnd)
{
    // Clears every reference to a destroyed window, so no later input, tracking or double click
    // can name its handle.
    if (m_hFocus == hWnd)
        m_hFocus = nullptr;
    if (m_hCapture == hWnd)
        m_hCapture = nullptr;
    if (m_hUnder == hWnd)
        m_hUnder = nullptr;
    if (m_hActive == hWnd)
        m_hActive = nullptr;
    if (m_tracking.hWnd == hWnd)
        m_tracking = {};
    if (m_lastDown.hWnd == hWnd)
        m_lastDown = {};
}

void CWindowSystem::NativeMoved(HWND hTop, POINT ptScreen)
{
    CWindowRecord* pTop = Find(hTop);
    if (!pTop || pTop->IsChild() || pTop->rcWindow.TopLeft() == CPoint(ptScreen))
        return;
    // Both rects shift by the same delta: moving from (100, 50) to (120, 40) gives dx 20 and dy
    // -10. WM_MOVE then carries the client's new screen position.
    const int dx = ptScreen.x - pTop->rcWindow.left;
    const int dy = ptScreen.y - pTop->rcWindow.top;
    pTop->rcWindow.OffsetRect(dx, dy);
    pTop->rcClient.OffsetRect(dx, dy);
    Send(hTop, WM_MOVE, 0, MAKELPARAM(pTop->rcClient.left, pTop->rcClient.top));
}

void CWindowSystem::NativeIconic(HWND hTop, bool bIconic)
{
    CWindowRecord* pTop = Find(hTop);
    if (!pTop || pTop->IsChild() || pTop->bIconic == bIconic)
        return;
    pTop->bIconic = bIconic;
    Send(hTop, WM_SIZE, bIconic ? SIZE_MINIMIZED : SIZE_RESTORED,
         MAKELPARAM(pTop->rcClient.Width(), pTop->rcClient.Height()));
    // The window is looked up again because the WM_SIZE handler may have destroyed it; a restored
    // window is repainted whole.
    if (!bIconic && (pTop = Find(hTop)) != nullptr)
        InvalidateWhole(pTop);
}

} // namespace velk::platform
