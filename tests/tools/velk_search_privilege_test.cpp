// velk-search as a normal user (uid 65534) with and without the file capability for port 67,
// behind an input firewall that drops what it did not ask for, and with port 67 held: what
// it finds, the capabilities it holds while searching, and the one line on standard error that
// says why something is missing.
#include "lab_fixture.h"

#include "discovery/broadcast_port.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// SetUp makes the first device answer only the broadcast query and the second only SSDP, so the
// set of addresses found shows which search paths worked.
const std::string BROADCAST_ONLY = "10.213.1.1";
const std::string SSDP_ONLY = "10.213.1.2";

// What one search run produced: standard output, standard error lines without the wait note, the
// ip of each device in the JSON, and whether that output was a JSON array.
struct CRun {
    std::string strOutput;
    std::vector<std::string> errorLines;
    std::set<std::string> addresses;
    bool bValidJson = false;
    // The process's status lines once its search threads ran.
    std::string strCapEff;
    std::string strCapPrm;
    std::string strUid;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Finds the match only at a line start, so "\nUid:" cannot hit the tail of another name, then
// skips spaces and tabs; for "\nCapEff:\t0000000000000000\n" it returns the sixteen zeros, and a
// missing field gives an empty string.
std::string StatusField(const std::string& strStatus, const std::string& strName)
{
    const std::size_t nAt = strStatus.find("\n" + strName + ":");
    if (nAt == std::string::npos)
        return {};
    const std::size_t nStart = strStatus.find_first_not_of(" \t", nAt + strName.size() + 2);
    return strStatus.substr(nStart, strStatus.find('\n', nStart) - nStart);
}

// True only when the program exits with status 0; SetUp uses it to skip where setpriv or setcap is
// absent or refused.
bool CommandWorks(const std::vector<std::string>& argv)
{
    auto child = netlab::Spawn(argv, true);
    child->ReadAll();
    const auto status = child->Wait();
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Standard error without the note that a short wait may miss late SSDP answers: these searches
// wait briefly on purpose, and the causes are what they check.
std::string WithoutWaitNote(const std::string& strErrors)
{
    std::istringstream lines(strErrors);
    std::string strKept;
    for (std::string strLine; std::getline(lines, strLine);) {
        // rfind from position 0 matches only at the start, so every line not beginning with the
        // note is kept, each ending in a newline.
        if (strLine.rfind("velk-search: note: devices may take up to", 0) != 0)
            strKept += strLine + "\n";
    }
    return strKept;
}

class VelkSearchPrivilegeTest : public LabTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        // The searching side has one address; the device side holds both device addresses plus its
        // own, all in one /16.
        return {"search:a:10.213.0.1/16", "dev:a:10.213.0.2/16,10.213.1.1/16,10.213.1.2/16"};
    }

    void SetUp() override
    {
        LabTest::SetUp();
        // LabTest::SetUp may skip the test; nothing more is set up then, and folder stays empty
        // for TearDown.
        if (IsSkipped())
            return;
        if (!CommandWorks({"setpriv", "--version"}))
            GTEST_SKIP() << "no setpriv to run as another user";
        // mkdtemp replaces the X's and creates the folder with mode 0700, hence the chmod.
        char szTemplate[] = "/tmp/velk-privilege-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        folder = szTemplate;
        // The copies must be reachable by uid 65534, and the capability sits on one copy only.
        chmod(folder.c_str(), 0755);
        // Two identical copies, of which only the first gets the capability, so runs of the two
        // differ by the file capability alone.
        fs::copy_file(std::string(VELK_BIN_DIR) + "/velk-search", folder / "velk-search");
        fs::copy_file(std::string(VELK_BIN_DIR) + "/velk-search", folder / "velk-search-plain");
        // With ep the capability is permitted and effective in whatever process executes this
        // copy, one running as uid 65534 included.
        if (!CommandWorks({"setcap", "cap_net_bind_service=ep", (folder / "velk-search").string()}))
            GTEST_SKIP() << "setcap cannot grant file capabilities here";
        // One device process answers as two devices, each reachable by one method only.
        ASSERT_TRUE(StartFakeDevice(
            "dev", {"--device", "id=bc-1,ip=" + BROADCAST_ONLY + ",host=bdisk,product=WIFI DISK,via=broadcast",
                    "--device", "id=ss-1,ip=" + SSDP_ONLY + ",host=sdisk,product=NAS,via=ssdp"}));
    }
    void TearDown() override
    {
        // folder is empty when SetUp stopped before creating it.
        if (!folder.empty())
            fs::remove_all(folder);
        LabTest::TearDown();
    }

