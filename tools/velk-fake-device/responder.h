// The network side of velk-fake-device: answers the broadcast query on port 68 and the
// M-SEARCH on the SSDP group for every simulated device, and sends their announcements.
#pragma once

#include "fake_device.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct CResponderOptions {
    std::vector<CFakeDevice> devices;
    // The answers to one query are spread evenly over this time (0: all at once).
    std::chrono::milliseconds spread{0};
    // Print every query received, with its addresses and bytes, on standard output.
    bool bPrintQueries = false;
    // Answers sent per second at most, over all queries (0: no limit, for benchmarks). One small
    // query brings an answer per device, so without a limit the simulator amplifies floods.
    int nAnswersPerSecond = DEFAULT_ANSWERS_PER_SECOND;
    // Also answer queries from senders outside this host's own subnets.
    bool bAnySender = false;

    static constexpr int DEFAULT_ANSWERS_PER_SECOND = 300;
};

class CResponder {
public:
    // Binds port 68 (broadcast) and 1900 (joined to the group) and notes the host's own subnets;
    // throws on failure, and when a device's address is not one of the host's.
    CResponder(boost::asio::io_context& io, CResponderOptions options);

    // Starts answering queries; the answers go out while the I/O context runs. Every answer is
    // sent from its device's own address, which must be one of this host's.
    void Start();
    // Sends one announcement per device at once: a NOTIFY with the NTS value for SSDP devices,
    // a broadcast answer of the given kind to 255.255.255.255:67 for broadcast devices (none
    // when the kind is 0).
    void Announce(const std::string& strNts, std::uint8_t nBroadcastKind);

private:
    struct COutgoing {
        bool bBroadcast;
        const std::vector<char>* pBytes;
        boost::asio::ip::udp::endpoint to;
        std::optional<boost::asio::ip::address_v4> source;
    };
    struct CBatch;

    void WaitForQuery(boost::asio::ip::udp::socket& sock);
    void OnReadable(boost::asio::ip::udp::socket& sock);
    void OnQuery(bool bBroadcast, const std::vector<char>& data, const boost::asio::ip::udp::endpoint& from,
                 const boost::asio::ip::address_v4& to);
    void RunBatch(const std::shared_ptr<CBatch>& batch);
    void Send(const COutgoing& outgoing);
    void CheckDeviceAddresses() const;
    bool IsOwnSubnet(const boost::asio::ip::address_v4& address) const;
    void NoteIgnoredSender(const boost::asio::ip::address_v4& address);

    boost::asio::io_context& io;
    CResponderOptions options;
    boost::asio::ip::udp::socket broadcastSocket;
    boost::asio::ip::udp::socket ssdpSocket;
    std::vector<std::vector<char>> broadcastAnswers;
    std::vector<std::vector<char>> ssdpAnswers;
    // Address and mask of every IPv4 address of the host.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> subnets;
    bool bToldIgnoredSender = false;
    std::chrono::steady_clock::time_point nextFreeSlot;
};
