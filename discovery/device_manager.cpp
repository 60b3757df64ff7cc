/*
 * Keeps the process-wide device registry behind two locks. Producers only append events to
 * vecQueue under mtxQueue, and every method that touches the store holds mtxDevices and first
 * drains the queue through TakeInQueue. The first queued event starts the merger thread. The
 * merger sleeps until the queue has an event, waits a short gather time and then drains it. Reads
 * and direct changes also drain, so they never act on a store older than the events already
 * queued. The destructor sets bStopping and joins the merger; events still queued then are not
 * applied.
 */
#include "discovery/device_manager.h"

#include "discovery/protocol.h"
#include "log/log_system.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Two milliseconds between waking and draining, so a burst is taken in as one batch.
constexpr std::chrono::milliseconds MERGE_GATHER_TIME{2};

} // namespace

bool IsAcceptedVendor(const SearchDeviceInfo& record)
{
    // A zero-filled copy of at most DEVICE_TEXT_SIZE - 1 characters, upper-cased in place; only
    // ASCII a to z change, so "Velk" matches, and other bytes stay as they are.
    char szVendor[DEVICE_TEXT_SIZE];
    CopyDeviceText(szVendor, DeviceText(record.szVendor));
    for (char& c : szVendor) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    const std::string_view vendor = DeviceText(szVendor);
    return vendor == VENDOR_MERIX7 || vendor == VENDOR_VELK;
}

CSearchDeviceManager& CSearchDeviceManager::Instance()
{
    // As a function-local static, it is constructed once even when first called from several
    // threads, and its destructor runs at exit and joins the merger.
    static CSearchDeviceManager registry;
    return registry;
}

CSearchDeviceManager::CSearchDeviceManager() = default;

CSearchDeviceManager::~CSearchDeviceManager()
{
    {
        std::lock_guard lock(mtxQueue);
        // Set under mtxQueue so the wait in MergeLoop cannot miss it; Queue refuses new events
        // once it is true.
        bStopping = true;
    }
    cvQueue.notify_one();
    if (merger.joinable())
        merger.join();
}

int CSearchDeviceManager::OnDeviceEvent(const SearchDeviceInfo& record, int /*nPort*/)
{
    switch (record.nType) {
    case DEVICE_EVENT_ANSWER:
    case DEVICE_EVENT_ALIVE:
        if (IsAcceptedVendor(record))
            Queue(record);
        break;
    // Removals skip the vendor check; Apply obeys one only when its szID matches the record stored
    // at its szIP.
    case DEVICE_EVENT_BYEBYE: Queue(record); break;
    default: break;
    }
    return 0;
}

void CSearchDeviceManager::Queue(const SearchDeviceInfo& record)
{
    std::unique_lock lock(mtxQueue);
    if (bStopping)
        return;
    // A full queue drops the event, and the log line is written once until Clear resets
    // bOverflowReported.
    if (vecQueue.size() >= PENDING_LIMIT) {
        if (!bOverflowReported) {
            bOverflowReported = true;
            CLogSystem::Write("Registry : more than %zu answers wait, later ones are dropped  ", PENDING_LIMIT);
        }
        return;
    }
    // Only the event that makes the queue non-empty notifies, since the merger waits only while
    // the queue is empty.
    const bool bWake = vecQueue.empty();
    vecQueue.push_back(record);
    // The merger is started on first need under mtxQueue, so two producers cannot both start it.
    if (!merger.joinable())
        StartMerger();
    // Notifying after the unlock spares the merger from waking into a held lock.
    lock.unlock();
    if (bWake)
        cvQueue.notify_one();
}

void CSearchDeviceManager::StartMerger()
{
    try {
        // When the thread cannot be created, merger stays unjoinable, so the next call to Queue
        // tries again.
        merger = std::thread([this] { MergeLoop(); });
    } catch (const std::system_error& e) {
        // The queue stays bounded, and every read still takes it in.
        CLogSystem::Write("Registry : Start Merge Thread Error : %s  ", e.what());
    }
}

