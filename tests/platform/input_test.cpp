// Input: clicks, double clicks, hover and leave, capture, disabled windows, the drag by the
// caption, keys and focus, and timers on the manual clock.
#include "platform_fixture.h"

namespace {

using InputTest = PlatformTest;

std::vector<UINT> MouseButtons(const CProbeWnd& wnd)
{
    return wnd.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP});
}

// The point {25, 40} is in the top window's client coordinates and falls inside the child's
// rectangle (20, 30, 80, 60). The click therefore goes to the child at (25 - 20, 40 - 30) = (5,
// 10), and the shift key arrives as wParam.
TEST_F(InputTest, AClickReachesTheWindowUnderThePointerAtItsClientCoordinates)
{
    CProbeWnd top;
    MakeTop(top);
    CProbeWnd child;
    MakeChild(child, top, CRect(20, 30, 80, 60));
    host.Click(&top, {25, 40}, HostMouseButton::Right, MK_SHIFT);
    host.PumpUntilIdle();
    EXPECT_EQ(MouseButtons(child), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
    // The top window, although it is the one named in the call, gets no button message at all:
    // only the deepest window under the pointer sees the click.
    EXPECT_EQ(MouseButtons(top), std::vector<UINT>{});
    const MSG& up = *std::find_if(child.received.begin(), child.received.end(),
                                  [](const MSG& msg) { return msg.message == WM_RBUTTONUP; });
    EXPECT_EQ(GET_X_LPARAM(up.lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(up.lParam), 10);
    EXPECT_EQ(up.wParam, MK_SHIFT);
}

TEST_F(InputTest, AWheelTurnNobodyWantsGoesUpToTheParent)
{
    CProbeWnd top;
    MakeTop(top);
    CProbeWnd child;
    MakeChild(child, top, CRect(20, 30, 80, 60));
    // The wheel is given at the child's (5, 5). No handler here claims it, so the child's default
    // handling forwards it to its parent.
    host.Wheel(&child, {5, 5}, -WHEEL_DELTA);
    host.PumpUntilIdle();
    // Each window sees the turn exactly once: the child first, then the parent it was passed up
    // to.
    ASSERT_EQ(child.Count(WM_MOUSEWHEEL), 1);
    ASSERT_EQ(top.Count(WM_MOUSEWHEEL), 1);
    const MSG& wheel = *std::find_if(top.received.begin(), top.received.end(),
                                     [](const MSG& msg) { return msg.message == WM_MOUSEWHEEL; });
    // The delta sits in the high word of wParam and must be read as a signed short, or a downward
    // turn would come out as a large positive number.
    EXPECT_EQ(static_cast<short>(HIWORD(wheel.wParam)), -WHEEL_DELTA);
    // Wheel messages carry screen coordinates, not client ones. So X is 5 in the child, plus the
    // child's left of 20, plus where the top window's client area starts on the screen, not 5.
    EXPECT_EQ(GET_X_LPARAM(wheel.lParam), 125);
}

TEST_F(InputTest, DoubleClicksComeOnlyToClassesThatAskAndOnlyWhenCloseInTimeAndPlace)
{
    // The cases bracket the limits: a 500 ms pause still pairs and 501 does not, and a 4 px move
    // still pairs and 5 does not. A class that does not ask for double clicks never gets one.
    struct Case {
        const char* szClass;
        HostTime pause;
        int nMove;
        bool bDouble;
    } cases[] = {
        {kDoubleClickClass, HostTime(100), 0, true},  {kDoubleClickClass, HostTime(500), 4, true},
        {kDoubleClickClass, HostTime(501), 0, false}, {kDoubleClickClass, HostTime(100), 5, false},
        {kPlainClass, HostTime(100), 0, false},
    };
    for (const Case& c : cases) {
        CProbeWnd top;
        MakeTop(top, CRect(100, 100, 300, 250), c.szClass);
        host.Click(&top, {10, 10});
        host.AdvanceTime(c.pause);
        host.Click(&top, {10 + c.nMove, 10});
        host.PumpUntilIdle();
        // When the pair qualifies, the second press is reported as WM_LBUTTONDBLCLK instead of a
        // second WM_LBUTTONDOWN; each release stays a plain WM_LBUTTONUP.
        const UINT nSecond = c.bDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        EXPECT_EQ(MouseButtons(top), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, nSecond, WM_LBUTTONUP}))
            << c.szClass << " " << c.pause.count() << " ms, " << c.nMove << " px";
    }
    // After a double click the next press starts a new pair.
    CProbeWnd top;
    MakeTop(top, CRect(100, 100, 300, 250), kDoubleClickClass);
    // The three clicks come with no time passing and no movement. The first two form a pair, and
    // the third is a plain press again, because a double click is never extended into a triple.
    for (int i = 0; i < 3; ++i)
        host.Click(&top, {10, 10});
    host.PumpUntilIdle();
    EXPECT_EQ(MouseButtons(top), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                                    WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, HoverAndLeaveAreEachReportedOnce)
{
    CProbeWnd top;
    MakeTop(top);
    CProbeWnd tracked;
    CProbeWnd other;
    MakeChild(tracked, top, CRect(0, 0, 50, 50), 1);
    MakeChild(other, top, CRect(60, 0, 110, 50), 2);
    // Tracking is asked for afresh on every move, with a hover time of 1 ms, so hover and leave
    // each depend on the manual clock.
    tracked.onMessage = [&tracked](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_MOUSEMOVE) {
            TRACKMOUSEEVENT track;
            track.dwFlags = TME_HOVER | TME_LEAVE;
            track.hwndTrack = tracked.m_hWnd;
            track.dwHoverTime = 1;
            EXPECT_TRUE(_TrackMouseEvent(&track));
        }
        return false;
    };
    host.MouseMove(&tracked, {10, 10});
    host.PumpUntilIdle();
    // Pumping alone does not move the manual clock, so no hover can have been reported yet.
    EXPECT_EQ(tracked.Count(WM_MOUSEHOVER), 0);
    host.AdvanceTime(HostTime(1));
    EXPECT_EQ(tracked.Count(WM_MOUSEHOVER), 1);
    // The hover is the last message the window received, and its lParam holds the client point of
    // the last move, (10, 10).
    EXPECT_EQ(GET_X_LPARAM(tracked.received.back().lParam), 10);
    host.AdvanceTime(HostTime(1000));
    // A further 1000 ms brings no second hover, because tracking is only asked for again on the
    // next move.
    EXPECT_EQ(tracked.Count(WM_MOUSEHOVER), 1);
    // Two moves over the other window: tracked hears once that it was left, while other never
    // asked for tracking and hears nothing.
    host.MouseMove(&other, {5, 5});
    host.MouseMove(&other, {6, 5});
    host.AdvanceTime(HostTime(1000));
    EXPECT_EQ(tracked.Count(WM_MOUSELEAVE), 1);
    EXPECT_EQ(other.Count(WM_MOUSELEAVE), 0);

    // A window the pointer is not over hears at once that it has been left.
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = tracked.m_hWnd;
    // The pointer is over the other window now, so asking tracked to report leaving posts
    // WM_MOUSELEAVE at once, and the pump delivers it.
    _TrackMouseEvent(&track);
    host.PumpUntilIdle();
    EXPECT_EQ(tracked.Count(WM_MOUSELEAVE), 2);
    // Leaving the native window is leaving too.
    host.MouseMove(&tracked, {10, 10});
    host.MouseLeave(&top);
    host.PumpUntilIdle();
    EXPECT_EQ(tracked.Count(WM_MOUSELEAVE), 3);
}

