/*
 * Gathers facts about the machine's network for diagnosing the search. It lists every IPv4 address
 * with its flags, and it asks the routing table which source address a datagram would leave from
 * by connecting a UDP socket. It also probes the firewall front ends: the nft JSON ruleset read
 * from a child process with a time limit, legacy iptables, a running firewalld and the ufw
 * setting. MayFilterInput and DescribeFirewall both read the CFirewallFacts that ProbeFirewall
 * fills.
 */
#include "discovery/network_facts.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

// The child nft gets this process's environment, so posix_spawnp can search its PATH.
extern char** environ;

namespace {

// One limit covers the whole read, not each poll.
constexpr std::chrono::seconds NFT_LIMIT{3};

std::string AddressText(const sockaddr* pAddress)
{
    // Null or non-IPv4 addresses give an empty string.
    if (pAddress == nullptr || pAddress->sa_family != AF_INET)
        return {};
    char szText[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(pAddress)->sin_addr, szText, sizeof szText);
    return szText;
}

// The output of nft listing the ruleset as JSON; empty when nft is missing, fails or hangs.
std::string ListRuleset()
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's stdout, so the write end survives into nft while
    // the original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // Error text from nft is discarded.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("nft"), const_cast<char*>("-j"), const_cast<char*>("list"),
                    const_cast<char*>("ruleset"), nullptr};
    pid_t nPid = -1;
    const int nError = posix_spawnp(&nPid, "nft", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so the read sees end of file once nft exits.
    close(pipeEnds[1]);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + NFT_LIMIT;
    // The loop is skipped when the spawn failed, because then there is no child.
    while (nError == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{pipeEnds[0], POLLIN, 0};
        // If time runs out or poll fails, the child is killed and any partial output is discarded;
        // an nft hanging for 3 seconds gives an empty string.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            kill(nPid, SIGKILL);
            output.clear();
            break;
        }
        char buffer[4096];
        const ssize_t nRead = read(pipeEnds[0], buffer, sizeof buffer);
        // A read of 0 is end of file; a read error also ends the loop, keeping what was read.
        if (nRead <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(nRead));
    }
    close(pipeEnds[0]);
    if (nError != 0)
        return {};
    int nStatus = 0;
    // The child is reaped even after a kill, and the wait is retried when a signal interrupts it.
    while (waitpid(nPid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    // Output counts only when nft exits with status 0; on a non-zero status or a kill the result
    // is empty.
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? output : std::string();
}

bool ProcessRuns(const std::string& strName)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> processes(opendir("/proc"), &closedir);
    if (!processes)
        return false;
    while (const dirent* pEntry = readdir(processes.get())) {
        // Only the numeric entries under /proc are processes.
        if (pEntry->d_name[0] < '0' || pEntry->d_name[0] > '9')
            continue;
        std::ifstream comm("/proc/" + std::string(pEntry->d_name) + "/comm");
        std::string strComm;
        // A process that ends between readdir and the open fails getline and is skipped.
        if (std::getline(comm, strComm) && strComm == strName)
            return true;
    }
    return false;
}

bool UfwEnabled()
{
    std::ifstream config("/etc/ufw/ufw.conf");
    for (std::string line; std::getline(config, line);) {
        // The first ENABLED= line decides, and "yes" anywhere on that line counts as enabled.
        if (line.rfind("ENABLED=", 0) == 0)
            return line.find("yes") != std::string::npos;
    }
    return false;
}

bool IptablesLegacyLoaded()
{
    std::ifstream names("/proc/net/ip_tables_names");
    std::string strName;
    // A missing or empty file means no legacy tables.
    return static_cast<bool>(std::getline(names, strName)) && !strName.empty();
}

bool DropsOrRejects(const nlohmann::json& expressions)
{
    if (!expressions.is_array())
        return false;
    for (const auto& expression : expressions) {
        // A single expression object with a drop or reject key marks the rule.
        if (expression.is_object() && (expression.contains("drop") || expression.contains("reject")))
            return true;
    }
    return false;
}

} // namespace

std::vector<CInterfaceFacts> ListIPv4Interfaces()
{
    std::vector<CInterfaceFacts> list;
    ifaddrs* pRaw = nullptr;
    // If the list cannot be read, the result is empty and no error is reported.
    if (getifaddrs(&pRaw) != 0)
        return list;
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> interfaces(pRaw, &freeifaddrs);
    for (const ifaddrs* pEntry = pRaw; pEntry != nullptr; pEntry = pEntry->ifa_next) {
        if (pEntry->ifa_addr == nullptr || pEntry->ifa_addr->sa_family != AF_INET)
            continue;
        CInterfaceFacts entry;
        entry.strName = pEntry->ifa_name ? pEntry->ifa_name : "";
        entry.strAddress = AddressText(pEntry->ifa_addr);
        entry.nFlags = pEntry->ifa_flags;
        // The broadcast address is read only when the interface has the broadcast flag.
        if ((pEntry->ifa_flags & IFF_BROADCAST) != 0)
            entry.strBroadcast = AddressText(pEntry->ifa_broadaddr);
        list.push_back(entry);
    }
    return list;
}

bool IsUsable(const CInterfaceFacts& entry)
{
    return (entry.nFlags & IFF_UP) != 0 && (entry.nFlags & IFF_LOOPBACK) == 0;
}

