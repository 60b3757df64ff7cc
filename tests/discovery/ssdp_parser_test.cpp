// The SSDP message parser: a table of messages and the records they give.
#include "device_fields.h"

#include "discovery/protocol.h"
#include "discovery/ssdp_parser.h"

#include "log/log_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

// Drives ParseSsdpMessage with a table of hand-built SSDP messages, each paired with a sender
// address and either the record it must yield or std::nullopt for a refusal, and compares records
// through DeviceFields. The constants and helpers build messages from header lines: Full is the
// record the stock LOCATION, SERVER and USN lines give, while With and WithoutServer derive each
// expectation from it as a small difference. Further tests check that a refused LOCATION writes
// exactly one log line naming both addresses, that alive and byebye cut a long UUID the same way,
// and the exact bytes of the M-SEARCH request.
const std::string LOCATION = "LOCATION: http://10.0.0.7:80/desc.xml\r\n";
// Its third comma-separated token is split at slashes into the fields Full lists; the
// token-with-N-slashes cases show that one slash keeps only the vendor, two leave the extra empty,
// and four put the rest, "x1/more", in the extra.
const std::string SERVER = "SERVER: Linux UPnP/1.0 TUKO/2.1.3, UPnP/1.0, VELK/disk7/WIFI DISK/x1\r\n";
const std::string USN = "USN: uuid:0123-abcd::urn:schemas-upnp-org:device:HomeNasDevice:1\r\n";
// A search answer's first line; messages that start with it give type 1.
const std::string ANSWER = "HTTP/1.1 200 OK\r\n";
// Carries NT: upnp:rootdevice, without which a NOTIFY is refused; the NTS line then picks the
// type: alive 2, byebye 4, anything else 0.
const std::string NOTIFY = "NOTIFY * HTTP/1.1\r\nNT: upnp:rootdevice\r\n";

// Keeps the TUKO/2.1.3 firmware word and the second token, so only the third token varies.
std::string Server(const std::string& token)
{
    return "SERVER: Linux UPnP/1.0 TUKO/2.1.3, UPnP/1.0, " + token + "\r\n";
}

// The stock lines give the same fields whatever the message kind; only nType differs.
DeviceFields Full(int nType) { return {"0123-abcd", "10.0.0.7", "disk7", "WIFI DISK", "x1", "2.1.3", "VELK", nType}; }

// Works on a copy through a pointer to member, so each case reads as Full with one field changed.
DeviceFields With(DeviceFields fields, std::string DeviceFields::*pField, std::string value)
{
    fields.*pField = std::move(value);
    return fields;
}

// Blanks the five fields the SERVER line fills, leaving ID, IP and type.
DeviceFields WithoutServer(DeviceFields fields)
{
    fields.strHost = fields.strProduct = fields.strExtra = fields.strOSVersion = fields.strVendor = "";
    return fields;
}

struct Case {
    const char* szName;
    std::string strMessage;
    std::optional<DeviceFields> expected;
    // Defaults to the address in LOCATION, so most cases pass the check that LOCATION names the
    // sender.
    std::string strSender = "10.0.0.7";
};

// Everything but the LOCATION host is stock, so a refusal here comes from the address check alone.
std::string Located(const std::string& strHost)
{
    return ANSWER + "LOCATION: http://" + strHost + ":80/desc.xml\r\n" + SERVER + USN;
}

