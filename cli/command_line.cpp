/*
 * Builds a command line from a CProgramSpec's option table. ParseOptions matches each argument
 * against the long or short names and accepts a value either inline after "=" or as the next
 * argument. UsageLine and HelpText render the same table: HelpText pads the option column to its
 * widest entry and wraps help text to 79 columns. The functions share no state and can be called
 * in any order.
 */
#include "cli/command_line.h"

#include <algorithm>

#ifndef VELK_VERSION
#error "VELK_VERSION comes from the build (CMakeLists.txt of cli/)"
#endif

namespace {

// A linear scan that returns the first entry whose long or short name matches, so a later
// duplicate name is never reached. It returns nullptr when nothing matches.
const COptionSpec* FindOption(const CProgramSpec& program, const std::string& strName)
{
    const auto it = std::find_if(program.options.begin(), program.options.end(), [&](const COptionSpec& option) {
        return strName == option.szName || (option.szShortName && strName == option.szShortName);
    });
    return it == program.options.end() ? nullptr : &*it;
}

// For example, "--wait" with value name "SECONDS" gives "--wait SECONDS".
std::string OptionSyntax(const COptionSpec& option)
{
    std::string syntax = option.szName;
    if (option.szValueName)
        syntax += std::string(" ") + option.szValueName;
    return syntax;
}

// The words of text on lines of at most nWidth columns, every line after the first indented.
std::string Wrapped(const std::string& text, std::size_t nIndent, std::size_t nWidth)
{
    std::string wrapped;
    // The column starts at nIndent because the caller has already written the first line's indent.
    // Words are split on single spaces, so a double space yields an empty word that still costs a
    // separator.
    std::size_t nColumn = nIndent;
    std::size_t nStart = 0;
    while (nStart < text.size()) {
        std::size_t nEnd = text.find(' ', nStart);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        const std::string word = text.substr(nStart, nEnd - nStart);
        // The first word on a line is never moved, so a word longer than the width stays whole.
        // With indent 5 and width 79, a 9-letter word at column 70 needs 80 columns and goes to a
        // new line.
        if (nColumn > nIndent && nColumn + 1 + word.size() > nWidth) {
            wrapped += "\n" + std::string(nIndent, ' ');
            nColumn = nIndent;
        } else if (nColumn > nIndent) {
            wrapped += ' ';
            ++nColumn;
        }
        wrapped += word;
        nColumn += word.size();
        nStart = nEnd + 1;
    }
    return wrapped;
}

constexpr std::size_t HELP_WIDTH = 79;

} // namespace

std::optional<std::vector<CGivenOption>> ParseOptions(const CProgramSpec& program,
                                                      const std::vector<std::string>& arguments, std::string* pError)
{
    std::vector<CGivenOption> given;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        std::string strName = arguments[n];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split at "=", so "-w=3" is looked up whole and
        // reported as unknown.
        if (const auto equals = strName.find('='); strName.starts_with("--") && equals != std::string::npos) {
            inlineValue = strName.substr(equals + 1);
            strName.resize(equals);
        }
        const COptionSpec* pOption = FindOption(program, strName);
        if (!pOption) {
            *pError = (strName.starts_with("-") ? "unknown option: " : "unexpected argument: ") + arguments[n];
            return std::nullopt;
        }
        // The long name is stored even when the short one was given, so callers compare against
        // long names only.
        CGivenOption option{pOption->szName, {}};
        if (pOption->szValueName) {
            if (inlineValue) {
                option.strValue = *inlineValue;
            } else if (n + 1 < arguments.size()) {
                // The next argument is taken as the value even when it starts with "-": "--wait
                // --help" gives the value "--help".
                option.strValue = arguments[++n];
            } else {
                *pError = "missing value after " + strName;
                return std::nullopt;
            }
        } else if (inlineValue) {
            *pError = strName + " takes no value";
            return std::nullopt;
        }
        given.push_back(std::move(option));
    }
    return given;
}

std::string UsageLine(const CProgramSpec& program)
{
    std::string line = std::string("usage: ") + program.szName;
    for (const COptionSpec& option : program.options)
        line += " [" + OptionSyntax(option) + "]";
    return line;
}

std::string HelpText(const CProgramSpec& program)
{
    std::size_t nWidth = 0;
    for (const COptionSpec& option : program.options) {
        // The extra 2 covers the ", " placed after a short name.
        const std::size_t nShort = option.szShortName ? std::string(option.szShortName).size() + 2 : 0;
        nWidth = std::max(nWidth, nShort + OptionSyntax(option).size());
    }
    std::string text = UsageLine(program) + "\n" + program.szSummary + "\n\nOptions:\n";
    for (const COptionSpec& option : program.options) {
        std::string syntax = option.szShortName ? std::string(option.szShortName) + ", " : "";
        syntax += OptionSyntax(option);
        // No syntax is longer than nWidth, so the padding cannot underflow. Help starts at column
        // nWidth + 4, the indent passed to Wrapped: with "-w, --wait SECONDS" (18 columns) as the
        // widest entry, help starts at column 22.
        text += "  " + syntax + std::string(nWidth - syntax.size() + 2, ' ') +
                Wrapped(option.szHelp, nWidth + 4, HELP_WIDTH) + "\n";
    }
    text += "\nExit status:\n";
    for (const CExitCodeSpec& code : program.exitCodes)
        text += "  " + std::to_string(code.nCode) + "  " + Wrapped(code.szMeaning, 5, HELP_WIDTH) + "\n";
    return text;
}

std::string VersionText(const CProgramSpec& program) { return std::string(program.szName) + " " + VELK_VERSION; }
