#include "discovery/multicommand_thread.h"

#include "discovery/protocol.h"
#include "log/log_system.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/multicast.hpp>

using boost::asio::ip::address_v4;

CSearchDeviceMultiCommandThead::~CSearchDeviceMultiCommandThead() { StopAndWait(); }

void CSearchDeviceMultiCommandThead::CreateWorkThread()
{
    StartWorker("SendThread %d : Create Search Device Work Thread   ", EPortRetry::NextPorts, [this] {
        OpenSocket();
        if (strIP.empty()) {
            BindSocket(PortEndpoint(address_v4::any(), GetPort()));
            return;
        }
        const address_v4 local = boost::asio::ip::make_address_v4(strIP);
        BindSocket(PortEndpoint(local, GetPort()));
        // The M-SEARCH must leave through this address's interface, not by the default
        // route. Linux already picks the interface from a bound source address; the option
        // says so explicitly instead of relying on that routing rule.
        SetSocketOption(boost::asio::ip::multicast::outbound_interface(local));
    });
}

void CSearchDeviceMultiCommandThead::ExitWorkThread() { StopWorker(EExitLog::Plain); }

int CSearchDeviceMultiCommandThead::SendSearchCommand(const std::uint8_t* /*query*/)
{
    CLogSystem::Write("SendThread %d : Send Search Device Command  ", GetPort());
    try {
        const boost::asio::ip::udp::endpoint destination(boost::asio::ip::make_address_v4(SSDP_GROUP), SSDP_PORT);
        SendDatagram(SSDP_MSEARCH, SSDP_MSEARCH_SIZE, destination);
    } catch (const std::exception& e) {
        CLogSystem::Write("SendThread %d : Send Search Device Error : %s   ", GetPort(), e.what());
    }
    return 0;
}
