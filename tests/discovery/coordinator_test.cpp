// The coordinator in a private network: one worker per role and local address with its port,
// the exact queries of one search on the wire, and devices arriving, announcing themselves and
// leaving through the registry.
#include "device_fields.h"
#include "lab_fixture.h"

#include "discovery/broadcast_thread.h"
#include "discovery/multicast_thread.h"
#include "discovery/multicommand_thread.h"
#include "discovery/protocol.h"
#include "discovery/search_coordinator.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <algorithm>
#include <memory>
#include <set>

namespace {

using namespace std::chrono_literals;

// The searching host has two addresses on segment a (the default route) and one on segment
// b; "dev" sits on a with addresses for simulated devices, "far" on b.
class CoordinatorTest : public InsideLabTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        // Each entry is host, segment and addresses. The extra addresses on "dev" are taken by the
        // simulated devices below.
        return {"search:a:10.213.0.1/16,10.213.0.9/16", "search:b:10.214.0.1/16",
                "dev:a:10.213.0.2/16,10.213.1.1/16,10.213.1.2/16,10.213.1.3/16,10.213.7.7/16,10.213.9.9/16",
                "far:b:10.214.0.2/16"};
    }

    std::set<DeviceFields> Devices() const
    {
        // A set makes the comparison independent of registry order; identical records collapse
        // into one.
        std::set<DeviceFields> found;
        for (const SearchDeviceInfo& info : registry.Snapshot())
            found.insert(DeviceFields::Of(info));
        return found;
    }
    std::set<std::string> Addresses() const
    {
        std::set<std::string> found;
        for (const SearchDeviceInfo& info : registry.Snapshot())
            found.insert(std::string(DeviceText(info.szIP)));
        return found;
    }

    CSearchDeviceManager registry;
    std::unique_ptr<netlab::Lab::Inside> inside;
};

// Every query line a fake device prints until it has been quiet for a while.
std::multiset<std::string> Queries(netlab::Child& device)
{
    std::multiset<std::string> queries;
    // Lines are read until the device has been quiet for 400 ms. A multiset keeps duplicates, so a
    // query sent twice shows up as an extra entry.
    while (const auto line = device.ReadLine(400ms))
        queries.insert(*line);
    return queries;
}

std::string Hex(const void* pData, std::size_t nSize)
{
    std::string text;
    char szByte[3];
    for (std::size_t n = 0; n < nSize; ++n) {
        // Two lower-case hex digits per byte, so byte 0x0b becomes "0b"; the 3-char buffer holds
        // both digits and the NUL.
        std::snprintf(szByte, sizeof szByte, "%02x", static_cast<const unsigned char*>(pData)[n]);
        text += szByte;
    }
    return text;
}

TEST_F(CoordinatorTest, OneWorkerPerRoleAndLocalAddressOnItsOwnPort)
{
    CSearchCoordinator coordinator;
    coordinator.StartSearch(registry);
    auto table = coordinator.WorkerTable();
    ASSERT_EQ(table.size(), 5u);
    // The first worker may be any broadcast worker type, but the second must be exactly the
    // multicast type.
    EXPECT_NE(dynamic_cast<CSearchDeviceBroadcastThread*>(table[0].second.get()), nullptr);
    EXPECT_EQ(typeid(*table[1].second), typeid(CSearchDeviceMulticastThread));
    const struct {
        const char* szAddress;
        const char* szBound;
        int nPort;
    } expected[] = {{"", "0.0.0.0", 67},
                    {"", "0.0.0.0", 1900},
                    {"10.213.0.1", "10.213.0.1", 1530},
                    {"10.213.0.9", "10.213.0.9", 1550},
                    {"10.214.0.1", "10.214.0.1", 1570}};
    for (std::size_t n = 0; n < table.size(); ++n) {
        EXPECT_EQ(table[n].first, expected[n].szAddress) << n;
        const auto local = table[n].second->LocalEndpoint();
        EXPECT_EQ(local.address().to_string(), expected[n].szBound) << n;
        EXPECT_EQ(local.port(), expected[n].nPort) << n;
    }
    for (std::size_t n = 2; n < table.size(); ++n)
        EXPECT_NE(dynamic_cast<CSearchDeviceMultiCommandThead*>(table[n].second.get()), nullptr);

    coordinator.SendSearch();
    EXPECT_EQ(coordinator.WorkerTable().size(), 5u);
    // A new local address gets a worker on the next free port, 1570 + 20 = 1590, at the next
    // SendSearch.
    ASSERT_EQ(lab->Run("search", {"ip", "address", "add", "10.213.0.5/16", "dev", "eth0"}), 0);
    coordinator.SendSearch();
    table = coordinator.WorkerTable();
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[5].first, "10.213.0.5");
    EXPECT_EQ(table[5].second->LocalEndpoint().port(), 1590);
    // The port of an address that went away goes to the next new one.
    ASSERT_EQ(lab->Run("search", {"ip", "address", "del", "10.213.0.5/16", "dev", "eth0"}), 0);
    ASSERT_EQ(lab->Run("search", {"ip", "address", "add", "10.213.0.6/16", "dev", "eth0"}), 0);
    coordinator.SendSearch();
    table = coordinator.WorkerTable();
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[5].first, "10.213.0.6");
    EXPECT_EQ(table[5].second->LocalEndpoint().port(), 1590);

    // StopSearch must return within a second and leave every worker with no thread running and no
    // bound port.
    const auto start = std::chrono::steady_clock::now();
    coordinator.StopSearch();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    for (const auto& entry : table) {
        EXPECT_TRUE(entry.second->WaitUntilThreadsLeft(0ms));
        EXPECT_EQ(entry.second->LocalEndpoint().port(), 0);
    }
    // A SendSearch after StopSearch leaves the table at six entries.
    coordinator.SendSearch();
    EXPECT_EQ(coordinator.WorkerTable().size(), 6u);
}

