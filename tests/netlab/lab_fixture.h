// A GoogleTest fixture that makes a private network for each test, or skips the test when
// namespaces cannot be made here; with helpers to start simulated devices inside it.
#pragma once

#include "netlab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class LabTest : public ::testing::Test {
protected:
    // The attachments "HOST:SEGMENT:ADDRESS[,ADDRESS...]" of the lab.
    virtual std::vector<std::string> Attachments() const = 0;

    void SetUp() override
    {
        std::string strReason;
        lab = netlab::Lab::Create(Attachments(), &strReason);
        if (!lab)
            GTEST_SKIP() << "no private network: " << strReason;
    }
    void TearDown() override
    {
        devices.clear();
        lab.reset();
    }

    // Starts velk-fake-device in HOST with the arguments and waits until it answers queries;
    // null if it did not get ready.
    netlab::Child* StartFakeDevice(const std::string& strHost, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), std::string(VELK_BIN_DIR) + "/velk-fake-device");
        devices.push_back(lab->Spawn(strHost, arguments));
        const auto line = devices.back()->ReadLine(std::chrono::seconds(10));
        return line && *line == "ready" ? devices.back().get() : nullptr;
    }

    // Runs velk-fake-device once in HOST (for --notify) and waits for its end; its exit code.
    int RunFakeDevice(const std::string& strHost, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), std::string(VELK_BIN_DIR) + "/velk-fake-device");
        return lab->Run(strHost, arguments);
    }

    std::unique_ptr<netlab::Lab> lab;
    std::vector<std::unique_ptr<netlab::Child>> devices;
};

// A lab whose test thread runs inside one of its hosts (InsideHost(), "search" unless told),
// for tests that make sockets in-process.
class InsideLabTest : public LabTest {
protected:
    virtual std::string InsideHost() const { return "search"; }

    void SetUp() override
    {
        LabTest::SetUp();
        if (IsSkipped())
            return;
        inside = std::make_unique<netlab::Lab::Inside>(*lab, InsideHost());
        ASSERT_TRUE(inside->Entered());
    }
    void TearDown() override
    {
        inside.reset();
        LabTest::TearDown();
    }

    std::unique_ptr<netlab::Lab::Inside> inside;
};

// How the searching host of a two-link lab reaches the world.
enum class Routing {
    DefaultOnFirstLink, // the default route by the first link only
    NoDefaultRoute, // an isolated network: no default route at all
    FullTunnel, // a VPN: a tun interface held open, carrying 0.0.0.0/1 and 128.0.0.0/1
};

inline std::string RoutingName(const ::testing::TestParamInfo<Routing>& info)
{
    const char* const szNames[] = {"DefaultOnFirstLink", "NoDefaultRoute", "FullTunnel"};
    return szNames[static_cast<int>(info.param)];
}

// "search" on segment a (10.213.0.1, eth0) and segment b (10.214.0.1, eth1), "deva" and "devb"
// with addresses for simulated devices on each, routed as the parameter says.
class TwoLinkLabTest : public LabTest, public ::testing::WithParamInterface<Routing> {
protected:
    std::vector<std::string> Attachments() const override
    {
        return {"search:a:10.213.0.1/16", "search:b:10.214.0.1/16", "deva:a:10.213.0.2/16,10.213.1.1/16,10.213.1.2/16",
                "devb:b:10.214.0.2/16,10.214.1.1/16,10.214.1.2/16"};
    }
    void SetUp() override
    {
        LabTest::SetUp();
        if (IsSkipped())
            return;
        const auto ip = [this](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), "ip");
            return lab->Run("search", arguments);
        };
        if (GetParam() == Routing::NoDefaultRoute) {
            ASSERT_EQ(ip({"route", "del", "default"}), 0);
        }
        if (GetParam() == Routing::FullTunnel) {
            tun = std::make_unique<netlab::TunInterface>(*lab, "search", "tun0");
            if (!tun->Made())
                GTEST_SKIP() << "no tun interface here";
            ASSERT_EQ(ip({"address", "add", "10.99.0.2/24", "dev", "tun0"}), 0);
            ASSERT_EQ(ip({"link", "set", "tun0", "up"}), 0);
            ASSERT_EQ(ip({"route", "add", "0.0.0.0/1", "dev", "tun0"}), 0);
            ASSERT_EQ(ip({"route", "add", "128.0.0.0/1", "dev", "tun0"}), 0);
        }
    }
    void TearDown() override
    {
        LabTest::TearDown();
        tun.reset();
    }
    // A broadcast-only and an SSDP-only device on each segment; false if one did not start.
    bool StartDevicesOnBothLinks()
    {
        return StartFakeDevice("deva", {"--device", "id=a-bc,ip=10.213.1.1,host=abc,via=broadcast", "--device",
                                        "id=a-ssdp,ip=10.213.1.2,host=assdp,via=ssdp"}) &&
               StartFakeDevice("devb", {"--device", "id=b-bc,ip=10.214.1.1,host=bbc,via=broadcast", "--device",
                                        "id=b-ssdp,ip=10.214.1.2,host=bssdp,via=ssdp"});
    }

    std::unique_ptr<netlab::TunInterface> tun;
};

// Polls the condition until it holds or the time runs out.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
