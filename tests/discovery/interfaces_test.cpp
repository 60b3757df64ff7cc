// The search on the networks people have: two links with the default route on one, none at
// all, a full-tunnel VPN; what each link carries per search; addresses that come and go while
// a search runs.
#include "lab_fixture.h"

#include "discovery/protocol.h"
#include "discovery/search_coordinator.h"
#include "discovery/search_thread.h"

#include <filesystem>
#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;

std::set<std::string> Hosts(const CSearchDeviceManager& registry)
{
    // A set, so snapshot order and repeated hosts do not affect the comparison.
    std::set<std::string> hosts;
    for (const SearchDeviceInfo& info : registry.Snapshot())
        hosts.insert(std::string(DeviceText(info.szHost)));
    return hosts;
}

std::size_t CountEntries(const char* szFolder)
{
    // Applied to /proc/self/task and /proc/self/fd, this counts the process's threads and open
    // descriptors.
    std::size_t nCount = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(szFolder))
        ++nCount;
    return nCount;
}

// Queries that left each interface: "broadcast" from port 67, "ssdp" from port 1900.
std::map<std::string, int> QueriesByInterface(const std::vector<netlab::UdpPacket>& packets)
{
    std::map<std::string, int> count;
    for (const netlab::UdpPacket& packet : packets) {
        // Incoming datagrams, such as device answers, are not queries.
        if (!packet.bOutgoing)
            continue;
        // Source port, destination, destination port and payload size must all match. Any other
        // outgoing traffic is not counted as a query.
        if (packet.nSourcePort == BROADCAST_LOCAL_PORT && packet.strDestination == BROADCAST_ADDRESS &&
            packet.nDestinationPort == BROADCAST_DEVICE_PORT && packet.nPayload == BROADCAST_PACKET_SIZE)
            ++count["broadcast " + packet.strInterface];
        if (packet.nSourcePort == SSDP_PORT && packet.strDestination == SSDP_GROUP &&
            packet.nDestinationPort == SSDP_PORT && packet.nPayload == SSDP_MSEARCH_SIZE)
            ++count["ssdp " + packet.strInterface];
    }
    return count;
}

class SearchEveryLinkTest : public TwoLinkLabTest { };

// Runs once for each Routing value listed in the instantiation below.
TEST_P(SearchEveryLinkTest, EachLinkCarriesOneQueryPerSearchAndDevicesOnEveryLinkAreFound)
{
    ASSERT_TRUE(StartDevicesOnBothLinks());
    netlab::PacketCapture capture(*lab, "search");
    // Opened before the search starts, so the first search's queries are not missed.
    ASSERT_TRUE(capture.Open());
    const netlab::Lab::Inside inside(*lab, "search");
    // If entering failed, the test stops here before any registry or coordinator exists.
    ASSERT_TRUE(inside.Entered());
    CSearchDeviceManager registry;
    CSearchCoordinator coordinator;
    coordinator.StartSearch(registry);

    std::map<std::string, int> expected = {
        {"broadcast eth0", 1}, {"broadcast eth1", 1}, {"ssdp eth0", 1}, {"ssdp eth1", 1}};
    // A tun interface cannot broadcast; the group is reached through it as through any link.
    if (GetParam() == Routing::FullTunnel)
        expected["ssdp tun0"] = 1;
    // A second round checks that a repeated SendSearch again sends exactly one query per protocol
    // and link, and that results come back after a Clear.
    for (int nSearch = 0; nSearch < 2; ++nSearch) {
        // Cleared first, so the hosts must be found again from this round's answers.
        registry.Clear();
        coordinator.SendSearch();
        const std::vector<netlab::UdpPacket> packets = capture.Read();
        EXPECT_EQ(QueriesByInterface(packets), expected) << "search " << nSearch;
        // No query or answer may pass over loopback.
        for (const netlab::UdpPacket& packet : packets)
            EXPECT_NE(packet.strInterface, "lo") << packet.nSourcePort << " -> " << packet.strDestination;
        // Eventually polls until exactly these four hosts are held; an extra or missing host keeps
        // it false.
        EXPECT_TRUE(Eventually([&] {
            return Hosts(registry) == std::set<std::string>{"abc", "assdp", "bbc", "bssdp"};
        })) << ::testing::PrintToString(Hosts(registry));
    }
    std::set<std::string> sent;
    for (const CInterfaceSend& send : coordinator.InterfaceSends()) {
        // Each send the coordinator records must have an empty error.
        EXPECT_EQ(send.strError, "") << send.strInterface;
        sent.insert(send.strProtocol + " " + send.strInterface + " " + send.strSource);
    }
    // These entries pair each link with its own source address; other entries may also be present.
    EXPECT_TRUE(sent.count("broadcast eth0 10.213.0.1") && sent.count("broadcast eth1 10.214.0.1") &&
                sent.count("ssdp eth1 10.214.0.1"))
        << ::testing::PrintToString(sent);
    coordinator.StopSearch();
}

