// The log's switch, its two line formats, its length limits and the exit marker.
#include "log/log_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets a fresh temporary folder holding the log path and its own echo stream, and
// TearDown resets the log system, so an Enable in one test never carries into the next.
class LogSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place and creates the folder; on failure it returns null
        // and the test stops before folder is set.
        char szTemplate[] = "/tmp/velk-log-test-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        folder = szTemplate;
        path = folder / "search.log";
        // The echo of every line goes to a scratch stream, not into the test's output.
        pEcho = std::tmpfile();
        ASSERT_NE(pEcho, nullptr);
    }
    void TearDown() override
    {
        // Reset comes before fclose, so the log is switched off before the stream it was given is
        // closed.
        CLogSystem::Reset();
        std::fclose(pEcho);
        std::filesystem::remove_all(folder);
    }
    void Enable() { CLogSystem::Enable(path.c_str(), pEcho); }
    std::string FileText() const
    {
        // Binary mode keeps the "\r\n" line ends exactly as written, which the comparisons below
        // rely on.
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string EchoText() const
    {
        // The flush and rewind let the stream be read from its start after the writes; tmpfile
        // opens it for update, so reading after a flush is allowed.
        std::fflush(pEcho);
        std::rewind(pEcho);
        std::string text;
        for (int c; (c = std::fgetc(pEcho)) != EOF;)
            text.push_back(static_cast<char>(c));
        return text;
    }

    std::filesystem::path folder;
    std::filesystem::path path;
    std::FILE* pEcho = nullptr;
};

TEST_F(LogSystemTest, OffAfterResetWritesNothingAndCreatesNoFile)
{
    Enable();
    CLogSystem::Reset();
    // Write and WriteStamped report how many lines they wrote, so 0 here means the call was
    // refused, not that it failed quietly.
    EXPECT_EQ(CLogSystem::Write("SendThread %d : Begin Search Device Work Thread  ", 67), 0);
    EXPECT_EQ(CLogSystem::WriteStamped("SendThread %d : Finish Search Device Work Thread  ", 67), 0);
    CLogSystem::WriteExitMarker();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LogSystemTest, OnWithEmptyPathWritesNothing)
{
    // With an empty path even the echo stays empty, unlike a path whose file cannot be opened.
    CLogSystem::Enable("", pEcho);
    EXPECT_EQ(CLogSystem::Write("x"), 0);
    EXPECT_EQ(CLogSystem::WriteStamped("x"), 0);
    EXPECT_EQ(EchoText(), "");
}

