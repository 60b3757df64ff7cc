// Input routing: native mouse and key events become window messages when they are taken from the
// queue (so that capture and focus at that moment decide), with hit-testing, double clicks,
// hover and leave tracking, focus and capture.
#include "platform/window/input_router.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/window/input_flags.h"
#include "platform/window/message_queue.h"
#include "platform/window/painter.h"
#include "platform/window/window_table.h"

namespace velk::platform {

namespace {

// A second press counts as a double click within 500 ms and within 4 pixels each way of the first
// press. Moves of up to 2 pixels each way keep the hover wait running. 400 ms replaces
// HOVER_DEFAULT.
constexpr HostTime kDoubleClickTime{500};
constexpr int kDoubleClickDistance = 4;
constexpr int kHoverDistance = 2;
constexpr DWORD kDefaultHoverTime = 400;

// Non-client double clicks exist only for the left button; a right double press outside the client
// area is a plain WM_NCRBUTTONDOWN. A middle press outside it gives WM_NULL, which MouseMessage
// treats as nothing to deliver.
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

// The test is a square, not a circle. With a distance of 4, (10,10) and (14,6) are near, but
// (15,10) is not.
bool IsNear(POINT pt, POINT ptOther, int nDistance)
{
    return std::abs(pt.x - ptOther.x) <= nDistance && std::abs(pt.y - ptOther.y) <= nDistance;
}

} // namespace

CInputRouter::CInputRouter(CWindowTable& table, CMessageQueue& queue, CPainter& painter)
    : m_table(table), m_queue(queue), m_painter(painter)
{ }

void CInputRouter::QueueInput(const CRawInput& input) { m_input.push_back(input); }

// WM_CHAR messages go out before any further raw input, so each follows its own WM_KEYDOWN.
// Messages and input whose windows no longer exist are dropped. Input that yields no message, such
// as Leave or a point over no window, is skipped and the loop continues.
bool CInputRouter::TakeInput(MSG& msg)
{
    while (!m_pendingChars.empty()) {
        msg = m_pendingChars.front();
        m_pendingChars.pop_front();
        if (m_table.Find(msg.hwnd))
            return true;
    }
    while (!m_input.empty()) {
        CRawInput input = m_input.front();
        m_input.pop_front();
        if (!m_table.Find(input.hTopLevel))
            continue;
        if (input.bKey ? KeyMessage(input, msg) : MouseMessage(input, msg))
            return true;
    }
    return false;
}

void CInputRouter::Clear()
{
    m_input.clear();
    m_pendingChars.clear();
    m_hFocus = m_hCapture = m_hUnder = m_hActive = nullptr;
    m_nButtons = m_nModifiers = 0;
    m_lastDown = {};
    m_tracking = {};
    m_hShownCursor = nullptr;
    m_mouseObservers.clear();
}

// ptFrame is relative to the top-level window rectangle. Children are tried in list order and the
// first hit wins. A window whose WM_NCHITTEST answers HTTRANSPARENT returns null, so its caller
// goes on to the next sibling or falls back to the parent.
HWND CInputRouter::HitTest(HWND hWnd, POINT ptFrame, LRESULT& nHit)
{
    CWindowRecord* pRecord = m_table.Find(hWnd);
    if (!pRecord || !(pRecord->dwStyle & WS_VISIBLE) || (pRecord->dwStyle & WS_DISABLED))
        return nullptr;
    if (!m_table.VisibleFrameArea(pRecord, false).Contains(ptFrame))
        return nullptr;
    std::vector<HWND> children = pRecord->children;
    for (HWND hChild : children)
        if (HWND hFound = HitTest(hChild, ptFrame, nHit))
            return hFound;
    CWindowRecord* pTop = m_table.TopLevelOf(pRecord);
    nHit = m_table.Send(hWnd, WM_NCHITTEST, 0,
                        MAKELPARAM(pTop->rcWindow.left + ptFrame.x, pTop->rcWindow.top + ptFrame.y));
    return nHit == HTTRANSPARENT ? nullptr : hWnd;
}

// Tracking is kept only while the pointer stays in the client area of the tracked window.
// Otherwise WM_MOUSELEAVE is posted if it was asked for, and hover tracking is dropped along with
// it.
void CInputRouter::UpdateLeaveTracking(HWND hUnder, bool bInClient)
{
    if (!m_tracking.hWnd || (m_tracking.hWnd == hUnder && bInClient))
        return;
    if (m_tracking.dwFlags & TME_LEAVE)
        m_queue.Post(m_tracking.hWnd, WM_MOUSELEAVE, 0, 0);
    m_tracking = {};
}

bool CInputRouter::MouseMessage(const CRawInput& input, MSG& msg)
{
    const CHostMouseEvent& event = input.mouse;
    const CWindowRecord* pTop = m_table.Find(input.hTopLevel);
    // event.pt is relative to the top-level window rectangle: with rcWindow.left 100 and pt.x 5,
    // the screen x is 105.
    const POINT ptScreen{pTop->rcWindow.left + event.pt.x, pTop->rcWindow.top + event.pt.y};
    NoteMouseState(event, ptScreen);
    if (event.kind == HostMouseKind::Leave) {
        // While a window holds the capture, leaving the native window keeps m_hUnder and the leave
        // tracking as they are.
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
    // Capture overrides the hit test, so a captured window gets the message even when the pointer
    // is over another window or over none.
    const HWND hTarget = m_hCapture ? m_hCapture : hUnder;
    const CWindowRecord* pTarget = m_table.Find(hTarget);
    if (!pTarget)
        return false;
    ShowCursorOf(pTarget, input.hTopLevel);
    const HostTime now = m_queue.Now();
    RestartHoverIfMoved(hTarget, ptScreen, now);
    msg = MSG{hTarget, WM_NULL, 0, 0, static_cast<DWORD>(now.count()), ptScreen};
    ComposeMouse(input, pTarget, nHit, now, msg);
    return msg.message != WM_NULL;
}

void CInputRouter::NoteMouseState(const CHostMouseEvent& event, POINT ptScreen)
{
    m_ptCursor = ptScreen;
    m_nModifiers = event.nModifiers & (MK_SHIFT | MK_CONTROL);
    if (event.kind == HostMouseKind::ButtonDown)
        m_nButtons |= ButtonFlag(event.button);
    else if (event.kind == HostMouseKind::ButtonUp)
        m_nButtons &= ~ButtonFlag(event.button);
}

void CInputRouter::ShowCursorOf(const CWindowRecord* pTarget, HWND hTop)
{
    if (pTarget->hCursor == m_hShownCursor || !m_queue.Host())
        return;
    m_hShownCursor = pTarget->hCursor;
    m_queue.Host()->SetNativeCursor(hTop, m_hShownCursor ? m_hShownCursor : LoadCursor(IDC_ARROW));
}

// Hover is reported once the pointer rests: a move beyond a few pixels starts the wait again.
void CInputRouter::RestartHoverIfMoved(HWND hTarget, POINT ptScreen, HostTime now)
{
    if (m_tracking.hWnd != hTarget || !(m_tracking.dwFlags & TME_HOVER) ||
        IsNear(ptScreen, m_tracking.ptAnchor, kHoverDistance))
        return;
    m_tracking.ptAnchor = ptScreen;
    m_tracking.hoverDeadline = now + HostTime(m_tracking.dwHoverTime);
}

// The message of a pointer event for msg.hwnd, whose pt and time are set already.
void CInputRouter::ComposeMouse(const CRawInput& input, const CWindowRecord* pTarget, LRESULT nHit, HostTime now,
                                MSG& msg)
{
    const CHostMouseEvent& event = input.mouse;
    // Under capture every message is a client message, with coordinates relative to the capture
    // window's client origin; these may be negative.
    const bool bClient = m_hCapture || nHit == HTCLIENT;
    const POINT ptOrigin = m_table.ClientOriginOnScreen(pTarget);
    const LPARAM lScreen = MAKELPARAM(msg.pt.x, msg.pt.y);
    const WPARAM nKeys = m_nButtons | m_nModifiers;
    msg.wParam = bClient ? nKeys : static_cast<WPARAM>(nHit);
    // Client coordinates: with the pointer at screen (120,80) and the client origin at (100,50),
    // lParam carries (20,30).
    msg.lParam = bClient ? MAKELPARAM(msg.pt.x - ptOrigin.x, msg.pt.y - ptOrigin.y) : lScreen;
    switch (event.kind) {
    case HostMouseKind::Move: msg.message = bClient ? WM_MOUSEMOVE : WM_NCMOUSEMOVE; break;
    case HostMouseKind::ButtonDown:
    case HostMouseKind::ButtonUp: {
        const bool bDouble = event.kind == HostMouseKind::ButtonDown && NotePress(input, pTarget, msg.pt, now);
        msg.message = ButtonMessage(event.button, event.kind, bDouble, bClient);
        break;
    }
    case HostMouseKind::Wheel:
        msg.message = WM_MOUSEWHEEL;
        // Unlike the other mouse messages, the wheel puts the delta in the high word of wParam and
        // keeps lParam in screen coordinates.
        msg.wParam = MAKEWPARAM(static_cast<int>(nKeys), event.nWheelDelta);
        msg.lParam = lScreen;
        break;
    case HostMouseKind::Leave: break;
    }
}

// Remembers a press and activates its window; true when it pairs with the press before into a
// double click.
bool CInputRouter::NotePress(const CRawInput& input, const CWindowRecord* pTarget, POINT ptScreen, HostTime now)
{
    const HostMouseButton button = input.mouse.button;
    // A double click needs all of these: a class with CS_DBLCLKS, the same window and button as
    // the last press, at most 500 ms since it, and a point within 4 pixels each way.
    const bool bDouble = (pTarget->nClassStyle & CS_DBLCLKS) && m_lastDown.hWnd == pTarget->hWnd &&
                         m_lastDown.button == button && now - m_lastDown.time <= kDoubleClickTime &&
                         IsNear(ptScreen, m_lastDown.pt, kDoubleClickDistance);
    // After a double click the next press starts a new pair.
    m_lastDown = bDouble ? CClickMemory{} : CClickMemory{pTarget->hWnd, button, now, ptScreen};
    // Every press activates its top-level window, whether or not it is a double click.
    m_hActive = input.hTopLevel;
    return bDouble;
}

bool CInputRouter::KeyMessage(const CRawInput& input, MSG& msg)
{
    const CHostKeyEvent& event = input.key;
    if (event.bDown)
        m_keysDown.insert(event.nVirtualKey);
    else
        m_keysDown.erase(event.nVirtualKey);
    // Shift and Control are rebuilt from the set of keys held down, replacing what the last mouse
    // event reported.
    m_nModifiers = ModifierFlags(m_keysDown.count(VK_SHIFT) != 0, m_keysDown.count(VK_CONTROL) != 0);
    // Keys go to the focus window if it still exists, else to the active top-level window, else to
    // the top-level window that reported the key.
    const HWND hTarget = m_table.Find(m_hFocus) ? m_hFocus : m_table.Find(m_hActive) ? m_hActive : input.hTopLevel;
    ShowFocusCuesFor(event, hTarget);
    msg = MSG{hTarget,
              event.bDown ? WM_KEYDOWN : WM_KEYUP,
              event.nVirtualKey,
              event.bDown ? LPARAM{1} : LPARAM{static_cast<LPARAM>(0xC0000001u)},
              static_cast<DWORD>(m_queue.Now().count()),
              m_ptCursor};
    if (event.bDown)
        QueueChars(event, msg);
    return true;
}

// The characters a pressed key types follow its WM_KEYDOWN as WM_CHAR, one per character.
void CInputRouter::QueueChars(const CHostKeyEvent& event, const MSG& keyDown)
{
    const std::string& strText = event.strText;
    // Text that is not valid UTF-8 produces no WM_CHAR at all. Otherwise each code point becomes
    // one WM_CHAR whose wParam is the whole code point.
    if (strText.empty() || !g_utf8_validate(strText.data(), static_cast<gssize>(strText.size()), nullptr))
        return;
    for (const char* p = strText.c_str(); *p; p = g_utf8_next_char(p))
        m_pendingChars.push_back(MSG{keyDown.hwnd, WM_CHAR, g_utf8_get_char(p), 1, keyDown.time, m_ptCursor});
}

void CInputRouter::ShowFocusCuesFor(const CHostKeyEvent& event, HWND hTarget)
{
    // As on other desktops, focus marks stay hidden until the keyboard moves the focus.
    const bool bNavigation =
        event.nVirtualKey == VK_TAB || (event.nVirtualKey >= VK_LEFT && event.nVirtualKey <= VK_DOWN);
    CWindowRecord* pTarget = m_table.Find(hTarget);
    CWindowRecord* pTop = pTarget ? m_table.TopLevelOf(pTarget) : nullptr;
    // Cues are turned on once per top-level window and only on a key press; nothing here turns
    // them off again.
    if (!event.bDown || !bNavigation || !pTop || pTop->bFocusCues)
        return;
    pTop->bFocusCues = true;
    // The focus window's client area is repainted so that it can draw its focus mark.
    if (CWindowRecord* pFocus = m_table.Find(m_hFocus))
        m_painter.InvalidateClient(pFocus, nullptr, false);
}

HWND CInputRouter::SetFocus(HWND hWnd)
{
    // An unknown handle leaves the focus as it is and returns the current focus; a null handle
    // clears the focus.
    if (hWnd && !m_table.Find(hWnd))
        return m_hFocus;
    const HWND hOld = m_hFocus;
    if (hOld == hWnd)
        return hOld;
    // m_hFocus changes before WM_KILLFOCUS is sent. If that handler moves the focus again,
    // m_hFocus no longer equals hWnd and WM_SETFOCUS is skipped.
    m_hFocus = hWnd;
    if (hOld && m_table.Find(hOld))
        m_table.Send(hOld, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd && m_hFocus == hWnd && m_table.Find(hWnd)) {
        // Giving a window the focus also makes its top-level window the active one.
        m_hActive = m_table.TopLevelOf(m_table.Find(hWnd))->hWnd;
        m_table.Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(hOld), 0);
    }
    return hOld;
}

HWND CInputRouter::SetCapture(HWND hWnd)
{
    const HWND hOld = m_hCapture;
    // An unknown handle releases the capture. WM_CAPTURECHANGED goes only to a former holder that
    // still exists and that actually lost the capture.
    m_hCapture = m_table.Find(hWnd) ? hWnd : nullptr;
    if (hOld && hOld != m_hCapture && m_table.Find(hOld))
        m_table.Send(hOld, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hCapture));
    return hOld;
}

