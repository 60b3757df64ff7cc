// Network resources from GVfs root URIs and kernel SMB mounts, and their disconnect commands.
#include "platform/services/network_resources.h"

#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The host ignores scheme case, a domain;user@ prefix and a port; brackets around an IPv6 host are
// dropped, and an empty host still yields a resource.
TEST(GvfsResourceFromRootUri, TakesSmbUrisWithTheirHost)
{
    struct {
        const char* szUri;
        const char* szHost;
    } cases[] = {
        {"smb://192.168.1.5/share/", "192.168.1.5"},
        {"smb://192.168.1.5/", "192.168.1.5"},
        {"smb://WORKGROUP;user@192.168.1.5/share/", "192.168.1.5"},
        {"smb://nas.local:445/a%20b/", "nas.local"},
        {"SMB://192.168.1.6/x/", "192.168.1.6"},
        {"smb://[fe80::1]/x/", "fe80::1"},
        {"smb:///x/", ""},
    };
    for (const auto& c : cases) {
        std::optional<NetworkResource> resource = GvfsResourceFromRootUri(c.szUri);
        ASSERT_TRUE(resource) << c.szUri;
        EXPECT_EQ(resource->nKind, NetworkResourceKind::GvfsMount);
        // The URI serves unchanged as both the remote and the local name.
        EXPECT_EQ(resource->strRemoteName, c.szUri);
        EXPECT_EQ(resource->strLocalName, c.szUri);
        EXPECT_EQ(resource->strRemoteHost, c.szHost) << c.szUri;
    }
    // Other schemes, a bare "smb", an empty string and a kernel-style source give no resource.
    for (const char* szUri : {"file:///media/usb/", "sftp://192.168.1.5/", "smb", "", "//192.168.1.5/x"})
        EXPECT_FALSE(GvfsResourceFromRootUri(szUri)) << szUri;
}

// From the mount-table fixture only the SMB lines remain, in table order, so the ext4 root and the
// gvfsd-fuse entry drop out.
TEST(KernelResourcesFromMountInfo, KeepsTheSmbMountsInOrder)
{
    std::vector<NetworkResource> resources =
        KernelResourcesFromMountInfo(ReadFileText(VELK_SOURCE_DIR "/tests/platform_system/data/mountinfo.txt"));
    struct {
        const char* szRemote;
        const char* szHost;
        const char* szLocal;
    } expected[] = {
        {"//192.168.1.5/share", "192.168.1.5", "/mnt/nas"},
        {"//192.168.1.50/photos old", "192.168.1.50", "/media/My Disk"},
        {"\\\\192.168.1.7\\docs", "192.168.1.7", "/mnt/back\\slash"},
        {"//[fe80::1]/x", "fe80::1", "/mnt/v6"},
        {"//nas/legacy", "nas", "/mnt/old"},
    };
    // The source becomes the remote name, the mount point the local name, and the host comes from
    // the source as HostOfSmbSource reads it.
    ASSERT_EQ(resources.size(), std::size(expected));
    for (std::size_t i = 0; i < resources.size(); ++i) {
        EXPECT_EQ(resources[i].nKind, NetworkResourceKind::KernelMount);
        EXPECT_EQ(resources[i].strRemoteName, expected[i].szRemote);
        EXPECT_EQ(resources[i].strRemoteHost, expected[i].szHost);
        EXPECT_EQ(resources[i].strLocalName, expected[i].szLocal);
    }
}

TEST(NetworkResourcesFrom, PutsGvfsMountsBeforeKernelMounts)
{
    std::vector<NetworkResource> resources =
        NetworkResourcesFrom({"file:///media/usb/", "smb://192.168.1.5/share/", "sftp://h/", "smb://192.168.1.6/"},
                             "45 22 0:40 / /mnt/nas rw - cifs //192.168.1.7/x rw\n");
    // file and sftp URIs are skipped, leaving two GVfs resources in their given order and then the
    // one kernel mount.
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[0].strRemoteName, "smb://192.168.1.5/share/");
    EXPECT_EQ(resources[1].strRemoteName, "smb://192.168.1.6/");
    EXPECT_EQ(resources[2].strLocalName, "/mnt/nas");
    EXPECT_EQ(resources[2].strRemoteHost, "192.168.1.7");
}

