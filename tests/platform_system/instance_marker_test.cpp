// The single-instance marker across holders and processes.
#include "platform/system/instance_marker.h"

#include "platform/system/process.h"
#include "platform/system/runtime_folder.h"
#include "test_support.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// The name contains spaces; MarkerPath turns it into the file name through RuntimeEntryName, as
// the code under test must.
constexpr char kName[] = "VELK WIFI DISK";

// Where the marker for kName lies in a folder, for tests that plant or check files at that path.
std::string MarkerPath(const CTempFolder& folder) { return folder / RuntimeEntryName("marker", kName, ".lock"); }

TEST(CInstanceMarker, SecondHolderLearnsItExists)
{
    CTempFolder folder;
    CInstanceMarker first(kName, folder.Path());
    CInstanceMarker second(kName, folder.Path());
    // A different name has its own marker, so it is Created while kName is held.
    CInstanceMarker other("another program", folder.Path());
    EXPECT_EQ(first.GetState(), MarkerState::Created);
    EXPECT_EQ(second.GetState(), MarkerState::AlreadyExists);
    EXPECT_EQ(other.GetState(), MarkerState::Created);

    // After Release the object reports Failed, and the name is free for a new holder.
    first.Release();
    EXPECT_EQ(first.GetState(), MarkerState::Failed);
    EXPECT_EQ(CInstanceMarker(kName, folder.Path()).GetState(), MarkerState::Created);
}

TEST(CInstanceMarker, IsSeenAcrossProcessesAndGoesWithItsProcess)
{
    CTempFolder folder;
    CChildProcess holder({HelperProgram(), "marker", folder.Path(), kName});
    // The helper prints "created" once it holds the marker, so reading the line orders the check
    // after the acquisition.
    ASSERT_EQ(holder.ReadLine(), "created");
    EXPECT_EQ(CInstanceMarker(kName, folder.Path()).GetState(), MarkerState::AlreadyExists);

    // The holder is killed without any cleanup running, yet the name becomes free, so the hold
    // ends with the process.
    holder.Kill();
    EXPECT_EQ(CInstanceMarker(kName, folder.Path()).GetState(), MarkerState::Created);
}

TEST(CInstanceMarker, IsNotInheritedByStartedPrograms)
{
    CTempFolder folder;
    CTempFolder bin;
    WriteFileText(bin / "lingering", "#!/bin/sh\nexec sleep 30\n", 0755);
    auto marker = std::make_unique<CInstanceMarker>(kName, folder.Path());
    ASSERT_EQ(marker->GetState(), MarkerState::Created);
    // The script replaces itself with sleep and outlives the holder; had it inherited the marker,
    // the name would still be taken after reset.
    pid_t nPid = StartHiddenCommand({bin / "lingering"});
    ASSERT_GT(nPid, 0);

    marker.reset();
    EXPECT_EQ(CInstanceMarker(kName, folder.Path()).GetState(), MarkerState::Created);
    // Ends the sleeping child, which would otherwise run on for up to 30 seconds.
    kill(nPid, SIGKILL);
}

TEST(CInstanceMarker, FailsWithoutAFolderOrOverAStrangersFile)
{
    EXPECT_EQ(CInstanceMarker(kName, std::string()).GetState(), MarkerState::Failed);

    CTempFolder folder;
    CTempFolder elsewhere;
    std::string target = elsewhere / "target";
    WriteFileText(target, "keep\n");
    // A link planted at the marker path must make the marker fail, and the file it points to must
    // keep its text.
    symlink(target.c_str(), MarkerPath(folder).c_str());
    EXPECT_EQ(CInstanceMarker(kName, folder.Path()).GetState(), MarkerState::Failed);
    EXPECT_EQ(ReadFileText(target), "keep\n");

    // Giving a file to another user needs root, so the rest runs only there.
    if (geteuid() != 0)
        GTEST_SKIP() << "making a stranger's file needs root";
    unlink(MarkerPath(folder).c_str());
    WriteFileText(MarkerPath(folder), "");
    ASSERT_EQ(chown(MarkerPath(folder).c_str(), 65534, 65534), 0);
    EXPECT_EQ(CInstanceMarker(kName, folder.Path()).GetState(), MarkerState::Failed);
}

TEST(CInstanceMarker, UsesTheRuntimeFolder)
{
    CTempFolder folder;
    // The one-argument constructor finds the folder through XDG_RUNTIME_DIR; the variable is
    // process-wide, hence the unset afterwards.
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    CInstanceMarker marker(kName);
    EXPECT_EQ(marker.GetState(), MarkerState::Created);
    EXPECT_EQ(access(MarkerPath(folder).c_str(), F_OK), 0);
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
