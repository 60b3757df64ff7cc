// The simulated device's web side: the answers to requests, and the listener on each device's own
// address in a private network, with the log line that names the client.
#include "http_server.h"
#include "lab_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The host name holds <, > and &, so every answer that shows it must escape them; the cases look
// for the escaped form and check that the raw "<kitchen>" never appears.
const CFakeDevice kDevice{"VK-0001", "192.168.50.21", "velk-<kitchen>&co", "VELK", "WIFI DISK", "1.0.2", "", true,
                          true};

// One request given to HttpAnswer, the status its answer must carry, a text the answer must
// contain and one it must not.
struct AnswerCase {
    const char* szRequest;
    int nStatus;
    const char* szHolds; // in the answer
    const char* szNotHeld; // not in the answer
};

TEST(FakeDeviceHttpTest, AnswersEachRequestAsTheDeviceWould)
{
    // Only GET of the page or the description succeeds. HEAD gets headers without a body, an
    // unknown path 404 and another method 405. A request line with an extra word, an absolute
    // address, a non-HTTP version, a line that is no request, or nothing at all gets 400. The
    // second description row checks that no blank line follows the header end.
    const AnswerCase cases[] = {
        {"GET / HTTP/1.1\r\nHost: 192.168.50.21\r\n\r\n", 200, "<h1>velk-&lt;kitchen&gt;&amp;co</h1>", "<kitchen>"},
        {"GET /index.html?lang=en HTTP/1.0\r\n\r\n", 200, "WIFI DISK by VELK, firmware 1.0.2", "<kitchen>"},
        {"HEAD / HTTP/1.1\r\n\r\n", 200, "Content-Length: ", "<html>"},
        {"GET /rootDesc.xml HTTP/1.1\r\n\r\n", 200, "<friendlyName>velk-&lt;kitchen&gt;&amp;co</friendlyName>",
         "<kitchen>"},
        {"GET /rootDesc.xml HTTP/1.1\r\n\r\n", 200, "<UDN>uuid:VK-0001</UDN>", "\r\n\r\n\r\n"},
        {"GET /admin HTTP/1.1\r\n\r\n", 404, "Connection: close", "<h1>"},
        {"POST / HTTP/1.1\r\n\r\n", 405, "Server: TUKO/1.0.2", "<h1>"},
        {"GET / HTTP/1.1 extra\r\n\r\n", 400, "bad request", "<h1>"},
        {"GET http://192.168.50.21/ HTTP/1.1\r\n\r\n", 400, "bad request", "<h1>"},
        {"GET / SMB/2\r\n\r\n", 400, "bad request", "<h1>"},
        {"oversized", 400, "bad request", "<h1>"},
        {"", 400, "bad request", "<h1>"},
    };
    for (const AnswerCase& c : cases) {
        const std::string strAnswer = HttpAnswer(c.szRequest, kDevice);
        EXPECT_EQ(HttpStatusOf(strAnswer), c.nStatus) << c.szRequest;
        EXPECT_NE(strAnswer.find(c.szHolds), std::string::npos) << c.szRequest << "\n" << strAnswer;
        EXPECT_EQ(strAnswer.find(c.szNotHeld), std::string::npos) << c.szRequest << "\n" << strAnswer;
        // Every answer, errors included, must end its headers with a blank line; the body is what
        // follows those four bytes.
        const std::size_t nBody = strAnswer.find("\r\n\r\n");
        ASSERT_NE(nBody, std::string::npos);
        // A HEAD answer has no body, so its Content-Length cannot be checked against what follows.
        if (std::string(c.szRequest).starts_with("HEAD"))
            continue;
        // The stated length must match the body: a 120-byte answer whose headers end at offset 80
        // has 120 - 80 - 4 = 36 body bytes, so it must hold "Content-Length: 36".
        const std::string strLength = "Content-Length: " + std::to_string(strAnswer.size() - nBody - 4) + "\r\n";
        EXPECT_NE(strAnswer.find(strLength), std::string::npos) << c.szRequest;
    }
}

class FakeDeviceHttpLabTest : public LabTest {
protected:
    std::vector<std::string> Attachments() const override
    {
        // The searching computer gets one address; the device side holds both device addresses so
        // each simulated device can listen on its own.
        return {"search:lan:192.168.50.10/24", "disks:lan:192.168.50.21/24,192.168.50.22/24"};
    }

