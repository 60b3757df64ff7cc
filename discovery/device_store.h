// The registry's records, indexed: in order of first appearance, found by address and by
// identifier in logarithmic or constant time, and held to a fixed number of devices. Not
// thread-safe: the registry guards it.
#pragma once

#include "discovery/device_info.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CDeviceStore {
public:
    enum class EMerge { Refreshed, Replaced, Added, Full };

    explicit CDeviceStore(std::size_t nLimit) : nLimit(nLimit) { }
    CDeviceStore(const CDeviceStore&) = delete;
    CDeviceStore& operator=(const CDeviceStore&) = delete;

    // An identical record refreshes the reserved integers of the stored one; another record
    // with a stored address overwrites it in place; a new address is appended unless the
    // store is full.
    EMerge AddOrMerge(const SearchDeviceInfo& record);
    // Removes the earliest record with the identifier; false when there is none.
    bool RemoveFirstWithId(std::string_view id);
    // Removes the record at the address if it carries the identifier; false otherwise.
    bool RemoveAt(std::string_view id, std::string_view ip);
    void Clear();

    std::size_t Size() const { return records.size(); }
    // Appends every record in order of first appearance.
    void CopyTo(std::vector<SearchDeviceInfo>& out) const;

private:
    using Position = std::uint64_t;

    void Erase(std::map<Position, SearchDeviceInfo>::iterator found);

    std::size_t nLimit;
    Position nNext = 0;
    // Map nodes never move, so the indexes hold views of the texts inside the stored records.
    std::map<Position, SearchDeviceInfo> records;
    std::unordered_map<std::string_view, Position> byIP;
    std::set<std::pair<std::string_view, Position>> byID;
};
