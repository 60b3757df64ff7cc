/*
 * Runs the device search for one process. StartSearch creates the broadcast and multicast role
 * workers, installs the registry as the hand-off target and starts the interface monitor; each
 * read of the interfaces then brings the command workers, one per local address, into line through
 * RescanLocked. SendSearch snapshots every worker's counters and sends the queries out of each
 * interface and from each command worker, and Report subtracts that snapshot. All shared state
 * sits under mtx; Rescan, SendSearch and OnInterfacesChanged read the interfaces before taking it.
 * StopSearch is final, since bStopped is never cleared.
 */
#include "discovery/search_coordinator.h"

#include "discovery/broadcast_thread.h"
#include "discovery/handoff.h"
#include "discovery/interface_monitor.h"
#include "discovery/multicast_thread.h"
#include "discovery/multicommand_thread.h"
#include "discovery/search_thread.h"
#include "log/log_system.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

// One budget for all workers together in StopSearch, not a limit for each worker.
constexpr std::chrono::milliseconds STOP_LIMIT{500};

// Descriptors an address worker holds: its socket and its I/O context's three.
constexpr std::size_t WORKER_DESCRIPTORS = 4;
// Descriptors kept free for everything else: reading the interfaces, the log, the program.
constexpr std::size_t DESCRIPTOR_RESERVE = 24;

// How many more descriptors the process may open; nothing when that cannot be told.
std::optional<std::size_t> DescriptorsLeft()
{
    // An unlimited or unreadable limit gives no answer, and RescanLocked then treats descriptors
    // as plentiful.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::error_code ec;
    std::size_t nOpen = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++nOpen;
    if (ec)
        return std::nullopt;
    // Uses the soft limit: with 1024 allowed and 1000 open, 24 are left; more open than allowed
    // gives 0 rather than wrapping around.
    return limit.rlim_cur > nOpen ? limit.rlim_cur - nOpen : 0;
}

// The addresses that get a worker: the first nMax by interface order.
std::vector<std::string> SearchedAddresses(const std::vector<CLocalInterface>& interfaces, std::size_t nMax,
                                           std::size_t* pLeftOut)
{
    std::vector<std::string> list;
    *pLeftOut = 0;
    for (const CLocalInterface& local : interfaces) {
        for (const auto& address : local.addresses) {
            // Addresses past nMax are counted into *pLeftOut so the caller can log them: with nMax
            // 2 and interfaces holding 3 and 1 addresses, the first two are kept and *pLeftOut is
            // 2.
            if (list.size() < nMax)
                list.push_back(address.to_string());
            else
                ++*pLeftOut;
        }
    }
    return list;
}

} // namespace

// nNextCommandPort reads settings after the move; this works because settings is declared before
// it, so it is initialised first.
CSearchCoordinator::CSearchCoordinator(CSearchSettings newSettings)
    : settings(std::move(newSettings)), nNextCommandPort(settings.nFirstCommandPort)
{ }

CSearchCoordinator::~CSearchCoordinator()
{
    // A running search is stopped first, so every worker has been told to exit before the table is
    // torn down.
    if (bStarted && !bStopped)
        StopSearch();
    // The monitor is released before the workers; its callback captures this coordinator.
    monitor.reset();
    for (WorkerEntry& entry : workerTable) {
        // A worker whose thread is somehow still inside it is left alive rather than freed
        // under that thread.
        if (!entry.second->WaitUntilThreadsLeft(std::chrono::milliseconds(0)))
            new std::shared_ptr<CSearchDeviceThread>(std::move(entry.second));
    }
    workerTable.clear();
    // Another coordinator may have installed its own since; that one stays.
    if (nHandOffTarget != 0)
        ClearHandOffTarget(nHandOffTarget);
}

// New settings apply only before the first start, and they reset the command-port counter too.
// After the start, a socket passed in is closed here because no worker will adopt it, and it would
// otherwise stay open holding the port.
int CSearchCoordinator::StartSearch(CSearchDeviceManager& registry, const CSearchSettings& newSettings)
{
    {
        std::lock_guard lock(mtx);
        if (!bStarted) {
            settings = newSettings;
            nNextCommandPort = settings.nFirstCommandPort;
        } else if (newSettings.nBroadcastSocket >= 0) {
            close(newSettings.nBroadcastSocket);
        }
    }
    return StartSearch(registry);
}

