/*
 * Runs the broadcast search on top of CSearchDeviceThread. The worker's socket gets the broadcast
 * option and the search port, and each query goes out once on every interface that can broadcast.
 * Each received datagram is size-checked and then passed to ParseBroadcastAnswer, RememberAnswer
 * and HandOff in that order; every refused datagram is counted.
 */
#include "discovery/broadcast_thread.h"

#include "discovery/broadcast_parser.h"
#include "discovery/handoff.h"
#include "discovery/protocol.h"
#include "log/log_system.h"

#include <boost/asio/ip/address_v4.hpp>

#include <stdexcept>

using boost::asio::ip::address_v4;
using boost::asio::ip::udp;

// Stops the worker before the members go away, since its task captures this.
CSearchDeviceBroadcastThread::~CSearchDeviceBroadcastThread() { StopAndWait(); }

void CSearchDeviceBroadcastThread::CreateWorkThread()
{
    StartWorker("SendThread %d : Create Search Device Work Thread ", EPortRetry::Never, [this] {
        // When OpenAdoptedSocket returns true, no new socket is opened or bound; the broadcast
        // option is set in both cases.
        const bool bAdopted = OpenAdoptedSocket();
        if (!bAdopted)
            OpenSocket();
        SetSocketOption(udp::socket::broadcast(true));
        if (!bAdopted)
            BindSocket(PortEndpoint(address_v4::any(), GetPort()));
    });
}

int CSearchDeviceBroadcastThread::SendSearchCommand(const std::uint8_t* query)
{
    CLogSystem::Write("SendThread %d : Send Broadcast Search Command  ", GetPort());
    try {
        // A null query becomes an exception, so it is logged by the same catch as a failed send.
        if (query == nullptr)
            throw std::invalid_argument("no query");
        for (const CLocalInterface& local : ListLocalInterfaces()) {
            // The result of SendOn is not used here.
            if (local.CanBroadcast())
                SendOn(query, local);
        }
    } catch (const std::exception& e) {
        CLogSystem::Write("SendThread %d : Send Broadcast Search Error : %s   ", GetPort(), e.what());
    }
    // The result is 0 whether or not any send worked.
    return 0;
}

CInterfaceSend CSearchDeviceBroadcastThread::SendOn(const std::uint8_t* query, const CLocalInterface& local)
{
    const udp::endpoint destination(boost::asio::ip::make_address_v4(BROADCAST_ADDRESS), BROADCAST_DEVICE_PORT);
    return SendOnInterface("broadcast", query, BROADCAST_PACKET_SIZE, destination, local,
                           {"SendThread %d : Send Broadcast Search Error : %s on %s   ",
                            "SendThread %d : Send Broadcast Search Command on %s  "});
}

void CSearchDeviceBroadcastThread::HandleReceive(const char* data, int length, const char* senderIP)
{
    // A null or wrong-sized datagram is counted as refused without a log line, unlike one that
    // fails to parse.
    if (data == nullptr || length != static_cast<int>(BROADCAST_PACKET_SIZE)) {
        CountRefused();
        return;
    }
    CLogSystem::Write("SendThread %d : Handle Broadcast Recive Information  ", GetPort());
    // A null sender becomes the empty text, which IsDeviceAddress refuses, so such an answer is
    // refused.
    const char* szSender = senderIP ? senderIP : "";
    const std::optional<SearchDeviceInfo> info = ParseBroadcastAnswer(data, BROADCAST_PACKET_SIZE, szSender);
    if (!info) {
        CountRefused();
        CLogSystem::Write("SendThread %d : Recive IP : %s is not Device ", GetPort(), szSender);
        return;
    }
    // RememberAnswer with ERepeat::Keep decides whether the answer is handed off; a false result
    // is only logged.
    if (RememberAnswer(*info, ERepeat::Keep)) {
        CLogSystem::Write("SendThread %d : Handle Broadcast Recive Information Success ", GetPort());
        HandOff(*info, GetPort());
    } else {
        CLogSystem::Write("SendThread %d : Handle Broadcast Recive Information Fail ", GetPort());
    }
}
