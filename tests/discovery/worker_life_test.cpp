// The worker life cycle over real sockets, inside a private namespace so that every port is
// free: datagram sizes, restart after an empty or oversized receive, port retry, and stops that
// wake blocked receives and wait for the handler.
#include "handoff_recorder.h"
#include "lab_fixture.h"

#include "discovery/broadcast_thread.h"
#include "discovery/multicast_thread.h"
#include "discovery/multicommand_thread.h"
#include "discovery/protocol.h"
#include "log/log_system.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using boost::asio::ip::udp;
using namespace std::chrono_literals;

// Runs the discovery workers (broadcast, multicast, multi-command and a recording subclass of the
// base CSearchDeviceThread) on real UDP sockets inside the lab fixture. Sender sends datagrams and
// PortHolder keeps a port bound, while RecordingThread counts CreateWorkThread calls, stores each
// datagram and can keep its handler blocked through Hold and Release. Each test calls InitValue to
// bind and start a worker, sends datagrams, polls with Eventually, then stops with ExitWorkThread
// and checks WaitUntilThreadsLeft. LoggedWorkerTest points CLogSystem at a temporary folder and
// reads the lines back with their stamps stripped, so tests can compare exact log messages.
class Sender {
public:
    // Port 0 lets the system pick any free port.
    Sender() : sock(io, udp::endpoint(udp::v4(), 0)) { }
    // To this host's own address, which the datagram then comes from too.
    void Send(int nPort, const std::string& datagram, const char* szTo = "127.0.0.1")
    {
        sock.send_to(boost::asio::buffer(datagram),
                     udp::endpoint(boost::asio::ip::make_address_v4(szTo), static_cast<unsigned short>(nPort)));
    }

private:
    // Declared before the socket, so it is built first and destroyed last.
    boost::asio::io_context io;
    udp::socket sock;
};

// A bound socket that keeps a port taken.
class PortHolder {
public:
    // Binding throws if the port is already taken, which the stuck-receiver test uses to probe
    // whether the port is free again.
    explicit PortHolder(int nPort) : sock(io, udp::endpoint(udp::v4(), static_cast<unsigned short>(nPort))) { }

private:
    boost::asio::io_context io;
    udp::socket sock;
};

struct Datagram {
    std::string strData;
    // Whether the byte just past the data was NUL.
    bool bTerminated;
    std::string strSender;
};

// A base worker that counts its creates and keeps every datagram; its handler can be held.
class RecordingThread : public CSearchDeviceThread {
public:
    ~RecordingThread() override
    {
        // Release comes first so a handler still held in HandleReceive can return before
        // StopAndWait.
        Release();
        StopAndWait();
    }
    void CreateWorkThread() override
    {
        // Counts restarts too; tests read nCreates of 1 as "never restarted".
        ++nCreates;
        CSearchDeviceThread::CreateWorkThread();
    }
    void HandleReceive(const char* data, int length, const char* senderIP) override
    {
        std::unique_lock lock(mtx);
        // Reads data[length], the byte after the datagram, to record whether the worker terminated
        // it.
        received.push_back({std::string(data, static_cast<std::size_t>(length)), data[length] == '\0', senderIP});
        bInHandler = true;
        cv.notify_all();
        // Blocks the worker thread inside the handler while bHold is set; bInHandler stays true
        // until it returns.
        cv.wait(lock, [this] { return !bHold; });
        bInHandler = false;
    }
    void Hold()
    {
        std::lock_guard lock(mtx);
        bHold = true;
    }
    void Release()
    {
        std::lock_guard lock(mtx);
        bHold = false;
        cv.notify_all();
    }
    bool WaitInHandler()
    {
        std::unique_lock lock(mtx);
        // Returns false if the handler is not entered within 5 s.
        return cv.wait_for(lock, 5s, [this] { return bInHandler; });
    }
    std::vector<Datagram> Received()
    {
        std::lock_guard lock(mtx);
        // A copy taken under the lock, so the test can read it while the worker goes on.
        return received;
    }

