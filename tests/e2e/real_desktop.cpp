/*
 * Builds a complete desktop session for end-to-end tests of the program and drives it the way a
 * user would. SetUp first checks that every needed tool exists. It then creates a private network
 * with a "search" and a "disks" namespace and starts an X server. Next it makes a throwaway home
 * with handler files, starts a session bus and openbox as nobody, and starts the simulated device
 * and two Samba servers. Tests click the program's window through xdotool, sample its pixels with
 * X image grabs, and inspect pcmanfm windows, GVfs mounts and the text file the browser writes.
 * Child output builds up in string members across calls, and TearDown releases every child before
 * the lab and then deletes the temporary folder.
 */
#include "real_desktop.h"

#include "platform/system/process.h"
#include "tests/platform/picture_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The same uid is written out in StartAsUser's setpriv arguments and in StartProgram's Uid check,
// so changing it means changing all three.
constexpr uid_t kUser = 65534; // nobody
// ProgramWindow matches _NET_WM_NAME against this exactly, so any other title leaves the program's
// window unfound.
constexpr const char* kTitle = "VELK WIFI DISK";

// Where the controls lie in the window, in client coordinates, as every shipped layout places them.
constexpr int kFirstRowX = 60;
// The first list row spans y 70 to 84, which is 14 pixels high. ListsDevice grabs that band, and
// ClickDeviceRow clicks its middle at (70 + 84) / 2 = 77.
constexpr int kFirstRowTop = 70;
constexpr int kFirstRowBottom = 84;
// These points sit in the middle of the Log In and My Storage button rectangles from the layout
// table. For example, (18 + 97) / 2 = 57 and (210 + 233) / 2 = 221.
constexpr int kLogInX = 57, kMyStorageX = 267, kButtonY = 221;

// What the desktop needs, with the Debian package that brings it.
struct CRequirement {
    const char* szProgram;
    const char* szPackage;
};
// SetUp resolves each entry with FindProgram and requires it to be executable. The first entry
// that fails skips the test and names the package to install.
constexpr CRequirement kRequirements[] = {
    {"Xvfb", "xvfb"},
    {"openbox", "openbox"},
    {"dbus-daemon", "dbus"},
    {"smbd", "samba"},
    {"gio", "libglib2.0-bin"},
    {"/usr/libexec/gvfsd", "gvfs-daemons"},
    {"/usr/libexec/gvfsd-smb", "gvfs-backends"},
    {"xdg-open", "xdg-utils"},
    {"pcmanfm", "pcmanfm"},
    {"w3m", "w3m"},
    {"xdotool", "xdotool"},
    {"setpriv", "util-linux"},
    {"unshare", "util-linux"},
};

// The fixture keeps the X connection as void*, so every Xlib call here goes through this cast.
Display* DisplayOf(void* p) { return static_cast<Display*>(p); }

// Returns the path, or an empty string when handing it to the user fails. Callers treat empty as
// failure. The chmod result is not checked, and without bUsers the folder stays owned by the test
// process.
std::string MakeFolder(const std::string& strPath, mode_t nMode, bool bUsers)
{
    fs::create_directories(strPath);
    chmod(strPath.c_str(), nMode);
    if (bUsers && chown(strPath.c_str(), kUser, kUser) != 0)
        return {};
    return strPath;
}

// The temporary ofstream is destroyed at the end of its statement, so the text is flushed and
// closed before chmod runs. The result reports only chmod and chown, because the file is handed to
// nobody so the user's programs can read or run it.
bool WriteFile(const std::string& strPath, const std::string& strText, mode_t nMode)
{
    std::ofstream(strPath) << strText;
    return chmod(strPath.c_str(), nMode) == 0 && chown(strPath.c_str(), kUser, kUser) == 0;
}

// Lists the windows the window manager manages, from the root's _NET_CLIENT_LIST, up to 4096 of
// them. Xlib returns format-32 data as an array of long. When the property is absent or has
// another format, the list is empty.
std::vector<unsigned long> ClientList(Display* pDisplay)
{
    std::vector<unsigned long> windows;
    Atom type = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    if (XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), XInternAtom(pDisplay, "_NET_CLIENT_LIST", False), 0,
                           4096, False, XA_WINDOW, &type, &nFormat, &nItems, &nAfter, &pData) == Success &&
        pData && nFormat == 32) {
        const unsigned long* pItems = reinterpret_cast<const unsigned long*>(pData);
        windows.assign(pItems, pItems + nItems);
    }
    if (pData)
        XFree(pData);
    return windows;
}

