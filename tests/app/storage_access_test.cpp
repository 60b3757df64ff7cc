// My Storage: windows, connections and mounts of exactly the device's address are closed, then its
// share root opens; the commands seen by stand-ins on PATH.
#include "commands_fixture.h"

#include "app/storage_access.h"
#include "platform/system/mount_table.h"

#include <algorithm>

namespace {

// A desktop whose connections, mounts and windows the test sets.
class CFakeDesktop : public CStorageDesktop {
public:
    // Returned as-is by ListConnections. CrowdedDesktop also appends every kernel mount here, so
    // those mounts are listed both as connections and as mapped drives.
    std::vector<NetworkResource> connections;
    std::vector<NetworkResource> drives;
    std::vector<FileManagerWindow> windows;
    // Holds the window ids in the order RequestClose received them. The tests compare them as an
    // ordered vector.
    std::vector<unsigned long> closed;
    // Counts calls to the three listing methods only, not RequestClose. This lets a test prove
    // that a rejected address never consulted the desktop.
    int nQueries = 0;

    std::vector<NetworkResource> ListConnections() override
    {
        ++nQueries;
        return connections;
    }
    std::vector<NetworkResource> ListMappedDrives() override
    {
        ++nQueries;
        return drives;
    }
    std::vector<FileManagerWindow> ListFileManagerWindows() override
    {
        ++nQueries;
        return windows;
    }
    bool RequestClose(unsigned long nWindow) override
    {
        closed.push_back(nWindow);
        // Every close request reports success, so no test here covers a window that refuses to
        // close.
        return true;
    }
};

// A GVfs mount named as GVfs names a share: "share on server".
NetworkResource Gvfs(const std::string& strUri, const std::string& strName = {})
{
    // Only the display name of the resource built from the root URI is overwritten, and it
    // defaults to empty. The result of GvfsResourceFromRootUri is dereferenced directly, so the
    // URI must be one it accepts.
    NetworkResource resource = *GvfsResourceFromRootUri(strUri);
    resource.strDisplayName = strName;
    return resource;
}

NetworkResource Kernel(const std::string& strSource, const std::string& strMountPoint)
{
    // The host comes from HostOfSmbSource of the source. The mount point is the path that the
    // expected umount lines show.
    return {NetworkResourceKind::KernelMount, strSource, HostOfSmbSource(strSource), strMountPoint};
}

// The device 192.168.1.1 beside devices whose addresses begin or end like it.
CFakeDesktop CrowdedDesktop()
{
    CFakeDesktop desktop;
    desktop.drives = {
        Kernel("//192.168.1.1/photos", "/mnt/photos"),
        Kernel("//192.168.1.10/backup", "/mnt/backup"),
        Kernel("//192.168.1.1/my share", "/media/my share"),
        Kernel("//10.192.168.1.1/x", "/mnt/x"),
    };
    desktop.connections = {
        Gvfs("smb://192.168.1.100/music/", "music on 192.168.1.100"),
        Gvfs("smb://192.168.1.1/public/", "public on 192.168.1.1"),
        Gvfs("smb://192.168.1.10/public/", "public on 192.168.1.10"),
        Gvfs("smb://192.168.1.1/", "Windows shares on 192.168.1.1"),
    };
    // After this append each kernel mount appears in both lists, yet the expected commands unmount
    // each only once.
    desktop.connections.insert(desktop.connections.end(), desktop.drives.begin(), desktop.drives.end());
    // Of these, only 11, 13 and 18 show a share of the device. 12 and 16 name other devices, 14 is
    // a local folder, and 15 is a browser whose title merely starts with the address.
    desktop.windows = {
        {11, "org.gnome.Nautilus", "public on 192.168.1.1"},
        {12, "org.gnome.Nautilus", "public on 192.168.1.10"},
        {13, "Thunar", "smb://192.168.1.1/photos/ - File Manager"},
        {14, "Nemo", "Documents"},
        {15, "firefox", "192.168.1.1 - Mozilla Firefox"},
        {16, "Caja", "192.168.1.100"},
        {17, "Nemo", "backup 192.168.1.1"},
        {18, "Nautilus", "Windows shares on 192.168.1.1"},
        {19, "Thunar", "photos on 192.168.1.1"},
    };
    return desktop;
}

using StorageTest = CommandsTest;

TEST_F(StorageTest, OnlyWhatBelongsToExactlyTheDeviceIsClosedAndItsShareRootOpensLast)
{
    CFakeDesktop desktop = CrowdedDesktop();
    EXPECT_TRUE(OpenDeviceStorage("192.168.1.1", desktop));
    // A local folder named after the address (17) stays, as does a share not mounted now (19).
    EXPECT_EQ(desktop.closed, (std::vector<unsigned long>{11, 13, 18}));
    // GVfs connections, then the kernel mounts (each once, the latest first), then the share.
    EXPECT_EQ(Recorded(5), (std::vector<std::string>{
                               "gio [mount] [-u] [smb://192.168.1.1/public/]",
                               "gio [mount] [-u] [smb://192.168.1.1/]",
                               "umount [/media/my share]",
                               "umount [/mnt/photos]",
                               "xdg-open [smb://192.168.1.1/]",
                           }));
    // Besides the recorded command line, the fixture's ShareOpener keeps the path it was asked to
    // open, and this must be the share root.
    EXPECT_EQ(ShareOpener().GetPath(), "smb://192.168.1.1/");
}

TEST(ShareWindowTitleTest, OnlyTitlesOfTheDevicesSharesCount)
{
    const std::vector<std::string> names{"public on 192.168.1.2"};
    const struct {
        const char* szTitle;
        bool bShare;
    } cases[] = {
        {"smb://192.168.1.2/", true},
        {"smb://192.168.1.2", true},
        {"SMB://192.168.1.2/public/docs - File Manager", true},
        {"smb://guest@192.168.1.2/public/", true},
        {"smb://192.168.1.2:445/public/", true},
        {"public on 192.168.1.2", true},
        {"public on 192.168.1.2 - Dolphin", true},
        {"smb://192.168.1.25/", false},
        {"smb://10.192.168.1.2/", false},
        {"public on 192.168.1.25", false},
        {"backup 192.168.1.2", false},
        {"192.168.1.2", false},
        {"/home/me/smb 192.168.1.2", false},
        {"", false},
    };
    // A failing case prints its own title.
    for (const auto& c : cases)
        EXPECT_EQ(TitleShowsDeviceShare(c.szTitle, "192.168.1.2", names), c.bShare) << c.szTitle;
}

TEST_F(StorageTest, WithNothingConnectedOnlyTheShareRootOpens)
{
    CFakeDesktop desktop;
    // A window unrelated to the address must stay open.
    desktop.windows = {{21, "Nemo", "Home"}};
    EXPECT_TRUE(OpenDeviceStorage("10.0.0.7", desktop));
    EXPECT_TRUE(desktop.closed.empty());
    EXPECT_EQ(Recorded(1), (std::vector<std::string>{"xdg-open [smb://10.0.0.7/]"}));
}

TEST_F(StorageTest, ATextThatIsNotAnAddressTouchesNothing)
{
    // Each text fails the address check: empty, only three parts, a trailing space, a path, and a
    // host name. None of them may query the desktop.
    for (const char* szText : {"", "192.168.1", "192.168.1.1 ", "192.168.1.1/share", "nas.local"}) {
        CFakeDesktop desktop = CrowdedDesktop();
        EXPECT_FALSE(OpenDeviceStorage(szText, desktop)) << szText;
        EXPECT_EQ(desktop.nQueries, 0);
        EXPECT_TRUE(desktop.closed.empty());
    }
    CFakeDesktop empty;
    // A valid address on a fresh desktop afterwards records just the xdg-open line, so the
    // rejected texts ran no command.
    EXPECT_TRUE(OpenDeviceStorage("192.168.1.2", empty));
    EXPECT_EQ(Recorded(1), (std::vector<std::string>{"xdg-open [smb://192.168.1.2/]"}));
}

TEST_F(StorageTest, TwoQuickRunsOpenTheShareOfEach)
{
    CFakeDesktop desktop;
    EXPECT_TRUE(OpenDeviceStorage("192.168.1.3", desktop));
    EXPECT_TRUE(OpenDeviceStorage("192.168.1.4", desktop));
    std::vector<std::string> lines = Recorded(2);
    // Sorted first because the two opens may be recorded in either order.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"xdg-open [smb://192.168.1.3/]", "xdg-open [smb://192.168.1.4/]"}));
}

TEST_F(StorageTest, DrivesAreCollectedLatestFirstAndTheListIsEmptiedWhenDisconnected)
{
    CFakeDesktop desktop = CrowdedDesktop();
    // The stale entry belongs to another host and is discarded. After collection only the device's
    // two kernel mounts remain, and the one listed later in drives comes first.
    std::vector<MappedDrive> drives{{"/stale", "//1.2.3.4/s"}};
    CollectMappedDrives(desktop, "192.168.1.1", drives);
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].strLocalName, "/media/my share");
    EXPECT_EQ(drives[0].strRemoteName, "//192.168.1.1/my share");
    EXPECT_EQ(drives[1].strLocalName, "/mnt/photos");
    // These two entries have an empty mount point and one that looks like an option. They are
    // still cleared from the list with the rest.
    drives.push_back({"", "//192.168.1.1/none"});
    drives.push_back({"-l", "//192.168.1.1/option"});
    DisconnectMappedDrives(drives);
    EXPECT_TRUE(drives.empty());
    // The entries without a usable mount point start nothing.
    DisconnectDrive("/mnt/last");
    EXPECT_EQ(Recorded(3),
              (std::vector<std::string>{"umount [/media/my share]", "umount [/mnt/photos]", "umount [/mnt/last]"}));
}

} // namespace