    // Atomic because the worker thread increments it while the test thread reads it.
    std::atomic<int> nCreates{0};

private:
    std::mutex mtx;
    std::condition_variable cv;
    std::vector<Datagram> received;
    bool bHold = false;
    bool bInHandler = false;
};

class WorkerLifeTest : public InsideLabTest {
protected:
    std::vector<std::string> Attachments() const override { return {"solo:a:10.213.0.1/16"}; }
    std::string InsideHost() const override { return "solo"; }
};

TEST_F(WorkerLifeTest, DatagramsUpTo1024BytesAreHandledWithATerminatingNul)
{
    RecordingThread worker;
    worker.InitValue(nullptr, 1530, EPortRetry::Never);
    Sender sender;
    sender.Send(1530, "x");
    // 1024 bytes is the largest size handled; 1025 restarts the worker instead.
    sender.Send(1530, std::string(1024, 'y'));
    ASSERT_TRUE(Eventually([&] { return worker.Received().size() == 2; }));
    const auto received = worker.Received();
    EXPECT_EQ(received[0].strData, "x");
    EXPECT_EQ(received[1].strData, std::string(1024, 'y'));
    EXPECT_TRUE(received[0].bTerminated && received[1].bTerminated);
    EXPECT_EQ(received[1].strSender, "127.0.0.1");
    EXPECT_EQ(worker.nCreates, 1);
}

// A handler that throws on a datagram that says so.
class ThrowingThread : public RecordingThread {
public:
    void HandleReceive(const char* data, int length, const char* senderIP) override
    {
        // Throws before recording, so only "after" is stored, while Counts().nReceived still
        // counts both datagrams.
        if (std::string(data, static_cast<std::size_t>(length)) == "throw")
            throw std::runtime_error("handler failed");
        RecordingThread::HandleReceive(data, length, senderIP);
    }
};

TEST_F(WorkerLifeTest, ExceptionInTheHandlerLeavesTheWorkerReceiving)
{
    ThrowingThread worker;
    worker.InitValue(nullptr, 1530, EPortRetry::Never);
    Sender sender;
    sender.Send(1530, "throw");
    sender.Send(1530, "after");
    ASSERT_TRUE(Eventually([&] { return worker.Received().size() == 1; }));
    EXPECT_EQ(worker.Received()[0].strData, "after");
    EXPECT_EQ(worker.nCreates, 1);
    EXPECT_EQ(worker.Counts().nReceived, 2u);
}

TEST_F(WorkerLifeTest, EmptyOrOversizedDatagramRestartsTheWorkerOnTheSamePort)
{
    // Each size, 0, 1025 and 4000, must cause a second create on the same port 1530, with nothing
    // handed to the handler.
    for (const std::size_t nSize : {std::size_t(0), std::size_t(1025), std::size_t(4000)}) {
        RecordingThread worker;
        worker.InitValue(nullptr, 1530, EPortRetry::Never);
        Sender sender;
        sender.Send(1530, std::string(nSize, 'z'));
        ASSERT_TRUE(Eventually([&] { return worker.nCreates == 2; })) << nSize;
        EXPECT_TRUE(worker.Received().empty()) << nSize;
        // The rebind happens on the worker's thread, so the port is polled rather than read once.
        ASSERT_TRUE(Eventually([&] { return worker.LocalEndpoint().port() == 1530; })) << nSize;
        sender.Send(1530, "after");
        ASSERT_TRUE(Eventually([&] { return worker.Received().size() == 1; })) << nSize;
        EXPECT_EQ(worker.Received()[0].strData, "after");
        EXPECT_EQ(worker.GetPort(), 1530);
    }
}

