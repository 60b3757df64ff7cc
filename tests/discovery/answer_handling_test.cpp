// How the workers' handlers turn datagrams into hand-offs: the memory of the last answer, the
// alternation of repeated SSDP messages, and the hand-off's mutual exclusion.
#include "handoff_recorder.h"

#include "discovery/broadcast_thread.h"
#include "discovery/multicast_thread.h"
#include "discovery/protocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string BroadcastAnswer(const std::string& text, std::uint8_t nKind = 1)
{
    // A full-size packet: byte 0 holds the operation, byte 1 the kind, the text starts at
    // BROADCAST_OFFSET_TEXT, and every other byte is NUL.
    std::string packet(BROADCAST_PACKET_SIZE, '\0');
    packet[0] = static_cast<char>(BROADCAST_OP_ANSWER);
    packet[1] = static_cast<char>(nKind);
    packet.replace(BROADCAST_OFFSET_TEXT, text.size(), text);
    return packet;
}

std::string SsdpNotify(const std::string& nts)
{
    // Only the NTS value differs between messages, so an alive and a byebye carry otherwise
    // identical texts. The USN uuid has 36 characters, which the record cuts to 31.
    return "NOTIFY * HTTP/1.1\r\nNT: upnp:rootdevice\r\nNTS: " + nts +
           "\r\nLOCATION: http://10.0.0.7:80/d.xml\r\n"
           "SERVER: Linux TUKO/1.0, UPnP/1.0, VELK/disk/WIFI DISK/x\r\n"
           "USN: uuid:12345678-1234-1234-1234-123456789abc::upnp:rootdevice\r\n\r\n";
}

void Receive(CSearchDeviceThread& worker, const std::string& datagram, const char* szSender)
{
    // The length is passed explicitly, so the NUL bytes of a broadcast packet reach the handler.
    worker.HandleReceive(datagram.c_str(), static_cast<int>(datagram.size()), szSender);
}

TEST(AnswerHandlingTest, BroadcastRepeatIsHandedOffOncePerQuery)
{
    HandOffRecorder recorder;
    CSearchDeviceBroadcastThread worker;
    const std::string answer = BroadcastAnswer("id=A&vendor=VELK");
    // Three identical answers from one sender give a single hand-off. After ClearLastInfo the same
    // answer counts as new again, and a default-built broadcast worker hands it off with 1530 as
    // the second value.
    Receive(worker, answer, "10.0.0.5");
    Receive(worker, answer, "10.0.0.5");
    Receive(worker, answer, "10.0.0.5");
    EXPECT_EQ(recorder.Events().size(), 1u);
    worker.ClearLastInfo();
    Receive(worker, answer, "10.0.0.5");
    ASSERT_EQ(recorder.Events().size(), 2u);
    EXPECT_EQ(recorder.Events()[1].first.strIP, "10.0.0.5");
    EXPECT_EQ(recorder.Events()[1].second, 1530);
}

TEST(AnswerHandlingTest, AlternatingBroadcastDevicesAreHandedOffEveryTime)
{
    HandOffRecorder recorder;
    CSearchDeviceBroadcastThread worker;
    // Only the last answer is remembered, so A, B, A, B each differs from the one before: 3 rounds
    // of 2 give 6 hand-offs.
    for (int i = 0; i < 3; ++i) {
        Receive(worker, BroadcastAnswer("id=A"), "10.0.0.5");
        Receive(worker, BroadcastAnswer("id=B"), "10.0.0.6");
    }
    EXPECT_EQ(recorder.Events().size(), 6u);
}

TEST(AnswerHandlingTest, BroadcastDatagramsOfOtherSizesOrNotFromDevicesAreDropped)
{
    HandOffRecorder recorder;
    CSearchDeviceBroadcastThread worker;
    const std::string answer = BroadcastAnswer("id=A");
    // Exactly BROADCAST_PACKET_SIZE bytes are accepted, so 147 and 149 bytes are dropped, and so
    // is a packet whose operation byte is the query.
    Receive(worker, answer.substr(0, 147), "10.0.0.5");
    Receive(worker, answer + "x", "10.0.0.5");
    std::string query = answer;
    query[0] = static_cast<char>(BROADCAST_OP_QUERY);
    Receive(worker, query, "10.0.0.5");
    EXPECT_TRUE(recorder.Events().empty());
}

TEST(AnswerHandlingTest, IdenticalSsdpMessagesPassAlternately)
{
    HandOffRecorder recorder;
    CSearchDeviceMulticastThread worker;
    // A repeat is refused once and the next copy passes, so five identical messages go pass,
    // refuse, pass, refuse, pass, giving 3 hand-offs.
    for (int i = 0; i < 5; ++i)
        Receive(worker, SsdpNotify("ssdp:alive"), "10.0.0.7");
    EXPECT_EQ(recorder.Events().size(), 3u);
}