// Reads up to 1024 32-bit units (4096 bytes) of _NET_WM_NAME. AnyPropertyType accepts its UTF-8
// string type, and only 8-bit data is taken. The result is empty when the window has no such
// property.
std::string NetName(Display* pDisplay, unsigned long nWindow)
{
    Atom type = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    std::string strName;
    if (XGetWindowProperty(pDisplay, nWindow, XInternAtom(pDisplay, "_NET_WM_NAME", False), 0, 1024, False,
                           AnyPropertyType, &type, &nFormat, &nItems, &nAfter, &pData) == Success &&
        pData && nFormat == 8)
        strName.assign(reinterpret_cast<const char*>(pData), nItems);
    if (pData)
        XFree(pData);
    return strName;
}

// Returns the class half of WM_CLASS, for example "Pcmanfm", or an empty string when the hint
// cannot be read.
std::string ClassOf(Display* pDisplay, unsigned long nWindow)
{
    XClassHint hint{};
    if (!XGetClassHint(pDisplay, nWindow, &hint))
        return {};
    std::string strClass = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return strClass;
}

// Xlib's default error handler ends the process. This handler ignores every error, so a window
// that closes between ClientList and a property read just gives an empty result.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Waits up to 20 ms for output, appends it to the caller's running log, and returns only the newly
// read part.
std::string Drain(netlab::Child& child, std::string& strAll)
{
    const std::string strNew = child.ReadAll(20ms);
    strAll += strNew;
    return strNew;
}

} // namespace

// The order matters here. Missing tools, a missing network or a missing X server skip the test,
// while later failures assert. GoogleTest still runs TearDown after either outcome, which is why
// TearDown checks every member before using it.
void RealDesktopTest::SetUp()
{
    for (const CRequirement& requirement : kRequirements) {
        const std::string strFound = FindProgram(requirement.szProgram);
        if (strFound.empty() || access(strFound.c_str(), X_OK) != 0)
            GTEST_SKIP() << requirement.szProgram << " is missing: install Debian's " << requirement.szPackage
                         << " (scripts/setup)";
    }
    std::string strReason;
    lab = netlab::Lab::Create(
        {std::string("search:lan:") + kSearcherAddress + "/24",
         std::string("disks:lan:192.168.50.2/24,") + kDeviceAddress + "/24," + kOtherAddress + "/24"},
        &strReason);
    if (!lab)
        GTEST_SKIP() << "no private network: " << strReason;
    if (!xvfb.Start())
        GTEST_SKIP() << "no X server can be started here";
    // Installed before the connection opens, so errors on this connection are ignored too.
    XSetErrorHandler(IgnoreXErrors);
    pDisplay = XOpenDisplay(xvfb.DisplayName().c_str());
    ASSERT_NE(pDisplay, nullptr);
    ASSERT_TRUE(MakeFolders(strReason)) << strReason;
    ASSERT_TRUE(StartSession(strReason)) << strReason;
    ASSERT_TRUE(StartDevices(strReason)) << strReason;
}

// Tears down in a fixed order: first the record of what ran, then the children, then the lab, the
// display and the folder.
void RealDesktopTest::TearDown()
{
    // What ran, for the record; VELK_E2E_RECORD=FOLDER also keeps a picture of the screen.
    if (lab)
        std::cout << "processes at the end:\n" << LabProcesses();
    // Parameterized test names contain '/', for example "Reads/2", so the file becomes
    // "Reads-2.png" and the slash does not name a subfolder.
    if (const char* szRecord = std::getenv("VELK_E2E_RECORD"); szRecord && lab && pDisplay) {
        std::string strName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(strName.begin(), strName.end(), '/', '-');
        WriteScreen(std::string(szRecord) + "/" + strName + ".png");
    }
    // The program is released first, and every Child is released before the lab that spawned it.
    pProgram.reset();
    userPrograms.clear();
    shares.clear();
    pDevice.reset();
    pWindowManager.reset();
    pBus.reset();
    // The lab's removal ends whatever the session started in it: GVfs, the file manager, the browser.
    lab.reset();
    // May still be null when SetUp stopped before the display was opened.
    if (pDisplay)
        XCloseDisplay(DisplayOf(pDisplay));
    if (!strFolder.empty())
        fs::remove_all(strFolder);
}

