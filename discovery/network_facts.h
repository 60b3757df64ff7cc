// What the machine offers the search: its IPv4 interfaces, the way a broadcast or a multicast
// datagram would leave, and the firewall front ends that may drop the answers.
#pragma once

#include <string>
#include <vector>

struct CInterfaceFacts {
    std::string strName;
    std::string strAddress;
    // Empty when the interface has no broadcast address.
    std::string strBroadcast;
    unsigned nFlags = 0;
};

// Every IPv4 address of every interface, loopback included, in interface order.
std::vector<CInterfaceFacts> ListIPv4Interfaces();
// Up and not loopback: what the search sends from.
bool IsUsable(const CInterfaceFacts& entry);
// The interface flags as words ("up broadcast running multicast").
std::string DescribeFlags(unsigned nFlags);

// The local address a datagram to the destination would leave from (the routing table's
// choice, found without sending anything), or the reason it could not leave.
struct CRoute {
    bool bRoutable = false;
    std::string strSource;
    std::string strError;
};
CRoute RouteTo(const char* szDestination, int nPort, bool bBroadcast);

struct CFirewallFacts {
    // nft listed the ruleset: the process's user may read it.
    bool bNftReadable = false;
    // A readable input chain drops by policy, or holds a drop or reject rule.
    bool bNftInputFilter = false;
    // Legacy iptables tables are loaded (root can see this).
    bool bIptablesLegacy = false;
    bool bFirewalld = false;
    bool bUfw = false;
};
CFirewallFacts ProbeFirewall();
// Whether the input path may drop answers: a filter was seen, or the rules cannot be read.
bool MayFilterInput(const CFirewallFacts& facts);
// The front ends found, as words ("nftables input chain drops, firewalld running").
std::string DescribeFirewall(const CFirewallFacts& facts);

// Whether the nft ruleset (as `nft -j list ruleset` prints it) filters the input hook.
bool RulesetFiltersInput(const std::string& strJson);
