// The embedded files: what the program carries, and writing one of them out.
#include "app_fixture.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <span>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/embedded_resources.h"
#include "platform/system/embedded_files.h"

namespace {

namespace fs = std::filesystem;

// Reads a resource as it sits in the source tree under VELK_SOURCE_DIR/app/resources; callers
// assert the text is non-empty, so a missing source file cannot pass by matching an empty embedded
// one.
std::string SourceFile(const std::string& strPath)
{
    return ReadFileText(std::string(VELK_SOURCE_DIR) + "/app/resources/" + strPath);
}

// Copies the bytes FindEmbeddedFile gives for a kind and number into a string, so they compare
// directly with file text.
std::string Embedded(const char* szKind, int nNumber)
{
    std::span<const BYTE> bytes = FindEmbeddedFile(szKind, nNumber);
    return std::string(bytes.begin(), bytes.end());
}

TEST(EmbeddedResourcesTest, TheProgramCarriesEveryLayoutVariantThePicturesAndTheIcon)
{
    // Each layout variant number is checked against its own layout/<number>.xml in the source
    // tree.
    for (int nNumber : {149, 150, 151, 159, 160, 161, 162, 163, 164, 165, 166, 169, 175, 178}) {
        const std::string strSource = SourceFile("layout/" + std::to_string(nNumber) + ".xml");
        ASSERT_FALSE(strSource.empty()) << nNumber;
        EXPECT_EQ(Embedded(kLayoutKind, nNumber), strSource) << nNumber;
    }
    for (const PictureResource& picture : kPictureResources) {
        // The first character of szFileName is swapped for "/", giving pictures/ followed by the
        // rest of the name; the start-up tests drop that same character with substr(1).
        const std::string strSource = SourceFile("pictures" + std::string(picture.szFileName).replace(0, 1, "/"));
        ASSERT_FALSE(strSource.empty()) << picture.szFileName;
        EXPECT_EQ(Embedded(picture.szKind, picture.nNumber), strSource) << picture.szFileName;
    }
    EXPECT_EQ(Embedded(kIconKind, kIconNumber), SourceFile("icon/256x256.png"));
    EXPECT_EQ(Embedded(kSmallIconKind, kIconNumber), SourceFile("icon/16x16.png"));
}

using ExtractionTest = AppTest;

TEST_F(ExtractionTest, AnEmbeddedFileReplacesWhatThePathHeldByteForByte)
{
    CTestApp app;
    const std::string strPath = Root() + "/out.xml";
    // The old content is 100000 bytes, longer than the embedded file, so a write that did not
    // truncate would leave a tail and fail the comparison.
    WriteFileText(strPath, std::string(100000, 'x'));
    // The system's notation: backslashes as separators.
    EXPECT_TRUE(app.ExtractResourceToFile("XML", 175, Root() + "\\out.xml"));
    EXPECT_EQ(ReadFileText(strPath), Embedded("XML", 175));
}

TEST_F(ExtractionTest, NothingIsWrittenForAnEmptyPathOrAFileThatIsNotEmbedded)
{
    CTestApp app;
    // An empty path, a number with no embedded file (158) and a kind differing only in case
    // ("xml") all fail, so kind names match case-sensitively.
    EXPECT_FALSE(app.ExtractResourceToFile("XML", 150, ""));
    EXPECT_FALSE(app.ExtractResourceToFile("XML", 158, Root() + "/a"));
    EXPECT_FALSE(app.ExtractResourceToFile("xml", 150, Root() + "/b"));
    EXPECT_FALSE(fs::exists(Root() + "/a"));
    EXPECT_FALSE(fs::exists(Root() + "/b"));
}

TEST_F(ExtractionTest, APathThatCannotBeWrittenOrAFullDiskFailsAndLeavesNothing)
{
    CTestApp app;
    // Three paths that cannot be opened for writing: a missing parent, an existing directory, and
    // a path beneath a regular file.
    EXPECT_FALSE(app.ExtractResourceToFile("PNG", 146, Root() + "/missing/folder/x.png"));
    fs::create_directory(Root() + "/folder");
    EXPECT_FALSE(app.ExtractResourceToFile("PNG", 146, Root() + "/folder"));
    WriteFileText(Root() + "/file", "");
    EXPECT_FALSE(app.ExtractResourceToFile("PNG", 146, Root() + "/file/x.png"));

    // Writing stops after 16 bytes, as on a full disk: the old file stays whole.
    WriteFileText(Root() + "/x.png", "old");
    // The child takes the file-size limit so the test process keeps writing normally; the child
    // exits 0 only when extraction reported failure.
    const pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // killing the child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(app.ExtractResourceToFile("PNG", 146, Root() + "/x.png") ? 1 : 0);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
    EXPECT_EQ(ReadFileText(Root() + "/x.png"), "old");
    // The sorted listing shows no temporary file left beside x.png.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Root()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "folder", "x.png"}));
}

} // namespace
