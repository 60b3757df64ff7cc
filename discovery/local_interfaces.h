// The machine's IPv4 interfaces as the search sees them, and the record of one query sent out
// of one of them.
#pragma once

#include <boost/asio/ip/address_v4.hpp>

#include <string>
#include <vector>

struct CLocalInterface {
    int nIndex = 0;
    std::string strName;
    unsigned nFlags = 0;
    // Its IPv4 addresses, in the order the kernel lists them.
    std::vector<boost::asio::ip::address_v4> addresses;

    // Up, not loopback, able to broadcast: the broadcast query leaves by it.
    bool CanBroadcast() const;
    // Up, not loopback, able to multicast: the group is joined and the M-SEARCH sent on it.
    bool CanMulticast() const;
};

// Every interface that is up and carries an IPv4 address, loopback excluded, by interface
// index; throws boost::system::system_error when the list cannot be read.
std::vector<CLocalInterface> ListLocalInterfaces();

// One query sent out of one interface.
struct CInterfaceSend {
    std::string strProtocol; // "broadcast" or "ssdp"
    std::string strInterface;
    int nIndex = 0;
    std::string strSource; // the local address the query left from
    std::string strError; // empty when the send succeeded
};