TEST(DisconnectCommand, NamesTheMountAsOneArgument)
{
    using Args = std::vector<std::string>;
    NetworkResource gvfs{NetworkResourceKind::GvfsMount, "smb://192.168.1.5/s/", "192.168.1.5", "smb://192.168.1.5/s/"};
    // The command is an argument vector, so ";reboot" stays inside the single umount argument and
    // no shell ever reads it.
    NetworkResource kernel{NetworkResourceKind::KernelMount, "//192.168.1.5/s", "192.168.1.5", "/media/My Disk;reboot"};
    // A local name starting with "-" would be read as an option, so no command is built, as for a
    // default-constructed resource.
    NetworkResource option{NetworkResourceKind::KernelMount, "//x/s", "x", "-a"};
    EXPECT_EQ(DisconnectCommand(gvfs), (Args{"gio", "mount", "-u", "smb://192.168.1.5/s/"}));
    EXPECT_EQ(DisconnectCommand(kernel), (Args{"umount", "/media/My Disk;reboot"}));
    EXPECT_EQ(DisconnectCommand(option), Args{});
    EXPECT_EQ(DisconnectCommand(NetworkResource{}), Args{});
}

TEST(DisconnectNetworkResource, RunsTheCommandFoundOnPath)
{
    CTempFolder bin;
    CTempFolder records;
    // Puts scripts named umount and gio into bin that record their arguments under records; bin
    // goes first in PATH so they are found before the system's programs.
    WriteRecordingStandIn(bin.Path(), "umount", records.Path());
    WriteRecordingStandIn(bin.Path(), "gio", records.Path());
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.Path() + ":" + oldPath).c_str(), 1);

    EXPECT_TRUE(
        DisconnectNetworkResource({NetworkResourceKind::KernelMount, "//192.168.1.5/s", "192.168.1.5", "/mnt/nas"}));
    EXPECT_TRUE(DisconnectNetworkResource(
        {NetworkResourceKind::GvfsMount, "smb://192.168.1.5/", "192.168.1.5", "smb://192.168.1.5/"}));
    // An empty local name builds no command, so false comes back and nothing is recorded.
    EXPECT_FALSE(DisconnectNetworkResource({NetworkResourceKind::KernelMount, "//x/s", "x", ""}));
    // The commands run on their own, so the test waits until both records exist before reading
    // them.
    ASSERT_TRUE(WaitUntil([&] {
        return !RecordedArguments(records / "umount.args").empty() && !RecordedArguments(records / "gio.args").empty();
    }));
    EXPECT_EQ(RecordedArguments(records / "umount.args"), std::vector<std::string>{"/mnt/nas"});
    EXPECT_EQ(RecordedArguments(records / "gio.args"), (std::vector<std::string>{"mount", "-u", "smb://192.168.1.5/"}));
    // PATH is process-wide, so the old value goes back for later tests.
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(ListNetworkResources, RunsWithoutGvfsAndIncludesTheKernelMounts)
{
    // A test machine has no GVfs daemon; the monitor must still answer, and every kernel SMB mount
    // must be among the resources.
    std::vector<NetworkResource> resources = ListNetworkResources();
    // Each drive ListMappedDrives reports must appear among the resources under the same local
    // name.
    for (const NetworkResource& drive : ListMappedDrives()) {
        EXPECT_TRUE(std::any_of(resources.begin(), resources.end(), [&](const NetworkResource& r) {
            return r.strLocalName == drive.strLocalName;
        })) << drive.strLocalName;
    }
    for (const NetworkResource& resource : resources)
        EXPECT_FALSE(DisconnectCommand(resource).empty()) << resource.strLocalName;
}

} // namespace
