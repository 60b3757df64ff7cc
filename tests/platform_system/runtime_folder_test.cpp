// The runtime folder: the XDG one when it is private, else a private folder of our own.
#include "platform/system/runtime_folder.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kStranger = 65534;

// lstat makes a symlink report its own mode, and masking drops the file-type bits so a 0700
// directory equals 0700u; if lstat fails, the zeroed stat gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st { };
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(RuntimeFolderFrom, TakesAPrivateXdgFolder)
{
    CTempFolder xdg;
    CTempFolder parent;
    // CTempFolder makes 0700 folders, so this XDG folder is private, and the trailing slash passed
    // in is not part of the folder returned.
    EXPECT_EQ(RuntimeFolderFrom(xdg.Path() + "/", parent.Path(), geteuid()), xdg.Path());
}

TEST(RuntimeFolderFrom, FallsBackToAPrivateFolderWhenXdgIsUnfit)
{
    CTempFolder xdg;
    chmod(xdg.Path().c_str(), 0755);
    CTempFolder other;
    symlink(other.Path().c_str(), (xdg / "link").c_str());
    // Five unfit XDG values: empty, relative, a folder loosened to 0755, a symlink to a private
    // folder, and a path that does not exist.
    for (std::string unfit : {std::string(), std::string("relative/dir"), xdg.Path(), xdg / "link", xdg / "missing"}) {
        CTempFolder parent;
        // The fallback is velk-<euid> in the parent, e.g. velk-1000 for user 1000.
        std::string expected = parent / ("velk-" + std::to_string(geteuid()));
        EXPECT_EQ(RuntimeFolderFrom(unfit, parent.Path(), geteuid()), expected) << unfit;
        EXPECT_EQ(ModeOf(expected), 0700u);
    }
}

TEST(RuntimeFolderFrom, TightensItsOwnLooseFolder)
{
    CTempFolder parent;
    std::string folder = parent / ("velk-" + std::to_string(geteuid()));
    mkdir(folder.c_str(), 0777);
    // mkdir's mode is cut by the umask, so chmod is what makes the folder really 0777.
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(RuntimeFolderFrom("", parent.Path(), geteuid()), folder);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(RuntimeFolderFrom, NeverUsesAFolderItDoesNotOwn)
{
    CTempFolder parent;
    CTempFolder target;
    std::string folder = parent / ("velk-" + std::to_string(geteuid()));
    // A symlink at the fallback name is refused even though it points at our own private folder.
    symlink(target.Path().c_str(), folder.c_str());
    EXPECT_EQ(RuntimeFolderFrom("", parent.Path(), geteuid()), "");

    if (geteuid() != 0)
        GTEST_SKIP() << "making a stranger's folder needs root";
    unlink(folder.c_str());
    mkdir(folder.c_str(), 0700);
    ASSERT_EQ(chown(folder.c_str(), kStranger, kStranger), 0);
    std::string strProblem;
    EXPECT_EQ(RuntimeFolderFrom("", parent.Path(), geteuid(), &strProblem), "");
    // The reason names the folder, its owner and the way out.
    EXPECT_NE(strProblem.find(folder + " belongs to user " + std::to_string(kStranger)), std::string::npos)
        << strProblem;
    EXPECT_NE(strProblem.find("XDG_RUNTIME_DIR"), std::string::npos) << strProblem;
    // Both ways fail here: the XDG folder is a stranger's and the parent does not exist.
    EXPECT_EQ(RuntimeFolderFrom(folder, "/nonexistent", geteuid()), "");
}

TEST(RuntimeEntryName, IsShortReadableAndTellsNamesApart)
{
    // Spaces are dropped from the readable part and a dash follows it; only the first 20
    // characters are fixed by the test.
    EXPECT_EQ(RuntimeEntryName("marker", "VELK WIFI DISK", ".lock").substr(0, 20), "marker-VELKWIFIDISK-");
    EXPECT_NE(RuntimeEntryName("w", "a b", ""), RuntimeEntryName("w", "a_b", ""));
    EXPECT_EQ(RuntimeEntryName("w", "a b", ""), RuntimeEntryName("w", "a b", ""));
    std::string name = RuntimeEntryName("window", std::string(1000, '/') + "..\n", ".sock");
    // The bound is 53: "window" and ".sock", two separators, and at most 24 plus 16 characters
    // between them, so 1000 slashes cannot lengthen the name.
    EXPECT_LE(name.size(), 6 + 1 + 24 + 1 + 16 + 5);
    // With no slash, the name stays a single entry in the folder.
    EXPECT_EQ(name.find('/'), std::string::npos);
}

} // namespace
