// velk-search: the device discovery as a command. It searches exactly as the program does,
// waits, prints the devices found and stops; standard error says why when it found nothing.
#include "diagnose.h"
#include "search_command.h"

#include "discovery/device_manager.h"
#include "discovery/privileged_start.h"
#include "discovery/protocol.h"
#include "discovery/search_coordinator.h"
#include "discovery/search_diagnosis.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    std::string strError;
    const auto command =
        ParseSearchCommand(std::vector<std::string>(argv + 1, argv + argc), std::getenv("VELK_SEARCH_LOG"), &strError);
    if (!command) {
        std::cerr << "velk-search: " << strError << "; " << UsageLine(SEARCH_PROGRAM) << std::endl;
        return 2;
    }
    if (command->bHelp) {
        std::cout << HelpText(SEARCH_PROGRAM) << std::flush;
        return 0;
    }
    if (command->bVersion) {
        std::cout << VersionText(SEARCH_PROGRAM) << std::endl;
        return 0;
    }
    // Port 67 is bound before any file or datagram is read; after it the process holds no
    // capability at all.
    if (!PrivilegedStart(&strError)) {
        std::cerr << "velk-search: " << strError << std::endl;
        return 1;
    }
    if (!command->strLogPath.empty() && !CanAppendToLog(command->strLogPath, &strError)) {
        std::cerr << "velk-search: " << strError << std::endl;
        return 2;
    }
    if (command->dWaitSeconds < SSDP_MSEARCH_MX_SECONDS) {
        std::cerr << "velk-search: note: devices may take up to " << SSDP_MSEARCH_MX_SECONDS
                  << " s to answer the SSDP search; a wait of " << command->dWaitSeconds << " s may miss them"
                  << std::endl;
    }
    CSearchSettings settings;
    settings.strLogPath = command->strLogPath;
    // Standard output carries the result; the log's echo goes to standard error.
    settings.pLogEcho = stderr;
    settings.nBroadcastSocket = TakeStartupSocket();

    CSearchDeviceManager& registry = CSearchDeviceManager::Instance();
    StartSearch(registry, settings);
    if (command->bDiagnose) {
        const int nExit = RunDiagnosis(command->bWaitGiven ? command->dWaitSeconds : DIAGNOSIS_WAIT_SECONDS);
        StopSearch();
        return nExit;
    }
    SendSearch();
    std::this_thread::sleep_for(std::chrono::duration<double>(command->dWaitSeconds));
    const std::vector<SearchDeviceInfo> devices = registry.Snapshot();
    std::cout << (command->bJson ? RenderJson(devices) : RenderTable(devices)) << std::flush;
    const std::vector<CWorkerReport> report = SearchReport();
    StopSearch();
    for (const CSearchCause& cause : DiagnoseSearch(GatherSearchFacts(report, !devices.empty())))
        std::cerr << "velk-search: " << cause.strLine << std::endl;
    return 0;
}
