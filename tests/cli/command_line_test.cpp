// The option table: parsing, and the usage and help texts made from it.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Fields are long name, short name, value name and description. A nullptr marks a missing short
// name or value, as with --json.
const COptionSpec OPTIONS[] = {
    {"--wait", "-w", "SECONDS", "wait"},
    {"--json", nullptr, nullptr, "print JSON"},
};
const CExitCodeSpec EXIT_CODES[] = {{0, "fine"}, {2, "bad option"}};
// The help text shows the order: name, description, options and exit codes.
const CProgramSpec PROGRAM = {"prog", "Does things.", OPTIONS, EXIT_CODES};

TEST(CommandLineTest, OptionsAreReadInOrderWithTheirValues)
{
    std::string strError;
    // The value comes from the next argument, through the short name, or after '='. An empty value
    // after '=' is kept, and a repeated option is returned each time, in order.
    const auto given = ParseOptions(PROGRAM, {"--json", "--wait", "3", "-w", "4", "--wait=5", "--wait="}, &strError);
    ASSERT_TRUE(given) << strError;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& option : *given)
        pairs.emplace_back(option.strName, option.strValue);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"--json", ""}, {"--wait", "3"}, {"--wait", "4"}, {"--wait", "5"}, {"--wait", ""}};
    EXPECT_EQ(pairs, expected);
}

TEST(CommandLineTest, BadArgumentsAreRefusedWithTheReason)
{
    // Prefixes such as "--jso" are not accepted as abbreviations. "-j" is unknown because --json
    // has no short name. A value given to a flag is refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"-j"}, "unknown option: -j"},
        {{"file.txt"}, "unexpected argument: file.txt"},
        {{"--json", "--wait"}, "missing value after --wait"},
        {{"-w"}, "missing value after -w"},
        {{"--json=1"}, "--json takes no value"},
        {{"--jso"}, "unknown option: --jso"},
    };
    for (const auto& [arguments, reason] : cases) {
        std::string strError;
        EXPECT_FALSE(ParseOptions(PROGRAM, arguments, &strError)) << arguments[0];
        EXPECT_EQ(strError, reason);
    }
}

TEST(CommandLineTest, UsageAndHelpAreMadeFromTheTable)
{
    // Long names appear in table order, each with its value name.
    EXPECT_EQ(UsageLine(PROGRAM), "usage: prog [--wait SECONDS] [--json]");
    // The option column is as wide as the longest entry, "-w, --wait SECONDS" at 18 characters,
    // plus two spaces before the description.
    EXPECT_EQ(HelpText(PROGRAM), "usage: prog [--wait SECONDS] [--json]\n"
                                 "Does things.\n"
                                 "\n"
                                 "Options:\n"
                                 "  -w, --wait SECONDS  wait\n"
                                 "  --json              print JSON\n"
                                 "\n"
                                 "Exit status:\n"
                                 "  0  fine\n"
                                 "  2  bad option\n");

    // Long texts wrap at 79 columns, aligned under their first line.
    const COptionSpec longOptions[] = {
        {"--log", nullptr, "FILE",
         "append the diagnostic log to FILE and echo every line of it on standard error as it is written"}};
    const CExitCodeSpec longCodes[] = {
        {2, "a bad option or value, or the log file cannot be opened for appending, or more"}};
    // Continuation lines start under the description: column 14 for the option and column 5 for
    // the exit code.
    EXPECT_EQ(HelpText({"prog", "Does things.", longOptions, longCodes}),
              "usage: prog [--log FILE]\n"
              "Does things.\n"
              "\n"
              "Options:\n"
              "  --log FILE  append the diagnostic log to FILE and echo every line of it on\n"
              "              standard error as it is written\n"
              "\n"
              "Exit status:\n"
              "  2  a bad option or value, or the log file cannot be opened for appending, or\n"
              "     more\n");
    // The version text is the program name and a number of at least two dot-separated parts.
    EXPECT_TRUE(std::regex_match(VersionText(PROGRAM), std::regex("prog [0-9]+(\\.[0-9]+)+"))) << VersionText(PROGRAM);
}

} // namespace
