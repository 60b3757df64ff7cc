// Start-up: the order of its steps, the data folder it writes, its failure message and the second
// start that only brings the first copy's window forward.
#include "app_fixture.h"

#include <filesystem>
#include <span>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/embedded_resources.h"
#include "platform/system/embedded_files.h"
#include "platform/system/instance_marker.h"
#include "platform/system/runtime_folder.h"
#include "tests/platform/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

// Copies the embedded bytes for a kind and number into a string, to compare with what start-up
// wrote.
std::string EmbeddedText(const char* szKind, int nNumber)
{
    std::span<const BYTE> bytes = FindEmbeddedFile(szKind, nNumber);
    return std::string(bytes.begin(), bytes.end());
}

// InitInstance and ExitInstance as the platform runs them; what went to standard error.
std::string RunStartUp(CTestApp& app)
{
    // InitInstance is expected to return false even on success, and ExitInstance then runs as the
    // platform would run it; stderr is captured across both.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    return testing::internal::GetCapturedStderr();
}

// Keeps kPictureResources order and lists only the pictures present as regular files, so a test
// can see exactly which ones were written before a failure.
std::vector<std::string> PictureFilesIn(const std::string& strFolder)
{
    std::vector<std::string> names;
    for (const PictureResource& picture : kPictureResources) {
        const std::string name = std::string(picture.szFileName).substr(1);
        if (fs::is_regular_file(strFolder + "/" + name))
            names.push_back(name);
    }
    return names;
}

class StartUpTest : public AppTest {
protected:
    // The layout must be the given variant byte for byte, and every picture must equal its
    // embedded bytes, which also catches tails left from longer old files.
    void ExpectDataFolderWritten(int nVariant)
    {
        EXPECT_EQ(ReadFileText(DataFolder() + "/WndLayoutInfo.xml"), EmbeddedText("XML", nVariant));
        for (const PictureResource& picture : kPictureResources) {
            const std::string path = PictureFolder() + "/" + std::string(picture.szFileName).substr(1);
            EXPECT_EQ(ReadFileText(path), EmbeddedText(picture.szKind, picture.nNumber)) << path;
        }
    }
};

TEST_F(StartUpTest, TheSearchStartsAfterTheDataFolderIsWrittenAndBeforeTheWindowAndStopsAtExit)
{
    CTestApp app;
    bool bChecked = false;
    // onMainWindow runs in place of the window, so it sees the state mid-run: the search already
    // started, the folder written and the marker held.
    app.onMainWindow = [&] {
        EXPECT_EQ(app.events, (std::vector<std::string>{"start search", "window"}));
        ExpectDataFolderWritten(150);
        // The marker is held while the window runs.
        EXPECT_EQ(CInstanceMarker(kProductName).GetState(), MarkerState::AlreadyExists);
        bChecked = true;
    };
    EXPECT_EQ(RunStartUp(app), "");
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(app.events, (std::vector<std::string>{"start search", "window", "stop search"}));
    // Once ExitInstance has run, a new marker finds no holder and reports Created.
    EXPECT_EQ(CInstanceMarker(kProductName).GetState(), MarkerState::Created);
}

TEST_F(StartUpTest, EachLanguageWritesItsLayoutVariant)
{
    // Each pair is a language identifier and the layout variant it must write.
    for (const auto& [nLangId, nVariant] : std::vector<std::pair<LANGID, int>>{
             {0x0C04, 149}, {0x0404, 151}, {0x0411, 150}, {0x0412, 163}, {0x0813, 169}}) {
        CTestApp app;
        app.nLangId = nLangId;
        // Every run writes over the same data folder, so each check sees only that run's variant.
        RunStartUp(app);
        ExpectDataFolderWritten(nVariant);
    }
}