int CSearchCoordinator::StartSearch(CSearchDeviceManager& registry)
{
    {
        std::lock_guard lock(mtx);
        // bStarted is set at once and never cleared, so any later call returns 0 without touching
        // anything, even after StopSearch.
        if (bStarted)
            return 0;
        bStarted = true;
        CLogSystem::Reset();
        if (!settings.strLogPath.empty())
            CLogSystem::Enable(settings.strLogPath.c_str(), settings.pLogEcho);
        // The returned id lets the destructor clear only this coordinator's target. The lambda
        // holds the registry by reference, so the registry must outlive the search.
        nHandOffTarget = SetHandOffTarget(
            [&registry](const SearchDeviceInfo& record, int nPort) { return registry.OnDeviceEvent(record, nPort); });
        // Without resources for a worker the search goes on with the others.
        pBroadcast = StartRoleWorker<CSearchDeviceBroadcastThread>(settings.nBroadcastPort, settings.nBroadcastSocket);
        // StartRoleWorker takes the socket by reference and sets it to -1, so a named variable
        // holding -1 is needed; the multicast worker binds its own port.
        int nNoSocket = -1;
        pMulticast = StartRoleWorker<CSearchDeviceMulticastThread>(settings.nMulticastPort, nNoSocket);
        // Subscribed before the first look, no change can fall between the two.
        auto newMonitor = std::make_unique<CInterfaceMonitor>([this] { OnInterfacesChanged(); });
        std::string strError;
        // A monitor that cannot start is dropped; changes are then only picked up by the rescans
        // of later SendSearch calls.
        if (newMonitor->Start(&strError))
            monitor = std::move(newMonitor);
        else
            CLogSystem::Write("Follow Local IP Changes Error : %s   ", strError.c_str());
        // When the interfaces cannot be read, the table holds only the role workers until a later
        // read succeeds.
        if (const auto read = ReadInterfaces()) {
            interfaces = *read;
            if (pMulticast)
                pMulticast->FollowInterfaces(interfaces);
            RescanLocked(interfaces, nullptr);
        }
    }
    return 0;
}

template <typename Worker>
Worker* CSearchCoordinator::StartRoleWorker(int nPort, int& nSocket)
{
    try {
        auto worker = std::make_shared<Worker>();
        Worker* pWorker = worker.get();
        // std::exchange leaves -1 in the caller's variable, so settings.nBroadcastSocket no longer
        // names a socket the worker now owns.
        worker->AdoptSocket(std::exchange(nSocket, -1));
        // Role workers never move to another port: answers to the broadcast query arrive at the
        // broadcast port only.
        worker->InitValue(nullptr, nPort, EPortRetry::Never);
        // The empty address key keeps RescanLocked from ever removing a role worker.
        workerTable.emplace_back(std::string(), std::move(worker));
        return pWorker;
    } catch (const std::exception& e) {
        CLogSystem::Write("SendThread %d : Skip Search Device Work Thread : %s  ", nPort, e.what());
        return nullptr;
    }
}

// Any exception from ListLocalInterfaces becomes nullopt, which every caller treats as "keep the
// previous interfaces".
std::optional<std::vector<CLocalInterface>> CSearchCoordinator::ReadInterfaces()
{
    CLogSystem::Write("Get Current Local IP Info ");
    try {
        std::vector<CLocalInterface> list = ListLocalInterfaces();
        for (const CLocalInterface& local : list) {
            for (const auto& address : local.addresses)
                CLogSystem::Write("Get Current Local IP, IP = %s  ", address.to_string().c_str());
        }
        return list;
    } catch (const std::exception& e) {
        CLogSystem::Write("Add To Mulitcast Group Error : %s   ", e.what());
        return std::nullopt;
    }
}

