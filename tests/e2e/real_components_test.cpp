// Log In and My Storage with real parts only: the user's clicks on the real program's window, the
// real xdg-open, a real browser and file manager, GVfs and Samba, a simulated device's web server.
#include "real_desktop.h"

#include <algorithm>
#include <ostream>
#include <set>

namespace {

using namespace std::chrono_literals;

// End-to-end tests that drive the real program through its window on a desktop set up by
// RealDesktopTest, and check the effects in outside programs: the device web server's log, the
// browser's output, GVfs mounts, file-manager windows and Samba logs. Holds, Titles and Joined
// search those lists and print them in failure messages. Log In must reach the device's web server
// from the searching computer and show its page. My Storage must unmount and close only the
// device's share, keep another server's share, and open the device's root. MissingHandlerTest
// removes the browser or file manager first and expects an error line and a new message box.
bool Holds(const std::vector<std::string>& texts, const std::string& strText)
{
    return std::find(texts.begin(), texts.end(), strText) != texts.end();
}

std::set<std::string> Titles(const std::map<unsigned long, std::string>& windows)
{
    // A set, so windows with the same title collapse and the titles come out sorted.
    std::set<std::string> titles;
    for (const auto& [nWindow, strTitle] : windows)
        titles.insert(strTitle);
    return titles;
}

template <typename Texts>
std::string Joined(const Texts& texts)
{
    std::string strJoined;
    for (const std::string& strText : texts)
        strJoined += "[" + strText + "] ";
    return strJoined;
}

using RealComponentsTest = RealDesktopTest;

TEST_F(RealComponentsTest, LogInShowsTheDevicePageInTheBrowser)
{
    StartProgram();
    ASSERT_TRUE(Within(10s, [&] { return ListsDevice(); })) << "the device was not listed\n" << ProgramOutput();
    ClickDeviceRow();
    ClickLogIn();

    // The device log marks a request from the searching computer with this prefix.
    const std::string strRequest = std::string("http ") + kSearcherAddress + ":";
    EXPECT_TRUE(Within(10s, [&] { return DeviceLog().find(strRequest) != std::string::npos; }))
        << "the device's web server got no request from the searching computer:\n"
        << DeviceLog();
    EXPECT_NE(DeviceLog().find(std::string(" -> ") + kDeviceAddress + " \"GET / HTTP/1."), std::string::npos)
        << DeviceLog();
    // The request must come from the w3m browser, not from the program itself.
    EXPECT_NE(DeviceLog().find("\"w3m/"), std::string::npos) << DeviceLog();
    EXPECT_TRUE(Within(10s, [&] { return BrowserOutput().find(kDeviceHost) != std::string::npos; }))
        << "the browser shows:\n"
        << BrowserOutput() << "\nthe program wrote:\n"
        << ProgramOutput();
}

TEST_F(RealComponentsTest, MyStorageClosesAndUnmountsTheDevicesSharesOnlyAndOpensItsShareInTheFileManager)
{
    const std::string strDeviceShare = std::string("smb://") + kDeviceAddress + "/share/";
    const std::string strOtherShare = std::string("smb://") + kOtherAddress + "/share/";
    std::string strOutput;
    // Mounted as the desktop user, so they show up in that user's GVfs mounts.
    ASSERT_EQ(RunAsUser({"gio", "mount", "-a", strDeviceShare}, &strOutput), 0) << strOutput;
    ASSERT_EQ(RunAsUser({"gio", "mount", "-a", strOtherShare}, &strOutput), 0) << strOutput;
    ASSERT_TRUE(Holds(MountRoots(), strDeviceShare) && Holds(MountRoots(), strOtherShare)) << Joined(MountRoots());
    // A window on each share; pcmanfm names them "share on ADDRESS".
    userPrograms.push_back(StartAsUser({"pcmanfm", "--new-win", strDeviceShare}));
    ASSERT_TRUE(Within(10s, [&] { return FileManagerWindows().size() == 1; })) << userPrograms.back()->ReadAll(100ms);
    // Only the device's window exists yet, so the first entry is its id.
    const unsigned long nDeviceWindow = FileManagerWindows().begin()->first;
    StartAsUser({"pcmanfm", "--new-win", strOtherShare})->Wait(10s);
    ASSERT_TRUE(Within(10s, [&] { return FileManagerWindows().size() == 2; })) << Joined(Titles(FileManagerWindows()));
    std::map<unsigned long, std::string> windows = FileManagerWindows();
    // After removing the device's window, the one left is the other share's.
    windows.erase(nDeviceWindow);
    const unsigned long nOtherWindow = windows.begin()->first;

    StartProgram();
    ASSERT_TRUE(Within(10s, [&] { return ListsDevice(); })) << "the device was not listed\n" << ProgramOutput();
    ReadShareLogs();
    // Log sizes taken before the click, so later searches look only at what follows it.
    const std::size_t nLogBefore = shares[0].strLog.size();
    const std::size_t nOtherLogBefore = shares[1].strLog.size();
    ClickDeviceRow();
    ClickMyStorage();

    const std::string strRoot = std::string("smb://") + kDeviceAddress + "/";
    EXPECT_TRUE(Within(10s, [&] { return Titles(FileManagerWindows()).contains(strRoot); }))
        << "file-manager windows: " << Joined(Titles(FileManagerWindows())) << "\nthe program wrote:\n"
        << ProgramOutput();
    EXPECT_TRUE(Within(10s, [&] { return !Holds(MountRoots(), strDeviceShare); })) << Joined(MountRoots());
    EXPECT_TRUE(Holds(MountRoots(), strOtherShare)) << Joined(MountRoots());
    EXPECT_TRUE(Within(5s, [&] { return !FileManagerWindows().contains(nDeviceWindow); }))
        << Joined(Titles(FileManagerWindows()));
    EXPECT_TRUE(FileManagerWindows().contains(nOtherWindow)) << Joined(Titles(FileManagerWindows()));
    // The file manager lists the device's shares: a tree connect to its IPC$ after the click.
    const std::string strConnect = std::string("(ipv4:") + kSearcherAddress + ":";
    EXPECT_TRUE(Within(10s, [&] {
        ReadShareLogs();
        const std::string strAfter = shares[0].strLog.substr(nLogBefore);
        return strAfter.find(strConnect) != std::string::npos &&
               strAfter.find("connect to service IPC$") != std::string::npos;
    })) << shares[0].strLog.substr(nLogBefore);
    // No new connection may reach the other server after the click.
    EXPECT_EQ(shares[1].strLog.find("connect to service", nOtherLogBefore), std::string::npos)
        << shares[1].strLog.substr(nOtherLogBefore);
}

// The desktop's browser or file manager is gone: the user is told, in a message box of the
// program's and on its error output, what could not be opened.
struct FailureCase {
    const char* szName;
    // Pointers to members, so one test body covers both the browser and the file manager.
    void (RealDesktopTest::*pfnUninstall)();
    void (RealDesktopTest::*pfnClick)();
    const char* szMessage;
};

// Lets gtest print the case's name instead of raw bytes.
void PrintTo(const FailureCase& failure, std::ostream* pStream) { *pStream << failure.szName; }

class MissingHandlerTest : public RealDesktopTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(MissingHandlerTest, TheUserIsToldWhatCouldNotBeOpened)
{
    const FailureCase& failure = GetParam();
    (this->*failure.pfnUninstall)();
    StartProgram();
    ASSERT_TRUE(Within(10s, [&] { return ListsDevice(); })) << "the device was not listed\n" << ProgramOutput();
    // Counted before the click; a higher count afterwards means a message box opened.
    const std::size_t nWindowsBefore = TopLevelWindows();
    ClickDeviceRow();
    (this->*failure.pfnClick)();

    EXPECT_TRUE(Within(15s, [&] { return ProgramOutput().find(failure.szMessage) != std::string::npos; }))
        << ProgramOutput();
    EXPECT_TRUE(Within(5s, [&] { return TopLevelWindows() > nWindowsBefore; })) << "no message box appeared";
}

INSTANTIATE_TEST_SUITE_P(
    RealComponents, MissingHandlerTest,
    ::testing::Values(FailureCase{"Browser", &RealDesktopTest::UninstallBrowser, &RealDesktopTest::ClickLogIn,
                                  "Could not open http://192.168.50.21."},
                      FailureCase{"FileManager", &RealDesktopTest::UninstallFileManager,
                                  &RealDesktopTest::ClickMyStorage, "Could not open smb://192.168.50.21/."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.szName); });

} // namespace