    // Sends the request to port 80 of the address from the searching computer; the whole answer.
    std::string Ask(const std::string& strAddress, const std::string& strRequest)
    {
        // The connection starts from the search side's network namespace; if it cannot be entered,
        // the returned text matches nothing a test expects.
        netlab::Lab::Inside inside(*lab, "search");
        if (!inside.Entered())
            return "not in the lab";
        const int nSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(80);
        inet_pton(AF_INET, strAddress.c_str(), &to.sin_addr);
        std::string strAnswer;
        // Closing the sending half tells the server the request is complete; MSG_NOSIGNAL makes a
        // closed peer an error result instead of a signal. A failed connect or a short send leaves
        // the answer empty.
        if (connect(nSocket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
            send(nSocket, strRequest.data(), strRequest.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(strRequest.size()) &&
            shutdown(nSocket, SHUT_WR) == 0) {
            char buffer[4096];
            // Reads until the server closes or an error occurs, so the answer is whole.
            for (ssize_t n; (n = recv(nSocket, buffer, sizeof buffer, 0)) > 0;)
                strAnswer.append(buffer, static_cast<std::size_t>(n));
        }
        close(nSocket);
        return strAnswer;
    }
};

TEST_F(FakeDeviceHttpLabTest, EachDeviceServesItsPageOnItsOwnAddressAndLogsTheClient)
{
    // One process serves both devices, each on its own address; the second device overrides the
    // product name.
    devices.push_back(lab->Spawn("disks",
                                 {std::string(VELK_BIN_DIR) + "/velk-fake-device", "--http", "--device",
                                  "id=VK-1,ip=192.168.50.21,host=velk-kitchen", "--device",
                                  "id=VK-2,ip=192.168.50.22,host=velk-office,product=WIFI DISK 2T"},
                                 true));
    netlab::Child* pDevices = devices.back().get();
    // Requests go out only after the process reports ready.
    ASSERT_EQ(pDevices->ReadLine(10s).value_or("nothing"), "ready");

    const std::string strAnswer =
        Ask("192.168.50.22", "GET / HTTP/1.1\r\nHost: 192.168.50.22\r\nuser-agent:  w3m/0.5.3 \r\n\r\n");
    // The answer says HTTP/1.0 although the request said HTTP/1.1.
    EXPECT_TRUE(strAnswer.starts_with("HTTP/1.0 200 OK\r\n")) << strAnswer;
    EXPECT_NE(strAnswer.find("<h1>velk-office</h1>"), std::string::npos) << strAnswer;
    EXPECT_NE(strAnswer.find("WIFI DISK 2T"), std::string::npos) << strAnswer;
    const auto line = pDevices->ReadLine(5s);
    ASSERT_TRUE(line.has_value());
    // Each request logs one line: the client's address and port, then the device address, request
    // line, status and agent.
    EXPECT_TRUE(line->starts_with("http 192.168.50.10:")) << *line;
    EXPECT_TRUE(line->ends_with(" -> 192.168.50.22 \"GET / HTTP/1.1\" 200 \"w3m/0.5.3\"")) << *line;

    // The other device answers for itself; a request that ends before its blank line gets nothing.
    EXPECT_NE(Ask("192.168.50.21", "GET / HTTP/1.1\r\n\r\n").find("<h1>velk-kitchen</h1>"), std::string::npos);
    // Without the blank line the request never ends, so the server closes without answering.
    EXPECT_EQ(Ask("192.168.50.21", "GET / HTTP/1.1\r\n"), "");
}

TEST_F(FakeDeviceHttpLabTest, AnAddressThatIsNotTheDevicesOwnIsRefusedWithTheReason)
{
    const auto pDevice =
        lab->Spawn("disks", {std::string(VELK_BIN_DIR) + "/velk-fake-device", "--http", "--ip", "192.168.50.99"}, true);
    const std::string strOutput = pDevice->ReadAll(10s);
    EXPECT_NE(strOutput.find("cannot serve HTTP on 192.168.50.99:80"), std::string::npos) << strOutput;
    EXPECT_EQ(strOutput.find("ready"), std::string::npos) << strOutput;
    const auto status = pDevice->Wait(2s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
}

} // namespace
