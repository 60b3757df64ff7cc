#include "discovery/search_thread.h"

#include "discovery/protocol.h"
#include "log/log_system.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/system/system_error.hpp>
#include <boost/thread/thread.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using boost::asio::ip::address_v4;
using boost::asio::ip::udp;

namespace {

// How long a close waits for a woken receive to return; shutdown wakes it at once, so the
// bound only matters if the system misbehaves.
constexpr std::chrono::seconds RECEIVE_WAKE_LIMIT{2};

// How long a stop waits for a thread still running the worker's code before it says so.
constexpr std::chrono::seconds STOP_WAIT_LIMIT{2};

// Twenty further ports at most in a worker's life.
constexpr int PORT_RETRY_LIMIT = 20;

// Room for a burst of answers (a thousand devices within 50 ms) while the receive thread
// hands off the ones before; the kernel caps it at net.core.rmem_max.
constexpr int RECEIVE_BUFFER_BYTES = 1 << 20;

} // namespace

udp::endpoint PortEndpoint(const address_v4& address, int nPort)
{
    if (nPort < 0 || nPort > 65535)
        throw boost::system::system_error(boost::system::errc::make_error_code(boost::system::errc::invalid_argument));
    return {address, static_cast<unsigned short>(nPort)};
}

CSearchDeviceThread::CLifeLock::CLifeLock(CSearchDeviceThread& worker, ELifeStep step) : lock(worker.mtxLife)
{
    if (step == ELifeStep::Exit && !worker.bInRestart)
        worker.bStopped = true;
}

CSearchDeviceThread::CSearchDeviceThread() : lastDeviceInfo(MakeDeviceInfo()), sock(ioContext) { }

CSearchDeviceThread::~CSearchDeviceThread()
{
    StopAndWait();
    if (nAdoptedSocket >= 0)
        close(nAdoptedSocket);
}

void CSearchDeviceThread::StopAndWait()
{
    {
        CLifeLock life(*this, ELifeStep::Exit);
        bExitSock = true;
        CloseSocket();
    }
    // Freeing the worker under a thread that runs its code would be worse than waiting on.
    std::unique_lock lock(mtxSocket);
    while (!cvSocket.wait_for(lock, STOP_WAIT_LIMIT, [this] { return pShare->nThreads == 0; }))
        CLogSystem::Write("SendThread %d : Search Device Work Thread still busy, waiting  ", GetPort());
}

void CSearchDeviceThread::CreateWorkThread()
{
    StartWorker("SendThread %d : Create Search Device Work Thread   ", EPortRetry::Never, [this] {
        OpenSocket();
        BindSocket(PortEndpoint(address_v4::any(), GetPort()));
    });
}

void CSearchDeviceThread::BeginCreate(const char* szCreateLine)
{
    CLogSystem::Write(szCreateLine, GetPort());
    bExitSock = false;
    bRetartSock = false;
}

void CSearchDeviceThread::FailCreate(const std::exception& error, EPortRetry retry)
{
    CloseSocket();
    CLogSystem::Write("SendThread %d : Create Search Device Work Thread Error : %s   ", GetPort(), error.what());
    if (retry == EPortRetry::NextPorts && bRetryPort)
        RetryPort();
}

int CSearchDeviceThread::InitValue(const char* szIP, int nNewPort, EPortRetry retry)
{
    strIP = szIP ? szIP : "";
    nPort = nNewPort;
    bRetryPort = retry == EPortRetry::NextPorts;
    CLogSystem::Write("SendThread %d : Init Search Device Work Thread Value, strIP : %s, nPort : %d  ", GetPort(),
                      strIP.c_str(), GetPort());
    CreateWorkThread();
    return 0;
}

void CSearchDeviceThread::ExitWorkThread() { StopWorker(EExitLog::Stamped); }

void CSearchDeviceThread::WakeForStop()
{
    bExitSock = true;
    std::lock_guard lock(mtxSocket);
    if (sock.is_open() && pShare->bInReceive)
        WakeReceive();
}

void CSearchDeviceThread::StopWorker(EExitLog log)
{
    CLifeLock life(*this, ELifeStep::Exit);
    bExitSock = true;
    CloseSocket();
    if (log == EExitLog::Stamped)
        CLogSystem::WriteStamped("SendThread %d : Exit Search Device Tread , bExitSock : %d  ", GetPort(), 1);
    else
        CLogSystem::Write("SendThread %d : Exit Search Device Tread , bExitSock : %d  ", GetPort(), 1);
}

