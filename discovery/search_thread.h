// The base of the search workers: one UDP socket and one receive thread each, the life cycle
// they share (create, receive loop, restart after an empty receive, exit) and the memory of the
// last answer handed off.
#pragma once

#include "discovery/device_info.h"
#include "discovery/local_interfaces.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// What a worker has done since it was created; the diagnosis reads the difference between two.
// Whether a failed create moves on to the next port (when the worker was given leave to).
enum class EPortRetry { Never, NextPorts };

// Whether an answer identical to the last one is also forgotten, so that the one after passes.
enum class ERepeat { Keep, Forget };

struct CWorkerCounts {
    std::uint64_t nReceived = 0;
    // Answers handed off; refused are datagrams the handler dropped (not a device, unreadable,
    // or a repeat).
    std::uint64_t nAccepted = 0;
    std::uint64_t nRefused = 0;
    std::uint64_t nSent = 0;
    std::uint64_t nSendFailed = 0;
};

class CSearchDeviceThread {
public:
    CSearchDeviceThread();
    CSearchDeviceThread(const CSearchDeviceThread&) = delete;
    CSearchDeviceThread& operator=(const CSearchDeviceThread&) = delete;
    // Stops the worker and waits until its receive thread has left it.
    virtual ~CSearchDeviceThread();

    // Opens the socket, binds it to any address and nPort, starts the receive thread.
    virtual void CreateWorkThread();
    // Stores the local address (null: any), the port and the retry permission, then creates.
    virtual int InitValue(const char* szIP, int nPort, EPortRetry retry);
    // Ends the receive loop and closes the socket. Called from outside, it stops the worker
    // for good: a restart in progress completes first and no later restart happens.
    virtual void ExitWorkThread();
    // Tells the receive to leave without waiting for it: a stop of many workers wakes them all
    // first, so that ExitWorkThread then finds each receive gone instead of waiting in turn.
    void WakeForStop();
    // Sends the worker's search query; the base class sends nothing. Always 0.
    virtual int SendSearchCommand(const std::uint8_t* query);
    // Forgets the last answer, so that the next one is handed off even if it repeats.
    virtual void ClearLastInfo();
    // The body of the receive thread.
    virtual int WorkThread();
    // Handles one datagram (NUL-terminated after length bytes); the base class ignores it.
    virtual void HandleReceive(const char* data, int length, const char* senderIP);

    // True once no receive thread runs in this worker any more; false if the time ran out.
    bool WaitUntilThreadsLeft(std::chrono::milliseconds timeout);

    int GetPort() const { return nPort.load(); }
    const std::string& GetIP() const { return strIP; }
    // The address the socket is bound to, or port 0 when the worker has no socket.
    boost::asio::ip::udp::endpoint LocalEndpoint();

    // Takes over a socket already bound to the worker's port (-1: none): every create from
    // then on uses it instead of binding again, so that a port the process may no longer bind
    // stays its own across restarts. Call before InitValue.
    void AdoptSocket(int nSocket);
    CWorkerCounts Counts() const;
    // The errno of the last failed bind, 0 after a successful one (or none at all).
    int BindError() const { return nBindError.load(); }

protected:
    // Socket operations, serialised with each other and with the receive; they throw
    // boost::system::system_error on failure.
    void OpenSocket();
    // Opens a copy of the adopted socket; false when the worker adopted none.
    bool OpenAdoptedSocket();
    void BindSocket(const boost::asio::ip::udp::endpoint& endpoint);
    template <typename Option>
    void SetSocketOption(const Option& option)
    {
        std::lock_guard lock(mtxSocket);
        sock.set_option(option);
    }
    // A socket option of the C interface; the error, if any.
    boost::system::error_code SetRawOption(int nLevel, int nName, const void* pValue, unsigned nSize);
    void SendDatagram(const void* pData, std::size_t nSize, const boost::asio::ip::udp::endpoint& destination);
    // Sends one datagram out of the interface nIndex from the address source, whatever the
    // routing table says; the error, if any.
    boost::system::error_code SendDatagramOn(const void* pData, std::size_t nSize,
                                             const boost::asio::ip::udp::endpoint& destination, int nIndex,
                                             const boost::asio::ip::address_v4& source);
    // The log lines of a send out of one interface: the failure (port, error, interface) and
    // the success (port, interface).
    struct CSendLines {
        const char* szFailed;
        const char* szSent;
    };
    // Sends the datagram (null: none to send) out of that interface from its first address,
    // logs the outcome and reports it under szProtocol.
    CInterfaceSend SendOnInterface(const char* szProtocol, const void* pData, std::size_t nSize,
                                   const boost::asio::ip::udp::endpoint& destination, const CLocalInterface& local,
                                   const CSendLines& lines);
    // Wakes a blocked receive, waits until it has returned, then closes the socket. A receive
    // that does not return within the bound is cut loose: the socket is closed under it all the
    // same, and that thread ends on its own without touching the worker again.
    void CloseSocket();
    // Wakes a receive blocked on the socket; called with the socket lock held. Shutting the
    // socket down does it here; a platform where it does not would wake it otherwise.
    virtual void WakeReceive();
    // Starts and detaches the receive thread.
    void StartReceiveThread();
    // The frame of every create: logs szCreateLine, clears the flags, lets pfnOpen open, set up
    // and bind the socket (throwing on failure) and starts the receive thread. A failure closes
    // the socket, is logged and, with EPortRetry::NextPorts and leave to retry, moves on to the
    // next port.
    template <typename OpenFunction>
    void StartWorker(const char* szCreateLine, EPortRetry retry, OpenFunction&& pfnOpen)
    {
        CLifeLock life(*this);
        BeginCreate(szCreateLine);
        try {
            pfnOpen();
            StartReceiveThread();
        } catch (const std::exception& e) {
            FailCreate(e, retry);
        }
    }
    // The close, the flag and the log line of an exit; eLog says how the line is written.
    enum class EExitLog { Stamped, Plain };
    void StopWorker(EExitLog log);
    // The next port after a failed create, at most 20 in the worker's life.
    void RetryPort();
    // What every destructor does first: stop for good, close, wait for the receive thread, so
    // that no thread calls into a worker whose derived part is being destroyed. A receive
    // thread still running the worker's code (a handler) is waited for, with a log line at
    // every bound; one stuck in a receive was cut loose by the close.
    void StopAndWait();

