// Bursts of answers from simulated devices in a private network, taken in by the search (workers,
// hand-off, registry) and, on the same ports with the same buffer request, by a plain reader
// that only receives and keeps the distinct datagrams: how many each one lists, how long the
// last one takes, and the CPU time each spends.
//
//   build/bin/discovery_burst_bench
//
// BM_SearchBurst/P/B: 5000 devices of protocol P (0 broadcast, 1 SSDP) answering within 50 ms,
// with the program's receive buffer request (B = 0) or with it capped at 212992 bytes (B = 1),
// the net.core.rmem_max of a stock system, which a network namespace cannot lower for itself.
// BM_DistinctFlood: 30000 distinct devices (half of each protocol) within 500 ms: what the
// registry holds and the process's peak resident memory.
#include "netlab.h"

#include "discovery/device_manager.h"
#include "discovery/protocol.h"
#include "discovery/search_coordinator.h"

#include <benchmark/benchmark.h>
#include <boost/asio/ip/address_v4.hpp>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>

namespace {

// The cap on every SO_RCVBUF request in this process, 0 for none.
std::atomic<int> nReceiveBufferCap{0};

} // namespace

// Stands in for the C library's setsockopt in this program, so that the search's own buffer
// request meets the cap a stock system's kernel would impose.
extern "C" int setsockopt(int nSocket, int nLevel, int nName, const void* pValue, socklen_t nLength)
{
    using Real = int (*)(int, int, int, const void*, socklen_t);
    static const Real pfnReal = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setsockopt"));
    const int nCap = nReceiveBufferCap.load();
    if (nCap > 0 && nLevel == SOL_SOCKET && nName == SO_RCVBUF && nLength == sizeof(int)) {
        const int nCapped = std::min(*static_cast<const int*>(pValue), nCap);
        return pfnReal(nSocket, nLevel, nName, &nCapped, nLength);
    }
    return pfnReal(nSocket, nLevel, nName, pValue, nLength);
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int BURST_DEVICES = 5000;
constexpr int FLOOD_DEVICES = 30000;
constexpr int STOCK_RMEM_MAX = 212992;
constexpr int READER_BUFFER_REQUEST = 1 << 20;
constexpr char SEARCH_ADDRESS[] = "10.213.0.1";
const char* const PROTOCOLS[] = {"broadcast", "ssdp"};

std::string Addresses(const char* szFirst, int nCount)
{
    const unsigned nBase = boost::asio::ip::make_address_v4(szFirst).to_uint();
    std::string list;
    for (int n = 0; n < nCount; ++n)
        list += (n ? "," : "") + boost::asio::ip::address_v4(nBase + static_cast<unsigned>(n)).to_string() + "/16";
    return list;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Datagrams the searching namespace dropped for want of receive buffer space.
long ReceiveBufferErrors()
{
    std::ifstream snmp("/proc/thread-self/net/snmp");
    std::string names, values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (!names.starts_with("Udp:"))
            continue;
        std::istringstream nameWords(names), valueWords(values);
        for (std::string name, value; nameWords >> name && valueWords >> value;) {
            if (name == "RcvbufErrors")
                return std::stol(value);
        }
    }
    return -1;
}

long StatusKib(const char* szField)
{
    std::ifstream status("/proc/self/status");
    for (std::string strLine; std::getline(status, strLine);) {
        if (strLine.starts_with(szField))
            return std::stol(strLine.substr(std::string(szField).size()));
    }
    return -1;
}

// Polls a count until it reaches nExpected or stops growing for the quiet time; the count and
// when it last grew.
std::pair<std::size_t, Clock::time_point> WaitForCount(const std::function<std::size_t()>& count, std::size_t nExpected,
                                                       Clock::time_point start,
                                                       std::chrono::milliseconds quiet = 1500ms)
{
    std::size_t nLast = 0;
    Clock::time_point grew = start;
    for (;;) {
        const std::size_t nNow = count();
        const auto now = Clock::now();
        if (nNow != nLast) {
            nLast = nNow;
            grew = now;
        }
        if (nNow >= nExpected || now - grew > quiet)
            return {nNow, grew};
        std::this_thread::sleep_for(20ms);
    }
}

// The minimal reader: the search's three sockets (broadcast port, SSDP port in the group, the
// command port on the search address), each drained by one thread that keeps distinct datagrams.
class CPlainReader {
public:
    CPlainReader()
    {
        nBroadcast = Open(INADDR_ANY, BROADCAST_LOCAL_PORT);
        const int bOn = 1;
        ::setsockopt(nBroadcast, SOL_SOCKET, SO_BROADCAST, &bOn, sizeof bOn);
        nGroup = Open(INADDR_ANY, SSDP_PORT);
        ip_mreq membership{};
        inet_pton(AF_INET, SSDP_GROUP, &membership.imr_multiaddr);
        ::setsockopt(nGroup, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
        in_addr local{};
        inet_pton(AF_INET, SEARCH_ADDRESS, &local);
        nCommand = Open(ntohl(local.s_addr), SSDP_FIRST_COMMAND_PORT);
        for (int nSocket : {nBroadcast, nGroup, nCommand})
            threads.emplace_back([this, nSocket] { ReceiveLoop(nSocket); });
    }
    CPlainReader(const CPlainReader&) = delete;
    CPlainReader& operator=(const CPlainReader&) = delete;
    ~CPlainReader()
    {
        for (int nSocket : {nBroadcast, nGroup, nCommand})
            shutdown(nSocket, SHUT_RDWR);
        for (std::thread& thread : threads)
            thread.join();
        for (int nSocket : {nBroadcast, nGroup, nCommand})
            close(nSocket);
    }

    void Search()
    {
        {
            std::lock_guard lock(mtx);
            seen.clear();
        }
        const auto query = BuildBroadcastQuery();
        SendTo(nBroadcast, query.data(), query.size(), "255.255.255.255", BROADCAST_DEVICE_PORT);
        SendTo(nGroup, SSDP_MSEARCH, SSDP_MSEARCH_SIZE, SSDP_GROUP, SSDP_PORT);
        SendTo(nCommand, SSDP_MSEARCH, SSDP_MSEARCH_SIZE, SSDP_GROUP, SSDP_PORT);
    }
    std::size_t Count()
    {
        std::lock_guard lock(mtx);
        return seen.size();
    }

private:
    static int Open(in_addr_t nAddress, int nPort)
    {
        const int nSocket = socket(AF_INET, SOCK_DGRAM, 0);
        ::setsockopt(nSocket, SOL_SOCKET, SO_RCVBUF, &READER_BUFFER_REQUEST, sizeof READER_BUFFER_REQUEST);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(nPort));
        address.sin_addr.s_addr = htonl(nAddress);
        if (bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("plain reader: port " + std::to_string(nPort) + " is taken");
        return nSocket;
    }
    static void SendTo(int nSocket, const void* pData, std::size_t nSize, const char* szTo, int nPort)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(nPort));
        inet_pton(AF_INET, szTo, &to.sin_addr);
        sendto(nSocket, pData, nSize, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void ReceiveLoop(int nSocket)
    {
        char buffer[2048];
        for (;;) {
            const ssize_t nReceived = recv(nSocket, buffer, sizeof buffer, 0);
            if (nReceived <= 0)
                return;
            std::string datagram(buffer, static_cast<std::size_t>(nReceived));
            if (datagram == SSDP_MSEARCH)
                continue; // our own query, looped back by the group
            std::lock_guard lock(mtx);
            seen.insert(std::move(datagram));
        }
    }

    int nBroadcast = -1, nGroup = -1, nCommand = -1;
    std::vector<std::thread> threads;
    std::mutex mtx;
    std::unordered_set<std::string> seen;
};

struct CRun {
    double dListed = 0;
    double dMsToLast = 0;
    double dCpuMs = 0;
};

// Runs the iterations against one taker: search, wait for the count, note time and CPU.
template <typename Search, typename Count>
CRun Measure(int nIterations, std::size_t nExpected, Search search, Count count)
{
    CRun total;
    for (int n = 0; n < nIterations; ++n) {
        const double dCpu = ProcessCpuSeconds();
        const auto start = Clock::now();
        search();
        const auto [nListed, last] = WaitForCount(count, nExpected, start);
        total.dCpuMs += (ProcessCpuSeconds() - dCpu) * 1000.0;
        total.dListed += static_cast<double>(nListed);
        total.dMsToLast += std::chrono::duration<double, std::milli>(last - start).count();
        // Late copies of the answers must not fall into the next search.
        std::this_thread::sleep_for(300ms);
    }
    return {total.dListed / nIterations, total.dMsToLast / nIterations, total.dCpuMs / nIterations};
}

// The devices' addresses go in parts of at most 5000, one interface each, since one argument
// of a program may not exceed 128 KiB.
std::unique_ptr<netlab::Lab> MakeLab(int nDevices, std::string& strReason)
{
    std::vector<std::string> attachments = {std::string("search:a:") + SEARCH_ADDRESS + "/16", "dev:a:10.213.0.2/16"};
    const unsigned nFirst = boost::asio::ip::make_address_v4("10.213.16.1").to_uint();
    for (int nDone = 0; nDone < nDevices; nDone += 5000) {
        const std::string strFirst = boost::asio::ip::address_v4(nFirst + static_cast<unsigned>(nDone)).to_string();
        attachments.push_back("dev:a:" + Addresses(strFirst.c_str(), std::min(5000, nDevices - nDone)));
    }
    return netlab::Lab::Create(attachments, &strReason);
}

void BM_SearchBurst(benchmark::State& state)
{
    const std::string protocol = PROTOCOLS[state.range(0)];
    const bool bCapped = state.range(1) != 0;
    std::string strReason;
    const auto lab = MakeLab(BURST_DEVICES, strReason);
    if (!lab) {
        state.SkipWithError(("no private network: " + strReason).c_str());
        return;
    }
    const auto device =
        lab->Spawn("dev", {std::string(VELK_BIN_DIR) + "/velk-fake-device", "--spread", "50", "--rate", "0", "--count",
                           std::to_string(BURST_DEVICES), "--device", "id=d,ip=10.213.16.1,via=" + protocol});
    if (device->ReadLine(10s) != std::optional<std::string>("ready")) {
        state.SkipWithError("velk-fake-device did not start");
        return;
    }
    netlab::Lab::Inside inside(*lab, "search");
    nReceiveBufferCap = bCapped ? STOCK_RMEM_MAX : 0;
    const int nIterations = static_cast<int>(state.max_iterations);
    const long nDropsBefore = ReceiveBufferErrors();
    CRun search;
    {
        CSearchDeviceManager registry;
        CSearchCoordinator coordinator;
        coordinator.StartSearch(registry);
        search = Measure(
            nIterations, BURST_DEVICES,
            [&] {
                registry.Clear();
                coordinator.SendSearch();
            },
            [&] { return registry.Count(); });
        coordinator.StopSearch();
    }
    const long nDropsBetween = ReceiveBufferErrors();
    CRun plain;
    {
        CPlainReader reader;
        plain = Measure(
            nIterations, BURST_DEVICES, [&] { reader.Search(); }, [&] { return reader.Count(); });
    }
    nReceiveBufferCap = 0;
    for (auto _ : state)
        state.SetIterationTime(search.dMsToLast / 1000.0);
    state.counters["devices"] = BURST_DEVICES;
    state.counters["listed"] = search.dListed;
    state.counters["plain_listed"] = plain.dListed;
    state.counters["ms_to_last"] = search.dMsToLast;
    state.counters["plain_ms_to_last"] = plain.dMsToLast;
    state.counters["cpu_ms"] = search.dCpuMs;
    state.counters["plain_cpu_ms"] = plain.dCpuMs;
    state.counters["cpu_ratio"] = plain.dCpuMs > 0 ? search.dCpuMs / plain.dCpuMs : 0;
    state.counters["drops"] = static_cast<double>(nDropsBetween - nDropsBefore);
    state.counters["plain_drops"] = static_cast<double>(ReceiveBufferErrors() - nDropsBetween);
    state.SetLabel(protocol + (bCapped ? " rcvbuf<=208KiB" : " rcvbuf default"));
}

void BM_DistinctFlood(benchmark::State& state)
{
    std::string strReason;
    const auto lab = MakeLab(FLOOD_DEVICES, strReason);
    if (!lab) {
        state.SkipWithError(("no private network: " + strReason).c_str());
        return;
    }
    const std::string strHalf = std::to_string(FLOOD_DEVICES / 2);
    const std::string strSecondHalf =
        boost::asio::ip::address_v4(boost::asio::ip::make_address_v4("10.213.16.1").to_uint() + FLOOD_DEVICES / 2)
            .to_string();
    const auto device = lab->Spawn("dev", {std::string(VELK_BIN_DIR) + "/velk-fake-device", "--spread", "500", "--rate",
                                           "0", "--count", strHalf, "--device", "id=b,ip=10.213.16.1,via=broadcast",
                                           "--device", "id=s,ip=" + strSecondHalf + ",via=ssdp"});
    if (device->ReadLine(20s) != std::optional<std::string>("ready")) {
        state.SkipWithError("velk-fake-device did not start");
        return;
    }
    netlab::Lab::Inside inside(*lab, "search");
    // The peak from here on, not the one the set-up left.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long nResidentBefore = StatusKib("VmRSS:");
    CRun search;
    {
        CSearchDeviceManager registry;
        CSearchCoordinator coordinator;
        coordinator.StartSearch(registry);
        search = Measure(
            static_cast<int>(state.max_iterations), FLOOD_DEVICES,
            [&] {
                registry.Clear();
                coordinator.SendSearch();
            },
            [&] { return registry.Count(); });
        coordinator.StopSearch();
    }
    for (auto _ : state)
        state.SetIterationTime(search.dMsToLast / 1000.0);
    state.counters["answers"] = FLOOD_DEVICES;
    state.counters["listed"] = search.dListed;
    state.counters["ms_to_last_change"] = search.dMsToLast;
    state.counters["cpu_ms"] = search.dCpuMs;
    state.counters["rss_before_mb"] = static_cast<double>(nResidentBefore) / 1024.0;
    state.counters["peak_rss_mb"] = static_cast<double>(StatusKib("VmHWM:")) / 1024.0;
}

BENCHMARK(BM_SearchBurst)->ArgsProduct({{0, 1}, {0, 1}})->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctFlood)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