    // Runs the copy in the search namespace, as uid 65534 when bNobody, with --json.
    CRun Search(const std::string& strCopy, bool bNobody, const std::string& strWait = "1.5")
    {
        std::vector<std::string> argv;
        // setpriv sets real and effective uid and gid to 65534 and drops supplementary groups,
        // then runs the rest of the command line.
        if (bNobody)
            argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        argv.insert(argv.end(), {(folder / strCopy).string(), "--json", "--wait", strWait});
        const fs::path errors = folder / "stderr";
        // Standard error goes to a file, apart from the JSON on standard output, so it can be read
        // after the exit.
        auto child = lab->SpawnErrorsTo("search", argv, errors.string());
        CRun run;
        // The search threads run once the capabilities are gone; read the status then.
        const std::string strStatusPath = "/proc/" + std::to_string(child->Pid()) + "/status";
        // Polls the running process until it has at least three threads, taken as the sign that
        // the search threads run, and records the capability sets and uid at that moment.
        Eventually([&] {
            const std::string strStatus = ReadFile(strStatusPath);
            const std::string strThreads = StatusField(strStatus, "Threads");
            // An unreadable status file gives an empty field, which counts as not yet.
            if (strThreads.empty() || std::stoi(strThreads) < 3)
                return false;
            run.strCapEff = StatusField(strStatus, "CapEff");
            run.strCapPrm = StatusField(strStatus, "CapPrm");
            run.strUid = StatusField(strStatus, "Uid");
            return true;
        });
        // Reads standard output to the end and reaps the child before the error file is read.
        run.strOutput = child->ReadAll();
        child->Wait();
        std::istringstream lines(WithoutWaitNote(ReadFile(errors)));
        for (std::string line; std::getline(lines, line);)
            run.errorLines.push_back(line);
        // Parsing without exceptions: invalid output yields a discarded value, which is not an
        // array, so bValidJson is false instead of the test throwing.
        const nlohmann::json devices = nlohmann::json::parse(run.strOutput, nullptr, false);
        run.bValidJson = devices.is_array();
        if (run.bValidJson) {
            for (const auto& device : devices)
                run.addresses.insert(device.value("ip", ""));
        }
        return run;
    }

    std::string Errors(const CRun& run) const
    {
        std::string text;
        for (const std::string& line : run.errorLines)
            text += line + "\n";
        return text;
    }

    fs::path folder;
};

TEST_F(VelkSearchPrivilegeTest, NormalUserWithTheFileCapabilityFindsBroadcastDevicesHoldingNoCapability)
{
    // With the file capability, the run as uid 65534 reaches both devices, holds no effective or
    // permitted capability while its threads search, and writes nothing to standard error.
    const CRun run = Search("velk-search", true);
    EXPECT_TRUE(run.strUid.starts_with("65534")) << run.strUid;
    EXPECT_EQ(run.strCapEff, "0000000000000000");
    EXPECT_EQ(run.strCapPrm, "0000000000000000");
    ASSERT_TRUE(run.bValidJson) << run.strOutput;
    EXPECT_EQ(run.addresses, (std::set<std::string>{BROADCAST_ONLY, SSDP_ONLY}));
    EXPECT_TRUE(run.errorLines.empty()) << Errors(run);
}

TEST_F(VelkSearchPrivilegeTest, NormalUserWithoutTheRightIsToldAboutPort67AndStillGetsSsdpDevices)
{
    // Without the capability port 67 cannot be bound, so only the SSDP device is found and exactly
    // one line explains why, naming the port and the capability to grant.
    const CRun run = Search("velk-search-plain", true);
    ASSERT_TRUE(run.bValidJson) << run.strOutput;
    EXPECT_EQ(run.addresses, std::set<std::string>{SSDP_ONLY});
    ASSERT_EQ(run.errorLines.size(), 1u) << Errors(run);
    EXPECT_NE(run.errorLines[0].find("port 67 not permitted"), std::string::npos) << Errors(run);
    EXPECT_NE(run.errorLines[0].find("cap_net_bind_service"), std::string::npos) << Errors(run);
}

TEST_F(VelkSearchPrivilegeTest, DropPolicyFirewallIsNamedAndTheShippedRuleLinesLetEverythingIn)
{
    // Writes an input chain that drops all but established or related traffic and loopback, plus
    // strExtra, and loads it in the search namespace; flush ruleset makes each load replace the
    // previous one.
    const auto load = [&](const std::string& strExtra) {
        const fs::path rules = folder / "input.nft";
        std::ofstream(rules) << "flush ruleset\n"
                                "table inet velktest {\n"
                                "  chain input {\n"
                                "    type filter hook input priority filter; policy drop;\n"
                                "    ct state established,related accept\n"
                                "    iif lo accept\n"
                             << strExtra << "  }\n}\n";
        return lab->Run("search", {"nft", "-f", rules.string()}) == 0;
    };
    if (!load(""))
        GTEST_SKIP() << "nft cannot load rules here";
    // Run as root with the capability copy, the firewall is the only obstacle: nothing is found
    // and the single error line names the nftables drop and the rule file to use.
    const CRun blocked = Search("velk-search", false);
    ASSERT_TRUE(blocked.bValidJson) << blocked.strOutput;
    EXPECT_TRUE(blocked.addresses.empty()) << blocked.strOutput;
    ASSERT_EQ(blocked.errorLines.size(), 1u) << Errors(blocked);
    EXPECT_NE(blocked.errorLines[0].find("firewall"), std::string::npos) << Errors(blocked);
    EXPECT_NE(blocked.errorLines[0].find("an nftables input chain drops"), std::string::npos) << Errors(blocked);
    EXPECT_NE(blocked.errorLines[0].find("velk-wifi-disk.nft"), std::string::npos) << Errors(blocked);

    // Including the shipped rule file inside the chain must let both kinds of answer in.
    ASSERT_TRUE(load("    include \"" + std::string(VELK_SOURCE_DIR) + "/dist/firewall/velk-wifi-disk.nft\"\n"));
    const CRun open = Search("velk-search", false);
    ASSERT_TRUE(open.bValidJson) << open.strOutput;
    EXPECT_EQ(open.addresses, (std::set<std::string>{BROADCAST_ONLY, SSDP_ONLY}));
    EXPECT_TRUE(open.errorLines.empty()) << Errors(open);
}

