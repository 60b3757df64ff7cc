/*
 * Answers the broadcast query and the SSDP M-SEARCH for a set of fake devices from two UDP sockets
 * bound to any address, with IP_PKTINFO turned on. The constructor checks that every device
 * address belongs to this host and builds each device's broadcast and SSDP answer bytes once;
 * Start then waits on both sockets, and OnReadable reads each datagram with recvmsg to learn the
 * address it was sent to. OnQuery filters the query and its sender and queues one COutgoing per
 * answering device in a CBatch, which RunBatch paces by the spread and the rate limit. Send writes
 * each answer with the device's address as its source, and Announce uses the same path for one-off
 * notifications.
 */
#include "responder.h"

#include "discovery/protocol.h"

#include <boost/asio/ip/multicast.hpp>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <unordered_set>

using boost::asio::ip::address_v4;
using boost::asio::ip::udp;

// Items point into broadcastAnswers and ssdpAnswers, which stop changing once the constructor
// ends, so the pointers stay valid; each batch has its own timer, so batches for different queries
// wait independently.
struct CResponder::CBatch {
    explicit CBatch(boost::asio::io_context& io) : timer(io) { }
    std::vector<COutgoing> items;
    std::size_t nNext = 0;
    std::chrono::steady_clock::time_point start;
    boost::asio::steady_timer timer;
};

namespace {

// Asio has no option for IP_PKTINFO; with it, recvmsg reports each datagram's destination address
// and sendmsg accepts a source address.
void EnablePacketInfo(udp::socket& sock)
{
    const int nOn = 1;
    if (setsockopt(sock.native_handle(), IPPROTO_IP, IP_PKTINFO, &nOn, sizeof nOn) != 0)
        throw boost::system::system_error(errno, boost::system::system_category(), "IP_PKTINFO");
}

// Bound to the any address so the socket also receives broadcast and multicast datagrams;
// reuse_address lets other sockets bind the same port, and the broadcast option is needed for
// sending to a broadcast address.
udp::socket OpenShared(boost::asio::io_context& io, int nPort)
{
    udp::socket sock(io, udp::v4());
    sock.set_option(udp::socket::reuse_address(true));
    sock.set_option(udp::socket::broadcast(true));
    sock.bind(udp::endpoint(address_v4::any(), static_cast<unsigned short>(nPort)));
    EnablePacketInfo(sock);
    return sock;
}

std::string Hex(const std::vector<char>& data)
{
    std::string text;
    // Room for two hex digits and the terminating NUL.
    char szByte[3];
    for (const char c : data) {
        std::snprintf(szByte, sizeof szByte, "%02x", static_cast<unsigned char>(c));
        text += szByte;
    }
    return text;
}

std::vector<char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Returns (address, netmask) pairs in host byte order for every IPv4 interface address, loopback
// included; entries without an address or mask are skipped.
std::vector<std::pair<std::uint32_t, std::uint32_t>> HostSubnets()
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> subnets;
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        throw boost::system::system_error(errno, boost::system::system_category(), "getifaddrs");
    for (const ifaddrs* p = pList; p; p = p->ifa_next) {
        if (!p->ifa_addr || !p->ifa_netmask || p->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address{};
        sockaddr_in mask{};
        // Copied out rather than cast, since the entries are only known to be sockaddr of the IPv4
        // family.
        std::memcpy(&address, p->ifa_addr, sizeof address);
        std::memcpy(&mask, p->ifa_netmask, sizeof mask);
        subnets.emplace_back(ntohl(address.sin_addr.s_addr), ntohl(mask.sin_addr.s_addr));
    }
    freeifaddrs(pList);
    return subnets;
}

} // namespace

CResponder::CResponder(boost::asio::io_context& ioContext, CResponderOptions newOptions)
    : io(ioContext), options(std::move(newOptions)), broadcastSocket(OpenShared(io, BROADCAST_DEVICE_PORT)),
      ssdpSocket(OpenShared(io, SSDP_PORT))
{
    ssdpSocket.set_option(
        boost::asio::ip::multicast::join_group(boost::asio::ip::make_address_v4(SSDP_GROUP), address_v4::any()));
    // Datagrams this socket sends to the group are not looped back to this host.
    ssdpSocket.set_option(boost::asio::ip::multicast::enable_loopback(false));
    subnets = HostSubnets();
    // Checked before any answer is built, so a device whose address is not on this host stops the
    // program at start.
    CheckDeviceAddresses();
    // broadcastAnswers[n] and ssdpAnswers[n] belong to options.devices[n]; OnQuery relies on that
    // index match.
    for (const CFakeDevice& device : options.devices) {
        const std::vector<std::uint8_t> answer = BroadcastAnswer(device, 1);
        broadcastAnswers.emplace_back(answer.begin(), answer.end());
        ssdpAnswers.push_back(Bytes(SsdpAnswer(device)));
    }
}