int CSearchDeviceThread::SendSearchCommand(const std::uint8_t* /*query*/) { return 0; }

void CSearchDeviceThread::ClearLastInfo()
{
    std::lock_guard lock(mtxLastInfo);
    lastDeviceInfo = MakeDeviceInfo();
}

bool CSearchDeviceThread::RememberAnswer(const SearchDeviceInfo& record, ERepeat repeat)
{
    std::lock_guard lock(mtxLastInfo);
    if (IsIdenticalDevice(record, lastDeviceInfo) && record.nType == lastDeviceInfo.nType) {
        if (repeat == ERepeat::Forget)
            lastDeviceInfo = MakeDeviceInfo();
        ++nRefused;
        return false;
    }
    lastDeviceInfo = record;
    ++nAccepted;
    return true;
}

int CSearchDeviceThread::WorkThread()
{
    try {
        CLogSystem::Write("SendThread %d : Begin Search Device Work Thread  ", GetPort());
        udp::endpoint sender(address_v4::any(), 0);
        char buffer[RECEIVE_BUFFER_SIZE];
        while (!bExitSock) {
            CLogSystem::Write("SendThread %d : Wait Reciver Socket Protocol Info  ", GetPort());
            std::memset(buffer, 0, sizeof buffer);
            const std::optional<std::size_t> received = Receive(buffer, sender);
            // Cut loose by a stop: the worker may be gone, so nothing of it is touched again.
            if (!received)
                return 0;
            const int nReceive = static_cast<int>(*received);
            CLogSystem::Write("SendThread %d : Reciver Socket Protocol Info, nReceive = %d  ", GetPort(), nReceive);
            if (nReceive != 0) {
                const std::string strSender = sender.address().to_string();
                CLogSystem::Write("SendThread %d : Recive Socket Protocol IP : %s, nLen : %d  ", GetPort(),
                                  strSender.c_str(), nReceive);
                ++nReceived;
                HandleOne(buffer, nReceive, strSender.c_str());
                continue;
            }
            if (bExitSock)
                break;
            CLogSystem::Write("SendThread %d : Reciver Socket Protocol Null Info, bExitSock = %d, bRetartSock = %d  ",
                              GetPort(), 0, bRetartSock ? 1 : 0);
            bExitSock = true;
            bRetartSock = true;
        }
        if (bRetartSock)
            Restart();
        CLogSystem::WriteStamped("SendThread %d : Finish Search Device Work Thread  ", GetPort());
    } catch (const std::exception& e) {
        CLogSystem::Write("SendThread %d : Create Socket Protocolt Server Error : %s  ", GetPort(), e.what());
    } catch (...) {
        CLogSystem::Write("SendThread %d : Create Socket Protocolt Server Error : %s  ", GetPort(), "unknown error");
    }
    return 0;
}

void CSearchDeviceThread::HandleReceive(const char* /*data*/, int /*length*/, const char* /*senderIP*/) { }

void CSearchDeviceThread::HandleOne(const char* data, int length, const char* senderIP)
{
    // One bad datagram must not end the worker: the next one is received as usual.
    try {
        HandleReceive(data, length, senderIP);
    } catch (const std::exception& e) {
        ++nRefused;
        CLogSystem::Write("SendThread %d : Handle Recive Information Error : %s  ", GetPort(), e.what());
    } catch (...) {
        ++nRefused;
        CLogSystem::Write("SendThread %d : Handle Recive Information Error : %s  ", GetPort(), "unknown error");
    }
}

bool CSearchDeviceThread::WaitUntilThreadsLeft(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mtxSocket);
    return cvSocket.wait_for(lock, timeout, [this] { return pShare->nThreads == 0; });
}

udp::endpoint CSearchDeviceThread::LocalEndpoint()
{
    std::lock_guard lock(mtxSocket);
    boost::system::error_code ec;
    const udp::endpoint local = sock.is_open() ? sock.local_endpoint(ec) : udp::endpoint();
    return ec ? udp::endpoint() : local;
}

void CSearchDeviceThread::OpenSocket()
{
    std::lock_guard lock(mtxSocket);
    sock.open(udp::v4());
    boost::system::error_code ec;
    sock.set_option(udp::socket::receive_buffer_size(RECEIVE_BUFFER_BYTES), ec);
}