TEST_F(VelkSearchPrivilegeTest, WithoutAnIPv4InterfaceItSaysSo)
{
    // The lab's switch: links up, but no IPv4 address and no route.
    const fs::path errors = folder / "stderr";
    // Run on the lab's hub, where no interface has IPv4; the output must still be a valid empty
    // array.
    auto child =
        lab->SpawnErrorsTo("hub", {(folder / "velk-search").string(), "--json", "--wait", "0.5"}, errors.string());
    const std::string strOutput = child->ReadAll();
    child->Wait();
    EXPECT_EQ(nlohmann::json::parse(strOutput, nullptr, false), nlohmann::json::array()) << strOutput;
    const std::string strErrors = WithoutWaitNote(ReadFile(errors));
    // All of standard error, apart from the wait note, is this one line.
    EXPECT_EQ(strErrors, "velk-search: no usable IPv4 interface: no network interface is up with an IPv4 address\n");
}

TEST_F(VelkSearchPrivilegeTest, DiagnoseShowsInterfacesRoutesSocketsCountsAndCapabilities)
{
    // Runs as root in the search namespace; each expected text is a substring of the report, and
    // those ending in a newline fix the end of their line. One query sent and one datagram
    // accepted per socket matches one device per method, and the capabilities already read none
    // though the file grants one.
    auto child = lab->Spawn("search", {(folder / "velk-search").string(), "--diagnose", "--wait", "1"});
    const std::string strOutput = child->ReadAll();
    const auto status = child->Wait();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    for (const char* szLine :
         {"interface eth0: address 10.213.0.1, broadcast ", "up broadcast running multicast; queries left by it: yes\n",
          "route of the broadcast query 255.255.255.255:68: leaves from 10.213.0.1 (eth0)\n",
          "route of the multicast query 239.143.255.250:1900: leaves from 10.213.0.1 (eth0)\n",
          "port 67 at start-up: bound\n",
          "socket broadcast port 67: bound; queries sent 1, failed 0; datagrams received 1, accepted 1, refused 0\n",
          "socket command 10.213.0.1 port 1530: bound; queries sent 1, failed 0; datagrams received 1, accepted 1",
          "capabilities: effective none, permitted none; the program file grants net_bind_service\n",
          "firewall: no input firewall seen\n", "devices found: 2\n"})
        EXPECT_NE(strOutput.find(szLine), std::string::npos) << szLine << " in:\n" << strOutput;
}

TEST_F(VelkSearchPrivilegeTest, Port67HeldByAnotherProcessIsNamedWithItsHolder)
{
    // Binds port 67 from the test process itself inside the search namespace, so the search finds
    // the port taken; the socket keeps that namespace after the block ends.
    CPortBind holder;
    {
        const netlab::Lab::Inside inside(*lab, "search");
        ASSERT_TRUE(inside.Entered());
        holder = BindBroadcastPort(67);
    }
    // nError is shown when the bind failed.
    ASSERT_GE(holder.nSocket, 0) << holder.nError;
    // Run by root, the search may look into the holder's descriptors (it does so before it
    // gives up its capabilities).
    const CRun run = Search("velk-search", false);
    // The port stays held until the search has finished.
    close(holder.nSocket);
    ASSERT_TRUE(run.bValidJson) << run.strOutput;
    EXPECT_EQ(run.addresses, std::set<std::string>{SSDP_ONLY});
    ASSERT_EQ(run.errorLines.size(), 1u) << Errors(run);
    // The holder is this test process, so the message must carry its command name from
    // /proc/self/comm and its pid.
    std::ifstream comm("/proc/self/comm");
    std::string strName;
    std::getline(comm, strName);
    EXPECT_NE(run.errorLines[0].find("port 67 in use by " + strName + " (pid " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << Errors(run);
}

} // namespace