TEST_F(InputTest, TheCapturingWindowGetsTheMouseWhereverItIs)
{
    CProbeWnd top;
    MakeTop(top);
    CProbeWnd first;
    CProbeWnd second;
    MakeChild(first, top, CRect(0, 0, 50, 50), 1);
    MakeChild(second, top, CRect(60, 0, 110, 50), 2);
    // Capture is taken on the press and given up on the release, which makes the window receive
    // WM_CAPTURECHANGED.
    first.onMessage = [&first](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_LBUTTONDOWN)
            first.SetCapture();
        if (message == WM_LBUTTONUP)
            ReleaseCapture();
        return false;
    };
    host.MouseDown(&first, {10, 10});
    // While first holds the capture, the move and the release over second are delivered to first
    // instead.
    host.MouseMove(&second, {5, 5});
    host.MouseUp(&second, {5, 5});
    host.MouseMove(&second, {6, 5});
    host.PumpUntilIdle();
    EXPECT_EQ(first.Sequence({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}));
    const MSG& up = *std::find_if(first.received.begin(), first.received.end(),
                                  [](const MSG& msg) { return msg.message == WM_LBUTTONUP; });
    // The release at second's (5, 5) is given in first's client coordinates. Second's left of 60
    // plus 5 makes 65, because first sits at the origin of the same parent.
    EXPECT_EQ(GET_X_LPARAM(up.lParam), 65);
    // The one move second does see is the one made after the capture was released.
    EXPECT_EQ(second.Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(second.Count(WM_LBUTTONUP), 0);
}

