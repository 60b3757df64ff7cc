// velk-search and velk-fake-device as programs: a search in one namespace finds simulated
// devices in another over both protocols, each once, with the fields the protocols give.
#include "lab_fixture.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace {

// Every test runs velk-search from the build's binary folder by this full path.
const std::string VELK_SEARCH = std::string(VELK_BIN_DIR) + "/velk-search";

struct Result {
    std::string strOutput;
    // Stays -1 unless the child exited normally, so a signal or a failed wait cannot pass as a
    // success.
    int nExit = -1;
};

using namespace std::chrono_literals;

// Reads the child's whole output first and only then waits for it.
Result Finish(netlab::Child& child)
{
    Result result;
    result.strOutput = child.ReadAll();
    const auto status = child.Wait();
    // The exit code is used only when WIFEXITED holds; any other status gives -1.
    result.nExit = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return result;
}

TEST(VelkSearchOptionsTest, BadOptionGetsAOneLineUsageAndExitCode2)
{
    // These runs end at the command line, before any socket exists.
    const std::vector<std::vector<std::string>> cases = {{"--wait"}, {"--wait", "soon"}, {"--colour"}, {"--log"}};
    // Each case is taken by value so the program path can be put in front without changing the
    // table.
    for (auto arguments : cases) {
        arguments.insert(arguments.begin(), VELK_SEARCH);
        // The true argument, like bWithErrors in the fixture, puts the error messages into the
        // output that is checked.
        const Result result = Finish(*netlab::Spawn(arguments, true));
        EXPECT_EQ(result.nExit, 2) << arguments[1];
        EXPECT_TRUE(result.strOutput.starts_with("velk-search: ")) << result.strOutput;
        EXPECT_NE(result.strOutput.find("usage: velk-search [--wait SECONDS] [--json] [--log FILE]"),
                  std::string::npos);
        // All output holds exactly one '\n', so the error line and the usage line are the same
        // single line.
        EXPECT_EQ(std::count(result.strOutput.begin(), result.strOutput.end(), '\n'), 1) << result.strOutput;
    }
}

TEST(FakeDeviceOptionsTest, HelpExitsZeroAndABadAddressIsNamed)
{
    const std::string program = std::string(VELK_BIN_DIR) + "/velk-fake-device";
    const Result help = Finish(*netlab::Spawn({program, "--help"}, true));
    EXPECT_EQ(help.nExit, 0);
    EXPECT_TRUE(help.strOutput.starts_with("usage: velk-fake-device ")) << help.strOutput;
    EXPECT_NE(help.strOutput.find("--rate N"), std::string::npos) << help.strOutput;

    // These runs end at the command line, before any socket exists.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--ip", "10.1.1"}, "'10.1.1' is not an IPv4 address"},
        {{"--device", "id=x,ip=300.1.1.1"}, "'300.1.1.1' is not an IPv4 address"},
        {{"--id", "lonely"}, "device lonely has no address"},
        {{"--ip", "10.0.0.1", "--rate", "fast"}, "bad rate fast"},
    };
    // The structured binding copies each case so its arguments can be extended in place.
    for (auto [arguments, expected] : cases) {
        arguments.insert(arguments.begin(), program);
        const Result result = Finish(*netlab::Spawn(arguments, true));
        EXPECT_EQ(result.nExit, 2) << expected;
        EXPECT_NE(result.strOutput.find(expected), std::string::npos) << result.strOutput;
    }
}

// Host "search" and host "dev" share link a. The dev host carries every address a simulated device
// in these tests uses, because the simulator refuses an address its host lacks.
class VelkSearchTest : public LabTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        return {"search:a:10.213.0.1/16",
                "dev:a:10.213.0.2/16,10.213.1.1/16,10.213.1.2/16,10.213.1.3/16,10.213.8.8/16"};
    }
    // For example, Search({"--wait", "0"}, "VELK_SEARCH_LOG=/x") runs "env VELK_SEARCH_LOG=/x
    // velk-search --wait 0", so the variable is set for that one run only.
    Result Search(std::vector<std::string> arguments, const std::string& strEnvironment = {})
    {
        arguments.insert(arguments.begin(), VELK_SEARCH);
        if (!strEnvironment.empty())
            arguments.insert(arguments.begin(), {"env", strEnvironment});
        return Finish(*lab->Spawn("search", arguments, bWithErrors));
    }
    // Set by a test that needs the error messages in the output; it stays set for the rest of that
    // test.
    bool bWithErrors = false;
};