TEST_F(CoordinatorTest, TakenCommandPortMovesOnlyThatWorker)
{
    boost::asio::io_context io;
    boost::asio::ip::udp::socket holder(
        io, boost::asio::ip::udp::endpoint(boost::asio::ip::make_address_v4("10.213.0.1"), 1530));
    CSearchCoordinator coordinator;
    coordinator.StartSearch(registry);
    const auto table = coordinator.WorkerTable();
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[2].second->LocalEndpoint().port(), 1531);
    EXPECT_EQ(table[3].second->LocalEndpoint().port(), 1550);
}

TEST_F(CoordinatorTest, EverySearchSendsExactlyOneQueryPerWorker)
{
    netlab::Child* near = StartFakeDevice("dev", {"--print-queries", "--ip", "10.213.1.1"});
    netlab::Child* far = StartFakeDevice("far", {"--print-queries", "--ip", "10.214.0.2"});
    ASSERT_TRUE(near && far);
    CSearchCoordinator coordinator;
    coordinator.StartSearch(registry);

    const std::string query = Hex(BuildBroadcastQuery().data(), BROADCAST_PACKET_SIZE);
    const std::string msearch = Hex(SSDP_MSEARCH, SSDP_MSEARCH_SIZE);
    // 16 hex digits plus 280 zeros make 296 digits, that is 148 bytes, the size printed in the
    // broadcast lines.
    ASSERT_EQ(query, "0b010000ffffffff" + std::string(280, '0'));
    ASSERT_EQ(std::string(SSDP_MSEARCH, SSDP_MSEARCH_SIZE),
              "M-SEARCH * HTTP/1.1\r\nHOST: 239.143.255.250:1900\r\n"
              "ST: urn:schemas-upnp-org:device:HomeNasDevice:1\r\nMAN: \"ssdp:discover\"\r\nMX: 3\r\n\r\n");
    const std::multiset<std::string> nearQueries = {"query broadcast 10.213.0.1:67 -> 255.255.255.255:68 148 " + query,
                                                    "query ssdp 10.213.0.1:1900 -> 239.143.255.250:1900 129 " + msearch,
                                                    "query ssdp 10.213.0.1:1530 -> 239.143.255.250:1900 129 " + msearch,
                                                    "query ssdp 10.213.0.9:1550 -> 239.143.255.250:1900 129 " +
                                                        msearch};
    // Segment b gets the broadcast query and both M-SEARCHes from its own address, though the
    // default route goes by segment a.
    const std::multiset<std::string> farQueries = {"query broadcast 10.214.0.1:67 -> 255.255.255.255:68 148 " + query,
                                                   "query ssdp 10.214.0.1:1900 -> 239.143.255.250:1900 129 " + msearch,
                                                   "query ssdp 10.214.0.1:1570 -> 239.143.255.250:1900 129 " + msearch};
    // Both searches must give exactly the same lines, so nothing accumulates or goes missing from
    // one search to the next.
    for (int nSearch = 0; nSearch < 2; ++nSearch) {
        coordinator.SendSearch();
        EXPECT_EQ(Queries(*near), nearQueries) << "search " << nSearch;
        EXPECT_EQ(Queries(*far), farQueries) << "search " << nSearch;
    }
}

