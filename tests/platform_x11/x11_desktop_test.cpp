// The window on today's desktops, on a private X server: a top-level window with alpha (what
// compositors need to show the cut corners as transparent), another start's activation with the
// launcher's token and a real timestamp, and the window drawn at the scale of a HiDPI screen.
#include "x11_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "demo_dialog.h"
#include "platform/ipc/remote_window.h"
#include "platform/window/message_loop.h"

namespace {

const std::string kIcon = VELK_SOURCE_DIR "/app/resources/icon/48x48.png";

TEST_F(X11Test, TheWindowHasAlphaOpaqueInsideItsShape)
{
    if (!ScreenHasAlphaVisual())
        GTEST_SKIP() << "the screen offers no 32-bit visual";
    CDemoDialog dialog(kIcon);
    ASSERT_TRUE(dialog.Create());
    Settle();
    const unsigned long nWindow = pHost->NativeWindowId(&dialog);
    EXPECT_EQ(Look(nWindow).nDepth, 32);
    // A compositor would show pixels without alpha as holes: everything inside the shape is opaque.
    for (const POINT pt : {POINT{220, 150}, POINT{8, 0}, POINT{0, 8}, POINT{439, 150}})
        EXPECT_EQ(RawPixel(nWindow, pt.x, pt.y) >> 24, 0xFFu) << pt.x << "," << pt.y;
    // The shape stays, for the pointer and for servers that do not composite.
    EXPECT_FALSE(InShape(nWindow, 0, 0));
    EXPECT_TRUE(InShape(nWindow, 220, 150));
}

// A demonstration window that comes to the front when another process asks, as the program's
// main window does for a second start.
class CFrontDemo : public CDemoDialog {
public:
    static constexpr UINT kBringToFront = WM_USER + 100;
    using CDemoDialog::CDemoDialog;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kBringToFront) {
            SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
            SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
            return 0;
        }
        return CDemoDialog::WindowProc(message, wParam, lParam);
    }
};

TEST_F(X11Test, AnotherStartActivatesWithItsLaunchersTokenAndARealTime)
{
    PretendWindowManager({"_NET_ACTIVE_WINDOW", "_NET_WM_STATE"});
    char szFolder[] = "/tmp/velk-x11-XXXXXX";
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    ASSERT_TRUE(PublishWindowTitles(szFolder));
    CFrontDemo dialog(kIcon);
    ASSERT_TRUE(dialog.Create());
    Settle();
    const unsigned long nWindow = pHost->NativeWindowId(&dialog);
    TakeRequest("_NET_ACTIVE_WINDOW", nWindow);
    EXPECT_FALSE(IsUrgent(nWindow));

    // The other start sends from its own process; a thread of this one stands in for it.
    auto sendFromOtherStart = [&](const std::string& strToken) {
        auto result = std::async(std::launch::async, [&] {
            CRemoteWindow running = CRemoteWindow::FindWindow(CDemoDialog::kTitle, szFolder);
            running.SetActivationToken(strToken);
            return running.SendMessage(CFrontDemo::kBringToFront, 0, 0);
        });
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            PumpUntilIdle();
        Settle();
        return result.get();
    };
    ASSERT_EQ(sendFromOtherStart("velk/1-0-host_TIME4242"), LRESULT{0});
    // The launcher hears that the start is complete (the first 20 bytes of the message).
    std::optional<std::vector<long>> request = TakeRequest("_NET_STARTUP_INFO_BEGIN", nWindow);
    ASSERT_TRUE(request);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request->data()), 20), "remove: ID=\"velk/1-0");
    sendFromOtherStart("velk/1-0-host_TIME4242");
    request = TakeRequest("_NET_ACTIVE_WINDOW", nWindow);
    ASSERT_TRUE(request);
    EXPECT_EQ((*request)[1], 4242);
    const CProgramRun startupId = RunPumping({"xprop", "-id", std::to_string(nWindow), "_NET_STARTUP_ID"});
    EXPECT_NE(startupId.strOutput.find("= \"velk/1-0-host_TIME4242\""), std::string::npos) << startupId.strOutput;
    // This window manager gives no focus: the window asks for attention instead.
    EXPECT_TRUE(IsUrgent(nWindow));

    // Without a token the server's time stands in; 0 would count as a buggy client.
    ASSERT_EQ(sendFromOtherStart(""), LRESULT{0});
    request = TakeRequest("_NET_ACTIVE_WINDOW", nWindow);
    ASSERT_TRUE(request);
    EXPECT_NE((*request)[1], 0);
    StopPublishingWindowTitles();
    std::filesystem::remove_all(szFolder);
}

TEST_F(X11Test, AHiDpiScreenGetsTheWindowAtItsScaleAndAClickTakesTheFocus)
{
    const std::string strResources = std::string(::testing::TempDir()) + "/velk-xft-dpi";
    std::ofstream(strResources) << "Xft.dpi: 192\n";
    ASSERT_EQ(RunPumping({"xrdb", "-merge", strResources}).nExitCode, 0);
    const struct {
        const char* szGdkScale;
        int nScale;
    } cases[] = {{nullptr, 2}, {"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szGdkScale ? c.szGdkScale : "no GDK_SCALE");
        pHost.reset();
        if (c.szGdkScale)
            setenv("GDK_SCALE", c.szGdkScale, 1);
        else
            unsetenv("GDK_SCALE");
        pHost = CX11Host::Open(xvfb.DisplayName().c_str());
        unsetenv("GDK_SCALE");
        ASSERT_NE(pHost, nullptr);
        CDemoDialog dialog(kIcon);
        ASSERT_TRUE(dialog.Create());
        Settle();
        const unsigned long nWindow = pHost->NativeWindowId(&dialog);
        const int s = c.nScale;
        EXPECT_EQ(Look(nWindow).nWidth, CDemoDialog::kWidth * s);
        EXPECT_EQ(Look(nWindow).nHeight, CDemoDialog::kHeight * s);
        // The window system keeps its own measures.
        CRect rc;
        dialog.GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), CSize(CDemoDialog::kWidth, CDemoDialog::kHeight));
        // The cut corners grow with the window.
        EXPECT_FALSE(InShape(nWindow, s - 1, s - 1));
        EXPECT_TRUE(InShape(nWindow, CDemoDialog::kWidth * s / 2, CDemoDialog::kHeight * s / 2));
        // A click lands on the control under the pointer.
        const CRect rcRefresh = CDemoDialog::RefreshRect();
        const POINT ptWindow = ScreenPosition(nWindow);
        const int xCentre = rcRefresh.left + rcRefresh.Width() / 2;
        const int yCentre = rcRefresh.top + rcRefresh.Height() / 2;
        const CProgramRun click = RunPumping({"xdotool", "mousemove", std::to_string(ptWindow.x + xCentre * s),
                                              std::to_string(ptWindow.y + yCentre * s), "click", "1"});
        ASSERT_EQ(click.nExitCode, 0) << click.strOutput;
        Settle();
        EXPECT_EQ(dialog.nRefreshClicks, 1);
        // Without a window manager to give it, the click itself takes the keyboard.
        EXPECT_EQ(FocusWindow(), nWindow);
        dialog.DestroyWindow();
    }
}

} // namespace
