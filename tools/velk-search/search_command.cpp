#include "search_command.h"

#include "text/display_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One day; the --wait help text states the same limit.
constexpr double MAX_WAIT_SECONDS = 86400.0;

bool ParseSeconds(const std::string& text, double& dSeconds)
{
    // Only digits and dots pass, so signs, exponents, spaces, "inf" and hex never reach strtod;
    // "1.5" gives 1.5, while "." or "1.2.3" fails the end check below.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* pEnd = nullptr;
    dSeconds = std::strtod(text.c_str(), &pEnd);
    // The whole text must be consumed, and isfinite with the cap rejects a long run of digits that
    // strtod turns into infinity.
    return pEnd == text.c_str() + text.size() && std::isfinite(dSeconds) && dSeconds <= MAX_WAIT_SECONDS;
}

// Code points, for column widths.
std::size_t DisplayLength(const std::string& text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" in two bytes
    // counts as 1; these are code points, not terminal columns.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// JSON output stays the device's texts, but a character that would act on a terminal is written
// as its escape, as the C0 controls already are.
std::string EscapeHiddenCharacters(std::string_view json)
{
    std::string escaped;
    while (!json.empty()) {
        char32_t nCodePoint = 0;
        // A length of 0 from the decoder is raised to 1, so the loop always advances by at least
        // one byte.
        const std::size_t nLength = std::max<std::size_t>(DecodeUtf8Character(json, nCodePoint), 1);
        // Single bytes other than DEL are copied as they are: the JSON dump has already escaped
        // the C0 controls.
        if (nLength > 1 || nCodePoint == 0x7F) {
            if (IsHiddenCodePoint(nCodePoint)) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof szEscape, "\\u%04x", static_cast<unsigned>(nCodePoint));
                escaped += szEscape;
                json.remove_prefix(nLength);
                continue;
            }
        }
        // Everything not escaped is copied byte for byte, including multi-byte characters that are
        // not hidden.
        escaped.append(json.substr(0, nLength));
        json.remove_prefix(nLength);
    }
    return escaped;
}

std::string Padded(const std::string& text, std::size_t nWidth)
{
    // Text already as wide as nWidth or wider gets no padding; the min keeps the unsigned
    // subtraction from wrapping.
    return text + std::string(nWidth - std::min(nWidth, DisplayLength(text)), ' ');
}

} // namespace

const COptionSpec SEARCH_OPTIONS[] = {
    {"--wait", nullptr, "SECONDS", "wait SECONDS for answers (default 10, fractions allowed, at most 86400)"},
    {"--json", nullptr, nullptr,
     "print a JSON array of objects with the keys id, ip, host, product, extra, os_version, vendor and type"},
    {"--log", nullptr, "FILE",
     "append the search's diagnostic log to FILE and echo it on standard error (default: $VELK_SEARCH_LOG)"},
    {"--diagnose", nullptr, nullptr,
     "search for two seconds (or --wait), then print the interfaces, routes, sockets, datagram counts, "
     "capabilities and firewall front ends, and the likely causes of what is missing"},
    {"--help", "-h", nullptr, "print this help and exit"},
    {"--version", nullptr, nullptr, "print the version and exit"},
};

// Codes 1 and 2 are the ones main returns for a failed PrivilegedStart and for a bad option or an
// unopenable log.
const CExitCodeSpec SEARCH_EXIT_CODES[] = {
    {0, "the search ran; the devices found (perhaps none) are printed on standard output, and when\n"
        "something is missing, the likely causes on standard error"},
    {1, "the capabilities could not be given up after binding port 67"},
    {2, "a bad option or value, or the log file cannot be opened"},
};

const CProgramSpec SEARCH_PROGRAM = {
    "velk-search",
    "Searches the local network for VELK WIFI DISK devices as the program does, waits,\n"
    "and prints each device found once: host name, IP address and device type.",
    SEARCH_OPTIONS, SEARCH_EXIT_CODES};

