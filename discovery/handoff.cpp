/*
 * Keeps one process-wide device target and passes each found record to it under a single mutex, so
 * only one worker at a time runs the target. SetHandOffTarget and ClearHandOffTarget change the
 * target under the same mutex. Each installation gets a new number, and a clear succeeds only with
 * the latest one. HandOff logs before and after taking the lock, then calls the target with a copy
 * of the record.
 */
#include "discovery/handoff.h"

#include "log/log_system.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

namespace {

boost::mutex mtxHandOff;
PFN_DEVICE_EVENT pfnDeviceEvent;
// Counts the installations; names the one in place.
std::uint64_t nInstalled = 0;

} // namespace

std::uint64_t SetHandOffTarget(PFN_DEVICE_EVENT pfnTarget)
{
    boost::lock_guard<boost::mutex> lock(mtxHandOff);
    pfnDeviceEvent = std::move(pfnTarget);
    // Numbers start at 1, so 0 never names an installation.
    return ++nInstalled;
}

bool ClearHandOffTarget(std::uint64_t nTarget)
{
    boost::lock_guard<boost::mutex> lock(mtxHandOff);
    // An older number, or 0, leaves the current target in place.
    if (nTarget != nInstalled)
        return false;
    pfnDeviceEvent = nullptr;
    return true;
}

void HandOff(const SearchDeviceInfo& record, int nPort)
{
    CLogSystem::Write("Handle %d : Search %d Thread Find Device and wait for mutex  ", nPort, nPort);
    boost::lock_guard<boost::mutex> lock(mtxHandOff);
    CLogSystem::Write("Handle %d : Search %d Thread Find Device have Mutex  ", nPort, nPort);
    const SearchDeviceInfo copy = record;
    CLogSystem::Write("Handle %d : Search %d Thread Find Device ID : %s, IP : %s  ", nPort, nPort, copy.szID,
                      copy.szIP);
    // With no target installed the record is dropped, though the next line still logs success.
    if (pfnDeviceEvent)
        pfnDeviceEvent(copy, nPort);
    CLogSystem::Write("Handle %d : Search %d Thread Find Device Success Handle  ", nPort, nPort);
}