void CSearchCoordinator::GetLocalIPv4Addresses(std::vector<std::string>& list)
{
    std::size_t nLeftOut = 0;
    // SIZE_MAX as the limit keeps every address, and the left-out count is discarded; unreadable
    // interfaces give an empty list. No coordinator state is read or changed.
    list = SearchedAddresses(ReadInterfaces().value_or(std::vector<CLocalInterface>()), static_cast<std::size_t>(-1),
                             &nLeftOut);
}

void CSearchCoordinator::Rescan()
{
    // The interfaces are listed and logged before mtx is taken, so the lock is not held during
    // those system calls.
    const auto read = ReadInterfaces();
    std::lock_guard lock(mtx);
    if (read) {
        interfaces = *read;
        RescanLocked(interfaces, nullptr);
    }
}

// The caller must hold mtx. pCreated, when given, collects the new command workers so
// OnInterfacesChanged can send from just those.
void CSearchCoordinator::RescanLocked(const std::vector<CLocalInterface>& interfaces,
                                      std::vector<std::shared_ptr<CSearchDeviceThread>>* pCreated)
{
    std::size_t nLeftOut = 0;
    const std::vector<std::string> addresses = SearchedAddresses(interfaces, settings.nMaxAddresses, &nLeftOut);
    // The overflow is logged only when its size changes, so repeated rescans with the same
    // overflow write nothing; a return to 0 resets it silently.
    if (nLeftOut != 0 && nLeftOut != nLeftOutLogged) {
        CLogSystem::Write("Get Current Local IP, %zu addresses searched, %zu more left out  ", addresses.size(),
                          nLeftOut);
    }
    nLeftOutLogged = nLeftOut;
    // Workers of addresses that went away end here, their threads and sockets with them.
    std::erase_if(workerTable, [&](const WorkerEntry& entry) {
        // Role workers have an empty key and so are never gone.
        const bool bGone =
            !entry.first.empty() && std::find(addresses.begin(), addresses.end(), entry.first) == addresses.end();
        if (bGone) {
            CLogSystem::Write("SendThread %d : Remove Search Device Work Thread, strIP : %s  ", entry.second->GetPort(),
                              entry.first.c_str());
            // Its port goes to the next new address, so that addresses that come and go do
            // not walk the ports up.
            freePorts.insert(startPorts[entry.first]);
            startPorts.erase(entry.first);
        }
        return bGone;
    });
    std::optional<std::size_t> nLeft;
    std::size_t nSkipped = 0;
    for (const std::string& strAddress : addresses) {
        const bool bKnown = std::any_of(workerTable.begin(), workerTable.end(),
                                        [&](const WorkerEntry& entry) { return entry.first == strAddress; });
        if (bKnown)
            continue;
        // Near the limit of open files, a worker would take what the search itself needs.
        if (!nLeft)
            nLeft = DescriptorsLeft().value_or(static_cast<std::size_t>(-1));
        // Each new worker needs 28 free: with 40 left, four pass (at 40, 36, 32 and 28) and the
        // fifth is skipped at 24. The count is lowered even when the worker then fails to start.
        if (*nLeft < DESCRIPTOR_RESERVE + WORKER_DESCRIPTORS) {
            ++nSkipped;
            continue;
        }
        *nLeft -= WORKER_DESCRIPTORS;
        // A null worker leaves the address unknown, so the next rescan tries it again.
        if (auto worker = CreateCommandWorker(strAddress)) {
            workerTable.emplace_back(strAddress, worker);
            if (pCreated)
                pCreated->push_back(std::move(worker));
        }
    }
    if (nSkipped != 0) {
        CLogSystem::Write("Skip Search Device Work Thread for %zu addresses : too many open files  ", nSkipped);
    }
}