TEST_F(StartUpTest, AnExistingDataFolderIsReusedAndOnlyItsLayoutAndPicturesAreReplaced)
{
    fs::create_directories(PictureFolder());
    WriteFileText(DataFolder() + "/notes.txt", "mine");
    // An oversized layout and an edited logo are both replaced, while notes.txt, which start-up
    // does not write, keeps its content.
    WriteFileText(DataFolder() + "/WndLayoutInfo.xml", std::string(200000, 'x'));
    WriteFileText(PictureFolder() + "/logo.png", "edited by the user");
    CTestApp app;
    RunStartUp(app);
    ExpectDataFolderWritten(150);
    EXPECT_EQ(ReadFileText(DataFolder() + "/notes.txt"), "mine");
    EXPECT_EQ(app.events, (std::vector<std::string>{"start search", "window", "stop search"}));
}

TEST_F(StartUpTest, AMissingDataHomeIsMadeWithItsParents)
{
    // None of the three levels under Root exists, and start-up makes them all before writing
    // VELKSearchTools/Picture inside.
    CEnvironmentValue home("XDG_DATA_HOME", Root() + "/fresh/account/share");
    CTestApp app;
    RunStartUp(app);
    EXPECT_TRUE(fs::is_regular_file(Root() + "/fresh/account/share/VELKSearchTools/Picture/ButtonMax.png"));
}

TEST_F(StartUpTest, AFileInPlaceOfTheDataFolderGivesTheFailureMessageInTheSystemLanguage)
{
    // With 0x0411 the message is Japanese; the second line names the path and the reason, and the
    // file itself stays untouched.
    WriteFileText(DataFolder(), "a file, not a folder");
    CTestApp app;
    app.nLangId = 0x0411;
    EXPECT_EQ(RunStartUp(app), "設定ファイルの作成に失敗しました!\n" + DataFolder() +
                                   ": Not a directory; move it away so that the folder can be made\n");
    // Neither the search nor the window; so nothing to stop either.
    EXPECT_TRUE(app.events.empty());
    EXPECT_EQ(ReadFileText(DataFolder()), "a file, not a folder");
}

TEST_F(StartUpTest, AFileInPlaceOfThePictureFolderGivesTheFailureMessage)
{
    fs::create_directories(DataFolder());
    WriteFileText(PictureFolder(), "");
    CTestApp app;
    // 0x0412 has English as its message, though its layout variant is its own.
    app.nLangId = 0x0412;
    EXPECT_EQ(RunStartUp(app), "Failed to create the configuration file!\n" + PictureFolder() +
                                   ": Not a directory; move it away so that the folder can be made\n");
    EXPECT_TRUE(app.events.empty());
}

TEST_F(StartUpTest, WhenTheFirstPictureFailsTheLayoutIsWrittenAndNoPicture)
{
    // A directory where the first picture goes makes that write fail; the layout (variant 160 for
    // 0x0407) is already written by then, and no picture follows.
    fs::create_directories(PictureFolder() + "/SearchDevice_BlackGround.bmp");
    CTestApp app;
    app.nLangId = 0x0407;
    EXPECT_EQ(RunStartUp(app), "Erstellung Konfigurationsdatei fehlgeschlagen!\n" + PictureFolder() +
                                   "/SearchDevice_BlackGround.bmp: Is a directory\n");
    EXPECT_TRUE(app.events.empty());
    EXPECT_EQ(ReadFileText(DataFolder() + "/WndLayoutInfo.xml"), EmbeddedText("XML", 160));
    EXPECT_TRUE(PictureFilesIn(PictureFolder()).empty());
}

TEST_F(StartUpTest, APictureFailingLaterKeepsTheOnesBeforeIt)
{
    // The fault sits at headerclip.png, so only the five pictures ahead of it in kPictureResources
    // order are on disk.
    fs::create_directories(PictureFolder() + "/headerclip.png");
    CTestApp app;
    EXPECT_EQ(RunStartUp(app),
              "Failed to create the configuration file!\n" + PictureFolder() + "/headerclip.png: Is a directory\n");
    EXPECT_EQ(PictureFilesIn(PictureFolder()),
              (std::vector<std::string>{"SearchDevice_BlackGround.bmp", "SearchDevice_BlackGround.png", "Brush.png",
                                        "logo.png", "headerbackground.png"}));
}

