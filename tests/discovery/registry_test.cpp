// The registry: vendor filter, merge by address, removal by identifier, order and copies.
#include "device_fields.h"

#include "discovery/device_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

DeviceFields Device(std::string strID, std::string strIP, std::string strHost = "disk", std::string strVendor = "VELK",
                    int nType = 1)
{
    // Product is always "WIFI DISK" and extra and OS version are empty; vendor defaults to VELK
    // and type to 1.
    return {std::move(strID), std::move(strIP), std::move(strHost), "WIFI DISK", "", "", std::move(strVendor), nType};
}

std::vector<DeviceFields> Contents(const CSearchDeviceManager& registry)
{
    std::vector<DeviceFields> contents;
    // In snapshot order, so tests compare order as well as content.
    for (const SearchDeviceInfo& info : registry.Snapshot())
        contents.push_back(DeviceFields::Of(info));
    return contents;
}

TEST(RegistryTest, VendorFilter)
{
    const struct {
        const char* szVendor;
        bool bKept;
    } cases[] = {{"VELK", true},   {"velk", true},   {"VeLk", true},   {"MERIX7", true},
                 {"merix7", true}, {"VELK ", false}, {"VEL", false},   {"MERIX", false},
                 {"VELKX", false}, {"", false},      {" VELK", false}, {"TUKO", false}};
    for (const auto& c : cases) {
        CSearchDeviceManager registry;
        // The same filter applies to an event from port 1900.
        registry.OnDeviceEvent(MakeDevice(Device("id", "10.0.0.2", "disk", c.szVendor)), 1900);
        EXPECT_EQ(registry.Snapshot().size(), c.bKept ? 1u : 0u) << '"' << c.szVendor << '"';
    }
}

TEST(RegistryTest, EventKinds)
{
    // The event's record has the stored identifier; an addition comes from another address,
    // a removal from the device's own.
    const struct {
        int nType;
        const char* szFrom;
        std::size_t nAfter;
    } cases[] = {{0, "10.0.0.3", 1}, {1, "10.0.0.3", 2}, {2, "10.0.0.3", 2},
                 {3, "10.0.0.3", 1}, {4, "10.0.0.2", 0}, {255, "10.0.0.3", 1}};
    for (const auto& c : cases) {
        CSearchDeviceManager registry;
        registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.2")), 67);
        registry.OnDeviceEvent(MakeDevice(Device("A", c.szFrom, "disk", "VELK", c.nType)), 67);
        EXPECT_EQ(registry.Snapshot().size(), c.nAfter) << c.nType;
    }
}

TEST(RegistryTest, OnlyTheDeviceItselfMayAnnounceItsDeparture)
{
    // Stored: X1 at 10.77.0.2 and X2 at 10.77.0.4. A removal names an identifier and comes
    // from an address (the record's szIP), whatever vendor it claims.
    const struct {
        const char* szID;
        const char* szFrom;
        const char* szVendor;
        std::vector<std::string> kept;
    } cases[] = {
        {"X1", "10.77.0.2", "VELK", {"X2"}},
        {"X1", "10.77.0.3", "OTHER", {"X1", "X2"}},
        {"X1", "10.77.0.3", "VELK", {"X1", "X2"}},
        {"X1", "10.77.0.4", "VELK", {"X1", "X2"}},
        {"X2", "10.77.0.2", "VELK", {"X1", "X2"}},
        {"x1", "10.77.0.2", "VELK", {"X1", "X2"}},
        {"X1", "", "", {"X1", "X2"}},
    };
    for (const auto& c : cases) {
        CSearchDeviceManager registry;
        registry.OnDeviceEvent(MakeDevice(Device("X1", "10.77.0.2")), 67);
        registry.OnDeviceEvent(MakeDevice(Device("X2", "10.77.0.4")), 1900);
        // A type-4 event with an empty host and the case's vendor.
        registry.OnDeviceEvent(MakeDevice(Device(c.szID, c.szFrom, "", c.szVendor, 4)), 1900);
        std::vector<std::string> kept;
        for (const DeviceFields& device : Contents(registry))
            kept.push_back(device.strID);
        EXPECT_EQ(kept, c.kept) << c.szID << " from " << c.szFrom;
    }
}

TEST(RegistryTest, IdenticalRepeatKeepsPositionContentAndKind)
{
    CSearchDeviceManager registry;
    registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.2")), 1900);
    registry.OnDeviceEvent(MakeDevice(Device("B", "10.0.0.3")), 1900);
    // Only the type differs from the stored A, so the record counts as identical: A keeps its
    // place and type 1.
    registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.2", "disk", "VELK", 2)), 1900);
    EXPECT_EQ(Contents(registry), (std::vector<DeviceFields>{Device("A", "10.0.0.2"), Device("B", "10.0.0.3")}));
}

