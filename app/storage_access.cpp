// My Storage over the desktop's stand-ins: GVfs and kernel SMB mounts for the connections and
// drive letters, gio and umount to disconnect them, the X11 file-manager windows, xdg-open.
#include "app/storage_access.h"

#include "app/command_failure.h"
#include "app/device_address.h"
#include "platform/system/address_text.h"
#include "platform/system/process.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kCommandPause{100};

class CSessionStorage : public CStorageDesktop {
public:
    std::vector<NetworkResource> ListConnections() override { return ListNetworkResources(); }
    std::vector<NetworkResource> ListMappedDrives() override { return ::ListMappedDrives(); }
    std::vector<FileManagerWindow> ListFileManagerWindows() override { return Windows().List(); }
    bool RequestClose(unsigned long nWindow) override { return Windows().RequestClose(nWindow); }

private:
    // Connected on first use: a session without a display simply has no windows to close.
    CFileManagerWindows& Windows()
    {
        if (!m_pWindows)
            m_pWindows = std::make_unique<CFileManagerWindows>();
        return *m_pWindows;
    }

    std::unique_ptr<CFileManagerWindows> m_pWindows;
};

} // namespace

CStorageDesktop& GetDesktopStorage()
{
    static CSessionStorage desktop;
    return desktop;
}

std::string SharePathOf(const std::string& strAddress) { return "smb://" + strAddress + "/"; }

namespace {

bool StartsWithNoCase(std::string_view strText, std::string_view strPrefix)
{
    return strText.size() >= strPrefix.size() &&
           std::equal(strPrefix.begin(), strPrefix.end(), strText.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// "smb://" then the address (after a user name, if any) and nothing that would make it longer.
bool NamesSmbAddress(std::string_view strTitle, std::string_view strAddress)
{
    constexpr std::string_view kScheme = "smb://";
    for (std::size_t nAt = 0; nAt + kScheme.size() <= strTitle.size(); ++nAt) {
        if (!StartsWithNoCase(strTitle.substr(nAt), kScheme))
            continue;
        std::string_view strRest = strTitle.substr(nAt + kScheme.size());
        const std::size_t nUser = strRest.find('@');
        if (nUser != std::string_view::npos && nUser < strRest.find('/'))
            strRest.remove_prefix(nUser + 1);
        if (!strRest.starts_with(strAddress))
            continue;
        strRest.remove_prefix(strAddress.size());
        if (strRest.empty() || strRest.front() == '/' || strRest.front() == ':' ||
            std::isspace(static_cast<unsigned char>(strRest.front())))
            return true;
    }
    return false;
}

} // namespace

bool TitleShowsDeviceShare(const std::string& strTitle, const std::string& strAddress,
                           const std::vector<std::string>& mountNames)
{
    if (NamesSmbAddress(strTitle, strAddress))
        return true;
    // File managers title a mount's root with its name, some adding their own after a space.
    for (const std::string& strName : mountNames) {
        if (!strName.empty() && strTitle.starts_with(strName) &&
            (strTitle.size() == strName.size() || strTitle[strName.size()] == ' '))
            return true;
    }
    return false;
}

void CloseShareWindows(CStorageDesktop& desktop, const std::string& strAddress)
{
    std::vector<std::string> mountNames;
    for (const NetworkResource& resource : desktop.ListConnections())
        if (resource.nKind == NetworkResourceKind::GvfsMount && IsSameIPv4Address(resource.strRemoteHost, strAddress))
            mountNames.push_back(resource.strDisplayName);
    // X11 file managers draw their address bars themselves; the title, where they name the
    // folder and its server, is the one text of theirs to read.
    for (const FileManagerWindow& window : desktop.ListFileManagerWindows()) {
        if (IsFileManagerClass(window.strClass) && TitleShowsDeviceShare(window.strText, strAddress, mountNames))
            desktop.RequestClose(window.nWindow);
    }
}

int DisconnectShareConnections(CStorageDesktop& desktop, const std::string& strAddress)
{
    int nStarted = 0;
    for (const NetworkResource& resource : desktop.ListConnections()) {
        // Kernel mounts are the drive letters too; the drives' step unmounts them, once.
        if (resource.nKind == NetworkResourceKind::KernelMount ||
            !IsSameIPv4Address(resource.strRemoteHost, strAddress))
            continue;
        const std::vector<std::string> command = DisconnectCommand(resource);
        if (command.empty())
            continue;
        RunHiddenCommand(command, "disconnect " + resource.strRemoteName);
        ++nStarted;
    }
    return nStarted;
}

void CollectMappedDrives(CStorageDesktop& desktop, const std::string& strAddress, std::vector<MappedDrive>& list)
{
    list.clear();
    const std::vector<NetworkResource> drives = desktop.ListMappedDrives();
    for (auto it = drives.rbegin(); it != drives.rend(); ++it) {
        if (IsSameIPv4Address(it->strRemoteHost, strAddress))
            list.push_back({it->strLocalName, it->strRemoteName});
    }
}

void DisconnectMappedDrives(std::vector<MappedDrive>& list)
{
    for (const MappedDrive& drive : list)
        DisconnectDrive(drive.strLocalName);
    list.clear();
}

void DisconnectDrive(const std::string& strLocalName)
{
    const std::vector<std::string> command =
        DisconnectCommand({NetworkResourceKind::KernelMount, {}, {}, strLocalName});
    if (!command.empty())
        RunHiddenCommand(command, "unmount " + strLocalName);
}

void RunHiddenCommand(const std::vector<std::string>& args, const std::string& strAction)
{
    StartWatchedCommand(args, ReportFailureOf(strAction));
    std::this_thread::sleep_for(kCommandPause);
}

void CShareOpener::SetPath(const std::string& strPath)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_strPath = strPath;
}

std::string CShareOpener::GetPath() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strPath;
}

CShareOpener& ShareOpener()
{
    static CShareOpener* pOpener = new CShareOpener;
    return *pOpener;
}

bool OpenShareAsync(CShareOpener& opener, const std::string& strShare)
{
    opener.SetPath(strShare);
    // Each thread opens the path of its own click, even when a second click follows at once.
    try {
        std::thread([strShare] { OpenWithDefaultHandler(strShare, ReportFailureOf("open " + strShare)); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool OpenDeviceStorage(std::string_view strIPText) { return OpenDeviceStorage(strIPText, GetDesktopStorage()); }

bool OpenDeviceStorage(std::string_view strIPText, CStorageDesktop& desktop)
{
    const std::optional<std::string> address = ParseDeviceAddress(strIPText);
    if (!address)
        return false;
    CloseShareWindows(desktop, *address);
    DisconnectShareConnections(desktop, *address);
    std::vector<MappedDrive> drives;
    CollectMappedDrives(desktop, *address, drives);
    DisconnectMappedDrives(drives);
    return OpenShareAsync(ShareOpener(), SharePathOf(*address));
}
