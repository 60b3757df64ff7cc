// Which address a device's answer is listed under. A device answers from its own address, so
// the datagram's sender is the one address trusted; an address in a message may only repeat it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether text is an IPv4 address in dotted decimal that a device can have: not in 0.0.0.0/8
// (this network), 127.0.0.0/8 (loopback), 224.0.0.0/4 (multicast) or 240.0.0.0/4 (reserved,
// with the limited broadcast 255.255.255.255).
bool IsDeviceAddress(std::string_view address);

// Whether text is an IPv4 address in dotted decimal at all (and not a host name).
bool IsAddressText(std::string_view text);

// The address to list a message under: the sender's, when it is a device's address and the
// message names either no host, a host name, or the sender's own address. Nothing otherwise,
// with one line in the log naming the sender and the refused host.
std::optional<std::string> ListedAddress(std::string_view senderIP, std::optional<std::string_view> namedHost);
