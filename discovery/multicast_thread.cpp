/*
 * Runs the SSDP search on the shared port. It joins the multicast group on each interface that can
 * multicast, sends the M-SEARCH out of each, and parses every SSDP message it receives. The set
 * joined records which interface indexes hold a membership, under mtxGroups. FollowInterfaces
 * updates that set before every send, and ChangeGroup replays it on worker start and exit. New,
 * non-repeated answers go to HandOff.
 */
#include "discovery/multicast_thread.h"

#include "discovery/handoff.h"
#include "discovery/protocol.h"
#include "discovery/ssdp_parser.h"
#include "log/log_system.h"

#include <boost/asio/ip/address_v4.hpp>

#include <netinet/in.h>

using boost::asio::ip::address_v4;
using boost::asio::ip::udp;

CSearchDeviceMulticastThread::~CSearchDeviceMulticastThread() { StopAndWait(); }

void CSearchDeviceMulticastThread::CreateWorkThread()
{
    StartWorker("SendThread %d : Create Search Device Work Thread   ", EPortRetry::NextPorts, [this] {
        OpenSocket();
        // On a first start the set is empty, so nothing is joined here; the first
        // SendSearchCommand does the joining through FollowInterfaces.
        ChangeGroup(EGroupChange::Join);
        // Media servers and desktops run SSDP listeners of their own; with the option set on
        // both sides, announcements to the group reach every one of them.
        SetSocketOption(udp::socket::reuse_address(true));
        BindSocket(PortEndpoint(address_v4::any(), GetPort()));
    });
}

void CSearchDeviceMulticastThread::ChangeGroup(EGroupChange change)
{
    // The loop runs over a copy, so mtxGroups is not held while the socket options are set.
    for (const int nIndex : JoinedInterfaces())
        ChangeGroupOn(nIndex, change);
}

std::set<int> CSearchDeviceMulticastThread::JoinedInterfaces()
{
    std::lock_guard lock(mtxGroups);
    return joined;
}

bool CSearchDeviceMulticastThread::ChangeGroupOn(int nIndex, EGroupChange change)
{
    const bool bJoin = change == EGroupChange::Join;
    // Named by its index, the interface needs neither a route to the group nor the default
    // route.
    ip_mreqn request{};
    // The group address is turned into network byte order for ip_mreqn.
    request.imr_multiaddr.s_addr = htonl(boost::asio::ip::make_address_v4(SSDP_GROUP).to_uint());
    request.imr_ifindex = nIndex;
    const auto ec = SetRawOption(IPPROTO_IP, bJoin ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request, sizeof request);
    // Joined already: the membership is there, which is what was wanted.
    if (!ec || (bJoin && ec == boost::system::errc::address_in_use)) {
        CLogSystem::Write(bJoin ? "SendThread %d : Add To Multicast Group Info %d "
                                : "SendThread %d : Leave To Multicast Group Info %d ",
                          GetPort(), nIndex);
        return true;
    }
    CLogSystem::Write("SendThread %d : Alter Device Mulitcast Group Error : %s on %d  \r\n", GetPort(),
                      ec.message().c_str(), nIndex);
    return false;
}

void CSearchDeviceMulticastThread::FollowInterfaces(const std::vector<CLocalInterface>& interfaces)
{
    std::set<int> wanted;
    for (const CLocalInterface& local : interfaces) {
        // Only interfaces able to multicast are wanted; one that lost the flag is left below.
        if (local.CanMulticast())
            wanted.insert(local.nIndex);
    }
    for (const int nIndex : JoinedInterfaces()) {
        // An interface that is gone or can no longer multicast is left. For example, with {2, 3}
        // joined and {3, 4} wanted, 2 is left and then 3 and 4 are joined.
        if (!wanted.count(nIndex))
            ChangeGroupOn(nIndex, EGroupChange::Leave);
    }
    // Followed even when a join fails here: a restart of the worker joins them all again.
    for (const int nIndex : wanted)
        ChangeGroupOn(nIndex, EGroupChange::Join);
    std::lock_guard lock(mtxGroups);
    joined = std::move(wanted);
}

void CSearchDeviceMulticastThread::ExitWorkThread()
{
    CLifeLock life(*this, ELifeStep::Exit);
    // The group is left while the worker is still in place, before StopWorker ends it.
    ChangeGroup(EGroupChange::Leave);
    StopWorker(EExitLog::Stamped);
}

int CSearchDeviceMulticastThread::SendSearchCommand(const std::uint8_t* /*query*/)
{
    CLogSystem::Write("SendThread %d : Send Search Device Command  ", GetPort());
    try {
        // A failed interface listing throws; it is logged below and no query is sent.
        const std::vector<CLocalInterface> interfaces = ListLocalInterfaces();
        // The memberships are brought in line with the current interfaces before each send, so an
        // interface that has just come up gets a join and an M-SEARCH in the same pass.
        FollowInterfaces(interfaces);
        for (const CLocalInterface& local : interfaces) {
            if (local.CanMulticast())
                SendOn(local);
        }
    } catch (const std::exception& e) {
        CLogSystem::Write("SendThread %d : Send Search Device Error : %s   ", GetPort(), e.what());
    }
    // Every outcome returns 0, so per-interface send failures reach the caller only through the
    // log.
    return 0;
}

CInterfaceSend CSearchDeviceMulticastThread::SendOn(const CLocalInterface& local)
{
    const udp::endpoint destination(boost::asio::ip::make_address_v4(SSDP_GROUP), SSDP_PORT);
    // The two texts are the error and success log formats for this send.
    return SendOnInterface("ssdp", SSDP_MSEARCH, SSDP_MSEARCH_SIZE, destination, local,
                           {"SendThread %d : Send Search Device Error : %s on %s   ",
                            "SendThread %d : Send Search Device Command on %s  "});
}

void CSearchDeviceMulticastThread::HandleReceive(const char* data, int length, const char* senderIP)
{
    CLogSystem::Write("SendThread %d : Handle Mulitcast Recive Information  ", GetPort());
    // A null buffer or a non-positive length counts as refused, and nothing is parsed.
    if (data == nullptr || length <= 0) {
        CountRefused();
        return;
    }
    const std::optional<SearchDeviceInfo> info =
        ParseSsdpMessage(data, static_cast<std::size_t>(length), senderIP ? senderIP : "");
    if (!info) {
        CountRefused();
        return;
    }
    // Per the Forget mode, a repeat is refused and the record is forgotten, so with the answers A,
    // A, A the first and third are handed off.
    if (RememberAnswer(*info, ERepeat::Forget)) {
        CLogSystem::Write("SendThread %d : Handle Mulitcast Recive Information Success, type = %d ", GetPort(),
                          info->nType);
        HandOff(*info, GetPort());
    } else {
        CLogSystem::Write("SendThread %d : Handle Mulitcast Recive Information Fail : Old Device, type = %d ",
                          GetPort(), info->nType);
    }
}
