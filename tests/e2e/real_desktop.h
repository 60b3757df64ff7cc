// A real desktop for the program, with nothing stood in between a click and its result: a private X
// server with openbox, a private D-Bus session with GVfs, xdg-open choosing w3m for web pages and
// pcmanfm for shares, all run as an unprivileged user (nobody) inside the searching computer's
// namespace of a private network; and in the devices' namespace a simulated device that serves
// its page over HTTP, with real Samba servers for its share and another device's.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "netlab.h"
#include "xvfb_fixture.h"

// One Samba server of a device, with everything it has logged so far.
struct CShareServer {
    std::string strAddress;
    std::unique_ptr<netlab::Child> pSmbd;
    std::string strLog;
};

class RealDesktopTest : public ::testing::Test {
protected:
    static constexpr const char* kDeviceAddress = "192.168.50.21";
    static constexpr const char* kDeviceHost = "velk-kitchen";
    static constexpr const char* kOtherAddress = "192.168.50.22";
    static constexpr const char* kSearcherAddress = "192.168.50.10";

    void SetUp() override;
    void TearDown() override;

    // The desktop's handlers: the page text w3m wrote, and the .desktop files xdg-open chooses.
    std::string BrowserOutput() const;
    // UninstallBrowser and UninstallFileManager (below) make the desktop's default browser or
    // file manager a program that is not installed.

    // Runs a program as the desktop's user in the searching computer's namespace.
    std::unique_ptr<netlab::Child> StartAsUser(const std::vector<std::string>& argv) const;
    // The same to its end; its exit code, with its output in *pOutput.
    int RunAsUser(const std::vector<std::string>& argv, std::string* pOutput = nullptr) const;

    // The program as the desktop's user, its window shown; it lists the device once ListsDevice.
    void StartProgram();
    bool ListsDevice();
    // A left click on the program's window at client coordinates, as the user's mouse makes it.
    void ClickWindow(int x, int y);

public:
    void ClickDeviceRow();
    void ClickLogIn();
    void ClickMyStorage();
    void UninstallBrowser();
    void UninstallFileManager();

protected:
    // The number of managed top-level windows on the screen.
    std::size_t TopLevelWindows() const;
    // pcmanfm's top-level windows with their titles.
    std::map<unsigned long, std::string> FileManagerWindows() const;
    // The root URIs of the desktop user's GVfs mounts, as gio lists them.
    std::vector<std::string> MountRoots() const;
    // New output of the simulated device (its HTTP log) and of the program.
    std::string DeviceLog();
    std::string ProgramOutput();
    // Reads what each Samba server logged since the last call into its strLog.
    void ReadShareLogs();
    // The program names of every process in the lab now, with their users, for the record.
    std::string LabProcesses() const;
    void WriteScreen(const std::string& strPath) const;

    std::vector<CShareServer> shares;
    // Programs a test started as the user, kept until the end so that the record lists them.
    std::vector<std::unique_ptr<netlab::Child>> userPrograms;

private:
    bool MakeFolders(std::string& strReason);
    bool StartSession(std::string& strReason);
    bool StartDevices(std::string& strReason);
    unsigned long ProgramWindow() const;

    CXvfb xvfb;
    std::unique_ptr<netlab::Lab> lab;
    std::string strFolder;
    std::string strUser;
    void* pDisplay = nullptr;
    std::unique_ptr<netlab::Child> pBus;
    std::unique_ptr<netlab::Child> pWindowManager;
    std::unique_ptr<netlab::Child> pDevice;
    std::unique_ptr<netlab::Child> pProgram;
    std::string strDeviceLog;
    std::string strProgramOutput;
    unsigned long nProgramWindow = 0;
};

// Polls the condition until it holds or the time runs out.
template <typename Condition>
bool Within(std::chrono::milliseconds limit, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