// The output must parse as a JSON array of objects that each have "host", or nlohmann throws.
// Because a set is used, a host listed twice is not seen here.
std::set<std::string> Hosts(const Result& result)
{
    std::set<std::string> hosts;
    for (const auto& device : nlohmann::json::parse(result.strOutput))
        hosts.insert(device.at("host").get<std::string>());
    return hosts;
}

// A socket on UDP 1900 as other SSDP listeners hold it: shared, and a member of the group on
// eth0 when bJoin. -1 when the port cannot be had.
int BindSsdpPort(bool bJoin)
{
    const int nSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int nOne = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(1900);
    ip_mreqn group{};
    group.imr_multiaddr.s_addr = htonl(0xEF8FFFFA);
    group.imr_ifindex = static_cast<int>(if_nametoindex("eth0"));
    // SO_REUSEADDR must come before bind for the port to be shared with velk-search; a failure at
    // any step closes the socket and gives -1.
    if (setsockopt(nSocket, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof nOne) != 0 ||
        bind(nSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (bJoin && setsockopt(nSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0)) {
        close(nSocket);
        return -1;
    }
    return nSocket;
}

TEST_F(VelkSearchTest, ShortWaitGetsANoteThatDevicesMayAnswerLater)
{
    const Result result = Finish(*lab->Spawn("search", {VELK_SEARCH, "--wait", "0.2"}, true));
    ASSERT_EQ(result.nExit, 0);
    EXPECT_NE(result.strOutput.find("velk-search: note: devices may take up to 3 s to answer the SSDP "
                                    "search; a wait of 0.2 s may miss them\n"),
              std::string::npos)
        << result.strOutput;
}

TEST_F(VelkSearchTest, NotifyReachesUsBesideAnotherListenerOnTheSsdpPort)
{
    // The socket is made while this Inside exists, and it is released before the search starts, so
    // the search host's port is already held.
    std::unique_ptr<netlab::Lab::Inside> inside = std::make_unique<netlab::Lab::Inside>(*lab, "search");
    ASSERT_TRUE(inside->Entered());
    // Joining the group before the search starts means velk-search must share the port with a
    // listener already in place.
    const int nHolder = BindSsdpPort(true);
    inside.reset();
    ASSERT_GE(nHolder, 0);
    auto search = lab->Spawn("search", {VELK_SEARCH, "--wait", "2.5", "--json"});
    // The second gives the search time to bind before the first NOTIFY is sent.
    std::this_thread::sleep_for(1s);
    // Two alive notifies arrive 300 ms apart, and the result must still name only "notifier".
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(RunFakeDevice("dev", {"--notify", "alive", "--via", "ssdp", "--id", "n-1", "--ip", "10.213.1.1",
                                        "--host", "notifier"}),
                  0);
        std::this_thread::sleep_for(300ms);
    }
    // Another listener can still start while the search holds the port.
    inside = std::make_unique<netlab::Lab::Inside>(*lab, "search");
    // This bind succeeds only if the running search left the port shareable; it does not join the
    // group.
    const int nLate = BindSsdpPort(false);
    inside.reset();
    EXPECT_GE(nLate, 0);
    // Both extra sockets stay open until the search has ended, so each stays bound for the whole
    // wait.
    const Result result = Finish(*search);
    close(nHolder);
    if (nLate >= 0)
        close(nLate);
    ASSERT_EQ(result.nExit, 0);
    EXPECT_EQ(Hosts(result), std::set<std::string>{"notifier"}) << result.strOutput;
}

TEST_F(VelkSearchTest, DeviceThatAnswersAndThenSaysGoodbyeIsNotListed)
{
    // The device that stays answers first, so each worker's last answer is that of a device
    // that leaves.
    const std::vector<std::string> leaving = {"--device", "id=bye-bc,ip=10.213.1.2,host=byebc,via=broadcast",
                                              "--device", "id=bye-ssdp,ip=10.213.1.3,host=byessdp,via=ssdp"};
    // The staying device is listed first in the device list.
    std::vector<std::string> all = {"--device", "id=stay,ip=10.213.1.1,host=stay,via=broadcast"};
    all.insert(all.end(), leaving.begin(), leaving.end());
    ASSERT_TRUE(StartFakeDevice("dev", all));
    auto search = lab->Spawn("search", {VELK_SEARCH, "--wait", "2", "--json"});
    // At 1.2 s of a 2 s wait, the answers have come in and the goodbyes still land inside the
    // wait.
    std::this_thread::sleep_for(1200ms);
    std::vector<std::string> goodbye = {"--notify", "byebye"};
    goodbye.insert(goodbye.end(), leaving.begin(), leaving.end());
    // Each leaving device sends its byebye by its own protocol, as given by its via key.
    ASSERT_EQ(RunFakeDevice("dev", goodbye), 0);
    const Result result = Finish(*search);
    ASSERT_EQ(result.nExit, 0);
    EXPECT_EQ(Hosts(result), std::set<std::string>{"stay"}) << result.strOutput;
}

// The searching host's second link gets its address only while a search is waiting.
class VelkSearchAddressTest : public LabTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        // Host search gets a second link, b, with no address; it appears inside the host as eth1.
        return {"search:a:10.213.0.1/16", "search:b:", "devb:b:10.214.0.2/16,10.214.1.1/16,10.214.1.2/16"};
    }
};

