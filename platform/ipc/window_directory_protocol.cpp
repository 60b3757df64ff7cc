// Encoding of window-directory requests and replies: fixed-width fields in host order (both ends
// run on the same machine), checked against the datagram's length before any field is read.
#include "platform/ipc/window_directory_protocol.h"

#include "platform/system/runtime_folder.h"

#include <cstring>

namespace {

// Each datagram starts with one of these two tags, so the parsers refuse a reply where a request
// is expected, and the reverse.
constexpr char kRequestMagic[4] = {'V', 'W', 'Q', '1'};
constexpr char kReplyMagic[4] = {'V', 'W', 'R', '1'};
// Request header: the tag at 0, nMsg as 4 bytes at 4, wParam as 8 at 8, lParam as 8 at 16, and the
// title length as 4 at 24, which gives 28. A reply is the tag, a 4-byte status at 4 and an 8-byte
// result at 8, which gives 16.
constexpr std::size_t kRequestHeaderBytes = 28;
constexpr std::size_t kReplyBytes = 16;
// This ties the header's public maximum to the layout here, so a reader's buffer of
// kMaxWindowRequestBytes holds the largest request that EncodeWindowRequest can produce.
static_assert(kMaxWindowRequestBytes == kRequestHeaderBytes + kMaxWindowTitleBytes + 4 + kMaxActivationTokenBytes);

template <typename T>
void Append(std::string& out, T value)
{
    // Copying through memcpy writes and reads the fields at any offset, with no alignment or
    // aliasing concerns.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <typename T>
T Read(std::string_view bytes, std::size_t nOffset)
{
    // The caller must first check that nOffset + sizeof(T) lies within bytes; Read itself does no
    // bounds check.
    T value;
    std::memcpy(&value, bytes.data() + nOffset, sizeof(T));
    return value;
}

} // namespace

std::string EncodeWindowRequest(const WindowRequest& request)
{
    // The title is cut here so its length field always passes the parser's limit: a 5000-byte
    // title goes out as its first 4096 bytes.
    std::string_view title = std::string_view(request.strTitle).substr(0, kMaxWindowTitleBytes);
    std::string out(kRequestMagic, sizeof kRequestMagic);
    Append<std::uint32_t>(out, request.nMsg);
    Append<std::uint64_t>(out, request.wParam);
    Append<std::int64_t>(out, request.lParam);
    Append<std::uint32_t>(out, static_cast<std::uint32_t>(title.size()));
    out += title;
    // The token follows the title only when there is one, so a request without one stays as before.
    if (!request.strActivationToken.empty() && request.strActivationToken.size() <= kMaxActivationTokenBytes) {
        Append<std::uint32_t>(out, static_cast<std::uint32_t>(request.strActivationToken.size()));
        out += request.strActivationToken;
    }
    return out;
}

std::optional<WindowRequest> ParseWindowRequest(std::string_view bytes)
{
    // The header must be present before offset 24 can be read. A 27-byte datagram is refused.
    if (bytes.size() < kRequestHeaderBytes || bytes.substr(0, 4) != std::string_view(kRequestMagic, 4))
        return std::nullopt;
    std::uint32_t nTitleBytes = Read<std::uint32_t>(bytes, 24);
    // A datagram must contain the whole title that its length field claims: with a length of 10,
    // at least 38 bytes are required.
    if (nTitleBytes > kMaxWindowTitleBytes || bytes.size() < kRequestHeaderBytes + nTitleBytes)
        return std::nullopt;
    std::string_view rest = bytes.substr(kRequestHeaderBytes + nTitleBytes);
    std::string_view token;
    // Bytes after the title can only be a token. With a 5-byte title and a 10-byte token, the
    // total is 28 + 5 + 4 + 10 = 47 bytes.
    if (!rest.empty()) {
        if (rest.size() < 4)
            return std::nullopt;
        const std::uint32_t nTokenBytes = Read<std::uint32_t>(rest, 0);
        // A zero length is refused because the encoder never writes an empty token. The exact size
        // check also refuses any trailing bytes.
        if (nTokenBytes == 0 || nTokenBytes > kMaxActivationTokenBytes || rest.size() != 4 + nTokenBytes)
            return std::nullopt;
        token = rest.substr(4);
    }
    WindowRequest request;
    request.nMsg = Read<std::uint32_t>(bytes, 4);
    request.wParam = static_cast<WPARAM>(Read<std::uint64_t>(bytes, 8));
    request.lParam = static_cast<LPARAM>(Read<std::int64_t>(bytes, 16));
    request.strTitle = bytes.substr(kRequestHeaderBytes, nTitleBytes);
    request.strActivationToken = token;
    return request;
}

std::string EncodeWindowReply(const WindowReply& reply)
{
    std::string out(kReplyMagic, sizeof kReplyMagic);
    Append<std::uint32_t>(out, static_cast<std::uint32_t>(reply.nStatus));
    Append<std::int64_t>(out, reply.nResult);
    return out;
}

std::optional<WindowReply> ParseWindowReply(std::string_view bytes)
{
    if (bytes.size() != kReplyBytes || bytes.substr(0, 4) != std::string_view(kReplyMagic, 4))
        return std::nullopt;
    std::uint32_t nStatus = Read<std::uint32_t>(bytes, 4);
    // Only the known statuses are accepted, so the cast below always gives a valid enumerator.
    if (nStatus > static_cast<std::uint32_t>(WindowReplyStatus::NoSuchWindow))
        return std::nullopt;
    return WindowReply{static_cast<WindowReplyStatus>(nStatus), static_cast<LRESULT>(Read<std::int64_t>(bytes, 8))};
}

// The socket and lock names come from the same title, which makes them a pair in the same folder.
std::string WindowSocketName(std::string_view strTitle) { return RuntimeEntryName("window", strTitle, ".sock"); }

std::string WindowLockName(std::string_view strTitle) { return RuntimeEntryName("window", strTitle, ".lock"); }