void CResponder::Start()
{
    WaitForQuery(broadcastSocket);
    WaitForQuery(ssdpSocket);
}

void CResponder::WaitForQuery(udp::socket& sock)
{
    // Waits for readiness instead of receiving, so OnReadable can call recvmsg itself; the wait is
    // re-armed after each datagram and stops for good on any error.
    sock.async_wait(udp::socket::wait_read, [this, &sock](const boost::system::error_code& ec) {
        if (ec)
            return;
        OnReadable(sock);
        WaitForQuery(sock);
    });
}

// One datagram with the address it was sent to, which the socket API of Asio does not give.
void CResponder::OnReadable(udp::socket& sock)
{
    // 65536 bytes hold any UDP datagram; data is cut to the received size below.
    std::vector<char> data(65536);
    sockaddr_in from{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    iovec vector{data.data(), data.size()};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_DONTWAIT keeps a readiness report with no datagram left from blocking the I/O thread; a
    // failed read is dropped and waiting goes on.
    const ssize_t nReceived = recvmsg(sock.native_handle(), &message, MSG_DONTWAIT);
    if (nReceived < 0)
        return;
    data.resize(static_cast<std::size_t>(nReceived));
    address_v4 to;
    for (cmsghdr* pHeader = CMSG_FIRSTHDR(&message); pHeader; pHeader = CMSG_NXTHDR(&message, pHeader)) {
        if (pHeader->cmsg_level == IPPROTO_IP && pHeader->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(pHeader), sizeof info);
            to = address_v4(ntohl(info.ipi_addr.s_addr));
        }
    }
    const udp::endpoint sender(address_v4(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port));
    OnQuery(&sock == &broadcastSocket, data, sender, to);
}

void CResponder::OnQuery(bool bBroadcast, const std::vector<char>& data, const udp::endpoint& from,
                         const address_v4& to)
{
    const std::string_view text(data.data(), data.size());
    // A broadcast query must have exactly BROADCAST_PACKET_SIZE bytes and the query op as its
    // first byte; an SSDP datagram must start with "M-SEARCH" and mention the device type anywhere
    // in it.
    const bool bQuery =
        bBroadcast ? data.size() == BROADCAST_PACKET_SIZE && static_cast<std::uint8_t>(data[0]) == BROADCAST_OP_QUERY
                   : text.starts_with("M-SEARCH") && text.find(SSDP_DEVICE_TYPE) != std::string_view::npos;
    if (!bQuery)
        return;
    // Without --any-sender, a sender whose address is not on any of this host's subnets is
    // ignored, and only the first such sender is reported.
    if (!options.bAnySender && !IsOwnSubnet(from.address().to_v4())) {
        NoteIgnoredSender(from.address().to_v4());
        return;
    }
    if (options.bPrintQueries) {
        const int nToPort = bBroadcast ? BROADCAST_DEVICE_PORT : SSDP_PORT;
        std::cout << "query " << (bBroadcast ? "broadcast " : "ssdp ") << from << " -> " << to.to_string() << ":"
                  << nToPort << " " << data.size() << " " << Hex(data) << std::endl;
    }
    auto batch = std::make_shared<CBatch>(io);
    for (std::size_t n = 0; n < options.devices.size(); ++n) {
        const CFakeDevice& device = options.devices[n];
        // Answers go back to the querying endpoint, one per device that speaks the query's
        // protocol, each from that device's address, in device order.
        if (bBroadcast && device.bBroadcast)
            batch->items.push_back({true, &broadcastAnswers[n], from, boost::asio::ip::make_address_v4(device.strIP)});
        if (!bBroadcast && device.bSsdp)
            batch->items.push_back({false, &ssdpAnswers[n], from, boost::asio::ip::make_address_v4(device.strIP)});
    }
    batch->start = std::chrono::steady_clock::now();
    RunBatch(batch);
}

// Sends every item that is due, then sets the timer for the first one that is not; the timer
// handler holds the batch, keeping it alive until all items are sent. An empty batch sends nothing
// and never reaches the division.
void CResponder::RunBatch(const std::shared_ptr<CBatch>& batch)
{
    using namespace std::chrono;
    const std::size_t nItems = batch->items.size();
    // With the default of 300 a second the interval is 1 s / 300, about 3.33 ms; 0 turns pacing
    // off.
    const nanoseconds interval =
        options.nAnswersPerSecond > 0 ? nanoseconds(seconds(1)) / options.nAnswersPerSecond : nanoseconds(0);
    while (batch->nNext < nItems) {
        const auto now = steady_clock::now();
        // Spreads items evenly from the start: with a 1000 ms spread and 4 items they are due at
        // 0, 250, 500 and 750 ms.
        steady_clock::time_point due = batch->start + options.spread * batch->nNext / nItems;
        if (interval.count() > 0)
            due = std::max(due, nextFreeSlot);
        if (due > now) {
            batch->timer.expires_at(due);
            batch->timer.async_wait([this, batch](const boost::system::error_code& ec) {
                if (!ec)
                    RunBatch(batch);
            });
            return;
        }
        Send(batch->items[batch->nNext++]);
        if (interval.count() > 0)
            nextFreeSlot = std::max(nextFreeSlot, now) + interval;
    }
}