TEST_F(WorkerLifeTest, ExitWhileADatagramIsHandledLetsTheHandlerFinishWithoutRestart)
{
    RecordingThread worker;
    worker.InitValue(nullptr, 1530, EPortRetry::Never);
    worker.Hold();
    Sender sender;
    sender.Send(1530, "held");
    ASSERT_TRUE(worker.WaitInHandler());
    const auto start = std::chrono::steady_clock::now();
    worker.ExitWorkThread();
    // ExitWorkThread returns quickly even though its thread is blocked in the handler.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    // The thread is still inside the held handler, so it has not left after 50 ms.
    EXPECT_FALSE(worker.WaitUntilThreadsLeft(50ms));
    worker.Release();
    EXPECT_TRUE(worker.WaitUntilThreadsLeft(1s));
    EXPECT_EQ(worker.nCreates, 1);
    EXPECT_EQ(worker.Received().size(), 1u);
    // Port 0 shows the socket is closed and no restart followed the exit.
    EXPECT_EQ(worker.LocalEndpoint().port(), 0);
}

TEST_F(WorkerLifeTest, ExitWakesEveryBlockedReceiveAtOnce)
{
    CSearchDeviceBroadcastThread broadcast;
    CSearchDeviceMulticastThread multicast;
    CSearchDeviceMultiCommandThead command;
    RecordingThread base;
    broadcast.InitValue(nullptr, 67, EPortRetry::Never);
    multicast.InitValue(nullptr, 1900, EPortRetry::Never);
    // Multi-command with NextPorts starts at 1530, so every worker has its own port.
    command.InitValue("127.0.0.1", 1530, EPortRetry::NextPorts);
    base.InitValue(nullptr, 1600, EPortRetry::Never);
    CSearchDeviceThread* workers[] = {&broadcast, &multicast, &command, &base};
    for (CSearchDeviceThread* worker : workers)
        ASSERT_NE(worker->LocalEndpoint().port(), 0);
    // Gives each worker time to block in its receive before the stop.
    std::this_thread::sleep_for(20ms);

    const auto start = std::chrono::steady_clock::now();
    for (CSearchDeviceThread* worker : workers)
        worker->ExitWorkThread();
    for (CSearchDeviceThread* worker : workers)
        EXPECT_TRUE(worker->WaitUntilThreadsLeft(500ms));
    // All four stop within one 500 ms budget, so the wakes happen in parallel rather than one
    // after another.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    // Port 1600 is closed now, so this datagram must not reach the handler.
    Sender().Send(1600, "too late");
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(base.Received().empty());
    EXPECT_EQ(base.nCreates, 1);
}

TEST_F(WorkerLifeTest, StopAmidRestartsEndsTheWorkerForGood)
{
    std::atomic<bool> bSending{true};
    std::thread restarter([&] {
        Sender sender;
        // Each empty datagram restarts the worker, so the worker keeps cycling.
        while (bSending)
            sender.Send(1530, "");
    });
    // Each stop lands at another moment of the restart cycle.
    for (int nRound = 0; nRound < 100; ++nRound) {
        RecordingThread worker;
        worker.InitValue(nullptr, 1530, EPortRetry::Never);
        // nRound % 3 makes the round wait for 2, 3 or 4 creates, e.g. round 4 waits for more than
        // 2, shifting where in the cycle the stop lands.
        ASSERT_TRUE(Eventually([&] { return worker.nCreates > 1 + nRound % 3; }));
        worker.ExitWorkThread();
        ASSERT_TRUE(worker.WaitUntilThreadsLeft(1s)) << "round " << nRound;
        const int nCreates = worker.nCreates;
        // A restart that slipped past the stop would raise nCreates within this pause.
        std::this_thread::sleep_for(1ms);
        ASSERT_EQ(worker.nCreates, nCreates) << "round " << nRound;
        ASSERT_EQ(worker.LocalEndpoint().port(), 0) << "round " << nRound;
    }
    bSending = false;
    restarter.join();
}

