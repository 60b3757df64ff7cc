// The registry of found devices: ordered by first appearance, filtered by vendor, merged by
// IP address, removed by identifier (and only from the device's own address), read by copy,
// held to DEVICE_LIMIT devices.
//
// The search workers only queue their events here; a thread of the registry merges them in
// batches, and every read or direct change first takes in what is queued, so each one sees
// all events handed in before it.
#pragma once

#include "discovery/device_info.h"
#include "discovery/device_store.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class CSearchDeviceManager {
public:
    // More than any network of these devices holds; a flood of invented ones stops here.
    static constexpr std::size_t DEVICE_LIMIT = 8192;
    // Events waiting for the merge; beyond it new events are dropped, so a flood the merge
    // cannot follow costs bounded memory.
    static constexpr std::size_t PENDING_LIMIT = 16384;

    CSearchDeviceManager();
    CSearchDeviceManager(const CSearchDeviceManager&) = delete;
    CSearchDeviceManager& operator=(const CSearchDeviceManager&) = delete;
    ~CSearchDeviceManager();

    // The process-wide registry, created on first call.
    static CSearchDeviceManager& Instance();

    // The hand-off target: queues kinds 1 and 2 of an accepted vendor (add or merge) and kind
    // 4 (removal of szID, obeyed only when szIP, the address it came from, is where that
    // device was found); others do nothing. Never waits for the merge.
    int OnDeviceEvent(const SearchDeviceInfo& record, int nPort);

    // Keeps a record of vendor "MERIX7" or "VELK" (any letter case): refreshes an identical
    // stored record, overwrites the one with the same szIP in place, or appends.
    void AddOrMerge(const SearchDeviceInfo& record);

    // Removes the first record whose szID equals the identifier.
    void RemoveById(const char* szID);

    // Empties the registry, with whatever is queued; a new search begins.
    void Clear();

    // A copy of every record in registry order.
    std::vector<SearchDeviceInfo> Snapshot() const;
    // How many records a snapshot would hold now, without copying them.
    std::size_t Count() const;

private:
    void Queue(const SearchDeviceInfo& record);
    // With mtxQueue held.
    void StartMerger();
    void MergeQueued();
    void MergeLoop();
    // With mtxDevices held: applies the queued events in the order they came.
    void TakeInQueue() const;
    void Apply(const SearchDeviceInfo& record) const;
    void ReportFull() const;

    // Lock order: mtxDevices, then mtxQueue. The workers take only mtxQueue.
    mutable std::mutex mtxDevices;
    mutable CDeviceStore store{DEVICE_LIMIT};
    mutable std::vector<SearchDeviceInfo> vecBatch;
    mutable bool bFullReported = false;

    mutable std::mutex mtxQueue;
    std::condition_variable cvQueue;
    mutable std::vector<SearchDeviceInfo> vecQueue;
    bool bOverflowReported = false;
    bool bStopping = false;
    std::thread merger;
};

// True when the vendor word, upper-cased, is exactly one of the two accepted words.
bool IsAcceptedVendor(const SearchDeviceInfo& record);
