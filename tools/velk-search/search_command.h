// The command line of velk-search and the two ways it prints the devices it found.
#pragma once

#include "cli/command_line.h"
#include "discovery/device_info.h"

#include <optional>
#include <string>
#include <vector>

struct CSearchCommand {
    double dWaitSeconds = 10.0;
    bool bJson = false;
    bool bHelp = false;
    bool bVersion = false;
    // Print the network, socket, capability and firewall facts of a short search instead.
    bool bDiagnose = false;
    bool bWaitGiven = false;
    std::string strLogPath;
};

// velk-search's options and exit codes: the parser, the usage line and --help come from it.
extern const CProgramSpec SEARCH_PROGRAM;

// The command from the arguments (without the program name); nothing when an option is bad,
// with the reason in *pError. The log file defaults to szEnvironmentLog (VELK_SEARCH_LOG).
std::optional<CSearchCommand> ParseSearchCommand(const std::vector<std::string>& arguments,
                                                 const char* szEnvironmentLog, std::string* pError);

// True when the log file can be opened for appending (it is made when missing); else the
// reason, naming the file, in *pError.
bool CanAppendToLog(const std::string& strPath, std::string* pError);

// The list's three columns (host name, IP address, device type), one device per line, each
// text as DisplayText shows it.
std::string RenderTable(const std::vector<SearchDeviceInfo>& devices);

// A JSON array, one object per device with "id", "ip", "host", "product", "extra",
// "os_version", "vendor" and "type"; always valid JSON, bad bytes replaced, and every control
// character and bidirectional control written as a \u escape.
std::string RenderJson(const std::vector<SearchDeviceInfo>& devices);