bool CSearchDeviceThread::OpenAdoptedSocket()
{
    if (nAdoptedSocket < 0)
        return false;
    // A copy, so that closing the worker's socket leaves the adopted one bound.
    const int nCopy = fcntl(nAdoptedSocket, F_DUPFD_CLOEXEC, 0);
    if (nCopy < 0)
        throw boost::system::system_error(errno, boost::system::system_category(), "dup");
    std::lock_guard lock(mtxSocket);
    boost::system::error_code ec;
    sock.assign(udp::v4(), nCopy, ec);
    if (ec) {
        close(nCopy);
        throw boost::system::system_error(ec);
    }
    return true;
}

void CSearchDeviceThread::AdoptSocket(int nSocket)
{
    if (nAdoptedSocket >= 0)
        close(nAdoptedSocket);
    nAdoptedSocket = nSocket;
}

CWorkerCounts CSearchDeviceThread::Counts() const
{
    return {nReceived.load(), nAccepted.load(), nRefused.load(), nSent.load(), nSendFailed.load()};
}

void CSearchDeviceThread::BindSocket(const udp::endpoint& endpoint)
{
    std::lock_guard lock(mtxSocket);
    try {
        sock.bind(endpoint);
        nBindError = 0;
    } catch (const boost::system::system_error& e) {
        nBindError = e.code().value();
        throw;
    }
}

void CSearchDeviceThread::SendDatagram(const void* pData, std::size_t nSize, const udp::endpoint& destination)
{
    std::lock_guard lock(mtxSocket);
    try {
        sock.send_to(boost::asio::buffer(pData, nSize), destination);
        ++nSent;
    } catch (...) {
        ++nSendFailed;
        throw;
    }
}

boost::system::error_code CSearchDeviceThread::SendDatagramOn(const void* pData, std::size_t nSize,
                                                              const udp::endpoint& destination, int nIndex,
                                                              const address_v4& source)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(destination.port());
    to.sin_addr.s_addr = htonl(destination.address().to_v4().to_uint());
    iovec data{const_cast<void*>(pData), nSize};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // The interface named per datagram takes precedence over the route to the destination,
    // for the limited broadcast and for the group alike.
    cmsghdr* pHeader = CMSG_FIRSTHDR(&message);
    pHeader->cmsg_level = IPPROTO_IP;
    pHeader->cmsg_type = IP_PKTINFO;
    pHeader->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = nIndex;
    info.ipi_spec_dst.s_addr = htonl(source.to_uint());
    std::memcpy(CMSG_DATA(pHeader), &info, sizeof info);

    std::lock_guard lock(mtxSocket);
    if (!sock.is_open())
        return boost::asio::error::bad_descriptor;
    if (::sendmsg(sock.native_handle(), &message, MSG_NOSIGNAL) < 0) {
        ++nSendFailed;
        return {errno, boost::system::system_category()};
    }
    ++nSent;
    return {};
}

CInterfaceSend CSearchDeviceThread::SendOnInterface(const char* szProtocol, const void* pData, std::size_t nSize,
                                                    const udp::endpoint& destination, const CLocalInterface& local,
                                                    const CSendLines& lines)
{
    const address_v4 source = local.addresses.empty() ? address_v4::any() : local.addresses.front();
    CInterfaceSend sent{
        szProtocol, local.strName, local.nIndex, local.addresses.empty() ? std::string() : source.to_string(), {}};
    const auto ec = pData == nullptr ? boost::asio::error::invalid_argument
                                     : SendDatagramOn(pData, nSize, destination, local.nIndex, source);
    if (ec) {
        sent.strError = ec.message();
        CLogSystem::Write(lines.szFailed, GetPort(), sent.strError.c_str(), local.strName.c_str());
    } else {
        CLogSystem::Write(lines.szSent, GetPort(), local.strName.c_str());
    }
    return sent;
}

boost::system::error_code CSearchDeviceThread::SetRawOption(int nLevel, int nName, const void* pValue, unsigned nSize)
{
    std::lock_guard lock(mtxSocket);
    if (!sock.is_open())
        return boost::asio::error::bad_descriptor;
    if (::setsockopt(sock.native_handle(), nLevel, nName, pValue, nSize) < 0)
        return {errno, boost::system::system_category()};
    return {};
}

