// The broadcast port bound before the search starts: who holds a port, and the broadcast
// worker that adopts the bound socket, keeps it across restarts and frees it at its end.
#include "lab_fixture.h"

#include "discovery/broadcast_port.h"
#include "discovery/broadcast_thread.h"
#include "discovery/protocol.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <thread>

namespace {

using boost::asio::ip::udp;

void SendTo(int nPort, const std::string& datagram)
{
    boost::asio::io_context io;
    udp::socket sock(io, udp::endpoint(udp::v4(), 0));
    sock.send_to(boost::asio::buffer(datagram),
                 udp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(nPort)));
}

std::string OwnName()
{
    std::ifstream comm("/proc/self/comm");
    std::string strName;
    std::getline(comm, strName);
    return strName;
}

// The broadcast worker, counting its creates.
class CountingBroadcastThread : public CSearchDeviceBroadcastThread {
public:
    ~CountingBroadcastThread() override { StopAndWait(); }
    void CreateWorkThread() override
    {
        ++nCreates;
        CSearchDeviceBroadcastThread::CreateWorkThread();
    }
    std::atomic<int> nCreates{0};
};

class AdoptedSocketTest : public InsideLabTest {
protected:
    std::vector<std::string> Attachments() const override { return {"solo:a:10.213.0.1/16"}; }
    std::string InsideHost() const override { return "solo"; }
};

TEST_F(AdoptedSocketTest, AHeldPortNamesItsHolder)
{
    const CPortBind first = BindBroadcastPort(BROADCAST_LOCAL_PORT);
    ASSERT_GE(first.nSocket, 0) << first.nError;
    EXPECT_EQ(first.nError, 0);
    const CPortBind second = BindBroadcastPort(BROADCAST_LOCAL_PORT);
    EXPECT_EQ(second.nSocket, -1);
    EXPECT_EQ(second.nError, EADDRINUSE);
    EXPECT_EQ(second.strOwner, OwnName() + " (pid " + std::to_string(getpid()) + ")");
    close(first.nSocket);
    EXPECT_EQ(FindUdpPortOwner(BROADCAST_LOCAL_PORT), "");
}

TEST_F(AdoptedSocketTest, WorkerKeepsTheAdoptedSocketAcrossRestartsAndFreesItAtItsEnd)
{
    const CPortBind bound = BindBroadcastPort(BROADCAST_LOCAL_PORT);
    ASSERT_GE(bound.nSocket, 0) << bound.nError;
    {
        CountingBroadcastThread worker;
        worker.AdoptSocket(bound.nSocket);
        worker.InitValue(nullptr, BROADCAST_LOCAL_PORT, EPortRetry::Never);
        ASSERT_EQ(worker.LocalEndpoint().port(), BROADCAST_LOCAL_PORT);
        // An empty datagram restarts the worker; a fresh bind would now fail, since the
        // adopted socket still holds the port, so a receive after it proves the reuse.
        for (int nRound = 1; nRound <= 2; ++nRound) {
            SendTo(BROADCAST_LOCAL_PORT, "");
            SendTo(BROADCAST_LOCAL_PORT, std::string(BROADCAST_PACKET_SIZE, 'x'));
            ASSERT_TRUE(Eventually([&] { return worker.Counts().nReceived == static_cast<unsigned>(nRound); }))
                << "round " << nRound << ": " << worker.Counts().nReceived;
            EXPECT_EQ(worker.LocalEndpoint().port(), BROADCAST_LOCAL_PORT);
            EXPECT_EQ(worker.BindError(), 0);
            // One restart per empty datagram, and then the worker waits again: a socket left
            // shut down by the restart would return at once and restart it over and over.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(worker.nCreates, 1 + nRound);
        }
        EXPECT_EQ(worker.Counts().nAccepted, 0u);
        EXPECT_EQ(BindBroadcastPort(BROADCAST_LOCAL_PORT).nError, EADDRINUSE);
    }
    const CPortBind again = BindBroadcastPort(BROADCAST_LOCAL_PORT);
    EXPECT_GE(again.nSocket, 0) << again.nError;
    close(again.nSocket);
}

} // namespace
