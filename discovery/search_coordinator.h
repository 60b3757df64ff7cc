// The search coordinator: creates the workers (broadcast, multicast, one per local IPv4
// address), sends one set of queries per search out of every interface, follows addresses
// and links as they come and go, and stops them all.
#pragma once

#include "discovery/device_manager.h"
#include "discovery/local_interfaces.h"
#include "discovery/protocol.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "discovery/search_thread.h"

class CSearchDeviceBroadcastThread;
class CSearchDeviceMulticastThread;
class CInterfaceMonitor;

// What a search runs with; the defaults are the program's.
struct CSearchSettings {
    int nBroadcastPort = BROADCAST_LOCAL_PORT;
    int nMulticastPort = SSDP_PORT;
    int nFirstCommandPort = SSDP_FIRST_COMMAND_PORT;
    // Local addresses that get a worker of their own, the first ones by interface order.
    std::size_t nMaxAddresses = 64;
    // Empty: the log stays off, as in the program. Otherwise the log file the tools asked for,
    // with the stream that echoes its lines.
    std::string strLogPath;
    std::FILE* pLogEcho = stdout;
    // A socket already bound to nBroadcastPort, or -1: the broadcast worker takes it over (and
    // closes it at its end) instead of binding the port itself.
    int nBroadcastSocket = -1;
};

// One worker's part in the searches since the last SendSearch.
struct CWorkerReport {
    // "broadcast", "multicast" or "command".
    std::string strKind;
    // The local address a command worker is bound to; empty for the others.
    std::string strAddress;
    int nPort = 0;
    bool bHasSocket = false;
    int nBindError = 0;
    CWorkerCounts counts;
};

class CSearchCoordinator {
public:
    using WorkerEntry = std::pair<std::string, std::shared_ptr<CSearchDeviceThread>>;

    explicit CSearchCoordinator(CSearchSettings settings = {});
    CSearchCoordinator(const CSearchCoordinator&) = delete;
    CSearchCoordinator& operator=(const CSearchCoordinator&) = delete;
    // Stops a search still running, then frees every worker whose receive thread has left.
    ~CSearchCoordinator();

    // Resets the log, installs the registry as the hand-off target, starts the workers, joins
    // the group on every interface and starts following the interfaces; sends nothing. Only
    // the first call does anything. Returns 0.
    int StartSearch(CSearchDeviceManager& registry);
    int StartSearch(CSearchDeviceManager& registry, const CSearchSettings& newSettings);
    // Brings the workers and the group memberships up to the interfaces of this moment, then
    // on every worker in creation order forgets the last answer and sends: the broadcast
    // query and the port-1900 M-SEARCH once out of every usable interface, the M-SEARCH from
    // every address worker. Does nothing before the start or after the stop. Returns 0.
    int SendSearch();
    // Stops following the interfaces, tells every worker to exit and returns once their
    // receive threads have left them (or half a second has passed); then writes the log's
    // exit marker.
    void StopSearch();

    // The IPv4 addresses of the interfaces that are up, loopback excluded, in interface order.
    void GetLocalIPv4Addresses(std::vector<std::string>& list);
    // Creates a multi-command worker for every local address that has none yet (up to the
    // limit) and removes the workers of addresses that are gone.
    void Rescan();
    // What the interface monitor calls on a change: a Rescan, then, once a search has been
    // sent, the queries out of the interfaces and from the addresses that are new.
    void OnInterfacesChanged();

    // The workers of this moment, in creation order, with their address text (empty for the
    // broadcast and the multicast worker).
    std::vector<WorkerEntry> WorkerTable() const;
    // The queries of the last search, one per interface and protocol, with those sent since
    // to interfaces that appeared.
    std::vector<CInterfaceSend> InterfaceSends() const;
    // Every worker, in creation order, with what it did since the last SendSearch.
    std::vector<CWorkerReport> Report() const;

private:
    void RescanLocked(const std::vector<CLocalInterface>& interfaces,
                      std::vector<std::shared_ptr<CSearchDeviceThread>>* pCreated);
    std::shared_ptr<CSearchDeviceThread> CreateCommandWorker(const std::string& strAddress);
    // Starts the worker of a role (broadcast, multicast) on nPort, taking over nSocket when it
    // is one, and puts it in the table; without resources for it, logs and returns null.
    template <typename Worker>
    Worker* StartRoleWorker(int nPort, int& nSocket);
    // The broadcast query and the port-1900 M-SEARCH out of one interface.
    void SendOn(const CLocalInterface& local, const std::uint8_t* query);
    // The interfaces, their addresses logged; nothing when they cannot be read.
    std::optional<std::vector<CLocalInterface>> ReadInterfaces();

    mutable std::mutex mtx;
    CSearchSettings settings;
    std::vector<WorkerEntry> workerTable;
    CSearchDeviceBroadcastThread* pBroadcast = nullptr;
    CSearchDeviceMulticastThread* pMulticast = nullptr;
    // Each worker's counts when the last search was sent.
    std::map<const CSearchDeviceThread*, CWorkerCounts> countsAtSend;
    int nNextCommandPort;
    // First ports of the address workers, and those of removed workers, free again.
    std::map<std::string, int> startPorts;
    std::set<int> freePorts;
    bool bStarted = false;
    bool bStopped = false;
    bool bSearched = false;
    std::size_t nLeftOutLogged = 0;
    std::vector<CLocalInterface> interfaces;
    std::set<int> searchedInterfaces;
    std::vector<CInterfaceSend> sends;
    std::unique_ptr<CInterfaceMonitor> monitor;
    // The hand-off target this coordinator installed; 0 before the start.
    std::uint64_t nHandOffTarget = 0;
};

// The process-wide search, as the program drives it from its GUI thread; the coordinator
// itself for what it can tell (workers and their counters, the interfaces the queries left by).
CSearchCoordinator& ProcessCoordinator();
int StartSearch(CSearchDeviceManager& registry);
int StartSearch(CSearchDeviceManager& registry, const CSearchSettings& settings);
int SendSearch();
void StopSearch();
std::vector<CWorkerReport> SearchReport();
