/*
 * Watches rtnetlink for IPv4 address and link changes on a thread of its own and calls the owner's
 * callback after each batch that holds a relevant change. Start opens a non-blocking netlink
 * socket and an eventfd, then launches Run. Run waits on both in poll; DrainMessages reads until
 * the socket is empty and runs every message through OnMessage. Stop signals the eventfd, joins
 * the thread, and only then closes the descriptors.
 */
#include "discovery/interface_monitor.h"

#include "log/log_system.h"

#include <libmnl/libmnl.h>
#include <linux/if_addr.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Tells whether one message concerns the search: an IPv4 address, or a link going up or down.
int OnMessage(const nlmsghdr* pHeader, void* pData)
{
    // The flag belongs to DrainMessages and is only ever set here, so one relevant message makes
    // the whole batch count.
    bool& bRelevant = *static_cast<bool*>(pData);
    switch (pHeader->nlmsg_type) {
    case RTM_NEWADDR:
    case RTM_DELADDR: {
        const auto* pAddress = static_cast<const ifaddrmsg*>(mnl_nlmsg_get_payload(pHeader));
        if (pAddress->ifa_family == AF_INET)
            bRelevant = true;
        break;
    }
    case RTM_NEWLINK:
    // Link messages count whatever their address family.
    case RTM_DELLINK: bRelevant = true; break;
    default: break;
    }
    // MNL_CB_OK lets mnl_cb_run go on to the next message in the buffer.
    return MNL_CB_OK;
}

} // namespace

CInterfaceMonitor::CInterfaceMonitor(PFN_CHANGED pfnNewChanged) : pfnChanged(std::move(pfnNewChanged)) { }

CInterfaceMonitor::~CInterfaceMonitor() { Stop(); }

bool CInterfaceMonitor::Start(std::string* pError)
{
    pSocket = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC | SOCK_NONBLOCK);
    nStopEvent = eventfd(0, EFD_CLOEXEC);
    // Any of the three steps failing sends both descriptors to Stop, which closes whichever were
    // opened; no thread exists yet, so nothing is joined.
    if (pSocket == nullptr || nStopEvent < 0 ||
        mnl_socket_bind(pSocket, RTMGRP_LINK | RTMGRP_IPV4_IFADDR, MNL_SOCKET_AUTOPID) < 0) {
        *pError = std::strerror(errno);
        Stop();
        return false;
    }
    try {
        // The thread starts only after both descriptors are valid, because Run polls them at once.
        thread = std::thread([this] { Run(); });
    } catch (const std::exception& e) {
        *pError = e.what();
        Stop();
        return false;
    }
    return true;
}

void CInterfaceMonitor::Stop()
{
    if (thread.joinable()) {
        const std::uint64_t nOne = 1;
        if (write(nStopEvent, &nOne, sizeof nOne) < 0)
            CLogSystem::Write("Interface Monitor Stop Error : %s  ", std::strerror(errno));
        // The join comes before the closes, so Run never polls a closed descriptor.
        thread.join();
    }
    if (pSocket != nullptr)
        mnl_socket_close(pSocket);
    pSocket = nullptr;
    if (nStopEvent >= 0)
        close(nStopEvent);
    nStopEvent = -1;
}

void CInterfaceMonitor::Run()
{
    pollfd waits[2] = {{mnl_socket_get_fd(pSocket), POLLIN, 0}, {nStopEvent, POLLIN, 0}};
    for (;;) {
        // No time-out: an unchanged network never wakes this thread.
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            CLogSystem::Write("Interface Monitor Error : %s  ", std::strerror(errno));
            return;
        }
        // A stop request wins over messages waiting on the socket in the same wakeup.
        if (waits[1].revents != 0)
            return;
        if (DrainMessages())
            pfnChanged();
    }
}

bool CInterfaceMonitor::DrainMessages()
{
    // One buffer is reused for every read in the batch.
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
    bool bRelevant = false;
    for (;;) {
        const ssize_t nRead = mnl_socket_recvfrom(pSocket, buffer.data(), buffer.size());
        if (nRead < 0) {
            // A full receive queue loses messages; the owner then looks at everything afresh.
            if (errno == ENOBUFS)
                bRelevant = true;
            else if (errno != EAGAIN && errno != EINTR)
                CLogSystem::Write("Interface Monitor Receive Error : %s  ", std::strerror(errno));
            // EAGAIN means the non-blocking socket is empty and the batch is over; EINTR reads
            // again.
            if (errno != EINTR)
                return bRelevant;
            continue;
        }
        // A sequence number and port id of 0 make mnl_cb_run skip its sequence and port checks.
        mnl_cb_run(buffer.data(), static_cast<std::size_t>(nRead), 0, 0, OnMessage, &bRelevant);
    }
}