TEST_F(WorkerLifeTest, PortRetryTakesTheFirstFreeOfTheNextTwenty)
{
    const struct {
        int nTaken;
        int nBound;
    } cases[] = {{0, 1530}, {1, 1531}, {11, 1541}, {20, 1550}, {21, 0}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<PortHolder>> holders;
        for (int n = 0; n < c.nTaken; ++n)
            holders.push_back(std::make_unique<PortHolder>(1530 + n));
        CSearchDeviceMultiCommandThead worker;
        worker.InitValue("127.0.0.1", 1530, EPortRetry::NextPorts);
        EXPECT_EQ(worker.LocalEndpoint().port(), c.nBound) << c.nTaken << " taken";
        // After a failed retry GetPort reports 1550, the last port tried.
        EXPECT_EQ(worker.GetPort(), c.nBound ? c.nBound : 1550) << c.nTaken << " taken";
    }
}

TEST_F(WorkerLifeTest, WorkersWithoutRetryStayIdleOnATakenPort)
{
    PortHolder holder67(67);
    PortHolder holder1900(1900);
    CSearchDeviceBroadcastThread broadcast;
    CSearchDeviceMulticastThread multicast;
    broadcast.InitValue(nullptr, 67, EPortRetry::Never);
    multicast.InitValue(nullptr, 1900, EPortRetry::Never);
    EXPECT_EQ(broadcast.LocalEndpoint().port(), 0);
    EXPECT_EQ(multicast.LocalEndpoint().port(), 0);
    // GetPort keeps the requested port even though nothing is bound.
    EXPECT_EQ(multicast.GetPort(), 1900);
    // With 0 ms it returns true, so no worker thread is running.
    EXPECT_TRUE(broadcast.WaitUntilThreadsLeft(0ms));
}

TEST_F(WorkerLifeTest, AdoptedSocketIsKeptThroughAnEmptyDatagram)
{
    // A socket bound before, as a program holds it after giving up the right to bind; on its
    // own the worker would bind any address, not this one.
    boost::asio::io_context io;
    const udp::endpoint local(boost::asio::ip::make_address_v4("10.213.0.1"), 67);
    udp::socket bound(io, local);
    HandOffRecorder recorder;
    CSearchDeviceBroadcastThread worker;
    // release() takes the native handle out of the asio socket, so bound no longer closes it and
    // the worker owns it.
    worker.AdoptSocket(bound.release());
    worker.InitValue(nullptr, 67, EPortRetry::Never);
    EXPECT_EQ(worker.LocalEndpoint(), local);
    std::string answer(BROADCAST_PACKET_SIZE, '\0');
    // Byte 0 holds the answer op code, byte 1 is set to 1, and "id=K" at the text offset gives the
    // ID the recorder sees.
    answer[0] = static_cast<char>(BROADCAST_OP_ANSWER);
    answer[1] = 1;
    answer.replace(BROADCAST_OFFSET_TEXT, 4, "id=K");
    Sender sender;
    // Empty first: the worker must survive it still on the adopted socket, not a socket of its
    // own.
    sender.Send(67, "", "10.213.0.1");
    sender.Send(67, answer, "10.213.0.1");
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.Events()[0].first.strID, "K");
    EXPECT_EQ(worker.LocalEndpoint(), local);
    // Only the answer is counted; the empty datagram is not.
    EXPECT_EQ(worker.Counts().nReceived, 1u);
    EXPECT_EQ(worker.Counts().nAccepted, 1u);
}

TEST_F(WorkerLifeTest, UnparsableAddressLeavesTheWorkerIdle)
{
    CSearchDeviceMultiCommandThead worker;
    worker.InitValue("not-an-address", 1530, EPortRetry::Never);
    // An address that does not parse leaves the worker unbound.
    EXPECT_EQ(worker.LocalEndpoint().port(), 0);
}