TEST_F(StartUpTest, WithoutADataHomeStartUpFailsInsteadOfWritingToTheFileSystemRoot)
{
    // With both variables unset GetDataFolderRoot is empty, and start-up reports that instead of
    // using "/".
    CEnvironmentValue noDataHome("XDG_DATA_HOME", std::nullopt);
    CEnvironmentValue noHome("HOME", std::nullopt);
    CTestApp app;
    EXPECT_EQ(app.GetDataFolderRoot(), "");
    EXPECT_EQ(RunStartUp(app), "Failed to create the configuration file!\nneither XDG_DATA_HOME nor HOME is set\n");
    EXPECT_TRUE(app.events.empty());
}

// lstat reads a link's own mode, not its target's; 0 stands for a path that cannot be read.
mode_t ModeOf(const std::string& strPath)
{
    struct stat st { };
    return lstat(strPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(StartUpTest, FoldersAreMadePrivateAndFilesReplacedNotWrittenThrough)
{
    // Links planted where the layout and a picture go, pointing at files of someone else's.
    fs::create_directories(PictureFolder());
    // Starting at 0755 shows that start-up narrows an existing folder to 0700.
    chmod(DataFolder().c_str(), 0755);
    const std::string strElsewhere = Root() + "/elsewhere";
    WriteFileText(strElsewhere, "not yours to write");
    fs::create_symlink(strElsewhere, DataFolder() + "/WndLayoutInfo.xml");
    fs::create_symlink(strElsewhere, PictureFolder() + "/logo.png");
    // A file that was there keeps no content of its own past the new one's end.
    WriteFileText(PictureFolder() + "/close.png", std::string(100000, 'x'));
    CTestApp app;
    EXPECT_EQ(RunStartUp(app), "");
    ExpectDataFolderWritten(150);
    // The links' target is unchanged, and the links themselves were replaced by regular files with
    // private modes.
    EXPECT_EQ(ReadFileText(strElsewhere), "not yours to write");
    EXPECT_FALSE(fs::is_symlink(DataFolder() + "/WndLayoutInfo.xml"));
    EXPECT_FALSE(fs::is_symlink(PictureFolder() + "/logo.png"));
    EXPECT_EQ(ModeOf(DataFolder()), 0700u);
    EXPECT_EQ(ModeOf(PictureFolder()), 0700u);
    EXPECT_EQ(ModeOf(PictureFolder() + "/logo.png"), 0600u);
    // Nothing but the files themselves is left behind.
    std::size_t nEntries = 0;
    // The count equals the picture count, so no temporary file is left among them.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(PictureFolder()))
        ++nEntries;
    EXPECT_EQ(nEntries, std::size(kPictureResources));
}

TEST_F(StartUpTest, ALinkInPlaceOfTheDataFolderIsRefused)
{
    const std::string strElsewhere = Root() + "/elsewhere";
    fs::create_directories(strElsewhere);
    // A link to a real directory stands where the data folder goes; it is refused, nothing is
    // written into its target, and ExitInstance reports 1.
    fs::create_directory_symlink(strElsewhere, DataFolder());
    CTestApp app;
    const std::string strError = RunStartUp(app);
    EXPECT_NE(strError.find(DataFolder() + ": a symbolic link"), std::string::npos) << strError;
    EXPECT_TRUE(fs::is_empty(strElsewhere));
    EXPECT_EQ(app.ExitInstance(), 1);
}

TEST_F(StartUpTest, AFolderOfAnotherUserIsRefused)
{
    // Handing a folder to another user id needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "making a stranger's folder needs root";
    fs::create_directories(DataFolder());
    ASSERT_EQ(chown(DataFolder().c_str(), 65534, 65534), 0);
    CTestApp app;
    const std::string strError = RunStartUp(app);
    EXPECT_NE(strError.find(DataFolder() + ": the folder belongs to user 65534, not to you"), std::string::npos)
        << strError;
    EXPECT_TRUE(app.events.empty());
    EXPECT_FALSE(fs::exists(DataFolder() + "/WndLayoutInfo.xml"));
    EXPECT_EQ(app.ExitInstance(), 1);
}

TEST_F(StartUpTest, AMarkerThatCannotBeHadIsSaidAndEndsWithAnError)
{
    // Another user's file where the marker goes (a directory stands for it without root).
    fs::create_directory(runtime.Path() + "/" + RuntimeEntryName("marker", kProductName, ".lock"));
    CTestApp app;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    const int nExitCode = app.ExitInstance();
    const std::string strError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nExitCode, 1);
    EXPECT_NE(strError.find("VELK WIFI DISK cannot start: the marker of the running copy cannot be made in " +
                            runtime.Path()),
              std::string::npos)
        << strError;
    EXPECT_TRUE(app.events.empty());
}

TEST_F(StartUpTest, ARuntimeFolderOfAnotherUserIsSaidAndEndsWithAnError)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a stranger's folder and becoming another user need root";
    // A user with no runtime folder of its own finds the fallback taken by a stranger.
    constexpr uid_t nUser = 65533;
    // Without XDG_RUNTIME_DIR the runtime folder falls back to /tmp/velk-<uid>; it is made
    // beforehand and handed to a different user id.
    const std::string strFallback = "/tmp/velk-" + std::to_string(nUser);
    fs::remove_all(strFallback);
    ASSERT_EQ(mkdir(strFallback.c_str(), 0700), 0);
    ASSERT_EQ(chown(strFallback.c_str(), 65534, 65534), 0);
    int nPipe[2];
    ASSERT_EQ(pipe(nPipe), 0);
    const pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    // The child sends stderr into the pipe and becomes nUser; it exits 99 if it cannot switch, 98
    // if start-up went on or started anything, and otherwise with ExitInstance's status, expected
    // to be 1.
    if (nChild == 0) {
        dup2(nPipe[1], STDERR_FILENO);
        unsetenv("XDG_RUNTIME_DIR");
        // The group goes first, since after setuid the process may no longer change it.
        if (setgid(nUser) != 0 || setuid(nUser) != 0)
            _exit(99);
        CTestApp app;
        const BOOL bGoOn = app.InitInstance();
        _exit(bGoOn || !app.events.empty() ? 98 : app.ExitInstance());
    }
    // Closing the parent's write end lets read see end of file once the child exits.
    close(nPipe[1]);
    std::string strError;
    char szBuffer[512];
    for (ssize_t n; (n = read(nPipe[0], szBuffer, sizeof szBuffer)) > 0;)
        strError.append(szBuffer, static_cast<std::size_t>(n));
    close(nPipe[0]);
    int nStatus = 0;
    ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
    // The fallback folder is removed before the checks run.
    fs::remove_all(strFallback);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 1) << nStatus << " " << strError;
    EXPECT_NE(strError.find("VELK WIFI DISK cannot start: no private runtime folder"), std::string::npos) << strError;
    EXPECT_NE(strError.find(strFallback + " belongs to user 65534"), std::string::npos) << strError;
}