TEST(SsdpParserTest, MessagesAndTheirRecords)
{
    // 36 characters; the cut case expects only the first 31 of them as the ID.
    const std::string uuid36 = "12345678-1234-1234-1234-123456789abc";
    // Each 40-character SERVER piece is expected back as the 31-character cut31.
    const std::string long40(40, 'L');
    const std::string cut31(31, 'L');
    // A LOCATION with a host name is not refused; the record carries the sender 10.0.0.7. A
    // lower-case location header is not read, so the IP also comes from the sender. Bytes after a
    // NUL are not read, which loses the USN and refuses the message.
    const Case cases[] = {
        {"search answer", ANSWER + LOCATION + SERVER + USN, Full(1)},
        {"address from the sender without LOCATION", ANSWER + SERVER + USN,
         With(Full(1), &DeviceFields::strIP, "192.168.9.9"), "192.168.9.9"},
        {"LOCATION naming another address", Located("10.0.0.8"), std::nullopt},
        {"LOCATION on loopback from loopback", Located("127.0.0.1"), std::nullopt, "127.0.0.1"},
        {"LOCATION on loopback", Located("127.0.0.1"), std::nullopt},
        {"LOCATION in this network", Located("0.0.0.0"), std::nullopt},
        {"LOCATION on a group", Located("239.143.255.250"), std::nullopt},
        {"LOCATION reserved", Located("240.1.2.3"), std::nullopt},
        {"LOCATION broadcast", Located("255.255.255.255"), std::nullopt},
        {"LOCATION with a name is listed under the sender", Located("nas.local"), Full(1)},
        {"LOCATION with an address-like name", Located("127.1"), Full(1)},
        {"LOCATION with a name from loopback", Located("nas.local"), std::nullopt, "127.0.0.1"},
        {"alive naming another address", NOTIFY + "LOCATION: http://10.9.9.9/\r\nNTS: ssdp:alive\r\n" + SERVER + USN,
         std::nullopt},
        {"LOCATION without //", ANSWER + "LOCATION: 10.0.0.7:80\r\n" + SERVER + USN, std::nullopt},
        {"LOCATION without a port ends at /", ANSWER + "LOCATION: http://10.0.0.7/desc.xml\r\n" + SERVER + USN,
         Full(1)},
        {"LOCATION without a path ends at CR", ANSWER + "LOCATION: http://10.0.0.7\r\n" + SERVER + USN, Full(1)},
        {"LOCATION host running to the end", ANSWER + SERVER + USN + "LOCATION: http://10.0.0.7", std::nullopt},
        {"no firmware word", ANSWER + LOCATION + "SERVER: Linux, UPnP/1.0, VELK/d/p\r\n" + USN, std::nullopt},
        {"our own M-SEARCH", SSDP_MSEARCH, std::nullopt},
        {"firmware word outside SERVER",
         ANSWER + LOCATION + "SERVER: Linux, a, VELK/d/p\r\n" + "USN: uuid:TUKO-1::x\r\n",
         With(WithoutServer(Full(1)), &DeviceFields::strID, "TUKO-1")},
        {"token with one slash", ANSWER + LOCATION + Server("VELK/disk7") + USN,
         DeviceFields{"0123-abcd", "10.0.0.7", "", "", "", "2.1.3", "VELK", 1}},
        {"token with two slashes", ANSWER + LOCATION + Server("VELK/disk7/WIFI DISK") + USN,
         With(Full(1), &DeviceFields::strExtra, "")},
        {"token with four slashes", ANSWER + LOCATION + Server("VELK/disk7/WIFI DISK/x1/more") + USN,
         With(Full(1), &DeviceFields::strExtra, "x1/more")},
        {"token without a slash", ANSWER + LOCATION + Server("VELKdisk") + USN,
         With(WithoutServer(Full(1)), &DeviceFields::strOSVersion, "2.1.3")},
        {"token without its CR", ANSWER + LOCATION + USN + "SERVER: TUKO/2.1.3, a, VELK/d/p",
         With(WithoutServer(Full(1)), &DeviceFields::strOSVersion, "2.1.3")},
        {"second comma ends the message", ANSWER + LOCATION + USN + "SERVER: TUKO/2.1.3, a,",
         With(WithoutServer(Full(1)), &DeviceFields::strOSVersion, "2.1.3")},
        {"no USN", ANSWER + LOCATION + SERVER, std::nullopt},
        {"USN without uuid:", ANSWER + LOCATION + SERVER + "USN: 0123::x\r\n", std::nullopt},
        {"USN without ::", ANSWER + LOCATION + SERVER + "USN: uuid:0123\r\n", std::nullopt},
        {"36-character UUID cut to 31", ANSWER + LOCATION + SERVER + "USN: uuid:" + uuid36 + "::x\r\n",
         With(Full(1), &DeviceFields::strID, uuid36.substr(0, 31))},
        {"long pieces cut to 31",
         ANSWER + LOCATION + "SERVER: TUKO/" + long40 + ", a, " + long40 + "/" + long40 + "/" + long40 + "/" + long40 +
             "\r\n" + USN,
         DeviceFields{"0123-abcd", "10.0.0.7", cut31, cut31, cut31, cut31, cut31, 1}},
        {"alive", NOTIFY + LOCATION + "NTS: ssdp:alive\r\n" + SERVER + USN, Full(2)},
        {"byebye after blanks and tabs", NOTIFY + LOCATION + "NTS:\t  ssdp:byebye\r\n" + SERVER + USN, Full(4)},
        {"other NTS", NOTIFY + LOCATION + "NTS: ssdp:update\r\n" + SERVER + USN, Full(0)},
        {"NOTIFY without rootdevice", "NOTIFY * HTTP/1.1\r\n" + LOCATION + "NTS: ssdp:alive\r\n" + SERVER + USN,
         std::nullopt},
        {"NOTIFY without NTS", NOTIFY + LOCATION + SERVER + USN, std::nullopt},
        {"other first word", "M-SEARCH * HTTP/1.1\r\n" + LOCATION + SERVER + USN, std::nullopt},
        {"lower-case location is not LOCATION", ANSWER + "location: http://10.0.0.8:80/\r\n" + SERVER + USN, Full(1)},
        {"lower-case usn is not USN", ANSWER + LOCATION + SERVER + "usn: uuid:0123-abcd::x\r\n", std::nullopt},
        {"message ends at its first NUL", ANSWER + LOCATION + SERVER + std::string(1, '\0') + USN, std::nullopt},
    };
    for (const Case& c : cases) {
        // The sender string is the address the datagram came from, checked against LOCATION.
        const auto info = ParseSsdpMessage(c.strMessage.data(), c.strMessage.size(), c.strSender);
        // ASSERT stops the test before a missing record is dereferenced.
        ASSERT_EQ(info.has_value(), c.expected.has_value()) << c.szName;
        if (!info)
            continue;
        EXPECT_EQ(DeviceFields::Of(*info), *c.expected) << c.szName;
        EXPECT_TRUE(FieldsAreSound(*info)) << c.szName;
        // Every accepted record, whatever its type, carries 60 in nReserved1.
        EXPECT_EQ(info->nReserved1, 60) << c.szName;
    }
}

