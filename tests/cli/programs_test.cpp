// The programs' command lines as a user meets them: --help and --version answer without a
// window, a bad option gets the usage line and exit code 2, and the manual pages describe
// every option the programs know.
#include "netlab.h"
#include "search_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

const std::string WINDOW_PROGRAM = std::string(VELK_BIN_DIR) + "/velk-wifi-disk";

struct Result {
    std::string strOutput;
    int nExit = -1;
};

// The window program without a display: should an option be ignored, it ends at once with 1
// instead of opening a window.
Result RunWindowProgram(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", WINDOW_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto child = netlab::Spawn(argv, true);
    Result result;
    result.strOutput = child->ReadAll();
    const auto status = child->Wait();
    result.nExit = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return result;
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream file(strPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The long options named in the "Options:" part of a --help text.
std::vector<std::string> OptionsInHelp(const std::string& help)
{
    std::vector<std::string> names;
    const std::string options = help.substr(help.find("Options:"));
    const std::regex name("(^|[ ,])(--[a-z-]+)");
    for (std::sregex_iterator it(options.begin(), options.end(), name), end; it != end; ++it)
        names.push_back((*it)[2]);
    return names;
}

// The word as a whole: "--log" is not found in "--logfile".
bool Mentions(const std::string& text, const std::string& word)
{
    for (auto n = text.find(word); n != std::string::npos; n = text.find(word, n + 1)) {
        const std::size_t nAfter = n + word.size();
        if (nAfter == text.size() || !(std::isalnum(static_cast<unsigned char>(text[nAfter])) || text[nAfter] == '-'))
            return true;
    }
    return false;
}

// Every option of the help text is described in the manual page (groff writes "-" as "\-"),
// and the page has its exit status section.
void ExpectManualDescribes(const std::string& strPage, const std::string& help)
{
    const std::string page = ReadFile(std::string(VELK_SOURCE_DIR) + "/dist/man/" + strPage);
    ASSERT_FALSE(page.empty()) << strPage;
    EXPECT_NE(page.find(".SH EXIT STATUS"), std::string::npos) << strPage;
    const auto names = OptionsInHelp(help);
    EXPECT_FALSE(names.empty()) << help;
    for (const std::string& name : names)
        EXPECT_TRUE(Mentions(page, "\\-\\-" + name.substr(2))) << strPage << " lacks " << name;
}

TEST(WindowProgramTest, HelpAndVersionAnswerWithoutAWindow)
{
    const Result help = RunWindowProgram({"--help"});
    EXPECT_EQ(help.nExit, 0);
    EXPECT_TRUE(help.strOutput.starts_with("usage: velk-wifi-disk [--help] [--version]\n")) << help.strOutput;
    EXPECT_NE(help.strOutput.find("Exit status:"), std::string::npos) << help.strOutput;
    EXPECT_EQ(RunWindowProgram({"-h"}).strOutput, help.strOutput);

    const Result version = RunWindowProgram({"--version"});
    EXPECT_EQ(version.nExit, 0);
    EXPECT_TRUE(std::regex_match(version.strOutput, std::regex("velk-wifi-disk [0-9.]+\n"))) << version.strOutput;
}

TEST(WindowProgramTest, BadArgumentGetsTheUsageLineAndExitCode2)
{
    for (const std::string argument : {"--bogus", "file", "--help=yes"}) {
        const Result result = RunWindowProgram({argument});
        EXPECT_EQ(result.nExit, 2) << argument;
        EXPECT_TRUE(result.strOutput.starts_with("velk-wifi-disk: ")) << result.strOutput;
        EXPECT_NE(result.strOutput.find("; usage: velk-wifi-disk [--help] [--version]\n"), std::string::npos)
            << result.strOutput;
    }
}

TEST(ManualPagesTest, DescribeEveryOption)
{
    ExpectManualDescribes("velk-search.1", HelpText(SEARCH_PROGRAM));
    ExpectManualDescribes("velk-wifi-disk.1", RunWindowProgram({"--help"}).strOutput);
}

} // namespace