void CSearchDeviceThread::CloseSocket()
{
    std::unique_lock lock(mtxSocket);
    if (!sock.is_open())
        return;
    // Closing alone does not wake a receive blocked on the socket, and its descriptor number
    // could be reused under it; shutting down wakes it (an unconnected UDP socket reports
    // ENOTCONN, but the wake-up happens all the same). A shutdown also ends an adopted socket,
    // which the copies share, for good: with no receive to wake (a restart), it is skipped.
    if (nAdoptedSocket < 0 || pShare->bInReceive)
        WakeReceive();
    if (!cvSocket.wait_for(lock, RECEIVE_WAKE_LIMIT, [this] { return !pShare->bInReceive; }))
        CutReceiveLoose();
    boost::system::error_code ec;
    sock.close(ec);
}

void CSearchDeviceThread::WakeReceive()
{
    boost::system::error_code ec;
    sock.shutdown(udp::socket::shutdown_both, ec);
}

void CSearchDeviceThread::CutReceiveLoose()
{
    // The descriptor number turns into one that reads nothing, so that it cannot be reused
    // under the receive before that enters the kernel; the socket closes once the receive
    // lets go of it, and the receive thread closes the number.
    boost::system::error_code ec;
    const int nSocket = sock.release(ec);
    const int nNothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const bool bClosed = nSocket >= 0 && nNothing >= 0 && dup2(nNothing, nSocket) >= 0;
    if (nNothing >= 0)
        close(nNothing);
    pShare->nCutLooseSocket = nSocket;
    pShare->cutLoose = pShare->receiver;
    pShare->bInReceive = false;
    --pShare->nThreads;
    CLogSystem::Write("SendThread %d : Receive did not wake within %d s, %s; its thread ends on its own  ", GetPort(),
                      static_cast<int>(RECEIVE_WAKE_LIMIT.count()),
                      bClosed ? "socket closed under it" : "socket left to it to close");
}

void CSearchDeviceThread::StartReceiveThread()
{
    const std::shared_ptr<CReceiveShare> pShared = pShare;
    {
        std::lock_guard lock(pShared->mtx);
        ++pShared->nThreads;
    }
    // The thread keeps the share, which it touches last: a thread cut loose may outlive the
    // worker and must not count itself out of it.
    const auto leave = [pShared] {
        std::lock_guard lock(pShared->mtx);
        if (pShared->cutLoose == std::this_thread::get_id())
            return;
        --pShared->nThreads;
        pShared->cv.notify_all();
    };
    try {
        boost::thread thread([this, leave] {
            WorkThread();
            leave();
        });
        thread.detach();
    } catch (...) {
        leave();
        throw;
    }
}

void CSearchDeviceThread::RetryPort()
{
    CLogSystem::Write("SendThread %d : Handle Create Search Device Work Thread Error  ", GetPort());
    if (testCount >= PORT_RETRY_LIMIT)
        return;
    ++nPort;
    ++testCount;
    CLogSystem::Write("SendThread %d : Test Create Search Device Work Thread, testCount = %d, port = %d  ", GetPort(),
                      testCount, GetPort());
    CreateWorkThread();
}

std::optional<std::size_t> CSearchDeviceThread::Receive(char* pBuffer, udp::endpoint& sender)
{
    // Once in the receive, only the share and this thread's own memory are touched: the
    // worker may be gone when a receive cut loose returns.
    const std::shared_ptr<CReceiveShare> pShared = pShare;
    int nSocket = -1;
    {
        std::lock_guard lock(pShared->mtx);
        if (bExitSock || !sock.is_open())
            return 0;
        pShared->bInReceive = true;
        pShared->receiver = std::this_thread::get_id();
        nSocket = sock.native_handle();
    }
    // MSG_TRUNC makes the call report a datagram's real length, so one longer than the buffer
    // is seen (and treated as a failed receive) instead of being cut silently.
    sockaddr_in from{};
    socklen_t nFromSize = sizeof from;
    const ssize_t nReceived =
        ::recvfrom(nSocket, pBuffer, RECEIVE_LENGTH, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &nFromSize);
    {
        std::lock_guard lock(pShared->mtx);
        if (pShared->cutLoose == std::this_thread::get_id()) {
            close(pShared->nCutLooseSocket);
            return std::nullopt;
        }
        pShared->bInReceive = false;
        pShared->cv.notify_all();
    }
    if (nReceived < 0 || static_cast<std::size_t>(nReceived) > RECEIVE_LENGTH)
        return 0;
    sender = udp::endpoint(address_v4(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port));
    return static_cast<std::size_t>(nReceived);
}

void CSearchDeviceThread::Restart()
{
    std::lock_guard life(mtxLife);
    if (bStopped)
        return;
    bInRestart = true;
    ExitWorkThread();
    CreateWorkThread();
    bInRestart = false;
}
