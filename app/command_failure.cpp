// Failure words in the user's terms: what was asked, then why, with the program's own first line.
#include "app/command_failure.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "log/log_system.h"
#include "platform/controls/message_box.h"
#include "platform/window/message_loop.h"

namespace {

// The first argument names the program; with no arguments the sentences below still read whole,
// saying "the program".
std::string ProgramName(const CommandOutcome& outcome)
{
    return outcome.args.empty() ? std::string("the program") : outcome.args.front();
}

// The Debian package that brings a program the window starts.
std::string_view PackageOf(std::string_view strProgram)
{
    if (strProgram == "xdg-open")
        return "xdg-utils";
    if (strProgram == "gio")
        return "libglib2.0-bin";
    if (strProgram == "umount")
        return "mount";
    // Any other program gets an empty view, and NotStartedReason then leaves out the install hint.
    return {};
}

std::string NotStartedReason(const CommandOutcome& outcome)
{
    const std::string strProgram = ProgramName(outcome);
    // For example, "gio" failing with ENOENT gives "The program gio is not installed (install the
    // package libglib2.0-bin)."
    if (outcome.nStartError == ENOENT) {
        const std::string_view strPackage = PackageOf(strProgram);
        return "The program " + strProgram + " is not installed" +
               (strPackage.empty() ? std::string() : " (install the package " + std::string(strPackage) + ")") + ".";
    }
    if (outcome.nStartError == EINVAL)
        return "It is not something " + strProgram + " can be asked to open.";
    // Any other start error is worded with the system's own text from strerror.
    return "The program " + strProgram + " could not be started: " + std::strerror(outcome.nStartError) + ".";
}

// xdg-open's exit statuses, as its manual gives them.
std::string ExitReason(const CommandOutcome& outcome)
{
    const std::string strProgram = ProgramName(outcome);
    // Built once and appended to each xdg-open sentence; for example, xdg-open exiting with 3
    // gives "No program that opens it is installed (xdg-open, exit status 3)."
    const std::string strStatus = " (" + strProgram + ", exit status " + std::to_string(outcome.nExitStatus) + ")";
    if (strProgram == "xdg-open") {
        switch (outcome.nExitStatus) {
        case 1: return "The desktop did not take the request" + strStatus + ".";
        case 2: return "It does not exist" + strStatus + ".";
        case 3: return "No program that opens it is installed" + strStatus + ".";
        case 4: return "The program that opens it failed" + strStatus + ".";
        default: break;
        }
    }
    // Statuses other than 1 to 4, and every program but xdg-open, get this plain sentence.
    return "The program " + strProgram + " failed (exit status " + std::to_string(outcome.nExitStatus) + ").";
}

// Returns the first line holding anything but spaces, tabs or carriage returns, as it stands; "\n
// \nerror: x\n" gives "error: x", and all-blank text gives an empty string.
std::string FirstLine(const std::string& strText)
{
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        // With no newline left, find returns npos; min clamps it to the size, so a last line
        // without a newline is still taken whole.
        const std::size_t nEnd = std::min(strText.find('\n', nStart), strText.size());
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        if (strLine.find_first_not_of(" \t\r") != std::string::npos)
            return strLine;
        nStart = nEnd + 1;
    }
    return {};
}

// Into the diagnostic log when a tool switched it on, else onto standard error.
void WriteDiagnostic(const std::string& strLine)
{
    if (!CLogSystem::WriteStamped("%s", strLine.c_str())) {
        std::fprintf(stderr, "%s\n", strLine.c_str());
        std::fflush(stderr);
    }
}

// Writes a heading line with the action, the command joined by spaces and how it ended, then every
// line of error output prefixed with the program's name.
void LogErrorOutput(const std::string& strAction, const CommandOutcome& outcome)
{
    std::string strCommand;
    for (const std::string& strArg : outcome.args)
        strCommand += (strCommand.empty() ? "" : " ") + strArg;
    // A process that never started is described by its start error, one ended by a signal by that
    // signal, and only otherwise by its exit status.
    const std::string strEnd = !outcome.bStarted ? std::string("not started: ") + std::strerror(outcome.nStartError)
                               : outcome.nSignal ? "ended by signal " + std::to_string(outcome.nSignal)
                                                 : "exit status " + std::to_string(outcome.nExitStatus);
    WriteDiagnostic("To " + strAction + ": " + strCommand + ": " + strEnd);
    std::size_t nStart = 0;
    const std::string& strOutput = outcome.strErrorOutput;
    // Unlike FirstLine, blank lines are written too; a final newline adds no empty line, because
    // the loop ends once nStart reaches the size.
    while (nStart < strOutput.size()) {
        const std::size_t nEnd = std::min(strOutput.find('\n', nStart), strOutput.size());
        WriteDiagnostic(ProgramName(outcome) + ": " + strOutput.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
}

} // namespace

std::string CommandFailureText(const std::string& strAction, const CommandOutcome& outcome)
{
    if (outcome.Succeeded())
        return {};
    std::string strReason;
    // The same precedence as in LogErrorOutput: not started, then signal, then exit status.
    if (!outcome.bStarted)
        strReason = NotStartedReason(outcome);
    else if (outcome.nSignal)
        strReason = "The program " + ProgramName(outcome) + " was stopped (" + strsignal(outcome.nSignal) + ").";
    else
        strReason = ExitReason(outcome);
    // The program's first non-blank line of error output goes beneath the reason.
    if (const std::string strLine = FirstLine(outcome.strErrorOutput); !strLine.empty())
        strReason += "\n" + strLine;
    // For example, action "open URL" with xdg-open missing gives "Could not open URL.\nThe program
    // xdg-open is not installed (install the package xdg-utils)."
    return "Could not " + strAction + ".\n" + strReason;
}

std::function<void(CommandOutcome)> ReportFailureOf(std::string strAction)
{
    // The action is moved into the handler, which keeps its own copy for every later call.
    return [strAction = std::move(strAction)](CommandOutcome outcome) {
        const std::string strText = CommandFailureText(strAction, outcome);
        // A success is neither logged nor shown.
        if (strText.empty())
            return;
        LogErrorOutput(strAction, outcome);
        // The error output is logged here on the calling thread; the box runs as a posted task
        // that captures strText by value.
        PostTask([strText] { AfxMessageBox(strText, MB_OK | MB_ICONWARNING); });
    };
}