std::optional<CSearchCommand> ParseSearchCommand(const std::vector<std::string>& arguments,
                                                 const char* szEnvironmentLog, std::string* pError)
{
    // When ParseOptions gives nothing, its reason is already in *pError.
    const auto given = ParseOptions(SEARCH_PROGRAM, arguments, pError);
    if (!given)
        return std::nullopt;
    CSearchCommand command;
    // The environment value is only the default; a --log option in the loop below replaces it.
    if (szEnvironmentLog)
        command.strLogPath = szEnvironmentLog;
    // Options are applied in the order given, so a repeated --wait or --log keeps its last value.
    for (const CGivenOption& option : *given) {
        if (option.strName == "--json") {
            command.bJson = true;
        } else if (option.strName == "--diagnose") {
            command.bDiagnose = true;
        } else if (option.strName == "--help") {
            command.bHelp = true;
        } else if (option.strName == "--version") {
            command.bVersion = true;
        } else if (option.strName == "--log") {
            command.strLogPath = option.strValue;
        } else if (option.strName == "--wait") {
            // A bad --wait fails the whole command; bWaitGiven lets --diagnose keep its own short
            // wait unless a wait was given.
            if (!ParseSeconds(option.strValue, command.dWaitSeconds)) {
                *pError = "bad number of seconds: " + option.strValue;
                return std::nullopt;
            }
            command.bWaitGiven = true;
        }
    }
    return command;
}

bool CanAppendToLog(const std::string& strPath, std::string* pError)
{
    // Mode "a" creates a missing file and never truncates an existing one; the file is closed at
    // once, since only the ability to append is checked.
    std::FILE* pFile = std::fopen(strPath.c_str(), "a");
    if (!pFile) {
        *pError = "cannot open the log file " + strPath + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(pFile);
    return true;
}

std::string RenderTable(const std::vector<SearchDeviceInfo>& devices)
{
    // The header is the first row, so it counts in the widths and each column is at least as wide
    // as its title.
    std::vector<std::vector<std::string>> rows = {{"Host name", "IP address", "Device type"}};
    for (const SearchDeviceInfo& device : devices) {
        rows.push_back({DisplayText(DeviceText(device.szHost)), DisplayText(DeviceText(device.szIP)),
                        DisplayText(DeviceText(device.szProduct))});
    }
    // Only the first two columns are padded; the last one ends the line unpadded.
    std::size_t nWidths[2] = {0, 0};
    for (const auto& row : rows) {
        nWidths[0] = std::max(nWidths[0], DisplayLength(row[0]));
        nWidths[1] = std::max(nWidths[1], DisplayLength(row[1]));
    }
    std::string table;
    for (const auto& row : rows)
        table += Padded(row[0], nWidths[0] + 2) + Padded(row[1], nWidths[1] + 2) + row[2] + "\n";
    return table;
}

std::string RenderJson(const std::vector<SearchDeviceInfo>& devices)
{
    // ordered_json keeps keys in insertion order, so each object lists id first and type last.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SearchDeviceInfo& device : devices) {
        list.push_back({{"id", std::string(DeviceText(device.szID))},
                        {"ip", std::string(DeviceText(device.szIP))},
                        {"host", std::string(DeviceText(device.szHost))},
                        {"product", std::string(DeviceText(device.szProduct))},
                        {"extra", std::string(DeviceText(device.szExtra))},
                        {"os_version", std::string(DeviceText(device.szOSVersion))},
                        {"vendor", std::string(DeviceText(device.szVendor))},
                        {"type", device.nType}});
    }
    // The dump indents by 2, leaves non-ASCII characters unescaped and replaces invalid UTF-8 with
    // U+FFFD, so the escaping pass sees well-formed UTF-8 in which to find hidden characters.
    return EscapeHiddenCharacters(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) + "\n";
}
