/*
 * Builds the list of usable IPv4 interfaces from getifaddrs: up, not loopback, with each address
 * grouped under its kernel interface index. The flag tests on CLocalInterface reuse the same up
 * and not-loopback rule and add one capability bit.
 */
#include "discovery/local_interfaces.h"

#include <boost/system/system_error.hpp>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

namespace {

struct CInterfaceListDeleter {
    void operator()(ifaddrs* pList) const { freeifaddrs(pList); }
};

bool IsUsable(unsigned nFlags, unsigned nWanted)
{
    // Any bit of nWanted is enough: passing IFF_BROADCAST asks only for that capability.
    return (nFlags & IFF_UP) != 0 && (nFlags & IFF_LOOPBACK) == 0 && (nFlags & nWanted) != 0;
}

} // namespace

bool CLocalInterface::CanBroadcast() const { return IsUsable(nFlags, IFF_BROADCAST); }

bool CLocalInterface::CanMulticast() const { return IsUsable(nFlags, IFF_MULTICAST); }

std::vector<CLocalInterface> ListLocalInterfaces()
{
    ifaddrs* pRaw = nullptr;
    if (getifaddrs(&pRaw) != 0)
        throw boost::system::system_error(errno, boost::system::system_category(), "getifaddrs");
    // The list is freed when the function returns or throws.
    const std::unique_ptr<ifaddrs, CInterfaceListDeleter> list(pRaw);
    // Keyed by index, so several addresses of one interface merge into one entry, and the result
    // comes out in ascending index order.
    std::map<int, CLocalInterface> byIndex;
    for (const ifaddrs* pEntry = pRaw; pEntry != nullptr; pEntry = pEntry->ifa_next) {
        if (pEntry->ifa_addr == nullptr || pEntry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((pEntry->ifa_flags & IFF_UP) == 0 || (pEntry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        // An address with a label ("eth0:1") belongs to the interface before the colon.
        std::string strName = pEntry->ifa_name;
        // With no colon, find returns npos and the whole name is kept; "eth0:1" becomes "eth0".
        strName = strName.substr(0, strName.find(':'));
        const int nIndex = static_cast<int>(if_nametoindex(strName.c_str()));
        // An index of 0 means no interface has that name, so its addresses are skipped.
        if (nIndex == 0)
            continue;
        CLocalInterface& entry = byIndex[nIndex];
        entry.nIndex = nIndex;
        entry.strName = strName;
        // Each address entry of the interface overwrites the flags, so the last one listed wins.
        entry.nFlags = pEntry->ifa_flags;
        const auto* pAddress = reinterpret_cast<const sockaddr_in*>(pEntry->ifa_addr);
        // The kernel stores the address in network order; address_v4 takes an integer in host
        // order.
        entry.addresses.emplace_back(ntohl(pAddress->sin_addr.s_addr));
    }
    std::vector<CLocalInterface> interfaces;
    for (auto& [nIndex, entry] : byIndex)
        interfaces.push_back(std::move(entry));
    return interfaces;
}