std::shared_ptr<CSearchDeviceThread> CSearchCoordinator::CreateCommandWorker(const std::string& strAddress)
{
    // A freed port is preferred over a fresh one, the smallest first since std::set is ordered.
    const bool bReused = !freePorts.empty();
    const int nStartPort = bReused ? *freePorts.begin() : nNextCommandPort;
    std::string strError = "no socket";
    try {
        auto worker = std::make_shared<CSearchDeviceMultiCommandThead>();
        worker->InitValue(strAddress.c_str(), nStartPort, EPortRetry::NextPorts);
        // Port 0 means no port from nStartPort on could be bound; only on success is the free port
        // used up or the counter advanced, so a failed address consumes nothing.
        if (worker->LocalEndpoint().port() != 0) {
            if (bReused)
                freePorts.erase(freePorts.begin());
            else
                nNextCommandPort += SSDP_COMMAND_PORT_STEP;
            // The start port, not the one actually bound, is recorded, so removal frees the same
            // block. Fresh blocks are 20 apart: 1530, 1550, 1570.
            startPorts[strAddress] = nStartPort;
            return worker;
        }
    } catch (const std::exception& e) {
        strError = e.what();
    }
    // Reached on an exception or when no port was bound; strError keeps its initial text for the
    // latter.
    CLogSystem::Write("SendThread %d : Skip Search Device Work Thread, strIP : %s : %s  ", nStartPort,
                      strAddress.c_str(), strError.c_str());
    return nullptr;
}

void CSearchCoordinator::SendOn(const CLocalInterface& local, const std::uint8_t* query)
{
    // Each send's result is kept for InterfaceSends. An interface that can do neither is still
    // marked searched, so OnInterfacesChanged does not retry it.
    if (pBroadcast && local.CanBroadcast())
        sends.push_back(pBroadcast->SendOn(query, local));
    if (pMulticast && local.CanMulticast())
        sends.push_back(pMulticast->SendOn(local));
    searchedInterfaces.insert(local.nIndex);
}

int CSearchCoordinator::SendSearch()
{
    // Unreadable, the interfaces of the last search are kept, with their workers.
    const auto read = ReadInterfaces();
    // Checked after the read, so a search stopped in the meantime sends nothing.
    std::lock_guard lock(mtx);
    if (!bStarted || bStopped)
        return 0;
    CLogSystem::Write("SendMessage : pdhcp is NULL ");
    // Built once and shared by every send of this search.
    const auto query = BuildBroadcastQuery();
    if (read) {
        interfaces = *read;
        RescanLocked(interfaces, nullptr);
        if (pMulticast)
            pMulticast->FollowInterfaces(interfaces);
    }
    // Cleared so that InterfaceSends, Report and OnInterfacesChanged speak of this search only.
    sends.clear();
    searchedInterfaces.clear();
    countsAtSend.clear();
    for (WorkerEntry& entry : workerTable) {
        // The snapshot follows RescanLocked, so removed workers drop out and new ones count from
        // this moment.
        countsAtSend[entry.second.get()] = entry.second->Counts();
        entry.second->ClearLastInfo();
    }
    for (const CLocalInterface& local : interfaces)
        SendOn(local, query.data());
    for (WorkerEntry& entry : workerTable) {
        // Role workers are skipped because SendOn has already sent from them on each interface.
        if (entry.second.get() != pBroadcast && entry.second.get() != pMulticast)
            entry.second->SendSearchCommand(query.data());
    }
    // From here on, interface changes trigger sends as well as rescans.
    bSearched = true;
    return 0;
}

void CSearchCoordinator::OnInterfacesChanged()
{
    const auto read = ReadInterfaces();
    std::lock_guard lock(mtx);
    // Changes before the start, after the stop, or with unreadable interfaces are ignored.
    if (!bStarted || bStopped || !read)
        return;
    interfaces = *read;
    std::vector<std::shared_ptr<CSearchDeviceThread>> created;
    RescanLocked(interfaces, &created);
    if (pMulticast)
        pMulticast->FollowInterfaces(interfaces);
    std::set<int> present;
    for (const CLocalInterface& local : interfaces)
        present.insert(local.nIndex);
    // Indexes of vanished interfaces are forgotten, so an interface that returns under the same
    // index is searched again.
    std::erase_if(searchedInterfaces, [&](int nIndex) { return !present.count(nIndex); });
    // Before the first SendSearch, only workers and group memberships are updated; nothing is
    // sent.
    if (!bSearched)
        return;
    // A search under way reaches what appeared as if it had been there from the start.
    const auto query = BuildBroadcastQuery();
    // Only the workers created by this change send; the older ones already sent for this search.
    for (const auto& worker : created)
        worker->SendSearchCommand(query.data());
    // Interfaces already searched are skipped, so each gets one set of queries per search.
    for (const CLocalInterface& local : interfaces) {
        if (!searchedInterfaces.count(local.nIndex))
            SendOn(local, query.data());
    }
}