TEST_F(VelkSearchAddressTest, AddressAddedDuringTheWaitIsSearched)
{
    ASSERT_TRUE(StartFakeDevice("devb", {"--device", "id=b-bc,ip=10.214.1.1,host=bbc,via=broadcast", "--device",
                                         "id=b-ssdp,ip=10.214.1.2,host=bssdp,via=ssdp"}));
    auto search = lab->Spawn("search", {VELK_SEARCH, "--wait", "3", "--json"});
    std::this_thread::sleep_for(1500ms);
    // The address is added 1.5 s into a 3 s wait, so both devices on link b can only be found if
    // the search picks up the new address.
    ASSERT_EQ(lab->Run("search", {"ip", "address", "add", "10.214.0.1/16", "dev", "eth1"}), 0);
    const Result result = Finish(*search);
    ASSERT_EQ(result.nExit, 0);
    EXPECT_EQ(Hosts(result), (std::set<std::string>{"bbc", "bssdp"})) << result.strOutput;
}

// 300 addresses on the searching host.
class VelkSearchManyAddressesTest : public LabTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        std::string strAddresses;
        for (int n = 0; n < 300; ++n)
            strAddresses +=
                (n ? ",10.213." : "10.213.") + std::to_string(n / 200) + "." + std::to_string(n % 200 + 1) + "/16";
        return {"search:a:" + strAddresses, "dev:a:10.213.9.2/16,10.213.9.3/16"};
    }
};

TEST_F(VelkSearchManyAddressesTest, LimitOfOpenFilesNeverEndsTheSearch)
{
    ASSERT_TRUE(StartFakeDevice("dev", {"--id", "m-1", "--ip", "10.213.9.3", "--host", "many", "--via", "broadcast"}));
    // mkdtemp replaces the X's in place, so szTemplate then holds the folder's name.
    char szTemplate[] = "/tmp/velk-search-many-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    // Under a limit of 1024 the log reports 64 addresses searched and 236 left out, 300 in all.
    // Under a limit of 64 it reports running out of files. In both cases the device is still found
    // and the exit code is 0.
    const struct {
        const char* szLimit;
        const char* szLogged;
    } cases[] = {
        {"1024", "Get Current Local IP, 64 addresses searched, 236 more left out"},
        {"64", "addresses : too many open files"},
    };
    for (const auto& test : cases) {
        const std::string strLog = std::string(szTemplate) + "/" + test.szLimit + ".log";
        // prlimit sets the open-file limit for velk-search alone, not for the test process.
        const Result result = Finish(*lab->Spawn("search", {"prlimit", std::string("--nofile=") + test.szLimit,
                                                            VELK_SEARCH, "--wait", "1", "--json", "--log", strLog}));
        ASSERT_EQ(result.nExit, 0) << test.szLimit;
        EXPECT_EQ(Hosts(result), std::set<std::string>{"many"}) << test.szLimit;
        std::ifstream file(strLog, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(test.szLogged), std::string::npos) << test.szLimit;
    }
    // The folder and both logs are removed only when no ASSERT above has ended the test.
    std::filesystem::remove_all(szTemplate);
}

// Inside the lab, so that a run that went on to search would send nothing outside it.
TEST_F(VelkSearchTest, HelpVersionAndAnUnopenableLogEndBeforeTheSearch)
{
    const Result help = Search({"--help"});
    EXPECT_EQ(help.nExit, 0);
    EXPECT_TRUE(help.strOutput.starts_with("usage: velk-search [--wait SECONDS] [--json] [--log FILE]"))
        << help.strOutput;
    for (const char* szOption : {"--wait SECONDS", "--json", "--log FILE", "-h, --help", "--version", "Exit status:"})
        EXPECT_NE(help.strOutput.find(szOption), std::string::npos) << szOption;
    const Result version = Search({"--version"});
    EXPECT_EQ(version.nExit, 0);
    EXPECT_TRUE(version.strOutput.starts_with("velk-search ")) << version.strOutput;

    // From here on, error messages are part of the output that is checked.
    bWithErrors = true;
    // One path is in a folder that does not exist and the other is a directory; neither can be
    // opened as a log file.
    for (const std::string path : {"/nonexistent-folder/search.log", "/proc"}) {
        for (const auto& result :
             {Search({"--wait", "0", "--log", path}), Search({"--wait", "0"}, "VELK_SEARCH_LOG=" + path)}) {
            EXPECT_EQ(result.nExit, 2) << path;
            EXPECT_TRUE(result.strOutput.starts_with("velk-search: cannot open the log file " + path + ": "))
                << result.strOutput;
            // "Host name" heads the table a search prints, so its absence shows the run stopped
            // before searching.
            EXPECT_EQ(result.strOutput.find("Host name"), std::string::npos) << "it searched: " << result.strOutput;
        }
    }
}