TEST_F(CoordinatorTest, DevicesArriveAnnounceThemselvesAndLeave)
{
    // All answers at once, so that none of them is still on its way when the devices leave.
    ASSERT_TRUE(
        StartFakeDevice("dev", {"--rate", "0", "--device", "id=bc-1,ip=10.213.1.1,host=bdisk,via=broadcast", "--device",
                                "id=12345678-1234-1234-1234-123456789abc,ip=10.213.7.7,host=sdisk,via=ssdp,extra=e1",
                                "--device", "id=other,ip=10.213.1.2,vendor=ACME", "--device",
                                "id=merix,ip=10.213.1.3,vendor=merix7,via=broadcast"}));
    ASSERT_TRUE(StartFakeDevice("far", {"--id", "far-1", "--ip", "10.214.0.2", "--via", "ssdp"}));
    CSearchCoordinator coordinator;
    coordinator.StartSearch(registry);
    coordinator.SendSearch();

    const std::set<DeviceFields> found = {
        {"bc-1", "10.213.1.1", "bdisk", "WIFI DISK", "", "", "VELK", 1},
        {"merix", "10.213.1.3", "velkdisk", "WIFI DISK", "", "", "merix7", 1},
        {"12345678-1234-1234-1234-1234567", "10.213.7.7", "sdisk", "WIFI DISK", "e1", "1.0.0", "VELK", 1},
        {"far-1", "10.214.0.2", "velkdisk", "WIFI DISK", "", "1.0.0", "VELK", 1}};
    // The registry is filled asynchronously, so it is polled until it matches; on failure the
    // actual set is printed.
    ASSERT_TRUE(Eventually([&] { return Devices() == found; })) << ::testing::PrintToString(Devices());

    // An SSDP device that leaves, and a broadcast device that reports its removal.
    ASSERT_EQ(RunFakeDevice("dev", {"--notify", "byebye", "--via", "ssdp", "--ip", "10.213.7.7", "--id",
                                    "12345678-1234-1234-1234-123456789abc"}),
              0);
    ASSERT_EQ(RunFakeDevice("dev", {"--notify", "byebye", "--via", "broadcast", "--ip", "10.213.1.1", "--id", "bc-1"}),
              0);
    EXPECT_TRUE(Eventually([&] {
        return Addresses() == std::set<std::string>{"10.213.1.3", "10.214.0.2"};
    })) << ::testing::PrintToString(Addresses());

    // A device that announces itself appears without a search.
    ASSERT_EQ(RunFakeDevice("dev", {"--notify", "alive", "--via", "ssdp", "--ip", "10.213.9.9", "--id", "new-1",
                                    "--host", "fresh"}),
              0);
    EXPECT_TRUE(Eventually([&] { return Addresses().count("10.213.9.9") == 1; }));
    const auto snapshot = registry.Snapshot();
    ASSERT_FALSE(snapshot.empty());
    // The announced device is added last and gets type 2, the type an SSDP alive produces.
    EXPECT_EQ(DeviceFields::Of(snapshot.back()),
              (DeviceFields{"new-1", "10.213.9.9", "fresh", "WIFI DISK", "", "1.0.0", "VELK", 2}));
    coordinator.StopSearch();
}

TEST_F(CoordinatorTest, DestroyingAReplacedCoordinatorKeepsItsSuccessorsHandOffTarget)
{
    CSearchDeviceManager replacedRegistry;
    CSearchSettings settings;
    // The replaced coordinator uses its own broadcast and command ports, so both coordinators can
    // bind at the same time.
    settings.nBroadcastPort = 1067;
    settings.nFirstCommandPort = 3530;
    auto replaced = std::make_unique<CSearchCoordinator>(settings);
    replaced->StartSearch(replacedRegistry);
    CSearchCoordinator successor;
    successor.StartSearch(registry);
    // Destroying the replaced coordinator after the successor has started must not clear the
    // hand-off target, so the next announcement must still reach the successor's registry.
    replaced.reset();

    ASSERT_EQ(RunFakeDevice("dev", {"--notify", "alive", "--via", "ssdp", "--ip", "10.213.9.9", "--id", "new-1"}), 0);
    EXPECT_TRUE(Eventually([&] { return Addresses().count("10.213.9.9") == 1; }));
    // Nothing reaches the replaced coordinator's registry, which shows the hand-off goes to the
    // successor.
    EXPECT_EQ(replacedRegistry.Count(), 0u);
    successor.StopSearch();
}

} // namespace
