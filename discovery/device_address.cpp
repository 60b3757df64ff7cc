#include "discovery/device_address.h"

#include "log/log_system.h"

#include <arpa/inet.h>

#include <cstdint>

namespace {

std::optional<std::uint32_t> ParseAddress(std::string_view text)
{
    // inet_pton takes only the four dotted decimals: no "127.1", no hex, no leading zeros.
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    const std::string terminated(text);
    in_addr address{};
    if (inet_pton(AF_INET, terminated.c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

} // namespace

bool IsAddressText(std::string_view text) { return ParseAddress(text).has_value(); }

bool IsDeviceAddress(std::string_view text)
{
    const std::optional<std::uint32_t> address = ParseAddress(text);
    if (!address)
        return false;
    const std::uint32_t nFirst = *address >> 24;
    return nFirst != 0 && nFirst != 127 && nFirst < 224;
}

std::optional<std::string> ListedAddress(std::string_view senderIP, std::optional<std::string_view> namedHost)
{
    const std::string sender(senderIP);
    if (!IsDeviceAddress(senderIP)) {
        CLogSystem::Write("Recive IP : %.64s is not listed : not a device's address ", sender.c_str());
        return std::nullopt;
    }
    // A name is not resolved: the device is reached at the address it answered from.
    if (namedHost && IsAddressText(*namedHost) && ParseAddress(*namedHost) != ParseAddress(senderIP)) {
        const std::string host(*namedHost);
        CLogSystem::Write("Recive IP : %s is not listed : it names the address %.64s ", sender.c_str(), host.c_str());
        return std::nullopt;
    }
    return sender;
}
