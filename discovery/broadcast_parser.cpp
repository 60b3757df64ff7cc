#include "discovery/broadcast_parser.h"

#include "discovery/device_address.h"
#include "discovery/protocol.h"

#include <cstring>

namespace {

// The value of the first pair with this key, up to the next "&" or the end of the text. A key
// counts only where a pair begins: "id=" is not found in "xid=".
std::string_view KeyValue(std::string_view text, std::string_view key)
{
    for (std::size_t nPair = 0; nPair <= text.size();) {
        const std::string_view pair = text.substr(nPair);
        if (pair.starts_with(key)) {
            const std::string_view value = pair.substr(key.size());
            return value.substr(0, value.find(BROADCAST_PAIR_SEPARATOR));
        }
        const std::size_t nSeparator = pair.find(BROADCAST_PAIR_SEPARATOR);
        if (nSeparator == std::string_view::npos)
            break;
        nPair += nSeparator + 1;
    }
    return {};
}

} // namespace

std::optional<SearchDeviceInfo> ParseBroadcastAnswer(const void* pData, std::size_t nLength, std::string_view senderIP)
{
    if (pData == nullptr || nLength != BROADCAST_PACKET_SIZE)
        return std::nullopt;
    BroadcastPacket packet;
    std::memcpy(&packet, pData, sizeof packet);
    if (packet.nOperation != BROADCAST_OP_ANSWER)
        return std::nullopt;

    // The worker logs the refusal as it logs any answer that is not a device's.
    if (!IsDeviceAddress(senderIP))
        return std::nullopt;
    SearchDeviceInfo info = MakeDeviceInfo();
    CopyDeviceText(info.szIP, senderIP);
    info.nType = packet.nKind;
    const std::string_view text(packet.szText, strnlen(packet.szText, BROADCAST_TEXT_SIZE));
    CopyDeviceText(info.szID, KeyValue(text, BROADCAST_KEY_ID));
    CopyDeviceText(info.szHost, KeyValue(text, BROADCAST_KEY_HOST));
    CopyDeviceText(info.szVendor, KeyValue(text, BROADCAST_KEY_VENDOR));
    CopyDeviceText(info.szProduct, KeyValue(text, BROADCAST_KEY_PRODUCT));
    return info;
}
