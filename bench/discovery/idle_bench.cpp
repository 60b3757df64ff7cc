// The search at rest in a private network with two links: how often its threads (receive
// threads and the interface monitor) wake up per second once the answers are in and nothing
// changes. The figure to quote is wakeups_per_s, which should be 0.
#include "netlab.h"

#include "discovery/device_manager.h"
#include "discovery/search_coordinator.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Context switches of every thread of this process but the calling one.
long OtherThreadsSwitches()
{
    long nTotal = 0;
    const std::string strSelf = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == strSelf)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string strLine; std::getline(status, strLine);) {
            if (strLine.find("ctxt_switches:") != std::string::npos)
                nTotal += std::stol(strLine.substr(strLine.find(':') + 1));
        }
    }
    return nTotal;
}

void BM_IdleSearch(benchmark::State& state)
{
    std::string strReason;
    const auto lab =
        netlab::Lab::Create({"search:a:10.213.0.1/16", "search:b:10.214.0.1/16", "dev:a:10.213.0.2/16"}, &strReason);
    if (!lab) {
        state.SkipWithError(("no private network: " + strReason).c_str());
        return;
    }
    netlab::Lab::Inside inside(*lab, "search");
    CSearchDeviceManager registry;
    CSearchCoordinator coordinator;
    coordinator.StartSearch(registry);
    coordinator.SendSearch();
    std::this_thread::sleep_for(1s);
    double dWakeups = 0;
    for (auto _ : state) {
        const long nBefore = OtherThreadsSwitches();
        std::this_thread::sleep_for(5s);
        dWakeups += static_cast<double>(OtherThreadsSwitches() - nBefore) / 5.0;
    }
    state.counters["threads"] = static_cast<double>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
    state.counters["wakeups_per_s"] = dWakeups / static_cast<double>(state.iterations());
    coordinator.StopSearch();
}

BENCHMARK(BM_IdleSearch)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
