// Inside the window layer: the input router. Native pointer and key events wait in its own queue
// and become window messages when the loop takes them, so that capture and focus at that moment
// decide where they go; it keeps the focus, the capture, the active window, hover and leave
// tracking, and the windows that watch another's mouse messages.
#pragma once

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/window/host.h"
#include "platform/window/messages.h"

namespace velk::platform {

struct CWindowRecord;
class CWindowTable;
class CMessageQueue;
class CPainter;

struct CRawInput {
    HWND hTopLevel = nullptr;
    bool bKey = false;
    CHostMouseEvent mouse;
    CHostKeyEvent key;
};

class CInputRouter {
public:
    CInputRouter(CWindowTable& table, CMessageQueue& queue, CPainter& painter);

    void QueueInput(const CRawInput& input);
    // The next message made from queued input (and the WM_CHAR of keys typed).
    bool TakeInput(MSG& msg);
    // Forgets queued input and every window it knows (the host is going).
    void Clear();
    void ForgetWindow(HWND hWnd);

    // Focus, capture and the active top-level window.
    HWND SetFocus(HWND hWnd);
    HWND Focus() const { return m_hFocus; }
    HWND SetCapture(HWND hWnd);
    bool ReleaseCapture();
    HWND Capture() const { return m_hCapture; }
    void SetActive(HWND hTop) { m_hActive = hTop; }

    // The pointer and the keyboard as the messages so far left them.
    POINT CursorPos() const { return m_ptCursor; }
    short KeyState(int nVirtKey) const;
    bool TrackMouse(const TRACKMOUSEEVENT& track);
    void PostHoverIfDue();
    HostTime HoverDeadline() const;

    // hObserver gets TTM_RELAYEVENT with every mouse message of hWatched before hWatched does.
    void WatchMouse(HWND hWatched, HWND hObserver);
    void UnwatchMouse(HWND hWatched, HWND hObserver);
    bool IsWatched(HWND hWnd) const { return m_mouseObservers.count(hWnd) != 0; }
    void RelayMouse(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND HitTest(HWND hWnd, POINT ptFrame, LRESULT& nHit);
    bool MouseMessage(const CRawInput& input, MSG& msg);
    void NoteMouseState(const CHostMouseEvent& event, POINT ptScreen);
    void ShowCursorOf(const CWindowRecord* pTarget, HWND hTop);
    void RestartHoverIfMoved(HWND hTarget, POINT ptScreen, HostTime now);
    void ComposeMouse(const CRawInput& input, const CWindowRecord* pTarget, LRESULT nHit, HostTime now, MSG& msg);
    bool NotePress(const CRawInput& input, const CWindowRecord* pTarget, POINT ptScreen, HostTime now);
    void UpdateLeaveTracking(HWND hUnder, bool bInClient);
    bool KeyMessage(const CRawInput& input, MSG& msg);
    void QueueChars(const CHostKeyEvent& event, const MSG& keyDown);
    void ShowFocusCuesFor(const CHostKeyEvent& event, HWND hTarget);
    void ForgetObservers(HWND hWnd);

    CWindowTable& m_table;
    CMessageQueue& m_queue;
    CPainter& m_painter;

    // GUI thread only, like the hosts that report input.
    std::deque<CRawInput> m_input;
    std::deque<MSG> m_pendingChars;

    HWND m_hFocus = nullptr;
    HWND m_hCapture = nullptr;
    HWND m_hUnder = nullptr;
    HWND m_hActive = nullptr;
    POINT m_ptCursor;
    WPARAM m_nButtons = 0;
    WPARAM m_nModifiers = 0;
    std::unordered_set<UINT> m_keysDown;
    struct CClickMemory {
        HWND hWnd = nullptr;
        HostMouseButton button = HostMouseButton::None;
        HostTime time{0};
        POINT pt;
    } m_lastDown;
    struct CTracking {
        HWND hWnd = nullptr;
        DWORD dwFlags = 0;
        DWORD dwHoverTime = 0;
        HostTime hoverDeadline{0};
        POINT ptAnchor;
    } m_tracking;
    HCURSOR m_hShownCursor = nullptr;
    std::unordered_map<HWND, std::vector<HWND>> m_mouseObservers;
};

} // namespace velk::platform