TEST(SsdpParserTest, ARefusedAddressIsOneLineInTheLog)
{
    char szPath[] = "/tmp/velk-ssdp-log-XXXXXX";
    // mkstemp creates the file; its descriptor is closed at once because the log is handed the
    // path.
    const int nFd = mkstemp(szPath);
    ASSERT_GE(nFd, 0);
    close(nFd);
    // A temporary file takes the log's second output.
    std::FILE* pEcho = std::tmpfile();
    CLogSystem::Enable(szPath, pEcho);
    const std::string message = Located("127.0.0.1");
    EXPECT_FALSE(ParseSsdpMessage(message.data(), message.size(), "10.0.0.7"));
    // The log is reset before the file is read.
    CLogSystem::Reset();
    std::fclose(pEcho);
    std::ifstream file(szPath);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(szPath);
    // One newline means the refusal wrote a single line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("10.0.0.7"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1"), std::string::npos) << log;
}

TEST(SsdpParserTest, AliveAndByebyeCutALongIdentifierAlike)
{
    const std::string usn = "USN: uuid:12345678-1234-1234-1234-123456789abc::upnp:rootdevice\r\n";
    const std::string alive = NOTIFY + LOCATION + "NTS: ssdp:alive\r\n" + SERVER + usn;
    // The byebye has no LOCATION and comes from another address, yet is still accepted.
    const std::string byebye = NOTIFY + "NTS: ssdp:byebye\r\n" + SERVER + usn;
    const auto aliveInfo = ParseSsdpMessage(alive.data(), alive.size(), "10.0.0.7");
    const auto byebyeInfo = ParseSsdpMessage(byebye.data(), byebye.size(), "10.0.0.9");
    ASSERT_TRUE(aliveInfo && byebyeInfo);
    // Both messages must cut the 36-character UUID to the same ID.
    EXPECT_EQ(DeviceText(aliveInfo->szID), DeviceText(byebyeInfo->szID));
    EXPECT_EQ(byebyeInfo->nType, 4);
}

TEST(SsdpParserTest, MSearchIsThe129BytesOfTheRequest)
{
    // The explicit size is used because the constant is compared byte for byte.
    EXPECT_EQ(std::string(SSDP_MSEARCH, SSDP_MSEARCH_SIZE),
              "M-SEARCH * HTTP/1.1\r\nHOST: 239.143.255.250:1900\r\n"
              "ST: urn:schemas-upnp-org:device:HomeNasDevice:1\r\nMAN: \"ssdp:discover\"\r\n"
              "MX: 3\r\n\r\n");
    // 129 is the byte count of the four header lines, each ending in CR LF, plus the closing blank
    // line.
    EXPECT_EQ(SSDP_MSEARCH_SIZE, 129u);
}

} // namespace