std::string DescribeFlags(unsigned nFlags)
{
    // The words always come out in this table's order, whatever the bit order of nFlags.
    static const std::pair<unsigned, const char*> names[] = {{IFF_UP, "up"},
                                                             {IFF_BROADCAST, "broadcast"},
                                                             {IFF_LOOPBACK, "loopback"},
                                                             {IFF_POINTOPOINT, "point-to-point"},
                                                             {IFF_RUNNING, "running"},
                                                             {IFF_MULTICAST, "multicast"}};
    std::string strWords;
    for (const auto& [nFlag, szName] : names) {
        if ((nFlags & nFlag) != 0)
            strWords += (strWords.empty() ? "" : " ") + std::string(szName);
    }
    // Flags with none of the listed bits read "down"; IFF_UP | IFF_RUNNING reads "up running".
    return strWords.empty() ? "down" : strWords;
}

CRoute RouteTo(const char* szDestination, int nPort, bool bBroadcast)
{
    CRoute route;
    const int nSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (nSocket < 0) {
        route.strError = std::strerror(errno);
        return route;
    }
    const int nOn = 1;
    if (bBroadcast)
        setsockopt(nSocket, SOL_SOCKET, SO_BROADCAST, &nOn, sizeof nOn);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(static_cast<std::uint16_t>(nPort));
    inet_pton(AF_INET, szDestination, &destination.sin_addr);
    // Connecting a UDP socket only looks the route up; nothing is sent.
    if (connect(nSocket, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) != 0) {
        route.strError = std::strerror(errno);
    } else {
        sockaddr_in local{};
        socklen_t nLength = sizeof local;
        // The socket's bound name is the source address the route lookup chose.
        getsockname(nSocket, reinterpret_cast<sockaddr*>(&local), &nLength);
        route.bRoutable = true;
        route.strSource = AddressText(reinterpret_cast<const sockaddr*>(&local));
    }
    close(nSocket);
    return route;
}

bool RulesetFiltersInput(const std::string& strJson)
{
    // Parsing without exceptions turns bad JSON into a discarded value, which is not an object, so
    // the result is false.
    const nlohmann::json ruleset = nlohmann::json::parse(strJson, nullptr, false);
    if (!ruleset.is_object() || !ruleset.contains("nftables") || !ruleset["nftables"].is_array())
        return false;
    // The input chains by family, table and name; then whether a rule of one of them drops.
    std::vector<std::string> inputChains;
    // Chain objects give their own name under "name" and rules give theirs under "chain", so both
    // map to one key: family "inet", table "filter" and name "input" give "inet filter input".
    const auto key = [](const nlohmann::json& item) {
        return item.value("family", "") + " " + item.value("table", "") + " " +
               item.value("chain", item.value("name", ""));
    };
    for (const auto& item : ruleset["nftables"]) {
        if (!item.is_object() || !item.contains("chain") || !item["chain"].is_object())
            continue;
        const nlohmann::json& chain = item["chain"];
        if (chain.value("hook", "") != "input")
            continue;
        // A drop policy on an input chain decides at once, without looking at its rules.
        if (chain.value("policy", "") == "drop")
            return true;
        inputChains.push_back(key(chain));
    }
    // Rules are checked only after every input chain has been collected, so a rule listed before
    // its chain still counts.
    for (const auto& item : ruleset["nftables"]) {
        if (!item.is_object() || !item.contains("rule") || !item["rule"].is_object())
            continue;
        const nlohmann::json& rule = item["rule"];
        if (std::find(inputChains.begin(), inputChains.end(), key(rule)) != inputChains.end() &&
            DropsOrRejects(rule.value("expr", nlohmann::json())))
            return true;
    }
    return false;
}

CFirewallFacts ProbeFirewall()
{
    CFirewallFacts facts;
    const std::string strRuleset = ListRuleset();
    // Empty output, whatever the cause, counts as a ruleset the process could not read.
    facts.bNftReadable = !strRuleset.empty();
    facts.bNftInputFilter = facts.bNftReadable && RulesetFiltersInput(strRuleset);
    facts.bIptablesLegacy = IptablesLegacyLoaded();
    facts.bFirewalld = ProcessRuns("firewalld");
    facts.bUfw = UfwEnabled();
    return facts;
}

bool MayFilterInput(const CFirewallFacts& facts)
{
    // Rules that could not be read count as a possible filter, so the answer is yes unless nft was
    // readable and nothing was seen.
    return !facts.bNftReadable || facts.bNftInputFilter || facts.bIptablesLegacy || facts.bFirewalld || facts.bUfw;
}

std::string DescribeFirewall(const CFirewallFacts& facts)
{
    std::vector<std::string> found;
    if (facts.bNftInputFilter)
        found.emplace_back("an nftables input chain drops");
    else if (!facts.bNftReadable)
        found.emplace_back("the nftables/iptables rules are not readable by this user");
    if (facts.bIptablesLegacy)
        found.emplace_back("legacy iptables tables are loaded");
    if (facts.bFirewalld)
        found.emplace_back("firewalld is running");
    if (facts.bUfw)
        found.emplace_back("ufw is enabled");
    std::string strText;
    for (const std::string& strPart : found)
        strText += (strText.empty() ? "" : ", ") + strPart;
    // No finding gives a fixed sentence, never an empty string.
    return strText.empty() ? "no input firewall seen" : strText;
}