void CSearchDeviceManager::MergeLoop()
{
    for (;;) {
        {
            std::unique_lock lock(mtxQueue);
            cvQueue.wait(lock, [this] { return bStopping || !vecQueue.empty(); });
            if (bStopping)
                return;
        }
        // A burst arrives as thousands of answers within milliseconds: letting them gather
        // costs one wake-up per batch instead of one per answer, and a reader misses nothing,
        // since every read takes in the queue itself.
        std::this_thread::sleep_for(MERGE_GATHER_TIME);
        // Takes mtxDevices for the drain, so a reader waiting on it sees the whole batch applied.
        MergeQueued();
    }
}

void CSearchDeviceManager::MergeQueued()
{
    std::lock_guard lock(mtxDevices);
    TakeInQueue();
}

void CSearchDeviceManager::TakeInQueue() const
{
    {
        std::lock_guard lock(mtxQueue);
        // The swap hands the queue the batch's storage back, so neither side reallocates.
        vecBatch.swap(vecQueue);
    }
    // Applied outside mtxQueue, so producers keep queuing while the batch merges; vecBatch is
    // guarded by mtxDevices, which every caller holds.
    for (const SearchDeviceInfo& record : vecBatch)
        Apply(record);
    vecBatch.clear();
}

void CSearchDeviceManager::Apply(const SearchDeviceInfo& record) const
{
    if (record.nType == DEVICE_EVENT_BYEBYE) {
        // Removes nothing unless the record stored at szIP has the same szID, so a removal that
        // names another address has no effect.
        store.RemoveAt(DeviceText(record.szID), DeviceText(record.szIP));
        return;
    }
    if (store.AddOrMerge(record) == CDeviceStore::EMerge::Full)
        ReportFull();
}

void CSearchDeviceManager::ReportFull() const
{
    // The report is written once per search; Clear resets the flag.
    if (bFullReported)
        return;
    bFullReported = true;
    CLogSystem::Write("Registry : %zu devices listed, further devices of this search are dropped  ", DEVICE_LIMIT);
    std::fprintf(stderr,
                 "velk: more than %zu devices answered; the ones beyond %zu are not listed "
                 "(a flood of invented answers, or a network larger than this tool expects)\n",
                 DEVICE_LIMIT, DEVICE_LIMIT);
}

void CSearchDeviceManager::AddOrMerge(const SearchDeviceInfo& record)
{
    // The vendor filter runs before the lock; draining first places this record after every event
    // queued before it.
    if (!IsAcceptedVendor(record))
        return;
    std::lock_guard lock(mtxDevices);
    TakeInQueue();
    if (store.AddOrMerge(record) == CDeviceStore::EMerge::Full)
        ReportFull();
}

void CSearchDeviceManager::RemoveById(const char* szID)
{
    if (szID == nullptr)
        return;
    std::lock_guard lock(mtxDevices);
    TakeInQueue();
    // The identifier is read up to DEVICE_TEXT_SIZE bytes, so a longer or unterminated text is cut
    // there.
    store.RemoveFirstWithId(std::string_view(szID, strnlen(szID, DEVICE_TEXT_SIZE)));
}

void CSearchDeviceManager::Clear()
{
    // Both locks are taken in the stated order; queued events are discarded, not applied.
    std::lock_guard lock(mtxDevices);
    {
        std::lock_guard queue(mtxQueue);
        vecQueue.clear();
        bOverflowReported = false;
    }
    store.Clear();
    bFullReported = false;
}

std::vector<SearchDeviceInfo> CSearchDeviceManager::Snapshot() const
{
    std::vector<SearchDeviceInfo> copy;
    std::lock_guard lock(mtxDevices);
    TakeInQueue();
    store.CopyTo(copy);
    return copy;
}

std::size_t CSearchDeviceManager::Count() const
{
    std::lock_guard lock(mtxDevices);
    // Draining first makes the count match what Snapshot would return at the same moment.
    TakeInQueue();
    return store.Size();
}