TEST_F(LogSystemTest, WriteEndsTheMessageWithDayAndTime)
{
    Enable();
    ASSERT_EQ(CLogSystem::Write("SendThread %d : Send Search Device Command  ", 1900), 1);
    const std::string text = FileText();
    // The Write stamp is "*[" then day "::" hour ":" minute ":" second "]" and CRLF; group 1 is
    // the day (1 to 31) and group 2 the hour (0 to 23).
    const std::regex line(R"(SendThread 1900 : Send Search Device Command  \*\[(\d\d)::(\d\d):(\d\d):(\d\d)\]\r\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, line)) << text;
    EXPECT_GE(std::stoi(match[1]), 1);
    EXPECT_LE(std::stoi(match[1]), 31);
    EXPECT_LE(std::stoi(match[2]), 23);
    EXPECT_EQ(EchoText(), text);
}

TEST_F(LogSystemTest, WriteStampedStartsWithTimeOfDay)
{
    Enable();
    ASSERT_EQ(CLogSystem::WriteStamped("SendThread %d : Exit Search Device Tread , bExitSock : %d  ", 67, 1), 1);
    // The WriteStamped stamp comes first as "[--HH:MM:SS--]*", optionally with a six-digit
    // fraction of a second before the closing dashes.
    const std::regex line(
        R"(\[--\d\d:\d\d:\d\d(\.\d{6})?--\]\*SendThread 67 : Exit Search Device Tread , bExitSock : 1  \r\n)");
    EXPECT_TRUE(std::regex_match(FileText(), line)) << FileText();
}

TEST_F(LogSystemTest, EmbeddedLineBreakStandsBeforeTheStamp)
{
    Enable();
    // A message that already ends in CRLF keeps it, so its Write stamp lands alone on the next
    // line.
    ASSERT_EQ(CLogSystem::Write("SendThread %d : Alter Device Mulitcast Group Error : %s  \r\n", 1900, "e"), 1);
    EXPECT_TRUE(std::regex_match(
        FileText(),
        std::regex(R"(SendThread 1900 : Alter Device Mulitcast Group Error : e  \r\n\*\[\d\d::\d\d:\d\d:\d\d\]\r\n)")));
}

TEST_F(LogSystemTest, ControlCharactersInALineAreShownAsReplacements)
{
    Enable();
    // A device text with a terminal escape, a bell, a carriage return, a C1 control and a
    // right-to-left override; only the line end the message closes with stays.
    const std::string host = "a\x1b]0;x\x07"
                             "b\rc\xc2\x9b"
                             "2J\xe2\x80\xae"
                             "d";
    ASSERT_EQ(CLogSystem::Write("Recive IP : %s  \r\n", host.c_str()), 1);
    ASSERT_EQ(CLogSystem::WriteStamped("host %s", host.c_str()), 1);
    // Each control character, whether one byte or a multi-byte UTF-8 sequence, becomes one
    // three-byte replacement character; five of them in all.
    const std::string shown = "a\xEF\xBF\xBD]0;x\xEF\xBF\xBD"
                              "b\xEF\xBF\xBD"
                              "c\xEF\xBF\xBD"
                              "2J\xEF\xBF\xBD"
                              "d";
    const std::string text = FileText();
    EXPECT_TRUE(text.starts_with("Recive IP : " + shown + "  \r\n*[")) << text;
    EXPECT_NE(text.find("--]*host " + shown + "\r\n"), std::string::npos) << text;
    EXPECT_EQ(EchoText(), text);
    // No raw escape byte may reach the file, even inside the replaced sequence.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\x1b'), 0);
}

TEST_F(LogSystemTest, MessagesThatWouldNotFitAreDroppedNotCut)
{
    Enable();
    // The stamp of Write adds 17 characters; a line holds at most 1023.
    const struct {
        std::size_t nLength;
        int nWrite;
    } cases[] = {{1, 1}, {1006, 1}, {1007, 0}, {1023, 0}, {1024, 0}, {5000, 0}};
    for (const auto& c : cases) {
        const std::string message(c.nLength, 'm');
        EXPECT_EQ(CLogSystem::Write("%s", message.c_str()), c.nWrite) << c.nLength;
    }
    // An empty message and a null format both return 0 and add no line.
    EXPECT_EQ(CLogSystem::Write("%s", ""), 0);
    EXPECT_EQ(CLogSystem::Write(nullptr), 0);
    EXPECT_EQ(CLogSystem::WriteStamped("%s", std::string(1023, 'm').c_str()), 0);
    // WriteStamped has its own limit: 1023 characters is refused, 900 fits.
    EXPECT_EQ(CLogSystem::WriteStamped("%s", std::string(900, 'm').c_str()), 1);

    const std::string text = FileText();
    // Three lines: the 1- and 1006-character Writes and the 900-character WriteStamped.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_NE(text.find(std::string(1006, 'm') + "*["), std::string::npos);
}

TEST_F(LogSystemTest, UnopenableFileStillEchoesAndCounts)
{
    // The parent folder does not exist, so the file cannot be opened, yet the line is still echoed
    // and still counted as written.
    const std::string missing = (folder / "no-such-folder" / "search.log").string();
    CLogSystem::Enable(missing.c_str(), pEcho);
    EXPECT_EQ(CLogSystem::Write("Get Current Local IP Info "), 1);
    EXPECT_NE(EchoText().find("Get Current Local IP Info *["), std::string::npos);
}

TEST_F(LogSystemTest, ExitMarkerHasNoStampAndOnlyGoesToTheFile)
{
    Enable();
    CLogSystem::WriteExitMarker();
    // The marker has no stamp and is never echoed.
    EXPECT_EQ(FileText(), "------Exit Log System-------\r\n");
    EXPECT_EQ(EchoText(), "");
}

TEST_F(LogSystemTest, LinesFromManyThreadsStayWhole)
{
    Enable();
    std::vector<std::thread> threads;
    // 4 threads × 50 writes give 200 lines; a line broken by another thread's text would fail the
    // match.
    for (int nThread = 0; nThread < 4; ++nThread) {
        threads.emplace_back([nThread] {
            for (int i = 0; i < 50; ++i)
                CLogSystem::Write("SendThread %d : Wait Reciver Socket Protocol Info  ", nThread);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream lines(FileText());
    // getline splits at '\n' and leaves the '\r' at each line's end, so the pattern ends with it.
    const std::regex line(R"(SendThread [0-3] : Wait Reciver Socket Protocol Info  \*\[\d\d::\d\d:\d\d:\d\d\]\r)");
    int nLines = 0;
    for (std::string text; std::getline(lines, text); ++nLines)
        EXPECT_TRUE(std::regex_match(text, line)) << text;
    EXPECT_EQ(nLines, 200);
}

} // namespace