INSTANTIATE_TEST_SUITE_P(Routings, SearchEveryLinkTest,
                         ::testing::Values(Routing::DefaultOnFirstLink, Routing::NoDefaultRoute, Routing::FullTunnel),
                         RoutingName);

// The searching host's second link starts without an address; devices wait behind it.
class AddressChangeTest : public InsideLabTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        // Each entry names a host, a link and its comma-separated addresses. The searching host
        // has none on link b, so devb is unreachable until an address is added.
        return {"search:a:10.213.0.1/16", "search:b:", "devb:b:10.214.0.2/16,10.214.1.1/16,10.214.1.2/16"};
    }
    int Ip(std::vector<std::string> arguments)
    {
        // Runs the ip command on the searching host and returns its exit status, which callers
        // expect to be 0.
        arguments.insert(arguments.begin(), "ip");
        return lab->Run("search", arguments);
    }
    std::set<std::string> Addresses()
    {
        std::set<std::string> addresses;
        // The worker table's keys: the expectations below show an empty key plus one key per local
        // IPv4 address.
        for (const auto& entry : coordinator.WorkerTable())
            addresses.insert(entry.first);
        return addresses;
    }
    CSearchDeviceManager registry;
    CSearchCoordinator coordinator;
};

TEST_F(AddressChangeTest, AddressAddedDuringASearchIsSearchedAndOneRemovedLosesItsWorker)
{
    ASSERT_TRUE(StartFakeDevice("devb", {"--device", "id=b-bc,ip=10.214.1.1,host=bbc,via=broadcast", "--device",
                                         "id=b-ssdp,ip=10.214.1.2,host=bssdp,via=ssdp"}));
    coordinator.StartSearch(registry);
    coordinator.SendSearch();
    std::this_thread::sleep_for(300ms);
    // With no address on link b, devices behind it cannot be found.
    EXPECT_TRUE(registry.Snapshot().empty());

    ASSERT_EQ(Ip({"address", "add", "10.214.0.1/16", "dev", "eth1"}), 0);
    // No further SendSearch is called, so the running search must take up the new address by
    // itself.
    EXPECT_TRUE(Eventually([&] {
        return Hosts(registry) == std::set<std::string>{"bbc", "bssdp"};
    })) << ::testing::PrintToString(Hosts(registry));
    EXPECT_EQ(Addresses(), (std::set<std::string>{"", "10.213.0.1", "10.214.0.1"}));

    ASSERT_EQ(Ip({"address", "del", "10.214.0.1/16", "dev", "eth1"}), 0);
    // Removing the address must remove its worker, leaving only the empty key and the first link's
    // address.
    EXPECT_TRUE(Eventually([&] {
        return Addresses() == std::set<std::string>{"", "10.213.0.1"};
    })) << ::testing::PrintToString(Addresses());
    coordinator.StopSearch();
}

TEST_F(AddressChangeTest, ThirtyAddressesComeAndGoLeavingThreadsAndDescriptorsAsTheyWere)
{
    coordinator.StartSearch(registry);
    coordinator.SendSearch();
    // Counted after the search started, so its own threads and descriptors are in the baseline the
    // loop must return to.
    const std::size_t nThreads = CountEntries("/proc/self/task");
    const std::size_t nDescriptors = CountEntries("/proc/self/fd");
    for (const char* szChange : {"add", "del"}) {
        std::string strBatch;
        // Removed newest first: removing the first address of a subnet takes the others with it.
        for (int i = 1; i <= 30; ++i) {
            // Additions go 1 to 30 and removals 30 down to 1, because n = 31 - i.
            const int n = std::string(szChange) == "add" ? i : 31 - i;
            strBatch += std::string("address ") + szChange + " 10.214.2." + std::to_string(n) + "/16 dev eth1\n";
        }
        // mkstemp fills in the XXXXXX part, and a single ip -batch run applies all 30 changes.
        char szPath[] = "/tmp/velk-addresses-XXXXXX";
        const int nFile = mkstemp(szPath);
        ASSERT_GE(nFile, 0);
        ASSERT_EQ(write(nFile, strBatch.data(), strBatch.size()), static_cast<ssize_t>(strBatch.size()));
        close(nFile);
        EXPECT_EQ(Ip({"-batch", szPath}), 0);
        std::filesystem::remove(szPath);
        const std::size_t nWanted = std::string(szChange) == "add" ? 32u : 2u;
        EXPECT_TRUE(Eventually([&] { return Addresses().size() == nWanted; }))
            << szChange << ": " << Addresses().size();
    }
    // Back at baseline means every removed worker's thread has ended and its descriptors are
    // closed.
    EXPECT_TRUE(Eventually([&] {
        return CountEntries("/proc/self/task") == nThreads && CountEntries("/proc/self/fd") == nDescriptors;
    })) << CountEntries("/proc/self/task")
        << " threads, " << CountEntries("/proc/self/fd") << " descriptors";
    coordinator.StopSearch();
}

} // namespace
