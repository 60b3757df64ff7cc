/*
 * Builds simulated devices and the datagrams they send. ApplyDeviceSpec fills a CFakeDevice from
 * key=value text through DeviceTextField, and ExpandDevice copies one device across consecutive
 * IPv4 addresses. BroadcastAnswer turns a device into a fixed-size binary packet, while SsdpAnswer
 * and SsdpNotify turn it into SSDP text. Both SSDP texts take their LOCATION and SERVER lines from
 * the same helpers, so an answer and a notify from one device carry the same address and product
 * token.
 */
#include "fake_device.h"

#include "discovery/protocol.h"

#include <boost/asio/ip/address_v4.hpp>

#include <cstring>
#include <sstream>
#include <utility>

namespace {

std::string ProductToken(const CFakeDevice& device)
{
    // With vendor V, host h and product P the token is "V/h/P"; a non-empty extra e makes it
    // "V/h/P/e".
    std::string token = device.strVendor + "/" + device.strHost + "/" + device.strProduct;
    if (!device.strExtra.empty())
        token += "/" + device.strExtra;
    return token;
}

std::string Server(const CFakeDevice& device)
{
    // The firmware word and strVersion are joined with no separator between them.
    return "SERVER: Linux/3.4 UPnP/1.0 " + std::string(SSDP_FIRMWARE_VERSION) + device.strVersion + ", UPnP/1.0, " +
           ProductToken(device) + "\r\n";
}

// The URL's host is strIP, the device's own address, which the search takes as the device's
// address instead of the sender's.
std::string Location(const CFakeDevice& device) { return "LOCATION: http://" + device.strIP + ":80/rootDesc.xml\r\n"; }

} // namespace

std::string* DeviceTextField(CFakeDevice& device, std::string_view strKey)
{
    static constexpr std::pair<std::string_view, std::string CFakeDevice::*> kFields[] = {
        {"id", &CFakeDevice::strID},           {"ip", &CFakeDevice::strIP},
        {"host", &CFakeDevice::strHost},       {"vendor", &CFakeDevice::strVendor},
        {"product", &CFakeDevice::strProduct}, {"version", &CFakeDevice::strVersion},
        {"extra", &CFakeDevice::strExtra},
    };
    // A linear search over seven entries, each naming a member pointer; the match is returned as a
    // pointer into the caller's device.
    for (const auto& [strName, pField] : kFields) {
        if (strName == strKey)
            return &(device.*pField);
    }
    return nullptr;
}

std::optional<std::string> ApplyDeviceSpec(const std::string& strSpec, CFakeDevice& device)
{
    std::istringstream pairs(strSpec);
    // Pairs are split on ',' so no value can hold a comma. A later pair overwrites an earlier one
    // for the same key. An empty spec changes nothing and is not an error, while an empty pair
    // between two commas is reported as having no '='.
    for (std::string pair; std::getline(pairs, pair, ',');) {
        // The split is at the first '=', so a value may itself contain '='.
        const std::size_t nEquals = pair.find('=');
        if (nEquals == std::string::npos)
            return "no '=' in '" + pair + "'";
        const std::string key = pair.substr(0, nEquals);
        const std::string value = pair.substr(nEquals + 1);
        if (std::string* pField = DeviceTextField(device, key))
            *pField = value;
        else if (key == "via" && (value == "broadcast" || value == "ssdp" || value == "both")) {
            // "broadcast" gives broadcast only, "ssdp" gives SSDP only and "both" sets both flags.
            device.bBroadcast = value != "ssdp";
            device.bSsdp = value != "broadcast";
        } else {
            return "unknown key or value in '" + pair + "'";
        }
    }
    return std::nullopt;
}

std::optional<std::vector<CFakeDevice>> ExpandDevice(const CFakeDevice& device, int nCount)
{
    // A count of 0, 1 or less returns the device unchanged, without suffixes and without checking
    // its address.
    if (nCount <= 1)
        return std::vector<CFakeDevice>{device};
    boost::system::error_code ec;
    const auto first = boost::asio::ip::make_address_v4(device.strIP, ec);
    if (ec || first.to_uint() > 0xFFFFFFFFu - static_cast<unsigned>(nCount - 1))
        return std::nullopt;
    std::vector<CFakeDevice> devices;
    for (int n = 0; n < nCount; ++n) {
        CFakeDevice copy = device;
        copy.strIP = boost::asio::ip::address_v4(first.to_uint() + static_cast<unsigned>(n)).to_string();
        copy.strID += "-" + std::to_string(n + 1);
        copy.strHost += "-" + std::to_string(n + 1);
        devices.push_back(std::move(copy));
    }
    return devices;
}

std::vector<std::uint8_t> BroadcastAnswer(const CFakeDevice& device, std::uint8_t nKind)
{
    BroadcastPacket packet;
    // Zeroing first leaves every field not set below, and every text byte past the text, at zero.
    std::memset(&packet, 0, sizeof packet);
    packet.nOperation = BROADCAST_OP_ANSWER;
    packet.nKind = nKind;
    const std::string text = std::string(BROADCAST_KEY_ID) + device.strID + "&" + BROADCAST_KEY_HOST + device.strHost +
                             "&" + BROADCAST_KEY_VENDOR + device.strVendor + "&" + BROADCAST_KEY_PRODUCT +
                             device.strProduct;
    // Text longer than szText is cut to its size.
    std::memcpy(packet.szText, text.data(), std::min(text.size(), sizeof packet.szText));
    std::vector<std::uint8_t> bytes(sizeof packet);
    // The bytes are the struct as laid out in memory, including its field order and byte order.
    std::memcpy(bytes.data(), &packet, sizeof packet);
    return bytes;
}

std::string SsdpAnswer(const CFakeDevice& device)
{
    return "HTTP/1.1 200 OK\r\n"
           "CACHE-CONTROL: max-age=1800\r\n"
           "EXT:\r\n" +
           Location(device) + Server(device) + "ST: " + SSDP_DEVICE_TYPE + "\r\n" + "USN: uuid:" + device.strID +
           "::" + SSDP_DEVICE_TYPE + "\r\n\r\n";
}

std::string SsdpNotify(const CFakeDevice& device, const std::string& strNts)
{
    // HOST names the SSDP group and port, while LOCATION and USN name this device.
    return "NOTIFY * HTTP/1.1\r\n"
           "HOST: " +
           std::string(SSDP_GROUP) + ":" + std::to_string(SSDP_PORT) +
           "\r\n"
           "CACHE-CONTROL: max-age=1800\r\n" +
           Location(device) + "NT: upnp:rootdevice\r\nNTS: " + strNts + "\r\n" + Server(device) +
           "USN: uuid:" + device.strID + "::upnp:rootdevice\r\n\r\n";
}