TEST(AnswerHandlingTest, DepartureWithTheTextsOfTheLastAnswerIsHandedOff)
{
    // A device that answered and then leaves sends the same texts with another kind: the
    // departure must reach the registry, for either protocol.
    HandOffRecorder recorder;
    CSearchDeviceMulticastThread ssdp;
    Receive(ssdp, SsdpNotify("ssdp:alive"), "10.0.0.7");
    Receive(ssdp, SsdpNotify("ssdp:byebye"), "10.0.0.7");
    CSearchDeviceBroadcastThread broadcast;
    Receive(broadcast, BroadcastAnswer("id=A&vendor=VELK", 1), "10.0.0.5");
    Receive(broadcast, BroadcastAnswer("id=A&vendor=VELK", 4), "10.0.0.5");
    Receive(broadcast, BroadcastAnswer("id=A&vendor=VELK", 4), "10.0.0.5");
    const auto events = recorder.Events();
    ASSERT_EQ(events.size(), 4u);
    // The SSDP alive gives type 2 and the byebye type 4, while the broadcast records copy the
    // packet's kind, 1 and then 4.
    EXPECT_EQ(events[0].first.nType, 2);
    EXPECT_EQ(events[1].first.nType, 4);
    // The 36-character uuid is cut to its first 31 characters.
    EXPECT_EQ(events[1].first.strID, "12345678-1234-1234-1234-1234567");
    EXPECT_EQ(events[2].first.nType, 1);
    EXPECT_EQ(events[3].first.nType, 4);
    EXPECT_EQ(events[3].first.strID, "A");
    // The repeated departure is a repeat like any other.
    EXPECT_EQ(broadcast.Counts().nReceived, 0u);
    // Of the three broadcast answers, the first two differ and are accepted and the third repeats
    // the second. nReceived stays 0 when datagrams go straight to HandleReceive.
    EXPECT_EQ(broadcast.Counts().nAccepted, 2u);
    EXPECT_EQ(broadcast.Counts().nRefused, 1u);
}

TEST(AnswerHandlingTest, BaseWorkerIgnoresDatagramsAndSendsNothing)
{
    HandOffRecorder recorder;
    // The base worker neither hands anything off nor sends, and it has no bound port.
    CSearchDeviceThread worker;
    Receive(worker, BroadcastAnswer("id=A"), "10.0.0.5");
    EXPECT_EQ(worker.SendSearchCommand(BuildBroadcastQuery().data()), 0);
    EXPECT_TRUE(recorder.Events().empty());
    EXPECT_EQ(worker.LocalEndpoint().port(), 0);
}

TEST(AnswerHandlingTest, SendWithoutASocketFailsQuietly)
{
    CSearchDeviceBroadcastThread broadcast;
    CSearchDeviceMulticastThread multicast;
    // Before any socket is set up, sending returns 0 even for null data.
    EXPECT_EQ(broadcast.SendSearchCommand(BuildBroadcastQuery().data()), 0);
    EXPECT_EQ(broadcast.SendSearchCommand(nullptr), 0);
    EXPECT_EQ(multicast.SendSearchCommand(nullptr), 0);
}

TEST(AnswerHandlingTest, ClearFromAnotherThreadWhileAnswersArrive)
{
    HandOffRecorder recorder;
    CSearchDeviceBroadcastThread worker;
    std::atomic<bool> bDone{false};
    std::thread receiver([&] {
        for (int i = 0; i < 2000; ++i)
            Receive(worker, BroadcastAnswer("id=A"), "10.0.0.5");
        bDone = true;
    });
    // Each clear can let at most one repeat through, so the hand-offs lie between 1 and the number
    // of clears plus 1.
    int nClears = 0;
    while (!bDone) {
        worker.ClearLastInfo();
        ++nClears;
    }
    receiver.join();
    const std::size_t nEvents = recorder.Events().size();
    EXPECT_GE(nEvents, 1u);
    EXPECT_LE(nEvents, static_cast<std::size_t>(nClears) + 1);
}

TEST(AnswerHandlingTest, HandOffLetsOneWorkerInAtATime)
{
    std::atomic<int> nInside{0};
    std::atomic<bool> bOverlap{false};
    std::atomic<int> nCalls{0};
    SetHandOffTarget([&](const SearchDeviceInfo&, int) {
        // fetch_add returns the previous count, so a nonzero value means another call was inside
        // the target at the same time.
        if (nInside.fetch_add(1) != 0)
            bOverlap = true;
        std::this_thread::yield();
        nInside.fetch_sub(1);
        ++nCalls;
        return 0;
    });
    std::vector<std::thread> workers;
    // Four threads each make 200 hand-offs, giving the 800 calls expected below.
    for (int nPort = 0; nPort < 4; ++nPort) {
        workers.emplace_back([nPort] {
            for (int i = 0; i < 200; ++i)
                HandOff(MakeDeviceInfo(), nPort);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    SetHandOffTarget({});
    EXPECT_FALSE(bOverlap);
    EXPECT_EQ(nCalls, 800);
    // A hand-off after the target has been reset to empty must still return.
    HandOff(MakeDeviceInfo(), 1);
}

} // namespace
