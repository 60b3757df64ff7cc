// The application's run and the message box of the start-up failure.
#include "controls_fixture.h"

#include <cstdlib>

#include "platform/controls/button.h"
#include "platform/controls/control_look.h"
#include "platform/controls/message_box.h"
#include "platform/host/win_main.h"

namespace {

// CTestApp writes down the order in which the run calls InitInstance and ExitInstance. onInit
// decides whether start-up succeeds, and when no onInit is set, InitInstance returns FALSE.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Velk Test") { }
    std::function<BOOL(CTestApp&)> onInit;
    std::vector<std::string> calls;

    BOOL InitInstance() override
    {
        calls.push_back("init");
        return onInit ? onInit(*this) : FALSE;
    }
    int ExitInstance() override
    {
        calls.push_back("exit");
        // The tests expect AfxWinMain to return 40, which is what this gives when the base
        // ExitInstance returns 0. That lets them tell the run's result came from here.
        return CWinApp::ExitInstance() + 40;
    }
};

using AppTest = PlatformTest;

TEST_F(AppTest, AnInitInstanceThatReturnsFalseEndsWithExitInstance)
{
    CTestApp app;
    // Construction alone registers the application: AfxGetApp returns it with no further set-up.
    EXPECT_EQ(AfxGetApp(), &app);
    // With no onInit, InitInstance fails, yet the run still calls ExitInstance and returns its 40.
    EXPECT_EQ(AfxWinMain(app), 40);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"init", "exit"}));
}

TEST_F(AppTest, TheRunEndsWhenTheMainWindowGoes)
{
    CTestApp app;
    CProbeWnd main;
    // The main window is made top-level and its destruction is scheduled at host time 100.
    app.onInit = [&](CTestApp& self) {
        MakeTop(main);
        self.m_pMainWnd = &main;
        host.Schedule(HostTime(100), [&] { main.DestroyWindow(); });
        return TRUE;
    };
    EXPECT_EQ(AfxWinMain(app), 40);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"init", "exit"}));
    // The clock stands at exactly 100, so the run ended at the main window's destruction.
    EXPECT_EQ(host.Now(), HostTime(100));
}

// HasColour reads each client pixel, row by row, through the host's screen image and stops at the
// first match.
bool HasColour(CHeadlessHost& host, CWnd* pWnd, COLORREF clr)
{
    CRect rc;
    pWnd->GetClientRect(&rc);
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x)
            if (host.GetScreenPixel(pWnd, {x, y}) == clr)
                return true;
    return false;
}

TEST_F(AppTest, TheMessageBoxShowsAWarningTheTextAndOkAndWritesTheTextToStandardError)
{
    CTestApp app;
    int nChecks = 0;
    // At host time 10, while AfxMessageBox's modal run is going, the box is found as the focused
    // control's top-level parent. The callback checks the box, then presses Return to answer it.
    host.Schedule(HostTime(10), [&] {
        CWnd* pBox = CWnd::GetFocus() ? CWnd::GetFocus()->GetTopLevelParent() : nullptr;
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(host.NativeWindow(pBox)->strTitle, "Velk Test");
        CWnd* pOk = pBox->GetDlgItem(IDOK);
        ASSERT_NE(pOk, nullptr);
        EXPECT_EQ(pOk->GetWindowText(), "OK");
        EXPECT_EQ(CWnd::GetFocus(), pOk);
        EXPECT_EQ(pBox->GetDlgItem(IDCANCEL), nullptr);
        EXPECT_TRUE(HasColour(host, pBox, velk::look::kWarningFill));
        ++nChecks;
        host.PressKey(VK_RETURN);
    });
    testing::internal::CaptureStderr();
    const int nAnswer = AfxMessageBox("Failed to create the configuration file!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create the configuration file!\n");
    EXPECT_EQ(nAnswer, IDOK);
    // One check means the scheduled callback ran inside the modal run, and ran only once.
    EXPECT_EQ(nChecks, 1);

    // With a Cancel button, Escape answers Cancel.
    host.Schedule(HostTime(10), [&] { host.PressKey(VK_ESCAPE); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Go on?", "Question", MB_OKCANCEL), IDCANCEL);
    // The captured text is dropped; capturing only keeps the second box's message out of the test
    // output.
    testing::internal::GetCapturedStderr();
}

TEST(AppWithoutDisplayTest, ADesktopRunWithoutADisplaySaysSoAndEndsWithAnError)
{
    const char* szDisplay = std::getenv("DISPLAY");
    // The value is copied because the pointer getenv returns need not stay valid once unsetenv
    // changes the environment.
    const std::string strSaved = szDisplay ? szDisplay : "";
    unsetenv("DISPLAY");
    CTestApp app;
    testing::internal::CaptureStderr();
    const int nExitCode = AfxWinMain(app);
    const std::string strError = testing::internal::GetCapturedStderr();
    // DISPLAY is restored before the checks, and only if it was set to begin with.
    if (szDisplay)
        setenv("DISPLAY", strSaved.c_str(), 1);
    EXPECT_EQ(nExitCode, 1);
    EXPECT_NE(strError.find("cannot open the display"), std::string::npos) << strError;
    // No calls at all: the run stopped before InitInstance, so ExitInstance was not called either.
    EXPECT_TRUE(app.calls.empty());
}

} // namespace
