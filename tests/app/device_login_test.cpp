// Log In: the device's web page from its address, and nothing for any other text.
#include "commands_fixture.h"

#include "app/device_login.h"

#include <functional>
#include <unistd.h>

#include "platform/host/host_headless.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace {

// Texts a device can put into its answer; none of them is an address to open.
const char* const kNotAddresses[] = {
    "",
    "192.168.1.1/admin",
    "192.168.1.1:8080",
    "192.168.1.1 --new-window",
    "192.168.1.1;reboot",
    "-192.168.1.1",
    "192.168.1.256",
    "192.168.1",
    "192.168.001.001",
    " 192.168.1.1",
    "evil.example.com",
    "::1",
};

TEST(DeviceLoginUrlTest, TheUrlIsHttpAndTheAddressAlone)
{
    EXPECT_EQ(DeviceLoginUrl("192.168.1.1"), "http://192.168.1.1");
    EXPECT_EQ(DeviceLoginUrl("10.0.0.254"), "http://10.0.0.254");
    for (const char* szText : kNotAddresses)
        EXPECT_EQ(DeviceLoginUrl(szText), "") << szText;
}

using LogInTest = CommandsTest;

TEST_F(LogInTest, TheBrowserGetsTheUrlAsOneArgumentAndOtherTextsOpenNothing)
{
    for (const char* szText : kNotAddresses)
        EXPECT_FALSE(LogInToDevice(szText)) << szText;
    EXPECT_TRUE(LogInToDevice("192.168.1.1"));
    // Only the address's run reached a program.
    EXPECT_EQ(Recorded(1), (std::vector<std::string>{"xdg-open [http://192.168.1.1]"}));
}

// Runs the loop until a message box has come up, and closes it; false when none came.
bool RunUntilAMessageBoxWasShown(CHeadlessHost& host)
{
    bool bShown = false;
    int nLooks = 0;
    // The box comes from a task that a thread of the process posts; its modal run moves the
    // manual clock on, and the action looks for it there.
    std::function<void()> lookOut = [&] {
        CWnd* pFocus = CWnd::GetFocus();
        if (pFocus && pFocus->GetTopLevelParent() && pFocus->GetWindowText() == "OK") {
            bShown = true;
            host.PressKey(VK_RETURN);
        } else if (++nLooks < 100) {
            host.Schedule(HostTime(1), lookOut);
        }
    };
    host.Schedule(HostTime(1), lookOut);
    for (int nPolls = 0; !bShown && nPolls < 2000; ++nPolls) {
        PumpUntilIdle();
        if (!bShown)
            usleep(5000);
    }
    return bShown;
}

TEST_F(LogInTest, ABrowserThatFailsOrIsMissingIsReportedInAMessageBox)
{
    CHeadlessHost host;
    WriteFileText(bin / "xdg-open", "#!/bin/sh\necho \"gio: $1: Operation not supported\" >&2\nexit 4\n", 0755);
    // The box's text and the log both go to standard error (the log is off).
    testing::internal::CaptureStderr();
    ASSERT_TRUE(LogInToDevice("192.168.1.1"));
    EXPECT_TRUE(RunUntilAMessageBoxWasShown(host));
    const std::string strFailed = testing::internal::GetCapturedStderr();
    // The program's own words go to the log and into the box.
    EXPECT_NE(strFailed.find("xdg-open: gio: http://192.168.1.1: Operation not supported\n"), std::string::npos)
        << strFailed;
    EXPECT_NE(strFailed.find("Could not open http://192.168.1.1.\n"
                             "The program that opens it failed (xdg-open, exit status 4).\n"
                             "gio: http://192.168.1.1: Operation not supported\n"),
              std::string::npos)
        << strFailed;

    unlink((bin / "xdg-open").c_str());
    CEnvironmentValue onlyOurs("PATH", bin.Path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LogInToDevice("192.168.1.1"));
    EXPECT_TRUE(RunUntilAMessageBoxWasShown(host));
    const std::string strMissing = testing::internal::GetCapturedStderr();
    EXPECT_NE(strMissing.find("Could not open http://192.168.1.1.\n"
                              "The program xdg-open is not installed (install the package xdg-utils).\n"),
              std::string::npos)
        << strMissing;
}

} // namespace