TEST(RegistryTest, SameAddressIsReplacedInPlace)
{
    CSearchDeviceManager registry;
    registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.2")), 1900);
    registry.OnDeviceEvent(MakeDevice(Device("B", "10.0.0.3")), 1900);
    registry.OnDeviceEvent(MakeDevice(Device("C", "10.0.0.4")), 1900);
    // B2 shares B's address, so it overwrites B in B's position, taking B2's identifier, host and
    // type 2.
    registry.OnDeviceEvent(MakeDevice(Device("B2", "10.0.0.3", "renamed", "VELK", 2)), 1900);
    EXPECT_EQ(Contents(registry),
              (std::vector<DeviceFields>{Device("A", "10.0.0.2"), Device("B2", "10.0.0.3", "renamed", "VELK", 2),
                                         Device("C", "10.0.0.4")}));
}

TEST(RegistryTest, RemovalTakesTheFirstOfTheSameIdentifierAndKeepsOrder)
{
    CSearchDeviceManager registry;
    registry.OnDeviceEvent(MakeDevice(Device("X", "10.0.0.1")), 67);
    registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.2")), 67);
    registry.OnDeviceEvent(MakeDevice(Device("B", "10.0.0.3")), 67);
    // A second A at another address is stored separately. RemoveById then drops only the earlier
    // one.
    registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.4")), 67);
    registry.RemoveById("A");
    EXPECT_EQ(Contents(registry),
              (std::vector<DeviceFields>{Device("X", "10.0.0.1"), Device("B", "10.0.0.3"), Device("A", "10.0.0.4")}));
    // Identifier matching is case-sensitive, and an unknown identifier is ignored.
    registry.RemoveById("a");
    registry.RemoveById("missing");
    EXPECT_EQ(registry.Snapshot().size(), 3u);
}

TEST(RegistryTest, ClearEmptiesUntilTheNextEvent)
{
    CSearchDeviceManager registry;
    registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.2")), 67);
    registry.Clear();
    EXPECT_TRUE(registry.Snapshot().empty());
    registry.OnDeviceEvent(MakeDevice(Device("A", "10.0.0.2")), 67);
    EXPECT_EQ(registry.Snapshot().size(), 1u);
}

TEST(RegistryTest, SnapshotsWhileWorkersWrite)
{
    CSearchDeviceManager registry;
    // The writer mixes additions with type-4 events from the same address while this thread
    // snapshots and clears.
    std::thread writer([&registry] {
        for (int i = 0; i < 300; ++i) {
            registry.OnDeviceEvent(MakeDevice(Device("id", "10.0.1." + std::to_string(i % 50))), 67);
            if (i % 7 == 0)
                registry.OnDeviceEvent(MakeDevice(Device("id", "10.0.1." + std::to_string(i % 50), "", "", 4)), 67);
        }
    });
    for (int i = 0; i < 300; ++i) {
        for (const SearchDeviceInfo& info : registry.Snapshot())
            ASSERT_TRUE(FieldsAreSound(info));
        if (i % 50 == 0)
            registry.Clear();
    }
    writer.join();
    // Only 50 distinct addresses are used, and a repeated address replaces the earlier record, so
    // at most 50 can remain.
    EXPECT_LE(registry.Snapshot().size(), 50u);
}

TEST(RegistryTest, HoldsAtMostTheLimitAndStillMergesWhatItHolds)
{
    const std::size_t nLimit = CSearchDeviceManager::DEVICE_LIMIT;
    const auto Address = [](std::size_t n) {
        return "10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
    };
    CSearchDeviceManager registry;
    for (std::size_t n = 0; n < nLimit + 100; ++n)
        registry.OnDeviceEvent(MakeDevice(Device("d" + std::to_string(n), Address(n))), 67);
    std::vector<DeviceFields> contents = Contents(registry);
    ASSERT_EQ(contents.size(), nLimit);
    // Once full, newcomers are dropped: the first nLimit remain and the last 100 never enter.
    EXPECT_EQ(contents.front().strIP, Address(0));
    EXPECT_EQ(contents.back().strIP, Address(nLimit - 1));

    // Full, it still replaces a stored device; a departure makes room for one newcomer.
    registry.OnDeviceEvent(MakeDevice(Device("d5", Address(5), "renamed")), 67);
    // d7's own departure frees a slot, and later records shift down, so index 7 now holds d8.
    registry.OnDeviceEvent(MakeDevice(Device("d7", Address(7), "", "", 4)), 67);
    // late1 fills the freed slot at the end. late2 then finds the registry full and is dropped.
    registry.OnDeviceEvent(MakeDevice(Device("late1", Address(nLimit + 1))), 67);
    registry.OnDeviceEvent(MakeDevice(Device("late2", Address(nLimit + 2))), 67);
    contents = Contents(registry);
    ASSERT_EQ(contents.size(), nLimit);
    EXPECT_EQ(contents[5].strHost, "renamed");
    EXPECT_EQ(contents[7].strID, "d8");
    EXPECT_EQ(contents.back().strID, "late1");

    registry.Clear();
    registry.OnDeviceEvent(MakeDevice(Device("after", "10.2.0.1")), 67);
    EXPECT_EQ(registry.Snapshot().size(), 1u);
}