TEST_F(VelkSearchTest, FindsEachDeviceOnceWithTheFieldsOfItsProtocol)
{
    // Longer than 31 characters, so the SSDP entry shows where the text is cut.
    const std::string long40 = "disk-with-a-host-name-of-forty-character";
    ASSERT_EQ(long40.size(), 40u);
    // There are four devices but three entries are expected: the ACME device is left out, while
    // the device whose vendor is "velk" is listed with the vendor as it gave it.
    ASSERT_TRUE(StartFakeDevice("dev", {"--device", "id=bc-1,ip=10.213.1.1,host=bdisk,product=WIFI DISK,via=broadcast",
                                        "--device",
                                        "id=12345678-1234-1234-1234-123456789abc,ip=10.213.8.8,host=" + long40 +
                                            ",product=NAS2,version=2.0.1,extra=ex,via=ssdp",
                                        "--device", "id=both-1,ip=10.213.1.3,host=bothdisk,vendor=velk,via=both",
                                        "--device", "id=acme-1,ip=10.213.1.2,host=acme,vendor=ACME,via=both"}));
    const Result result = Search({"--json", "--wait", "1"});
    ASSERT_EQ(result.nExit, 0) << result.strOutput;
    const nlohmann::json devices = nlohmann::json::parse(result.strOutput);
    ASSERT_TRUE(devices.is_array());

    std::map<std::string, nlohmann::json> byAddress;
    for (const auto& device : devices)
        EXPECT_TRUE(byAddress.emplace(device.at("ip"), device).second) << "twice: " << device;
    EXPECT_EQ(byAddress.size(), 3u) << result.strOutput;
    // Broadcast: the address is the sender's; no extra and no version.
    EXPECT_EQ(byAddress["10.213.1.1"], nlohmann::json({{"id", "bc-1"},
                                                       {"ip", "10.213.1.1"},
                                                       {"host", "bdisk"},
                                                       {"product", "WIFI DISK"},
                                                       {"extra", ""},
                                                       {"os_version", ""},
                                                       {"vendor", "VELK"},
                                                       {"type", 1}}));
    // SSDP: the address is the device's own, which its LOCATION names; texts cut to 31.
    EXPECT_EQ(byAddress["10.213.8.8"], nlohmann::json({{"id", "12345678-1234-1234-1234-1234567"},
                                                       {"ip", "10.213.8.8"},
                                                       {"host", long40.substr(0, 31)},
                                                       {"product", "NAS2"},
                                                       {"extra", "ex"},
                                                       {"os_version", "2.0.1"},
                                                       {"vendor", "VELK"},
                                                       {"type", 1}}));
    // Answering both ways, the device is merged by its address into one entry.
    EXPECT_EQ(byAddress["10.213.1.3"]["id"], "both-1");
    EXPECT_EQ(byAddress["10.213.1.3"]["vendor"], "velk");
    EXPECT_EQ(byAddress.count("10.213.1.2"), 0u);
}

TEST_F(VelkSearchTest, TableListsHostAddressAndType)
{
    ASSERT_TRUE(StartFakeDevice("dev", {"--id", "t-1", "--ip", "10.213.1.1", "--host", "tdisk", "--product",
                                        "WIFI DISK", "--via", "broadcast"}));
    const Result result = Search({"--wait", "0.5"});
    ASSERT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOutput, "Host name  IP address  Device type\n"
                                "tdisk      10.213.1.1  WIFI DISK\n");
}

TEST_F(VelkSearchTest, TheSimulatorRefusesADeviceAddressItsHostDoesNotHave)
{
    // The dev host lacks 10.213.99.99. Exit code 1 marks a refusal after option parsing, unlike
    // the exit code 2 for a bad option.
    const Result result = Finish(*lab->Spawn(
        "dev", {std::string(VELK_BIN_DIR) + "/velk-fake-device", "--id", "x", "--ip", "10.213.99.99"}, true));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_NE(result.strOutput.find("device x: 10.213.99.99 is not an address of this host"), std::string::npos)
        << result.strOutput;
}

