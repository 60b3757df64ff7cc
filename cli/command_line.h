// A program's command line from one table of its options: parsing, the usage line and the
// --help text are all made from the table, so an option is added in one place.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

struct COptionSpec {
    const char* szName; // "--wait"
    const char* szShortName; // "-w", or nullptr
    const char* szValueName; // "SECONDS" when the option takes a value, else nullptr
    const char* szHelp; // one sentence for --help
};

struct CExitCodeSpec {
    int nCode;
    const char* szMeaning;
};

struct CProgramSpec {
    const char* szName; // the program's file name
    const char* szSummary; // what it does, one line
    std::span<const COptionSpec> options;
    std::span<const CExitCodeSpec> exitCodes;
};

// One option as given: its long name and its value (empty for a flag).
struct CGivenOption {
    std::string strName;
    std::string strValue;
};

// The options in the order given; nothing when one is unknown or lacks its value, with the
// reason in *pError. "--name=value" is accepted as well as "--name value".
std::optional<std::vector<CGivenOption>> ParseOptions(const CProgramSpec& program,
                                                      const std::vector<std::string>& arguments, std::string* pError);

// "usage: NAME [--a VALUE] [--b] ..."
std::string UsageLine(const CProgramSpec& program);

// The usage line, the summary, every option with its help and the exit codes.
std::string HelpText(const CProgramSpec& program);

// "NAME VERSION"
std::string VersionText(const CProgramSpec& program);