// The second copy runs in a process of its own (velk_app_second_start), as the same application
// with an inert search; it prints what its start-up did.
std::string SecondStartProgram() { return std::string(VELK_BIN_DIR) + "/velk_app_second_start"; }

TEST_F(StartUpTest, AReadOnlyDataHomeIsNamedWithTheReasonAndTheExitStatusIsNotZero)
{
    // Root writes anywhere a mode allows nothing; for it the folder is a read-only mount.
    const bool bRoot = geteuid() == 0;
    // Without root, the folder's mode makes it read-only; root ignores modes, so a private mount
    // namespace puts a read-only tmpfs over Root, and the shell then execs the helper ($0), with
    // Root as $1.
    std::vector<std::string> args{SecondStartProgram()};
    if (bRoot)
        args = {"/usr/bin/unshare",
                "--mount",
                "--propagation",
                "private",
                "/bin/sh",
                "-c",
                "mount -t tmpfs -o ro velk-read-only \"$1\" && exec \"$0\"",
                SecondStartProgram(),
                Root()};
    else
        chmod(Root().c_str(), 0555);
    CChildProcess start(args);
    const std::string strFirst = start.ReadLine();
    // Nothing printed means the helper never ran, for example because unshare or mount failed.
    if (strFirst.empty()) {
        start.CloseInputAndWait();
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    // The helper joins stderr to stdout, so the failure message, then the folder and its reason,
    // then "ended:" with no events arrive as lines in that order.
    EXPECT_EQ(strFirst, "Failed to create the configuration file!");
    const std::string strSecond = start.ReadLine();
    EXPECT_TRUE(strSecond.starts_with(DataFolder() + ": ")) << strSecond;
    EXPECT_NE(strSecond.find(bRoot ? "Read-only file system" : "Permission denied"), std::string::npos) << strSecond;
    EXPECT_EQ(start.ReadLine(), "ended:");
    EXPECT_NE(start.CloseInputAndWait(), 0);
    chmod(Root().c_str(), 0700);
}

using SecondStartTest = AppTest;

TEST_F(SecondStartTest, ASecondStartOnlyBringsTheRunningWindowForward)
{
    // Window titles are published under the runtime folder, and the window created below carries
    // kProductName as its title.
    CHeadlessHost host;
    RegisterTestClasses();
    ASSERT_TRUE(PublishWindowTitles(runtime.Path()));
    constexpr UINT WM_SECOND_DONE = WM_APP + 3;
    CTestApp app;
    std::string strSecond;
    int nBrought = 0;
    app.onMainWindow = [&] {
        CProbeWnd window;
        // Only a WM_BRING_TO_FRONT with both parameters zero is counted; it is answered with 1,
        // and every other message goes on to the default handling.
        window.onMessage = [&](UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& nResult) {
            if (nMsg != WM_BRING_TO_FRONT)
                return false;
            nBrought += wParam == 0 && lParam == 0;
            nResult = 1;
            return true;
        };
        ASSERT_TRUE(
            window.CreateEx(0, kPlainClass, kProductName, WS_POPUP | WS_VISIBLE, CRect(0, 0, 328, 245), nullptr, 0));
        // The second copy starts only once the window exists.
        CChildProcess second({SecondStartProgram()});
        const HWND hWnd = window.m_hWnd;
        // ReadLine blocks, so it runs on its own thread while this loop keeps dispatching; reading
        // here instead would stop the loop, and the bring-to-front message could not be handled
        // until the second copy had ended.
        std::thread reader([&, hWnd] {
            strSecond = second.ReadLine();
            PostMessage(hWnd, WM_SECOND_DONE);
        });
        MSG msg;
        while (GetMessage(&msg)) {
            DispatchMessage(&msg);
            if (msg.message == WM_SECOND_DONE)
                break;
        }
        reader.join();
        EXPECT_EQ(second.CloseInputAndWait(), 0);
    };
    RunStartUp(app);
    StopPublishingWindowTitles();
    // Exactly one bring-to-front came, with no parameters.
    EXPECT_EQ(nBrought, 1);
    // No data folder work, no search, no window in the second copy.
    EXPECT_EQ(strSecond, "ended:");
    EXPECT_EQ(app.events, (std::vector<std::string>{"start search", "window", "stop search"}));
}

TEST_F(SecondStartTest, ASecondStartWhileTheFirstHasNoWindowYetEndsWithoutEffect)
{
    CTestApp app;
    std::string strSecond;
    app.onMainWindow = [&] {
        // Removing the data folder shows that the second copy does not write it again.
        fs::remove_all(DataFolder());
        CChildProcess second({SecondStartProgram()});
        strSecond = second.ReadLine();
        EXPECT_EQ(second.CloseInputAndWait(), 0);
    };
    RunStartUp(app);
    // With no window to bring forward, the second copy does nothing and still exits 0.
    EXPECT_EQ(strSecond, "ended:");
    EXPECT_FALSE(fs::exists(DataFolder()));
}

} // namespace