    // Stores the record as the last answer and returns true unless it is identical to the
    // last answer; an identical one is dropped and, with ERepeat::Forget, forgotten.
    // Identical means the same seven texts and the same kind, so that a departure after an
    // answer is never taken for its repeat. Counts the record as accepted or refused.
    bool RememberAnswer(const SearchDeviceInfo& record, ERepeat repeat);
    // Counts a datagram the handler dropped before it became a record.
    void CountRefused() { ++nRefused; }

    // Held by every create and exit, so that a stop from outside and a restart on the receive
    // thread never interleave. An exit that is not part of a restart stops the worker for good.
    enum class ELifeStep { Create, Exit };
    class CLifeLock {
    public:
        explicit CLifeLock(CSearchDeviceThread& worker, ELifeStep step = ELifeStep::Create);

    private:
        std::lock_guard<std::recursive_mutex> lock;
    };

    // Guarded by mtxLastInfo: the GUI thread clears it while the receive thread compares.
    SearchDeviceInfo lastDeviceInfo;
    boost::asio::io_context ioContext;
    boost::asio::ip::udp::socket sock;
    std::string strIP;
    // Atomic: a port retry during a restart changes it while the GUI thread logs with it.
    std::atomic<int> nPort{1530};
    int testCount = 0;
    std::atomic<bool> bExitSock{false};
    std::atomic<bool> bRetartSock{false};
    bool bRetryPort = false;

private:
    void BeginCreate(const char* szCreateLine);
    void FailCreate(const std::exception& error, EPortRetry retry);
    // The length received (0 on an error); nothing when the receive was cut loose meanwhile,
    // and then the worker may be gone.
    std::optional<std::size_t> Receive(char* pBuffer, boost::asio::ip::udp::endpoint& sender);
    void CutReceiveLoose();
    void HandleOne(const char* data, int length, const char* senderIP);
    void Restart();

    std::recursive_mutex mtxLife;
    bool bStopped = false;
    bool bInRestart = false;

    // What the receive threads share with the worker; it outlives the worker when a receive
    // was cut loose.
    struct CReceiveShare {
        std::mutex mtx;
        std::condition_variable cv;
        bool bInReceive = false;
        int nThreads = 0;
        std::thread::id receiver;
        // The receive cut loose, and the descriptor it closes when it returns.
        std::thread::id cutLoose;
        int nCutLooseSocket = -1;
    };
    const std::shared_ptr<CReceiveShare> pShare = std::make_shared<CReceiveShare>();
    std::mutex& mtxSocket = pShare->mtx;
    std::condition_variable& cvSocket = pShare->cv;

    std::mutex mtxLastInfo;

    int nAdoptedSocket = -1;
    std::atomic<int> nBindError{0};
    std::atomic<std::uint64_t> nReceived{0};
    std::atomic<std::uint64_t> nAccepted{0};
    std::atomic<std::uint64_t> nRefused{0};
    std::atomic<std::uint64_t> nSent{0};
    std::atomic<std::uint64_t> nSendFailed{0};
};

// The endpoint of an address and a port; throws when the port is outside 0 to 65535.
boost::asio::ip::udp::endpoint PortEndpoint(const boost::asio::ip::address_v4& address, int nPort);
