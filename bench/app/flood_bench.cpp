// The main window on the headless desktop while the registry fills, fed through the search's
// hand-off as the workers feed it.
//
//   build/bin/app_flood_bench
//
// BM_UpdateWith5000Rows: one countdown tick (update and repaint) with 5000 rows shown and a
// new device to add; a frame is 16.7 ms.
// BM_FloodDuringCountdown/F: a thread hands in 60000 distinct valid answers a second for 10 s
// while the window counts down in real time. The GUI thread runs passes of its loop (due timers,
// messages, painting); a message posted at the start of a pass waits at most that pass, so the
// longest pass is the longest the window leaves the user waiting. F = 0: the flood starts with
// the countdown; F = 1: it starts after the first tick has listed a device.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/dravonel_dlg.h"
#include "controls/standard_list_ctrl.h"
#include "discovery/device_manager.h"
#include "discovery/handoff.h"
#include "platform/host/host_headless.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Twenty times the rate of the flood that made the window stall for seconds.
constexpr unsigned FLOOD_RATE = 60000;

const fs::path kResources = fs::path(VELK_SOURCE_DIR) / "app" / "resources";

SearchDeviceInfo Device(unsigned nNumber)
{
    SearchDeviceInfo device = MakeDeviceInfo();
    const std::string strIP = "10." + std::to_string(nNumber >> 16 & 255) + "." + std::to_string(nNumber >> 8 & 255) +
                              "." + std::to_string(nNumber & 255);
    CopyDeviceText(device.szID, "id-" + strIP);
    CopyDeviceText(device.szIP, strIP);
    CopyDeviceText(device.szHost, "disk-" + std::to_string(nNumber));
    CopyDeviceText(device.szProduct, "WIFI DISK");
    CopyDeviceText(device.szVendor, "VELK");
    device.nType = DEVICE_EVENT_ANSWER;
    return device;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long PeakResidentKib()
{
    std::ifstream status("/proc/self/status");
    for (std::string strLine; std::getline(status, strLine);) {
        if (strLine.starts_with("VmHWM:"))
            return std::stol(strLine.substr(6));
    }
    return -1;
}

// A data folder with the shipped English layout and the pictures, and the window on a headless
// desktop; its first countdown has started.
class CWindowBench {
public:
    CWindowBench()
    {
        char szTemplate[] = "/tmp/velk-flood-bench-XXXXXX";
        strFolder = mkdtemp(szTemplate);
        setenv("XDG_DATA_HOME", (strFolder + "/data").c_str(), 1);
        unsetenv("DISPLAY");
        const fs::path data = fs::path(strFolder) / "data" / "VELKSearchTools";
        fs::create_directories(data / "Picture");
        fs::copy_file(kResources / "layout" / "150.xml", data / "WndLayoutInfo.xml");
        for (const fs::directory_entry& entry : fs::directory_iterator(kResources / "pictures")) {
            const std::string strExtension = entry.path().extension().string();
            if (strExtension == ".png" || strExtension == ".bmp")
                fs::copy_file(entry.path(), data / "Picture" / entry.path().filename());
        }
        CSearchDeviceManager::Instance().Clear();
        pHost = std::make_unique<CHeadlessHost>();
        pWindow = std::make_unique<CDravonelDlg>();
        bOpen = pWindow->Create();
        pHost->PumpUntilIdle();
    }
    ~CWindowBench()
    {
        pWindow.reset();
        pHost.reset();
        CSearchDeviceManager::Instance().Clear();
        fs::remove_all(strFolder);
    }
    // Runs whatever is due after the clock moved on by the span; how long that took.
    double PassMs(std::chrono::milliseconds span)
    {
        const auto start = Clock::now();
        const double dCpu = ThreadCpuMs();
        pHost->AdvanceTime(span);
        pHost->PumpUntilIdle();
        dLastPassCpuMs = ThreadCpuMs() - dCpu;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    static double ThreadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    int Rows() const { return pWindow->GetDeviceList() ? pWindow->GetDeviceList()->GetItemCount() : -1; }

    std::string strFolder;
    std::unique_ptr<CHeadlessHost> pHost;
    std::unique_ptr<CDravonelDlg> pWindow;
    bool bOpen = false;
    // The GUI thread's CPU time in the last pass: the wall time less what other processes took.
    double dLastPassCpuMs = 0;
};

void BM_UpdateWith5000Rows(benchmark::State& state)
{
    CWindowBench bench;
    if (!bench.bOpen) {
        state.SkipWithError("the window did not open");
        return;
    }
    CSearchDeviceManager& registry = CSearchDeviceManager::Instance();
    unsigned nNext = 1;
    for (; nNext <= 5000; ++nNext)
        registry.AddOrMerge(Device(nNext));
    state.counters["first_fill_ms"] = bench.PassMs(std::chrono::milliseconds(kCountdownPeriod));
    double dWorst = 0;
    for (auto _ : state) {
        registry.AddOrMerge(Device(nNext++));
        const double dMs = bench.PassMs(std::chrono::milliseconds(kCountdownPeriod));
        dWorst = std::max(dWorst, dMs);
        state.SetIterationTime(dMs / 1000.0);
    }
    state.counters["rows"] = bench.Rows();
    state.counters["worst_ms"] = dWorst;
}

void BM_FloodDuringCountdown(benchmark::State& state)
{
    CWindowBench bench;
    if (!bench.bOpen) {
        state.SkipWithError("the window did not open");
        return;
    }
    CSearchDeviceManager& registry = CSearchDeviceManager::Instance();
    SetHandOffTarget(
        [&registry](const SearchDeviceInfo& record, int nPort) { return registry.OnDeviceEvent(record, nPort); });
    for (auto _ : state) {
        bench.pWindow->SendMessage(WM_COMMAND, IDC_REFRESH);
        // With a device listed at the first tick, the flood's rows all go in above a shown row.
        if (state.range(0) != 0) {
            registry.AddOrMerge(Device(0xFFFFFF));
            bench.PassMs(std::chrono::milliseconds(kCountdownPeriod));
        }
        std::atomic<bool> bFlooding{true};
        std::atomic<unsigned> nHandedIn{0};
        const double dCpu = ProcessCpuSeconds();
        // FLOOD_RATE answers a second, in steps of a millisecond, each a device not seen before.
        std::thread flood([&] {
            unsigned n = 1;
            for (auto next = Clock::now(); bFlooding; next += 1ms) {
                for (const unsigned nEnd = n + FLOOD_RATE / 1000; n < nEnd; ++n)
                    HandOff(Device(n), 67);
                nHandedIn = n - 1;
                std::this_thread::sleep_until(next);
            }
        });
        double dWorst = 0;
        double dWorstCpu = 0;
        const auto start = Clock::now();
        auto last = start;
        while (Clock::now() - start < 10500ms) {
            const auto now = Clock::now();
            dWorst = std::max(dWorst, bench.PassMs(std::chrono::duration_cast<std::chrono::milliseconds>(now - last)));
            dWorstCpu = std::max(dWorstCpu, bench.dLastPassCpuMs);
            last = now;
            if (Clock::now() - start >= 10s)
                bFlooding = false;
            std::this_thread::sleep_for(2ms);
        }
        bFlooding = false;
        flood.join();
        state.SetIterationTime(dWorst / 1000.0);
        state.counters["worst_pass_ms"] = dWorst;
        state.counters["worst_pass_cpu_ms"] = dWorstCpu;
        state.counters["answers"] = nHandedIn.load();
        state.counters["rows"] = bench.Rows();
        state.counters["cpu_s"] = ProcessCpuSeconds() - dCpu;
        state.counters["peak_rss_mb"] = static_cast<double>(PeakResidentKib()) / 1024.0;
    }
    SetHandOffTarget({});
}

// The first tick of a countdown fills the list; the eight after it update it.
BENCHMARK(BM_UpdateWith5000Rows)->UseManualTime()->Iterations(8)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodDuringCountdown)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