// The searching host is on another subnet of the same link as the devices.
class OtherSubnetTest : public VelkSearchTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        // Both hosts are on link a, but the search host's address is in 10.99/16 and the device's
        // is in 10.213/16.
        return {"search:a:10.99.0.1/16", "dev:a:10.213.0.2/16,10.213.1.1/16"};
    }
};

TEST_F(OtherSubnetTest, TheSimulatorAnswersOnlyItsOwnSubnetsUnlessTold)
{
    const std::vector<std::string> device = {"--ip", "10.213.1.1", "--via", "both"};
    ASSERT_TRUE(StartFakeDevice("dev", device));
    const Result ignored = Search({"--json", "--wait", "0.5"});
    // Without --any-sender, a query from another subnet gets no answer and the output is an empty
    // JSON array.
    EXPECT_EQ(nlohmann::json::parse(ignored.strOutput), nlohmann::json::array()) << ignored.strOutput;
    devices.clear();

    // The same flags plus --any-sender, so that flag is the only difference between the two runs.
    std::vector<std::string> anySender = device;
    anySender.push_back("--any-sender");
    ASSERT_TRUE(StartFakeDevice("dev", anySender));
    const Result found = Search({"--json", "--wait", "0.5"});
    const nlohmann::json list = nlohmann::json::parse(found.strOutput);
    ASSERT_EQ(list.size(), 1u) << found.strOutput;
    EXPECT_EQ(list[0]["ip"], "10.213.1.1");
}

// Three hundred devices behind one address range.
class ManyDevicesTest : public VelkSearchTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        std::string addresses = "dev:a:10.213.0.2/16";
        // The addresses velk-fake-device counts up from 10.213.16.1.
        for (int nLow = (16 << 8) + 1; nLow < (16 << 8) + 1 + 300; ++nLow)
            addresses += ",10.213." + std::to_string(nLow >> 8) + "." + std::to_string(nLow & 0xFF) + "/16";
        return {"search:a:10.213.0.1/16", addresses};
    }
};

TEST_F(ManyDevicesTest, TheSimulatorKeepsToItsAnswerRateUnlessTold)
{
    // At 300 answers a second, half a second cannot bring all 300 (a slow machine brings fewer).
    const std::vector<std::string> device = {"--ip", "10.213.16.1", "--via", "broadcast", "--count", "300"};
    ASSERT_TRUE(StartFakeDevice("dev", device));
    const Result limited = Search({"--json", "--wait", "0.5"});
    const std::size_t nLimited = nlohmann::json::parse(limited.strOutput).size();
    EXPECT_GT(nLimited, 0u);
    // At the default rate, half a second brings about 150 answers, so 250 leaves room for timing
    // while staying well under 300.
    EXPECT_LT(nLimited, 250u);
    devices.clear();

    std::vector<std::string> unlimited = device;
    // A rate of 0 removes the answer limit, so all 300 devices must answer within 2 s.
    unlimited.insert(unlimited.end(), {"--rate", "0"});
    ASSERT_TRUE(StartFakeDevice("dev", unlimited));
    const Result all = Search({"--json", "--wait", "2"});
    EXPECT_EQ(nlohmann::json::parse(all.strOutput).size(), 300u);
}

TEST_F(VelkSearchTest, LogIsWrittenOnlyWhenAskedFor)
{
    char szTemplate[] = "/tmp/velk-search-log-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    const std::filesystem::path folder = szTemplate;
    const std::filesystem::path fromEnvironment = folder / "environment.log";
    const std::filesystem::path fromOption = folder / "option.log";

    EXPECT_EQ(Search({"--wait", "0"}).nExit, 0);
    // With neither the option nor the variable, no log file appears in the empty folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(Search({"--wait", "0"}, "VELK_SEARCH_LOG=" + fromEnvironment.string()).nExit, 0);
    EXPECT_EQ(Search({"--wait", "0", "--log", fromOption.string()}).nExit, 0);
    for (const auto& path : {fromEnvironment, fromOption}) {
        std::ifstream file(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Both ways of asking for a log give the same log text, with the same opening line and the
        // same CRLF closing line.
        EXPECT_TRUE(text.starts_with("SendThread 67 : Init Search Device Work Thread Value, strIP : , nPort : 67  *["))
            << path;
        EXPECT_TRUE(text.ends_with("\r\n------Exit Log System-------\r\n")) << path;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