// Makes the private tree under /tmp: "user" is owned by nobody and "bin" by the test process. It
// points HOME and the XDG variables into that tree and clears desktop variables that would steer
// xdg-open. It then copies the program in and writes the browser launcher, its .desktop entry and
// mimeapps.list.
bool RealDesktopTest::MakeFolders(std::string& strReason)
{
    char szFolder[] = "/tmp/velk-e2e-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700.
    if (!mkdtemp(szFolder)) {
        strReason = "no temporary folder";
        return false;
    }
    strFolder = szFolder;
    // Widened to 0755 so nobody can pass through into user and bin.
    chmod(strFolder.c_str(), 0755);
    strUser = MakeFolder(strFolder + "/user", 0755, true);
    const std::string strBin = MakeFolder(strFolder + "/bin", 0755, false);
    if (strUser.empty() || strBin.empty()) {
        strReason = "cannot make the user's folders";
        return false;
    }
    // The user's own folders, as a login would give them.
    setenv("HOME", MakeFolder(strUser + "/home", 0700, true).c_str(), 1);
    setenv("XDG_CONFIG_HOME", MakeFolder(strUser + "/config", 0700, true).c_str(), 1);
    setenv("XDG_DATA_HOME", MakeFolder(strUser + "/data", 0700, true).c_str(), 1);
    setenv("XDG_CACHE_HOME", MakeFolder(strUser + "/cache", 0700, true).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", MakeFolder(strUser + "/runtime", 0700, true).c_str(), 1);
    // Under XDG_DATA_HOME, so xdg-open finds the browser's .desktop file here.
    MakeFolder(strUser + "/data/applications", 0755, true);
    // No desktop environment: xdg-open goes by mimeapps.list and the .desktop files alone.
    for (const char* szName : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
                               "MATE_DESKTOP_SESSION_ID", "BROWSER", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                               "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"})
        unsetenv(szName);

    // Where the user's choice fails, xdg-open tries the browsers BROWSER names, else whatever
    // browser this machine has: here it names none that exists.
    setenv("BROWSER", (strBin + "/no-other-browser").c_str(), 1);

    // The program itself, where the user may run it whatever the build folder's permissions.
    std::error_code error;
    // The destination is new inside a fresh folder, so copy_file's default refusal to overwrite
    // never applies. Any failure lands in error and stops the writes below.
    fs::copy_file(std::string(VELK_BIN_DIR) + "/velk-wifi-disk", strBin + "/velk-wifi-disk", error);
    // The desktop's browser: w3m, writing the text of the page it loaded where the test reads it.
    const std::string strBrowser = strBin + "/velk-e2e-browser";
    // w3m dumps into browser.part, and only a successful dump is renamed to browser.txt.
    // BrowserOutput therefore never sees half a page, and a failed load leaves browser.txt absent.
    const bool bWritten =
        !error &&
        WriteFile(strBrowser,
                  "#!/bin/sh\n# w3m as the desktop's browser: the text of the page it loaded goes to a file.\n"
                  "w3m -dump \"$1\" >\"" +
                      strUser + "/browser.part\" 2>&1 && mv \"" + strUser + "/browser.part\" \"" + strUser +
                      "/browser.txt\"\n",
                  0755) &&
        WriteFile(strUser + "/data/applications/velk-e2e-browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=w3m\nExec=" + strBrowser +
                      " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n",
                  0644) &&
        WriteFile(strUser + "/config/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/http=velk-e2e-browser.desktop\n"
                  "x-scheme-handler/smb=pcmanfm.desktop\n",
                  0644);
    // All of the writes are joined with &&, so the first failure skips the rest and gives this one
    // reason.
    if (!bWritten)
        strReason = "cannot write the desktop's handlers";
    return bWritten;
}