TEST_F(InputTest, ADisabledWindowLeavesItsInputToTheWindowUnderIt)
{
    CProbeWnd top;
    MakeTop(top);
    CProbeWnd child;
    MakeChild(child, top, CRect(0, 0, 50, 50));
    // EnableWindow returns whether the window was disabled before, so it returns FALSE here and
    // TRUE when it is enabled again below.
    EXPECT_FALSE(child.EnableWindow(FALSE));
    EXPECT_FALSE(child.IsWindowEnabled());
    host.Click(&child, {10, 10});
    host.PumpUntilIdle();
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0);
    // The press at the disabled child's point goes to the parent under it instead.
    EXPECT_EQ(top.Count(WM_LBUTTONDOWN), 1);
    EXPECT_TRUE(child.EnableWindow(TRUE));
    host.Click(&child, {10, 10});
    host.PumpUntilIdle();
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 1);
}

TEST_F(InputTest, PressingOnTheCaptionLetsTheUserMoveTheWindow)
{
    CProbeWnd top;
    // A press within the top 28 client rows is turned into a caption press. The test expects this
    // to become a single move request on the native window.
    top.onMessage = [&top](UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        if (message == WM_LBUTTONDOWN && GET_Y_LPARAM(lParam) < 28)
            top.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        return false;
    };
    MakeTop(top, CRect(100, 100, 300, 250));
    host.MouseDown(&top, {50, 27});
    host.PumpUntilIdle();
    ASSERT_EQ(host.NativeWindow(&top)->nMoveRequests, 1);
    // A null window means screen coordinates. The press was at screen (150, 127), so moving to
    // (170, 160) shifts the window by (20, 33), from (100, 100, 300, 250) to (120, 133, 320, 283).
    host.MouseMove(nullptr, {170, 160});
    host.MouseUp(nullptr, {170, 160});
    host.PumpUntilIdle();
    CRect rc;
    top.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(120, 133, 320, 283));
    EXPECT_EQ(top.Count(WM_MOVE), 2);
    // Row 28 is just outside the caption band, so no second move request is made.
    host.MouseDown(&top, {50, 28});
    host.PumpUntilIdle();
    EXPECT_EQ(host.NativeWindow(&top)->nMoveRequests, 1);
}

