// How long a stop takes: N workers blocked in their receives on loopback sockets (nothing is
// sent), all woken first and then told to exit one after the other as the coordinator's stop
// does, until every receive thread has left. The figure to quote is the time per N, which should stay under 100 ms.
#include "discovery/multicommand_thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Address workers on loopback ports the system picks, each blocked in its receive.
std::vector<std::unique_ptr<CSearchDeviceMultiCommandThead>> StartWorkers(int nWorkers)
{
    std::vector<std::unique_ptr<CSearchDeviceMultiCommandThead>> workers;
    for (int n = 0; n < nWorkers; ++n) {
        workers.push_back(std::make_unique<CSearchDeviceMultiCommandThead>());
        workers.back()->InitValue("127.0.0.1", 0, EPortRetry::Never);
        if (workers.back()->LocalEndpoint().port() == 0)
            return {};
    }
    std::this_thread::sleep_for(20ms);
    return workers;
}

void BM_StopWorkers(benchmark::State& state)
{
    double dWorstMs = 0;
    for (auto _ : state) {
        const auto workers = StartWorkers(static_cast<int>(state.range(0)));
        if (workers.empty()) {
            state.SkipWithError("no loopback socket");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (const auto& worker : workers)
            worker->WakeForStop();
        for (const auto& worker : workers)
            worker->ExitWorkThread();
        bool bAllLeft = true;
        for (const auto& worker : workers)
            bAllLeft = worker->WaitUntilThreadsLeft(1s) && bAllLeft;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!bAllLeft) {
            state.SkipWithError("a receive thread was still there a second after the stop");
            return;
        }
        state.SetIterationTime(took.count());
        dWorstMs = std::max(dWorstMs, took.count() * 1000);
    }
    state.counters["worst_ms"] = dWorstMs;
}

BENCHMARK(BM_StopWorkers)->Arg(1)->Arg(8)->Arg(64)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
