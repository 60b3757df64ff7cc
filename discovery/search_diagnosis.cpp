/*
 * Turns what a search left behind into causes a user can act on. GatherSearchFacts collects port,
 * traffic, interface and firewall facts from the worker report and the start-up bind, and
 * DiagnoseSearch maps those facts to causes, each carrying a line of text and a key.
 */
#include "discovery/search_diagnosis.h"

#include "discovery/privileged_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string PortText(const CSearchFacts& facts) { return "port " + std::to_string(facts.nBroadcastPort); }

CSearchCause PortCause(const CSearchFacts& facts)
{
    // An empty path, as when the executable's link cannot be read, falls back to a placeholder so
    // the suggested command stays complete.
    const std::string strProgram = facts.strProgram.empty() ? "PROGRAM" : facts.strProgram;
    // EACCES and EPERM both mean the privileged port was refused, the case the capability cures.
    // EADDRINUSE names the owner when one is known, and any other error is described by strerror.
    if (facts.nBroadcastError == EACCES || facts.nBroadcastError == EPERM)
        return {ESearchCause::PortNotPermitted,
                PortText(facts) +
                    " not permitted: the broadcast search needs cap_net_bind_service; "
                    "grant it with 'sudo setcap cap_net_bind_service=ep " +
                    strProgram + "' (or install with -DVELK_INSTALL_SETCAP=ON)",
                "SEARCH_DEVICE_CAUSE_PORT_DENIED"};
    if (facts.nBroadcastError == EADDRINUSE)
        return {
            ESearchCause::PortInUse,
            PortText(facts) + " in use by " +
                (facts.strPortOwner.empty() ? std::string("another program (a DHCP server?)") : facts.strPortOwner) +
                ": the broadcast search could not run",
            "SEARCH_DEVICE_CAUSE_PORT_IN_USE"};
    return {ESearchCause::PortFailed,
            PortText(facts) + " could not be bound (" + std::strerror(facts.nBroadcastError) +
                "): the broadcast search could not run",
            "SEARCH_DEVICE_CAUSE_PORT_FAILED"};
}

} // namespace

std::vector<CSearchCause> DiagnoseSearch(const CSearchFacts& facts)
{
    std::vector<CSearchCause> causes;
    // With devices found, only a port failure is reported, marked as possibly incomplete since the
    // other protocol still found some.
    if (facts.bDevicesFound) {
        if (facts.nBroadcastError != 0) {
            CSearchCause cause = PortCause(facts);
            cause.strLine = "some devices may be missing: " + cause.strLine;
            causes.push_back(cause);
        }
        return causes;
    }
    // Without devices the causes add up, so a missing interface, a port failure and a firewall can
    // all appear in one result.
    if (facts.nUsableInterfaces == 0)
        causes.push_back({ESearchCause::NoInterface,
                          "no usable IPv4 interface: no network interface is up with an IPv4 address",
                          "SEARCH_DEVICE_CAUSE_NO_NETWORK"});
    if (facts.nBroadcastError != 0)
        causes.push_back(PortCause(facts));
    // A single received datagram rules the firewall out; the cause needs queries sent with nothing
    // at all coming back.
    if (facts.nUsableInterfaces > 0 && facts.nQueriesSent > 0 && facts.nDatagramsReceived == 0 &&
        MayFilterInput(facts.firewall))
        causes.push_back({ESearchCause::FirewallMayDrop,
                          "queries sent but not one datagram came back: an input firewall may drop the answers (" +
                              DescribeFirewall(facts.firewall) +
                              "); let in UDP from port 68 to 67 and from port 1900 with the files in " +
                              facts.strFirewallFolder +
                              " (velk-wifi-disk.nft, firewalld/velk-wifi-disk.xml, ufw/velk-wifi-disk)",
                          "SEARCH_DEVICE_CAUSE_FIREWALL"});
    // The plain "no answer" cause appears only when nothing else explains the silence.
    if (causes.empty())
        causes.push_back({ESearchCause::NoAnswer, "no device answered", "SEARCH_DEVICE_CAUSE_NO_ANSWER"});
    return causes;
}

CSearchFacts GatherSearchFacts(const std::vector<CWorkerReport>& report, bool bDevicesFound)
{
    CSearchFacts facts;
    facts.bDevicesFound = bDevicesFound;
    const CPortBind& startup = StartupPortBind();
    for (const CWorkerReport& worker : report) {
        if (worker.strKind == "broadcast") {
            facts.nBroadcastPort = worker.nPort;
            // A broadcast worker that holds a socket reports no error, whatever bind error it
            // recorded.
            facts.nBroadcastError = worker.bHasSocket ? 0 : worker.nBindError;
        }
        facts.nQueriesSent += worker.counts.nSent;
        facts.nDatagramsReceived += worker.counts.nReceived;
    }
    // The start-up's bind is the one that counts: the worker's own attempt came after the
    // capabilities were gone.
    if (startup.nPort != 0) {
        // nPort stays 0 when PrivilegedStart never ran, and then the worker's own facts stand.
        facts.nBroadcastPort = startup.nPort;
        facts.nBroadcastError = startup.nError;
        facts.strPortOwner = startup.strOwner;
    } else if (facts.nBroadcastError == EADDRINUSE) {
        // Without a start-up bind, the owner is only looked up for EADDRINUSE, the one cause whose
        // text names it.
        facts.strPortOwner = FindUdpPortOwner(facts.nBroadcastPort);
    }
    // The usable interfaces are counted afresh here, separately from the coordinator's own reading
    // of them.
    for (const CInterfaceFacts& entry : ListIPv4Interfaces())
        facts.nUsableInterfaces += IsUsable(entry) ? 1 : 0;
    std::error_code ec;
    facts.strProgram = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    facts.strFirewallFolder = VELK_FIREWALL_FOLDER;
    // The firewall is probed only when the firewall cause could apply, matching DiagnoseSearch's
    // traffic test.
    if (!bDevicesFound && facts.nQueriesSent > 0 && facts.nDatagramsReceived == 0)
        facts.firewall = ProbeFirewall();
    return facts;
}