TEST_F(InputTest, KeysGoToTheFocusWindow)
{
    CProbeWnd top;
    MakeTop(top);
    CProbeWnd first;
    CProbeWnd second;
    MakeChild(first, top, CRect(0, 0, 10, 10), 1);
    MakeChild(second, top, CRect(20, 0, 30, 10), 2);
    // SetFocus returns the window that had the focus before: none at first, then first.
    EXPECT_EQ(first.SetFocus(), nullptr);
    EXPECT_EQ(second.SetFocus(), &first);
    EXPECT_EQ(CWnd::GetFocus(), &second);
    EXPECT_EQ(first.Sequence({WM_SETFOCUS, WM_KILLFOCUS}), (std::vector<UINT>{WM_SETFOCUS, WM_KILLFOCUS}));
    // The key comes with text, so a WM_CHAR follows the key down. The character arrives as its
    // code point, 0xE4, not as the bytes of the text.
    host.PressKey('A', "ä");
    // Escape is given with no text, so it produces only a key down and a key up, with no WM_CHAR.
    host.PressKey(VK_ESCAPE);
    host.PumpUntilIdle();
    EXPECT_EQ(second.Sequence({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    const MSG& chr = *std::find_if(second.received.begin(), second.received.end(),
                                   [](const MSG& msg) { return msg.message == WM_CHAR; });
    EXPECT_EQ(chr.wParam, 0xE4u);
    // A hidden focus window loses the focus.
    second.ShowWindow(SW_HIDE);
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
}

TEST_F(InputTest, ATenSecondCountdownRunsOnTheManualClock)
{
    CProbeWnd top;
    MakeTop(top);
    int nTicks = 0;
    // The handler counts the ticks of timer 1 and kills the timer from inside its tenth tick.
    top.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_TIMER && wParam == 1 && ++nTicks == 10)
            top.KillTimer(1);
        return false;
    };
    ASSERT_EQ(top.SetTimer(1, 1000), 1u);
    // 999 ms is one short of the first period, so there is no tick yet.
    host.AdvanceTime(HostTime(999));
    EXPECT_EQ(nTicks, 0);
    host.AdvanceTime(HostTime(1));
    EXPECT_EQ(nTicks, 1);
    // The timer is killed at 10000 ms, so the rest of the 20000 ms brings no more ticks, and the
    // clock ends at 1000 + 20000 = 21000.
    host.AdvanceTime(HostTime(20000));
    EXPECT_EQ(nTicks, 10);
    EXPECT_EQ(host.Now(), HostTime(21000));
    // Setting a timer again restarts its period; a killed one is gone.
    top.SetTimer(2, 300);
    host.AdvanceTime(HostTime(200));
    // Timer 2 was set at 21000 and set again at 21200, which restarts its period. By 21400 only
    // 200 ms have passed since the restart, so the count is still the ten ticks of timer 1. At
    // 21500 the first tick of timer 2 arrives.
    top.SetTimer(2, 300);
    host.AdvanceTime(HostTime(200));
    EXPECT_EQ(top.Count(WM_TIMER), 10);
    host.AdvanceTime(HostTime(100));
    EXPECT_EQ(top.Count(WM_TIMER), 11);
    EXPECT_TRUE(top.KillTimer(2));
    // Killing a timer that no longer exists fails.
    EXPECT_FALSE(top.KillTimer(2));
}

TEST_F(InputTest, AWaitingLoopRunsOnVirtualTimeUntilItIsEnded)
{
    CProbeWnd top;
    MakeTop(top);
    top.SetTimer(1, 1000);
    bool bDone = false;
    int nTicks = 0;
    top.onMessage = [&](UINT message, WPARAM, LPARAM, LRESULT&) {
        nTicks += message == WM_TIMER;
        if (message == WM_LBUTTONDOWN)
            bDone = true;
        return false;
    };
    // The click is scheduled at 5500 ms of virtual time. When the queue is empty, GetMessage moves
    // the clock forward to the next due event, so the ticks at 1000 through 5000 arrive first:
    // five in all.
    host.Schedule(HostTime(5500), [&] { host.Click(&top, {1, 1}); });
    MSG msg;
    while (!bDone && GetMessage(&msg))
        DispatchMessage(&msg);
    EXPECT_TRUE(bDone);
    EXPECT_EQ(nTicks, 5);
    EXPECT_EQ(host.Now(), HostTime(5500));
    // The release from the scheduled click is still queued; it is pumped away so that the next
    // GetMessage meets the quit message.
    host.PumpUntilIdle();
    PostQuitMessage(3);
    EXPECT_FALSE(GetMessage(&msg));
    // When GetMessage meets the quit message it returns false, with the code given to
    // PostQuitMessage in wParam.
    EXPECT_EQ(msg.wParam, 3u);
}

} // namespace
