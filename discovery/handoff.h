// The single path by which every search worker delivers a found device: one process-wide
// target, called under one process-wide mutex so that one worker at a time reaches it.
#pragma once

#include "discovery/device_info.h"

#include <cstdint>
#include <functional>

using PFN_DEVICE_EVENT = std::function<int(const SearchDeviceInfo& record, int nPort)>;

// Installs the target (an empty function uninstalls it); returns what names this installation.
std::uint64_t SetHandOffTarget(PFN_DEVICE_EVENT pfnTarget);

// Uninstalls the target only if it is still the one installation nTarget made, so that an owner
// that has been replaced leaves its successor's target alone. True when it uninstalled it.
bool ClearHandOffTarget(std::uint64_t nTarget);

// Gives a copy of the record, with the worker's port, to the target under the hand-off mutex.
void HandOff(const SearchDeviceInfo& record, int nPort);