// The plain walk over a sequence that the registry's indexes must behave like.
class CReferenceRegistry {
public:
    void Add(const SearchDeviceInfo& record)
    {
        // The first stored record identical in all texts stops the walk unchanged. Otherwise the
        // first one with the same address is overwritten in place, and with neither the record is
        // appended.
        for (SearchDeviceInfo& stored : devices) {
            if (IsIdenticalDevice(stored, record))
                return;
            if (IsSameDeviceText(stored.szIP, record.szIP)) {
                stored = record;
                return;
            }
        }
        devices.push_back(record);
    }
    void RemoveFirst(std::string_view id)
    {
        // Only the first exact identifier match is erased, as RemoveById is expected to do.
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&](const SearchDeviceInfo& stored) { return DeviceText(stored.szID) == id; });
        if (found != devices.end())
            devices.erase(found);
    }
    void RemoveAt(std::string_view id, std::string_view ip)
    {
        // Erases every record with this identifier and address; Add allows only one record per
        // address.
        std::erase_if(devices, [&](const SearchDeviceInfo& stored) {
            return DeviceText(stored.szID) == id && DeviceText(stored.szIP) == ip;
        });
    }
    std::vector<DeviceFields> Contents() const
    {
        std::vector<DeviceFields> contents;
        for (const SearchDeviceInfo& info : devices)
            contents.push_back(DeviceFields::Of(info));
        return contents;
    }

private:
    std::vector<SearchDeviceInfo> devices;
};

TEST(RegistryTest, MixedEventsKeepTheOrderAndContentOfAPlainWalk)
{
    // Few addresses and identifiers, so that replacements, shared identifiers and removals of
    // every sort meet often; queued events and direct calls interleave.
    std::mt19937 random(15);
    // Pick returns a value from 0 to n - 1.
    const auto Pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    CSearchDeviceManager registry;
    CReferenceRegistry reference;
    for (int nStep = 0; nStep < 4000; ++nStep) {
        const DeviceFields fields = Device("id" + std::to_string(Pick(6)), "10.0.0." + std::to_string(Pick(12)),
                                           "host" + std::to_string(Pick(2)));
        const SearchDeviceInfo record = MakeDevice(fields);
        // Case 0 is AddOrMerge, 1 is RemoveById and 2 is a departure event, each one time in
        // eight; the other five in eight are ordinary events from port 67.
        switch (Pick(8)) {
        case 0:
            registry.AddOrMerge(record);
            reference.Add(record);
            break;
        case 1:
            registry.RemoveById(record.szID);
            reference.RemoveFirst(DeviceText(record.szID));
            break;
        case 2: {
            SearchDeviceInfo removal = record;
            removal.nType = DEVICE_EVENT_BYEBYE;
            registry.OnDeviceEvent(removal, 1900);
            // A departure removes the matching record only when the event's address is that
            // record's own.
            reference.RemoveAt(DeviceText(record.szID), DeviceText(record.szIP));
            break;
        }
        default:
            registry.OnDeviceEvent(record, 67);
            reference.Add(record);
            break;
        }
        if (nStep % 37 == 0) {
            // Checked every 37 steps; the assertion stops at the first step where they differ.
            ASSERT_EQ(Contents(registry), reference.Contents()) << "step " << nStep;
        }
    }
    EXPECT_EQ(Contents(registry), reference.Contents());
}

TEST(RegistryTest, InstanceIsOneRegistry)
{
    // Every call returns the same object.
    EXPECT_EQ(&CSearchDeviceManager::Instance(), &CSearchDeviceManager::Instance());
}

} // namespace
