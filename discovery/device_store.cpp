/*
 * Stores records in a map keyed by a Position that only ever grows, which keeps the order of first
 * appearance. Two indexes sit beside the map: byIP maps each address to one position, and byID
 * holds (identifier, position) pairs, so records sharing an identifier sort by age. The index keys
 * are views into the stored records' text, so every insert, replace and erase updates all three
 * structures together.
 */
#include "discovery/device_store.h"

CDeviceStore::EMerge CDeviceStore::AddOrMerge(const SearchDeviceInfo& record)
{
    // The address is unique in the store, so the record at that address is the only one that
    // can be identical or share the address.
    const auto known = byIP.find(DeviceText(record.szIP));
    if (known != byIP.end()) {
        SearchDeviceInfo& stored = records.at(known->second);
        if (IsIdenticalDevice(stored, record)) {
            // Only the two reserved fields are taken from the repeat, because IsIdenticalDevice
            // does not compare them.
            stored.nReserved1 = record.nReserved1;
            stored.nReserved2 = record.nReserved2;
            return EMerge::Refreshed;
        }
        // The byID entry is erased before the overwrite because its key views the old szID inside
        // stored; the byIP key stays valid since the address is the same.
        byID.erase({DeviceText(stored.szID), known->second});
        stored = record;
        byID.emplace(DeviceText(stored.szID), known->second);
        return EMerge::Replaced;
    }
    // The limit applies only to new addresses, so a replacement in place still works when the
    // store is full.
    if (records.size() >= nLimit)
        return EMerge::Full;
    // Positions are never reused, even after Clear, so map order stays the order of first
    // appearance.
    const Position nPosition = nNext++;
    const SearchDeviceInfo& stored = records.emplace_hint(records.end(), nPosition, record)->second;
    // The index keys view the stored copy's text, not the argument's.
    byIP.emplace(DeviceText(stored.szIP), nPosition);
    byID.emplace(DeviceText(stored.szID), nPosition);
    return EMerge::Added;
}

bool CDeviceStore::RemoveFirstWithId(std::string_view id)
{
    // {id, 0} sorts before every pair with that id, so the first hit is the oldest record that has
    // it.
    const auto first = byID.lower_bound({id, 0});
    if (first == byID.end() || first->first != id)
        return false;
    Erase(records.find(first->second));
    return true;
}

bool CDeviceStore::RemoveAt(std::string_view id, std::string_view ip)
{
    const auto known = byIP.find(ip);
    if (known == byIP.end())
        return false;
    const auto found = records.find(known->second);
    // An address known under another identifier is left alone.
    if (DeviceText(found->second.szID) != id)
        return false;
    Erase(found);
    return true;
}

void CDeviceStore::Erase(std::map<Position, SearchDeviceInfo>::iterator found)
{
    // The index keys are erased before the record whose text they view.
    byIP.erase(DeviceText(found->second.szIP));
    byID.erase({DeviceText(found->second.szID), found->first});
    records.erase(found);
}

void CDeviceStore::Clear()
{
    byIP.clear();
    byID.clear();
    records.clear();
}

void CDeviceStore::CopyTo(std::vector<SearchDeviceInfo>& out) const
{
    out.reserve(out.size() + records.size());
    for (const auto& entry : records)
        out.push_back(entry.second);
}