class LoggedWorkerTest : public WorkerLifeTest {
protected:
    void SetUp() override
    {
        WorkerLifeTest::SetUp();
        // A skipped test has no lab, so no log is set up.
        if (IsSkipped())
            return;
        char szTemplate[] = "/tmp/velk-worker-log-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        folder = szTemplate;
        pEcho = std::tmpfile();
        CLogSystem::Enable((folder / "search.log").c_str(), pEcho);
    }
    void TearDown() override
    {
        // The log is reset before its echo file is closed and its folder removed.
        CLogSystem::Reset();
        if (pEcho)
            std::fclose(pEcho);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
        WorkerLifeTest::TearDown();
    }
    // The log's messages without their stamps.
    std::multiset<std::string> Messages() const
    {
        std::ifstream file(folder / "search.log", std::ios::binary);
        // Matches "[--12:00:01.5--]*text" followed by CR and keeps "text".
        const std::regex stamped(R"(\[--[0-9:.]+--\]\*(.*)\r)");
        // The other form puts the text first, then "*[" and a stamp shaped dd::dd:dd:dd, then CR.
        const std::regex written(R"((.*)\*\[\d\d::\d\d:\d\d:\d\d\]\r)");
        std::multiset<std::string> messages;
        std::smatch match;
        for (std::string line; std::getline(file, line);) {
            if (std::regex_match(line, match, stamped) || std::regex_match(line, match, written))
                messages.insert(match[1]);
            else
                messages.insert("unexpected line: " + line);
        }
        return messages;
    }

    std::filesystem::path folder;
    std::FILE* pEcho = nullptr;
};

TEST_F(LoggedWorkerTest, BroadcastWorkerLogsEveryStepWithItsPort)
{
    HandOffRecorder recorder;
    {
        CSearchDeviceBroadcastThread worker;
        worker.InitValue(nullptr, 67, EPortRetry::Never);
        std::string answer(BROADCAST_PACKET_SIZE, '\0');
        answer[0] = static_cast<char>(BROADCAST_OP_ANSWER);
        answer[1] = 1;
        answer.replace(BROADCAST_OFFSET_TEXT, 7, "id=A1&x");
        std::string other = answer;
        // A first byte other than the answer op code is refused as "not Device".
        other[0] = 0x05;
        // A device answers from a device's address, not from loopback.
        Sender sender;
        sender.Send(67, answer, "10.213.0.1");
        sender.Send(67, answer, "10.213.0.1");
        sender.Send(67, other, "10.213.0.1");
        ASSERT_TRUE(recorder.WaitFor(1));
        ASSERT_TRUE(
            Eventually([&] { return Messages().count("SendThread 67 : Recive IP : 10.213.0.1 is not Device ") == 1; }));
        worker.ExitWorkThread();
        ASSERT_TRUE(worker.WaitUntilThreadsLeft(1s));
    }
    const std::multiset<std::string> messages = Messages();
    const std::pair<const char*, std::size_t> expected[] = {
        {"SendThread 67 : Init Search Device Work Thread Value, strIP : , nPort : 67  ", 1},
        {"SendThread 67 : Create Search Device Work Thread ", 1},
        {"SendThread 67 : Begin Search Device Work Thread  ", 1},
        {"SendThread 67 : Wait Reciver Socket Protocol Info  ", 4},
        {"SendThread 67 : Reciver Socket Protocol Info, nReceive = 148  ", 3},
        {"SendThread 67 : Recive Socket Protocol IP : 10.213.0.1, nLen : 148  ", 3},
        {"SendThread 67 : Handle Broadcast Recive Information  ", 3},
        {"SendThread 67 : Handle Broadcast Recive Information Success ", 1},
        {"SendThread 67 : Handle Broadcast Recive Information Fail ", 1},
        {"SendThread 67 : Recive IP : 10.213.0.1 is not Device ", 1},
        {"Handle 67 : Search 67 Thread Find Device and wait for mutex  ", 1},
        {"Handle 67 : Search 67 Thread Find Device have Mutex  ", 1},
        {"Handle 67 : Search 67 Thread Find Device ID : A1, IP : 10.213.0.1  ", 1},
        {"Handle 67 : Search 67 Thread Find Device Success Handle  ", 1},
        {"SendThread 67 : Reciver Socket Protocol Info, nReceive = 0  ", 1},
        {"SendThread 67 : Exit Search Device Tread , bExitSock : 1  ", 1},
        {"SendThread 67 : Finish Search Device Work Thread  ", 1},
    };
    std::size_t nExpected = 0;
    for (const auto& [szLine, nCount] : expected) {
        EXPECT_EQ(messages.count(szLine), nCount) << szLine;
        nExpected += nCount;
    }
    // The total must match, so any line outside this list fails the test.
    EXPECT_EQ(messages.size(), nExpected);
    for (const std::string& message : messages)
        EXPECT_EQ(message.find("unexpected"), std::string::npos) << message;
}

