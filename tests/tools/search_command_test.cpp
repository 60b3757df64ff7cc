// velk-search's command line and its two output forms.
#include "search_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

namespace {

// Builds a device whose four given texts vary while extra, OS version, vendor and kind stay fixed,
// so rendered output can be compared whole.
SearchDeviceInfo Device(const char* szID, const char* szIP, const char* szHost, const char* szProduct)
{
    SearchDeviceInfo info = MakeDeviceInfo();
    CopyDeviceText(info.szID, szID);
    CopyDeviceText(info.szIP, szIP);
    CopyDeviceText(info.szHost, szHost);
    CopyDeviceText(info.szProduct, szProduct);
    CopyDeviceText(info.szExtra, "x");
    CopyDeviceText(info.szOSVersion, "1.2");
    CopyDeviceText(info.szVendor, "VELK");
    info.nType = 2;
    return info;
}

TEST(SearchCommandTest, Options)
{
    std::string strError;
    // With no arguments: a ten-second wait, table output and no log file.
    auto command = ParseSearchCommand({}, nullptr, &strError);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->dWaitSeconds, 10.0);
    EXPECT_FALSE(command->bJson);
    EXPECT_EQ(command->strLogPath, "");

    // The second argument gives the log path when no --log is given; a fractional wait is kept as
    // is.
    command = ParseSearchCommand({"--json", "--wait", "0.25"}, "/tmp/env.log", &strError);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->dWaitSeconds, 0.25);
    EXPECT_TRUE(command->bJson);
    EXPECT_EQ(command->strLogPath, "/tmp/env.log");

    // --log takes precedence over the second argument, and a wait of zero is accepted.
    command = ParseSearchCommand({"--log", "/tmp/option.log", "--wait", "0"}, "/tmp/env.log", &strError);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->strLogPath, "/tmp/option.log");
    EXPECT_EQ(command->dWaitSeconds, 0.0);
}

TEST(SearchCommandTest, BadOptions)
{
    // Each must fail with an error text: an option without its value, a wait that is not a plain
    // non-negative decimal (letters, exponent, infinity, two dots), one too large, an unknown
    // option and a word without dashes.
    const std::vector<std::vector<std::string>> cases = {
        {"--wait"},          {"--wait", "x"},        {"--wait", "-1"}, {"--wait", "1e3"}, {"--wait", "inf"},
        {"--wait", "1.2.3"}, {"--wait", "99999999"}, {"--log"},        {"--bogus"},       {"json"}};
    for (const auto& arguments : cases) {
        std::string strError;
        EXPECT_FALSE(ParseSearchCommand(arguments, nullptr, &strError)) << arguments[0];
        EXPECT_FALSE(strError.empty());
    }
}

TEST(SearchCommandTest, JsonHasTheKeysInOrderAndTheKindAsANumber)
{
    const std::string json = RenderJson({Device("A1", "10.0.0.5", "disk", "WIFI DISK")});
    // Keys come in a fixed order with two-space indentation, type is a JSON number rather than a
    // string, and output ends with a newline; an empty list is "[]" on one line.
    EXPECT_EQ(json, "[\n  {\n    \"id\": \"A1\",\n    \"ip\": \"10.0.0.5\",\n    \"host\": \"disk\",\n"
                    "    \"product\": \"WIFI DISK\",\n    \"extra\": \"x\",\n    \"os_version\": \"1.2\",\n"
                    "    \"vendor\": \"VELK\",\n    \"type\": 2\n  }\n]\n");
    EXPECT_EQ(RenderJson({}), "[]\n");
}

TEST(SearchCommandTest, BadBytesAreReplacedAndTheOutputStaysValid)
{
    // The bad bytes are split from "name" because the hex escape would otherwise take in the
    // following hex letters.
    const auto devices = {Device("A1", "10.0.0.5",
                                 "bad\xff\xfe"
                                 "name",
                                 "quote\"back\\slash\x1b[31m")};
    // Parsing proves the output is valid JSON; each bad byte comes back as its own replacement,
    // while quote, backslash and ESC survive exactly, being escaped rather than replaced.
    const auto parsed = nlohmann::json::parse(RenderJson(devices));
    EXPECT_EQ(parsed[0]["host"], "bad\xEF\xBF\xBD\xEF\xBF\xBDname");
    EXPECT_EQ(parsed[0]["product"], "quote\"back\\slash\x1b[31m");

    const std::string table = RenderTable(devices);
    EXPECT_NE(table.find("bad\xEF\xBF\xBD\xEF\xBF\xBDname"), std::string::npos) << table;
    // The table must not pass the ESC byte through to a terminal.
    EXPECT_EQ(table.find('\x1b'), std::string::npos) << table;
}

TEST(SearchCommandTest, ControlCharactersAreReplacedInTheTableAndEscapedInJson)
{
    // An escape sequence, a C1 control (CSI), DEL, a right-to-left override and an isolate.
    const std::string host = "a\x1b[2Jb\xc2\x9b"
                             "31m\x7f\xe2\x80\xae"
                             "c\xe2\x81\xa6";
    const auto devices = {Device("A1", "10.0.0.5", host.c_str(), "tab\tnew\nline")};
    const std::string table = RenderTable(devices);
    // In the table each control character, DEL, override and isolate becomes one replacement; the
    // trailing space is the padding after the host column.
    EXPECT_NE(table.find("a\xEF\xBF\xBD[2Jb\xEF\xBF\xBD"
                         "31m\xEF\xBF\xBD\xEF\xBF\xBD"
                         "c\xEF\xBF\xBD "),
              std::string::npos)
        << table;
    // The product is the last column, so its line ends right after it, unpadded.
    EXPECT_NE(table.find("tab\xEF\xBF\xBDnew\xEF\xBF\xBDline\n"), std::string::npos) << table;

    const std::string json = RenderJson(devices);
    EXPECT_NE(json.find(R"("host": "a\u001b[2Jb\u009b31m\u007f\u202ec\u2066")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("product": "tab\tnew\nline")"), std::string::npos) << json;
    // Read back, the texts are the device's own.
    const auto parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed[0]["host"], host);
}

TEST(SearchCommandTest, TableHasTheListsThreeColumnsInRegistryOrder)
{
    const std::string table =
        RenderTable({Device("A", "10.0.0.12", "first-disk", "WIFI DISK"), Device("B", "10.0.0.5", "b", "NAS")});
    // Each padded column is as wide as its longest entry, header included, plus two spaces: host
    // is max(9, 10) + 2 = 12 and IP max(10, 9) + 2 = 12; the last column is unpadded. Rows keep
    // input order, since sorting by host name would put b first.
    EXPECT_EQ(table, "Host name   IP address  Device type\n"
                     "first-disk  10.0.0.12   WIFI DISK\n"
                     "b           10.0.0.5    NAS\n");
}

} // namespace