void CSearchCoordinator::StopSearch()
{
    {
        std::lock_guard lock(mtx);
        if (!bStarted || bStopped)
            return;
        // Set under the lock before any teardown, so SendSearch and OnInterfacesChanged return
        // early from here on.
        bStopped = true;
    }
    // Outside the lock: the monitor's thread may be waiting for it.
    if (monitor)
        monitor->Stop();
    // mtx is taken again only once the monitor can no longer call OnInterfacesChanged.
    std::lock_guard lock(mtx);
    // Every worker is woken in one pass and told to exit in a second, before any wait begins, so
    // their shutdowns overlap.
    for (WorkerEntry& entry : workerTable)
        entry.second->WakeForStop();
    for (WorkerEntry& entry : workerTable)
        entry.second->ExitWorkThread();
    // One deadline for all: if the first worker takes 400 ms, the rest share 100 ms, and once it
    // has passed each remaining wait gets 0 ms rather than a negative time.
    const auto deadline = std::chrono::steady_clock::now() + STOP_LIMIT;
    for (WorkerEntry& entry : workerTable) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        entry.second->WaitUntilThreadsLeft(std::max(left, std::chrono::milliseconds(0)));
    }
    // Written even when some thread has not left in time, since the wait results are not checked.
    CLogSystem::WriteExitMarker();
}

std::vector<CSearchCoordinator::WorkerEntry> CSearchCoordinator::WorkerTable() const
{
    std::lock_guard lock(mtx);
    // A copy, so callers can look at the workers without holding mtx; the shared pointers keep
    // them alive meanwhile.
    return workerTable;
}

std::vector<CInterfaceSend> CSearchCoordinator::InterfaceSends() const
{
    std::lock_guard lock(mtx);
    return sends;
}

std::vector<CWorkerReport> CSearchCoordinator::Report() const
{
    std::lock_guard lock(mtx);
    std::vector<CWorkerReport> report;
    for (const WorkerEntry& worker : workerTable) {
        CWorkerReport entry;
        // The role is told by comparing pointers with the two role workers.
        entry.strKind = worker.second.get() == pBroadcast   ? "broadcast"
                        : worker.second.get() == pMulticast ? "multicast"
                                                            : "command";
        entry.strAddress = worker.first;
        entry.nPort = worker.second->GetPort();
        entry.bHasSocket = worker.second->LocalEndpoint().port() != 0;
        entry.nBindError = worker.second->BindError();
        entry.counts = worker.second->Counts();
        // A worker created after the last SendSearch has no snapshot and reports its full counts,
        // which all fall after that send anyway. For example, nSent 12 now and 8 at the send gives
        // 4.
        if (const auto before = countsAtSend.find(worker.second.get()); before != countsAtSend.end()) {
            entry.counts.nReceived -= before->second.nReceived;
            entry.counts.nAccepted -= before->second.nAccepted;
            entry.counts.nRefused -= before->second.nRefused;
            entry.counts.nSent -= before->second.nSent;
            entry.counts.nSendFailed -= before->second.nSendFailed;
        }
        report.push_back(entry);
    }
    return report;
}

CSearchCoordinator& ProcessCoordinator()
{
    // Built on first use and destroyed at exit, when its destructor stops a search still running.
    static CSearchCoordinator coordinator;
    return coordinator;
}

int StartSearch(CSearchDeviceManager& registry) { return ProcessCoordinator().StartSearch(registry); }

int StartSearch(CSearchDeviceManager& registry, const CSearchSettings& settings)
{
    return ProcessCoordinator().StartSearch(registry, settings);
}

int SendSearch() { return ProcessCoordinator().SendSearch(); }

void StopSearch() { ProcessCoordinator().StopSearch(); }

std::vector<CWorkerReport> SearchReport() { return ProcessCoordinator().Report(); }