// A worker on a system where shutting a socket down does not wake a receive blocked on it.
class UnwakeableThread : public RecordingThread {
protected:
    // Does nothing, so the exit path cannot wake the receive and must close the socket under it.
    void WakeReceive() override { }
};

// Counts the entries in /proc/self/fd, which exists only on Linux.
std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TEST_F(LoggedWorkerTest, CloseSocketClosesEvenWhenTheReceiverIsStuck)
{
    const std::size_t nBefore = OpenDescriptors();
    {
        UnwakeableThread worker;
        worker.InitValue(nullptr, 1530, EPortRetry::Never);
        Sender().Send(1530, "in");
        ASSERT_TRUE(Eventually([&] { return worker.Received().size() == 1; }));
        // Back in its receive, where nothing will wake it.
        std::this_thread::sleep_for(20ms);
        worker.ExitWorkThread();
        EXPECT_EQ(worker.LocalEndpoint().port(), 0);
        // The worker has already let go of its thread, even though that thread is still in its
        // receive.
        EXPECT_TRUE(worker.WaitUntilThreadsLeft(0ms));
        EXPECT_EQ(Messages().count("SendThread 1530 : Receive did not wake within 2 s, socket closed under it; its "
                                   "thread ends on its own  "),
                  1u);
    }
    // The stuck receive returns with this, its worker long gone, and lets go of what it kept.
    Sender().Send(1530, "late");
    // Once the late datagram wakes the stuck receive, its descriptor must be released.
    EXPECT_TRUE(Eventually([&] { return OpenDescriptors() == nBefore; }));
    EXPECT_TRUE(Eventually([&] {
        try {
            PortHolder holder(1530);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }));
}

TEST_F(LoggedWorkerTest, RestartAndRetryAreLogged)
{
    // Holding 1530 makes NextPorts move on and bind 1531.
    PortHolder holder(1530);
    CSearchDeviceMultiCommandThead worker;
    worker.InitValue("127.0.0.1", 1530, EPortRetry::NextPorts);
    // An empty datagram restarts the worker on 1531, so Begin is logged twice there.
    Sender().Send(1531, "");
    ASSERT_TRUE(
        Eventually([&] { return Messages().count("SendThread 1531 : Begin Search Device Work Thread  ") == 2; }));
    worker.ExitWorkThread();
    const std::multiset<std::string> messages = Messages();
    for (const char* szLine :
         {"SendThread 1530 : Create Search Device Work Thread   ",
          "SendThread 1530 : Handle Create Search Device Work Thread Error  ",
          "SendThread 1531 : Test Create Search Device Work Thread, testCount = 1, port = 1531  ",
          "SendThread 1531 : Reciver Socket Protocol Null Info, bExitSock = 0, bRetartSock = 0  "}) {
        EXPECT_EQ(messages.count(szLine), 1u) << szLine;
    }
    // Logged once for the restart and once for the final exit.
    EXPECT_EQ(messages.count("SendThread 1531 : Exit Search Device Tread , bExitSock : 1  "), 2u);
    const auto error = std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
        // The error text after the prefix varies, so only the prefix and the trailing spaces are
        // fixed.
        return m.starts_with("SendThread 1530 : Create Search Device Work Thread Error : ") && m.ends_with("   ");
    });
    EXPECT_NE(error, messages.end());
}

} // namespace
