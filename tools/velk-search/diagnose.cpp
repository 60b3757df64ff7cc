/*
 * Runs one short search on the search already started and prints, on standard output, the facts
 * that decide what it can find. RunDiagnosis sends the queries, sleeps for the wait, then takes
 * the device count and the worker report, so every later line describes that one search. Each
 * interface line asks QueriesLeftBy, which ties the broadcast and multicast workers to the source
 * addresses of their queries' routes and each command worker to its own address. The routes, the
 * port bind at start-up, per-socket counts, capabilities, firewall and the ranked causes follow in
 * that order.
 */
#include "diagnose.h"

#include "discovery/capabilities.h"
#include "discovery/device_manager.h"
#include "discovery/network_facts.h"
#include "discovery/privileged_start.h"
#include "discovery/protocol.h"
#include "discovery/search_coordinator.h"
#include "discovery/search_diagnosis.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

// Zero means the bind succeeded; any other value is an errno, turned into its message by strerror.
std::string BindText(int nError)
{
    return nError == 0 ? std::string("bound") : std::string("bind failed: ") + std::strerror(nError);
}

// Finds the interface that owns strAddress by exact text match, giving "?" when none does, e.g.
// for a route source that no listed interface has.
std::string InterfaceOf(const std::vector<CInterfaceFacts>& interfaces, const std::string& strAddress)
{
    for (const CInterfaceFacts& entry : interfaces) {
        if (entry.strAddress == strAddress)
            return entry.strName;
    }
    return "?";
}

// The two queries of a search whose ways out the diagnosis names.
struct CQuery {
    const char* szWhat;
    const char* szDestination;
    int nPort;
    bool bBroadcast;
};
// Each query is described once here, so PrintRoute and QueriesLeftBy ask RouteTo for the same
// destination, port and broadcast flag.
constexpr CQuery kBroadcastQuery{.szWhat = "the broadcast query",
                                 .szDestination = BROADCAST_ADDRESS,
                                 .nPort = BROADCAST_DEVICE_PORT,
                                 .bBroadcast = true};
constexpr CQuery kMulticastQuery{
    .szWhat = "the multicast query", .szDestination = SSDP_GROUP, .nPort = SSDP_PORT, .bBroadcast = false};

CRoute RouteOf(const CQuery& query) { return RouteTo(query.szDestination, query.nPort, query.bBroadcast); }

void PrintRoute(const CQuery& query, const std::vector<CInterfaceFacts>& interfaces)
{
    const CRoute route = RouteOf(query);
    std::cout << "route of " << query.szWhat << " " << query.szDestination << ":" << query.nPort << ": ";
    // An unroutable query prints the error RouteTo gave instead of a source address.
    if (route.bRoutable)
        std::cout << "leaves from " << route.strSource << " (" << InterfaceOf(interfaces, route.strSource) << ")\n";
    else
        std::cout << "none (" << route.strError << ")\n";
}

// Whether one of the queries left through the interface with this address: the broadcast
// and the multicast query by their routes, each command worker's by its own address.
bool QueriesLeftBy(const std::string& strAddress, const std::vector<CWorkerReport>& report)
{
    // Both routes are looked up anew on each call, that is once per printed interface.
    const std::string strBroadcastSource = RouteOf(kBroadcastQuery).strSource;
    const std::string strMulticastSource = RouteOf(kMulticastQuery).strSource;
    for (const CWorkerReport& worker : report) {
        // A worker that sent nothing cannot have carried a query out, whatever its address, so it
        // never counts.
        if (worker.counts.nSent == 0)
            continue;
        if ((worker.strKind == "broadcast" && strBroadcastSource == strAddress) ||
            (worker.strKind == "multicast" && strMulticastSource == strAddress) ||
            (worker.strKind == "command" && worker.strAddress == strAddress))
            return true;
    }
    return false;
}

} // namespace

int RunDiagnosis(double dWaitSeconds)
{
    CSearchDeviceManager& registry = CSearchDeviceManager::Instance();
    SendSearch();
    // Answers that arrive during this sleep are what the snapshot and report below count.
    std::this_thread::sleep_for(std::chrono::duration<double>(dWaitSeconds));
    const std::size_t nDevices = registry.Snapshot().size();
    const std::vector<CWorkerReport> report = SearchReport();
    const std::vector<CInterfaceFacts> interfaces = ListIPv4Interfaces();

    for (const CInterfaceFacts& entry : interfaces) {
        std::cout << "interface " << entry.strName << ": address " << entry.strAddress << ", broadcast "
                  << (entry.strBroadcast.empty() ? "none" : entry.strBroadcast) << ", " << DescribeFlags(entry.nFlags)
                  << "; queries left by it: " << (QueriesLeftBy(entry.strAddress, report) ? "yes" : "no") << "\n";
    }
    // Without this line an empty interface list would print nothing at all in this section.
    if (interfaces.empty())
        std::cout << "interface: none with an IPv4 address\n";
    PrintRoute(kBroadcastQuery, interfaces);
    PrintRoute(kMulticastQuery, interfaces);

    // The bind of port 67 made at start-up; when an owner is known, it names what held the port.
    const CPortBind& startup = StartupPortBind();
    std::cout << "port " << startup.nPort << " at start-up: " << BindText(startup.nError)
              << (startup.strOwner.empty() ? "" : " (held by " + startup.strOwner + ")") << "\n";
    for (const CWorkerReport& worker : report) {
        // A worker with no socket and no recorded bind error is shown as EBADF, so the line still
        // gives a reason; refused is received minus accepted, e.g. 5 received and 3 accepted print
        // 2 refused.
        std::cout << "socket " << worker.strKind << (worker.strAddress.empty() ? "" : " " + worker.strAddress)
                  << " port " << worker.nPort << ": "
                  << (worker.bHasSocket ? std::string("bound")
                                        : BindText(worker.nBindError == 0 ? EBADF : worker.nBindError))
                  << "; queries sent " << worker.counts.nSent << ", failed " << worker.counts.nSendFailed
                  << "; datagrams received " << worker.counts.nReceived << ", accepted " << worker.counts.nAccepted
                  << ", refused " << worker.counts.nReceived - worker.counts.nAccepted << "\n";
    }
    std::cout << "capabilities: " << DescribeCapabilities() << "\n";
    std::cout << "firewall: " << DescribeFirewall(ProbeFirewall()) << "\n";
    std::cout << "devices found: " << nDevices << "\n";
    // The causes come from the report and whether any device was found, printed in the order
    // DiagnoseSearch returns them.
    for (const CSearchCause& cause : DiagnoseSearch(GatherSearchFacts(report, nDevices != 0)))
        std::cout << "cause: " << cause.strLine << "\n";
    std::cout << std::flush;
    // Always 0: the diagnosis reports what is wrong as text, not as an exit code.
    return 0;
}
