// Port 67 for the broadcast search: bound once, as early as the program can, so that the right
// to bind a port below 1024 is needed for that one call only; and who holds the port otherwise.
#pragma once

#include <string>

// The outcome of binding the broadcast search's port.
struct CPortBind {
    int nPort = 0;
    // The bound UDP socket (close-on-exec, broadcast allowed), or -1.
    int nSocket = -1;
    // 0 when bound, otherwise the errno of the failed call (EACCES: no right, EADDRINUSE: held).
    int nError = 0;
    // When the port is held: the holding program as "name (pid N)", where /proc shows it.
    std::string strOwner;
};

// Opens a UDP socket with the broadcast option and binds it to any address and nPort.
CPortBind BindBroadcastPort(int nPort);

// The program that holds local UDP port nPort, as "name (pid N)"; empty when /proc does not
// show it (no socket on the port, or one of another user's processes).
std::string FindUdpPortOwner(int nPort);