void CResponder::CheckDeviceAddresses() const
{
    std::unordered_set<std::uint32_t> own;
    for (const auto& subnet : subnets)
        own.insert(subnet.first);
    for (const CFakeDevice& device : options.devices) {
        // Requires the device address to equal an interface address exactly; being on the same
        // subnet is not enough.
        if (!own.contains(boost::asio::ip::make_address_v4(device.strIP).to_uint()))
            throw std::runtime_error("device " + device.strID + ": " + device.strIP +
                                     " is not an address of this host; a device answers from its own "
                                     "address, so add it first (ip address add " +
                                     device.strIP + "/... dev ...)");
    }
}

bool CResponder::IsOwnSubnet(const address_v4& address) const
{
    const std::uint32_t nAddress = address.to_uint();
    return std::any_of(subnets.begin(), subnets.end(), [nAddress](const auto& subnet) {
        return (nAddress & subnet.second) == (subnet.first & subnet.second);
    });
}

void CResponder::NoteIgnoredSender(const address_v4& address)
{
    // Reports only the first ignored sender, so a stream of outside queries adds one line to
    // standard error.
    if (bToldIgnoredSender)
        return;
    bToldIgnoredSender = true;
    std::cerr << "velk-fake-device: not answering " << address.to_string()
              << ", which is on none of this host's subnets (--any-sender answers everyone)" << std::endl;
}

// Sends from the socket of the protocol with the device's own address as its source, so that one
// process can stand for many devices.
void CResponder::Send(const COutgoing& outgoing)
{
    udp::socket& sock = outgoing.bBroadcast ? broadcastSocket : ssdpSocket;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(outgoing.to.port());
    to.sin_addr.s_addr = htonl(outgoing.to.address().to_v4().to_uint());
    iovec vector{const_cast<char*>(outgoing.pBytes->data()), outgoing.pBytes->size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    // The source travels in ipi_spec_dst of an IP_PKTINFO control header; without a source the
    // control buffer is not attached and the kernel picks the address.
    if (outgoing.source) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* pHeader = CMSG_FIRSTHDR(&message);
        pHeader->cmsg_level = IPPROTO_IP;
        pHeader->cmsg_type = IP_PKTINFO;
        pHeader->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = htonl(outgoing.source->to_uint());
        std::memcpy(CMSG_DATA(pHeader), &info, sizeof info);
    }
    // A failed send is logged and not thrown, so one bad destination does not stop the rest of a
    // batch or announcement.
    if (sendmsg(sock.native_handle(), &message, 0) < 0) {
        const int nError = errno;
        std::cerr << "velk-fake-device: send to " << outgoing.to;
        if (outgoing.source)
            std::cerr << " from " << outgoing.source->to_string();
        std::cerr << " failed: " << std::strerror(nError) << std::endl;
    }
}

void CResponder::Announce(const std::string& strNts, std::uint8_t nBroadcastKind)
{
    // Keeps each datagram alive until its Send returns; Send is synchronous, so each pointer is
    // used before the next message is added, and the reservation covers at most two messages per
    // device.
    std::vector<std::vector<char>> messages;
    messages.reserve(options.devices.size() * 2);
    const udp::endpoint group(boost::asio::ip::make_address_v4(SSDP_GROUP), SSDP_PORT);
    const udp::endpoint broadcast(boost::asio::ip::make_address_v4(BROADCAST_ADDRESS), BROADCAST_LOCAL_PORT);
    for (const CFakeDevice& device : options.devices) {
        if (device.bSsdp) {
            messages.push_back(Bytes(SsdpNotify(device, strNts)));
            Send({false, &messages.back(), group, boost::asio::ip::make_address_v4(device.strIP)});
        }
        // Kind 0 sends no broadcast message; SSDP notifications go to the multicast group,
        // broadcast ones to the broadcast address and local port.
        if (device.bBroadcast && nBroadcastKind != 0) {
            const std::vector<std::uint8_t> answer = BroadcastAnswer(device, nBroadcastKind);
            messages.emplace_back(answer.begin(), answer.end());
            Send({true, &messages.back(), broadcast, boost::asio::ip::make_address_v4(device.strIP)});
        }
    }
}
