/*
 * Binds the UDP socket of the broadcast search and, when the bind fails because the port is taken,
 * finds the process that holds it through /proc. BindBroadcastPort opens the socket, sets the
 * broadcast and receive-buffer options and binds it to every local address; on EADDRINUSE it calls
 * FindUdpPortOwner. That function reads the thread's UDP tables to turn the port into a socket
 * inode. It then walks the numeric /proc entries for a descriptor that links to that inode and
 * names the first process that holds one. Nothing is kept between calls.
 */
#include "discovery/broadcast_port.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// A request for a receive buffer of 1 << 20 = 1048576 bytes; the kernel may grant less, and the
// result of setsockopt is not checked.
constexpr int RECEIVE_BUFFER_BYTES = 1 << 20;

// Lets unique_ptr close a directory stream, so every return and loop exit in the walks below
// releases it.
struct CDirectoryCloser {
    void operator()(DIR* pDirectory) const { closedir(pDirectory); }
};
using DirectoryPtr = std::unique_ptr<DIR, CDirectoryCloser>;

// The socket inode of a local UDP port in a /proc/net/udp table, or empty.
std::string SocketInode(const char* szTable, int nPort)
{
    // A table that cannot be opened gives a failed stream, so the loop never runs and the result
    // is empty.
    std::ifstream table(szTable);
    std::string line;
    // The first line holds the column headings and is skipped.
    std::getline(table, line);
    while (std::getline(table, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmit, uid, timeout, inode;
        // Lines with fewer than ten fields are passed over.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmit >> uid >> timeout >> inode))
            continue;
        // local is a hex address and a hex port joined by a colon, for example 00000000:0043; the
        // port follows the last colon, and base 16 turns 0043 into 67.
        const std::size_t nColon = local.rfind(':');
        if (nColon == std::string::npos)
            continue;
        // A line whose inode is "0" is passed over; the first other match wins.
        if (std::strtol(local.c_str() + nColon + 1, nullptr, 16) == nPort && inode != "0")
            return inode;
    }
    return {};
}

// True only for a non-empty run of ASCII digits, the form of process folders in /proc; "self" and
// "" are refused.
bool IsNumber(const char* szName)
{
    if (*szName == '\0')
        return false;
    for (; *szName; ++szName) {
        if (*szName < '0' || *szName > '9')
            return false;
    }
    return true;
}

// Whether one of the process's descriptors is the socket.
bool HoldsSocket(const std::string& strPid, const std::string& strLink)
{
    const std::string strFolder = "/proc/" + strPid + "/fd";
    const DirectoryPtr descriptors(opendir(strFolder.c_str()));
    // A process whose fd folder cannot be opened, such as another user's, counts as not holding
    // the socket.
    if (!descriptors)
        return false;
    while (const dirent* pEntry = readdir(descriptors.get())) {
        char szTarget[64];
        const std::string strPath = strFolder + "/" + pEntry->d_name;
        // readlink writes no terminating zero, so the returned length bounds the string; "." and
        // ".." fail to read and are skipped.
        const ssize_t nLength = readlink(strPath.c_str(), szTarget, sizeof szTarget - 1);
        if (nLength > 0 && std::string(szTarget, static_cast<std::size_t>(nLength)) == strLink)
            return true;
    }
    return false;
}

} // namespace

CPortBind BindBroadcastPort(int nPort)
{
    CPortBind result;
    result.nPort = nPort;
    const int nSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (nSocket < 0) {
        result.nError = errno;
        return result;
    }
    const int nOn = 1;
    setsockopt(nSocket, SOL_SOCKET, SO_BROADCAST, &nOn, sizeof nOn);
    setsockopt(nSocket, SOL_SOCKET, SO_RCVBUF, &RECEIVE_BUFFER_BYTES, sizeof RECEIVE_BUFFER_BYTES);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(nPort));
    if (bind(nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is copied before close, which could overwrite it.
        result.nError = errno;
        close(nSocket);
        // Only a held port looks for its holder; EACCES and other errors leave strOwner empty.
        if (result.nError == EADDRINUSE)
            result.strOwner = FindUdpPortOwner(nPort);
        return result;
    }
    result.nSocket = nSocket;
    return result;
}

std::string FindUdpPortOwner(int nPort)
{
    // IPv4 first, then the IPv6 table, for a holder bound through an IPv6 socket.
    std::string strInode = SocketInode("/proc/thread-self/net/udp", nPort);
    if (strInode.empty())
        strInode = SocketInode("/proc/thread-self/net/udp6", nPort);
    if (strInode.empty())
        return {};
    // A socket descriptor reads back through readlink as socket:[inode], the exact text
    // HoldsSocket compares.
    const std::string strLink = "socket:[" + strInode + "]";
    const DirectoryPtr processes(opendir("/proc"));
    if (!processes)
        return {};
    // The first process found holding the socket is named, even when several share it.
    while (const dirent* pEntry = readdir(processes.get())) {
        if (!IsNumber(pEntry->d_name) || !HoldsSocket(pEntry->d_name, strLink))
            continue;
        std::ifstream comm("/proc/" + std::string(pEntry->d_name) + "/comm");
        std::string strName;
        std::getline(comm, strName);
        // When comm cannot be read, the text "a program" is used instead, giving for example "a
        // program (pid 812)".
        return (strName.empty() ? std::string("a program") : strName) + " (pid " + pEntry->d_name + ")";
    }
    return {};
}