bool CInputRouter::ReleaseCapture()
{
    const HWND hOld = std::exchange(m_hCapture, nullptr);
    if (hOld && m_table.Find(hOld))
        m_table.Send(hOld, WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool CInputRouter::TrackMouse(const TRACKMOUSEEVENT& track)
{
    const DWORD dwKinds = track.dwFlags & (TME_HOVER | TME_LEAVE);
    // A cancel removes only the kinds it names and drops the tracking once none are left. A cancel
    // for another window changes nothing and still returns true.
    if (track.dwFlags & TME_CANCEL) {
        if (m_tracking.hWnd == track.hwndTrack && (m_tracking.dwFlags &= ~dwKinds) == 0)
            m_tracking = {};
        return true;
    }
    CWindowRecord* pRecord = m_table.Find(track.hwndTrack);
    if (!pRecord || !dwKinds)
        return false;
    // Tracking a different window replaces the old tracking without posting WM_MOUSELEAVE to it.
    if (m_tracking.hWnd != track.hwndTrack)
        m_tracking = {};
    m_tracking.hWnd = track.hwndTrack;
    m_tracking.dwFlags |= dwKinds;
    if (dwKinds & TME_HOVER) {
        m_tracking.dwHoverTime = track.dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : track.dwHoverTime;
        m_tracking.ptAnchor = m_ptCursor;
        m_tracking.hoverDeadline = m_queue.Now() + HostTime(m_tracking.dwHoverTime);
    }
    // A window the pointer is not over hears at once that it has been left.
    const POINT ptOrigin = m_table.ClientOriginOnScreen(pRecord);
    const CRect rcClient(CPoint(ptOrigin), pRecord->rcClient.Size());
    // If the pointer is outside the window's client area, or the window is not the one under the
    // pointer, WM_MOUSELEAVE is posted at once and the tracking just set up is dropped.
    if (m_hUnder != track.hwndTrack || !rcClient.PtInRect(m_ptCursor))
        UpdateLeaveTracking(nullptr, false);
    return true;
}

// Hover fires once per request: TME_HOVER is cleared even when the pointer has left the window and
// nothing is posted. Leave tracking stays in place.
void CInputRouter::PostHoverIfDue()
{
    if (!(m_tracking.dwFlags & TME_HOVER) || m_queue.Now() < m_tracking.hoverDeadline)
        return;
    m_tracking.dwFlags &= ~TME_HOVER;
    if (CWindowRecord* pRecord = m_table.Find(m_tracking.hWnd); pRecord && m_hUnder == m_tracking.hWnd) {
        const POINT ptOrigin = m_table.ClientOriginOnScreen(pRecord);
        m_queue.Post(m_tracking.hWnd, WM_MOUSEHOVER, m_nButtons | m_nModifiers,
                     MAKELPARAM(m_ptCursor.x - ptOrigin.x, m_ptCursor.y - ptOrigin.y));
    }
    if (!m_tracking.dwFlags)
        m_tracking = {};
}

HostTime CInputRouter::HoverDeadline() const
{
    return (m_tracking.dwFlags & TME_HOVER) ? m_tracking.hoverDeadline : kNoDeadline;
}

// Only the left and right buttons come from the mouse state. Every other code, VK_MBUTTON
// included, is looked up among the keys held down. A held key reports the high bit 0x8000.
short CInputRouter::KeyState(int nVirtKey) const
{
    bool bDown = false;
    switch (nVirtKey) {
    case VK_LBUTTON: bDown = (m_nButtons & MK_LBUTTON) != 0; break;
    case VK_RBUTTON: bDown = (m_nButtons & MK_RBUTTON) != 0; break;
    default: bDown = m_keysDown.count(static_cast<UINT>(nVirtKey)) != 0; break;
    }
    return bDown ? static_cast<short>(0x8000) : 0;
}

// Removes every reference the router holds to the window, without sending any message.
void CInputRouter::ForgetWindow(HWND hWnd)
{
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
    ForgetObservers(hWnd);
}

void CInputRouter::WatchMouse(HWND hWatched, HWND hObserver)
{
    if (!m_table.Find(hWatched) || !m_table.Find(hObserver))
        return;
    // operator[] creates the list on first use, and a second watch by the same observer is
    // ignored.
    std::vector<HWND>& observers = m_mouseObservers[hWatched];
    if (std::find(observers.begin(), observers.end(), hObserver) == observers.end())
        observers.push_back(hObserver);
}

void CInputRouter::UnwatchMouse(HWND hWatched, HWND hObserver)
{
    auto it = m_mouseObservers.find(hWatched);
    if (it == m_mouseObservers.end())
        return;
    std::erase(it->second, hObserver);
    if (it->second.empty())
        m_mouseObservers.erase(it);
}

void CInputRouter::RelayMouse(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = m_mouseObservers.find(hWnd);
    if (it == m_mouseObservers.end())
        return;
    // The message is sent by address, so observers may use the pointer only while TTM_RELAYEVENT
    // is being handled.
    MSG msg{hWnd, message, wParam, lParam, static_cast<DWORD>(m_queue.Now().count()), m_ptCursor};
    // An observer may stop watching (or go) while it is told.
    const std::vector<HWND> observers = it->second;
    for (HWND hObserver : observers)
        m_table.Send(hObserver, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// Removes the window both as watched and as observer; lists left empty are erased so IsWatched
// turns false.
void CInputRouter::ForgetObservers(HWND hWnd)
{
    m_mouseObservers.erase(hWnd);
    for (auto it = m_mouseObservers.begin(); it != m_mouseObservers.end();) {
        std::erase(it->second, hWnd);
        it = it->second.empty() ? m_mouseObservers.erase(it) : std::next(it);
    }
}

} // namespace velk::platform