// DISPLAY and the bus address are set in the environment before the next program starts, and
// openbox is checked through the fixture's own X connection.
bool RealDesktopTest::StartSession(std::string& strReason)
{
    setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
    pBus = StartAsUser({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
    // With --print-address=1 the daemon writes its address as the first line on stdout. It has 10
    // s to do so, and the address must be a unix: one.
    const auto address = pBus->ReadLine(10s);
    if (!address || !address->starts_with("unix:")) {
        // Adds anything else the daemon wrote within 100 ms, for the failure message.
        strReason = "the session bus did not start: " + address.value_or("") + pBus->ReadAll(100ms);
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

    pWindowManager = StartAsUser({"openbox"});
    Display* pX = DisplayOf(pDisplay);
    const Atom check = XInternAtom(pX, "_NET_SUPPORTING_WM_CHECK", False);
    // The window manager is taken as running once the root carries _NET_SUPPORTING_WM_CHECK with
    // exactly one window. Before that the property is absent and nItems stays 0, and Within polls
    // every 50 ms for up to 10 s.
    if (!Within(10s, [&] {
            Atom type = 0;
            int nFormat = 0;
            unsigned long nItems = 0, nAfter = 0;
            unsigned char* pData = nullptr;
            XGetWindowProperty(pX, DefaultRootWindow(pX), check, 0, 1, False, XA_WINDOW, &type, &nFormat, &nItems,
                               &nAfter, &pData);
            if (pData)
                XFree(pData);
            return nItems == 1;
        })) {
        strReason = "openbox did not start: " + pWindowManager->ReadAll(100ms);
        return false;
    }
    return true;
}

// Starts the simulated device in "disks", serving over HTTP, then starts one Samba server for its
// address and one for the other device's address.
bool RealDesktopTest::StartDevices(std::string& strReason)
{
    pDevice = lab->Spawn(
        "disks",
        {std::string(VELK_BIN_DIR) + "/velk-fake-device", "--http", "--device",
         std::string("id=VK-0001,ip=") + kDeviceAddress + ",host=" + kDeviceHost + ",product=WIFI DISK,via=both"},
        true);
    // The device's first line must be "ready" within 10 s. An empty line or a timeout both count
    // as failure.
    if (pDevice->ReadLine(10s).value_or("") != "ready") {
        strReason = "the simulated device did not start: " + pDevice->ReadAll(100ms);
        return false;
    }
    const std::string strScript = std::string(VELK_SOURCE_DIR) + "/scripts/device-share";
    for (const auto& [szAddress, szHost] :
         {std::pair{kDeviceAddress, kDeviceHost}, std::pair{kOtherAddress, "other-nas"}}) {
        // Added before spawning, so ReadShareLogs and TearDown also reach a server that failed to
        // start.
        CShareServer& share = shares.emplace_back();
        share.strAddress = szAddress;
        share.pSmbd = lab->Spawn("disks", {strScript, strFolder + "/shares/" + szHost, szHost, szAddress}, true);
        // The wait also ends early if smbd exits. The log is checked once more afterwards, because
        // Within returns true on that exit too.
        if (!Within(20s,
                    [&] {
                        Drain(*share.pSmbd, share.strLog);
                        return share.strLog.find("waiting for connections") != std::string::npos ||
                               share.pSmbd->Wait(0ms).has_value();
                    }) ||
            share.strLog.find("waiting for connections") == std::string::npos) {
            strReason = std::string("smbd of ") + szAddress + " did not start:\n" + share.strLog;
            return false;
        }
    }
    return true;
}

// Returns an empty string while browser.txt does not exist, that is, until w3m has finished a
// page.
std::string RealDesktopTest::BrowserOutput() const
{
    std::ifstream file(strUser + "/browser.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// xdg-open passes over a choice whose program does not exist and takes whatever other browser the
// machine has; so the chosen program stays and only what it runs is gone, as when a browser's own
// files went missing.
void RealDesktopTest::UninstallBrowser()
{
    // The launcher named by the .desktop file stays in place, but now execs a program under bin
    // that was never created.
    ASSERT_TRUE(WriteFile(strFolder + "/bin/velk-e2e-browser",
                          "#!/bin/sh\nexec " + strFolder + "/bin/uninstalled-browser \"$1\"\n", 0755));
}

// The user's data folder is searched before the system ones, so this pcmanfm.desktop is the one
// that the smb entry in mimeapps.list resolves to. Its launcher execs a program that does not
// exist.
void RealDesktopTest::UninstallFileManager()
{
    const std::string strLauncher = strFolder + "/bin/velk-e2e-files";
    ASSERT_TRUE(WriteFile(strLauncher, "#!/bin/sh\nexec " + strFolder + "/bin/uninstalled-pcmanfm \"$1\"\n", 0755));
    ASSERT_TRUE(WriteFile(strUser + "/data/applications/pcmanfm.desktop",
                          "[Desktop Entry]\nType=Application\nName=File Manager\nExec=" + strLauncher +
                              " %U\nMimeType=inode/directory;x-scheme-handler/smb;\n",
                          0644));
}

// setpriv switches to uid and gid 65534, drops supplementary groups and empties the inheritable
// and bounding capability sets before running argv in "search".
std::unique_ptr<netlab::Child> RealDesktopTest::StartAsUser(const std::vector<std::string>& argv) const
{
    std::vector<std::string> asUser = {"setpriv",        "--reuid=65534",   "--regid=65534",
                                       "--clear-groups", "--inh-caps=-all", "--bounding-set=-all"};
    asUser.insert(asUser.end(), argv.begin(), argv.end());
    return lab->Spawn("search", asUser, true);
}

// Reads the output for up to 30 s, then waits 1 s for the exit. It returns -1 when the program has
// not exited or was ended by a signal.
int RealDesktopTest::RunAsUser(const std::vector<std::string>& argv, std::string* pOutput) const
{
    const std::unique_ptr<netlab::Child> pChild = StartAsUser(argv);
    const std::string strOutput = pChild->ReadAll(30s);
    if (pOutput)
        *pOutput = strOutput;
    const std::optional<int> status = pChild->Wait(1s);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Returns 0 until the window manager lists a window titled kTitle. An unmanaged window is not
// found.
unsigned long RealDesktopTest::ProgramWindow() const
{
    Display* pX = DisplayOf(pDisplay);
    for (unsigned long nWindow : ClientList(pX))
        if (NetName(pX, nWindow) == kTitle)
            return nWindow;
    return 0;
}

void RealDesktopTest::StartProgram()
{
    pProgram = StartAsUser({strFolder + "/bin/velk-wifi-disk"});
    // The window id is stored as the condition is polled. On timeout, the message carries the
    // program's output so far.
    ASSERT_TRUE(Within(10s, [&] { return (nProgramWindow = ProgramWindow()) != 0; })) << ProgramOutput();
    // The user it runs as, read from the process itself (setpriv and the program keep one pid).
    std::ifstream status("/proc/" + std::to_string(pProgram->Pid()) + "/status");
    std::string strLine;
    // Stops at the "Uid:" line, whose tab-separated fields are real, effective, saved and
    // filesystem uid. The check below covers the first two.
    while (std::getline(status, strLine) && !strLine.starts_with("Uid:")) {
    }
    EXPECT_TRUE(strLine.starts_with("Uid:\t65534\t65534")) << strLine;
}

// Grabs an 80 × 14 band, x 20 to 99 and y 70 to 83, which is 1120 pixels. It requires more than
// 560 white pixels and more than 10 ink pixels. An unpainted black window fails the white test,
// and an empty white list fails the ink test.
bool RealDesktopTest::ListsDevice()
{
    // A listed device draws dark text into the first row, which is white while the list is empty
    // (and black before the window's first paint).
    Display* pX = DisplayOf(pDisplay);
    XImage* pImage = XGetImage(pX, nProgramWindow, kFirstRowX - 40, kFirstRowTop, 80, kFirstRowBottom - kFirstRowTop,
                               AllPlanes, ZPixmap);
    if (!pImage)
        return false;
    int nInk = 0;
    int nWhite = 0;
    for (int y = 0; y < pImage->height; ++y) {
        for (int x = 0; x < pImage->width; ++x) {
            const unsigned long nPixel = XGetPixel(pImage, x, y) & 0xFFFFFF;
            nWhite += nPixel == 0xFFFFFF;
            // Ink means a pixel that is not white, with red and green both below 0x90 and blue
            // unrestricted. For example, the list colour 6,65,105 counts, because 6 and 65 are
            // both below 144.
            nInk += nPixel != 0xFFFFFF && (nPixel >> 16 & 0xFF) < 0x90 && (nPixel >> 8 & 0xFF) < 0x90;
        }
    }
    const int nPixels = pImage->width * pImage->height;
    XDestroyImage(pImage);
    return nWhite > nPixels / 2 && nInk > 10;
}

// Moves the pointer to the given point and clicks, each step as its own xdotool run outside the
// lab's namespaces. Either step failing fails the test with that step's output.
void RealDesktopTest::ClickWindow(int x, int y)
{
    // Two runs: chained after a move, xdotool would send the click to the window as a synthetic event.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"xdotool", "mousemove", "--sync", "--window", std::to_string(nProgramWindow),
                                   std::to_string(x), std::to_string(y)},
          std::vector<std::string>{"xdotool", "click", "1"}}) {
        // mousemove --sync returns only once the pointer has arrived. The bare click then goes to
        // whatever lies under the pointer.
        const std::unique_ptr<netlab::Child> pRun = netlab::Spawn(argv, true);
        const std::string strOutput = pRun->ReadAll(10s);
        const std::optional<int> status = pRun->Wait(1s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << argv[1] << ": " << strOutput;
    }
    // Apart from the next click, so that two never make a double click.
    std::this_thread::sleep_for(600ms);
}

// Clicks at (60, 77), the middle of the first row.
void RealDesktopTest::ClickDeviceRow() { ClickWindow(kFirstRowX, (kFirstRowTop + kFirstRowBottom) / 2); }
void RealDesktopTest::ClickLogIn() { ClickWindow(kLogInX, kButtonY); }
void RealDesktopTest::ClickMyStorage() { ClickWindow(kMyStorageX, kButtonY); }

// Counts every window in _NET_CLIENT_LIST, whatever program owns it.
std::size_t RealDesktopTest::TopLevelWindows() const { return ClientList(DisplayOf(pDisplay)).size(); }

// Keyed by window id, so two pcmanfm windows with the same title both appear.
std::map<unsigned long, std::string> RealDesktopTest::FileManagerWindows() const
{
    Display* pX = DisplayOf(pDisplay);
    std::map<unsigned long, std::string> windows;
    for (unsigned long nWindow : ClientList(pX))
        if (ClassOf(pX, nWindow) == "Pcmanfm")
            windows[nWindow] = NetName(pX, nWindow);
    return windows;
}

std::vector<std::string> RealDesktopTest::MountRoots() const
{
    std::string strOutput;
    RunAsUser({"gio", "mount", "-l"}, &strOutput);
    std::vector<std::string> roots;
    std::istringstream lines(strOutput);
    for (std::string strLine; std::getline(lines, strLine);) {
        const std::size_t nArrow = strLine.find(" -> ");
        if (strLine.starts_with("Mount(") && nArrow != std::string::npos)
            roots.push_back(strLine.substr(nArrow + 4));
    }
    return roots;
}

// Returns the whole device log so far, not only what was read by this call.
std::string RealDesktopTest::DeviceLog()
{
    Drain(*pDevice, strDeviceLog);
    return strDeviceLog;
}

// Returns an empty string before StartProgram has run.
std::string RealDesktopTest::ProgramOutput()
{
    if (pProgram)
        Drain(*pProgram, strProgramOutput);
    return strProgramOutput;
}

void RealDesktopTest::ReadShareLogs()
{
    for (CShareServer& share : shares)
        Drain(*share.pSmbd, share.strLog);
}

// Saves screen 0 of the display as a PNG, reading each pixel as 0xRRGGBB. When the grab fails, no
// file is written.
void RealDesktopTest::WriteScreen(const std::string& strPath) const
{
    Display* pX = DisplayOf(pDisplay);
    const int nWidth = DisplayWidth(pX, 0);
    const int nHeight = DisplayHeight(pX, 0);
    XImage* pImage = XGetImage(pX, DefaultRootWindow(pX), 0, 0, static_cast<unsigned>(nWidth),
                               static_cast<unsigned>(nHeight), AllPlanes, ZPixmap);
    if (!pImage)
        return;
    WritePng(strPath, nWidth, nHeight, [&](int x, int y) {
        const unsigned long nPixel = XGetPixel(pImage, x, y);
        return Rgba(static_cast<int>(nPixel >> 16 & 0xFF), static_cast<int>(nPixel >> 8 & 0xFF),
                    static_cast<int>(nPixel & 0xFF));
    });
    XDestroyImage(pImage);
}

// Lists each namespace's pids with ip netns pids, and names each process by the first
// NUL-separated field of its cmdline. The uid is the owner of its /proc entry. A process that ends
// in between shows no name and uid 0, because st starts zeroed.
std::string RealDesktopTest::LabProcesses() const
{
    std::ostringstream list;
    for (const char* szHost : {"search", "disks"}) {
        const std::unique_ptr<netlab::Child> pPids = netlab::Spawn({"ip", "netns", "pids", lab->Namespace(szHost)});
        std::istringstream pids(pPids->ReadAll(5s));
        pPids->Wait(1s);
        list << szHost << ":";
        for (std::string strPid; pids >> strPid;) {
            std::ifstream cmdline("/proc/" + strPid + "/cmdline");
            std::string strProgram;
            std::getline(cmdline, strProgram, '\0');
            struct stat st { };
            stat(("/proc/" + strPid).c_str(), &st);
            list << " " << fs::path(strProgram).filename().string() << "(uid " << st.st_uid << ")";
        }
        list << "\n";
    }
    return list.str();
}
