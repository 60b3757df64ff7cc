/*
 * Serves, for each fake device, a small HTML page and a UPnP device description over HTTP/1.0,
 * with one TCP listener per distinct device address. The CHttpServer constructor opens and binds
 * every listener; Start then arms async_accept on each, and each accepted socket becomes a
 * CSession kept alive by the shared_ptr copies its pending handlers hold. A session reads up to
 * the blank line that ends the request head, hands that head to HttpAnswer, logs one line, writes
 * the answer and shuts the socket down. HttpAnswer turns text into text without touching sockets,
 * and every device text it puts into a page passes through Escaped.
 */
#include "http_server.h"

#include "discovery/protocol.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <istream>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

using boost::asio::ip::tcp;

namespace {

// A request head larger than this is refused; a client that sends nothing for this long is dropped.
constexpr std::size_t kMaxRequestHead = 8192;
constexpr std::chrono::seconds kIdleLimit{5};

// Replaces the five characters that are special in HTML and XML text and attributes, so one
// function serves both the page and the description; for example "A&B" becomes "A&amp;B" and every
// other byte is copied as is.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Page(const CFakeDevice& device)
{
    // Host and product appear twice in the page, so they are escaped once and reused.
    const std::string strHost = Escaped(device.strHost);
    const std::string strProduct = Escaped(device.strProduct);
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + strHost + " - " + strProduct +
           "</title></head>\n<body>\n<h1>" + strHost + "</h1>\n<p>" + strProduct + " by " + Escaped(device.strVendor) +
           ", firmware " + Escaped(device.strVersion) + "</p>\n<p>Address " + Escaped(device.strIP) +
           "; the shared folders are at smb://" + Escaped(device.strIP) + "/</p>\n</body></html>\n";
}

std::string Description(const CFakeDevice& device)
{
    // The device type is a protocol constant and goes in unescaped; each value that comes from the
    // device is escaped, and the UDN is "uuid:" followed by the device id.
    return "<?xml version=\"1.0\"?>\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\n"
           "<specVersion><major>1</major><minor>0</minor></specVersion>\n<device>\n"
           "<deviceType>" +
           std::string(SSDP_DEVICE_TYPE) +
           "</deviceType>\n"
           "<friendlyName>" +
           Escaped(device.strHost) +
           "</friendlyName>\n"
           "<manufacturer>" +
           Escaped(device.strVendor) +
           "</manufacturer>\n"
           "<modelName>" +
           Escaped(device.strProduct) +
           "</modelName>\n"
           "<UDN>uuid:" +
           Escaped(device.strID) +
           "</UDN>\n"
           "<presentationURL>http://" +
           Escaped(device.strIP) +
           "/</presentationURL>\n"
           "</device>\n</root>\n";
}

// A HEAD request is answered with the headers of the GET answer and without its body.
enum class AnswerBody { Sent, Left };

// Builds the status line and headers in front of the body; Content-Length is always the full
// body's size, even when the body is left out for HEAD, so a HEAD answer reports the same length
// as the GET answer.
std::string Answer(int nStatus, const char* szReason, const char* szType, const std::string& strBody, AnswerBody body,
                   const std::string& strVersion)
{
    std::ostringstream answer;
    // Every answer says "Connection: close" because a session answers exactly one request and then
    // shuts its socket down.
    answer << "HTTP/1.0 " << nStatus << " " << szReason << "\r\nServer: " << SSDP_FIRMWARE_VERSION << strVersion
           << "\r\nContent-Type: " << szType << "\r\nContent-Length: " << strBody.size()
           << "\r\nConnection: close\r\n\r\n";
    if (body == AnswerBody::Sent)
        answer << strBody;
    return answer.str();
}

std::string FirstLine(const std::string& strHead)
{
    // Cuts at the first CR or LF; a head with neither (npos) is returned whole, which is how the
    // "oversized" head reaches HttpAnswer.
    const std::size_t nEnd = strHead.find_first_of("\r\n");
    return strHead.substr(0, nEnd);
}

// The value of a header of the request head ("" when it has none); the name is matched without case.
std::string HeaderValue(const std::string& strHead, std::string_view strName)
{
    std::istringstream lines(strHead);
    for (std::string strLine; std::getline(lines, strLine);) {
        // Only lines where the name is immediately followed by ':' match, so "User-Agent : x" is
        // not found; getline splits on LF, which leaves the CR on each line.
        if (strLine.size() > strName.size() && strLine[strName.size()] == ':' &&
            std::equal(strName.begin(), strName.end(), strLine.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            // Skips the spaces after the colon and trims the trailing CR and spaces: "User-Agent:
            // curl/8\r" gives "curl/8"; a header with an empty value yields "".
            const std::size_t nStart = strLine.find_first_not_of(' ', strName.size() + 1);
            const std::size_t nEnd = strLine.find_last_not_of("\r ");
            return nStart == std::string::npos || nEnd < nStart ? std::string()
                                                                : strLine.substr(nStart, nEnd - nStart + 1);
        }
    }
    return {};
}

// The client's address and port as text; "?" once the connection is gone.
std::string PeerText(const tcp::socket& sock)
{
    boost::system::error_code ec;
    // The error_code overload keeps a peer that has already disconnected from throwing inside the
    // read handler.
    const tcp::endpoint peer = sock.remote_endpoint(ec);
    return ec ? "?" : peer.address().to_string() + ":" + std::to_string(peer.port());
}

// Request lines reach the log as printable ASCII only.
std::string Printable(const std::string& text)
{
    std::string printable;
    // At most 200 bytes are kept; a byte outside 0x20..0x7E becomes '?', and since char may be
    // signed, bytes of 0x80 and above also fail the first test.
    for (const char c : text.substr(0, 200))
        printable += c >= 0x20 && c < 0x7F ? c : '?';
    return printable;
}

} // namespace

std::string HttpAnswer(const std::string& strRequestHead, const CFakeDevice& device)
{
    std::istringstream line(FirstLine(strRequestHead));
    std::string method, target, version, rest;
    // The request line needs exactly three tokens, an "HTTP/1." version and a target starting with
    // '/': "GET / HTTP/2" and "GET / HTTP/1.1 x" both get 400, as does the one-token "oversized"
    // head.
    if (!(line >> method >> target >> version) || (line >> rest) || !version.starts_with("HTTP/1.") || target.empty() ||
        target.front() != '/')
        return Answer(400, "Bad Request", "text/plain", "bad request\n", AnswerBody::Sent, device.strVersion);
    if (method != "GET" && method != "HEAD")
        return Answer(405, "Method Not Allowed", "text/plain", "only GET and HEAD\n", AnswerBody::Sent,
                      device.strVersion);
    // HEAD goes through the same paths as GET, 404 included, and only the body is dropped.
    const AnswerBody body = method == "HEAD" ? AnswerBody::Left : AnswerBody::Sent;
    // The query string is ignored: "GET /rootDesc.xml?x=1 HTTP/1.1" serves the description with
    // 200.
    const std::string path = target.substr(0, target.find('?'));
    if (path == "/" || path == "/index.html")
        return Answer(200, "OK", "text/html; charset=utf-8", Page(device), body, device.strVersion);
    if (path == "/rootDesc.xml")
        return Answer(200, "OK", "text/xml; charset=utf-8", Description(device), body, device.strVersion);
    return Answer(404, "Not Found", "text/plain", "not found\n", body, device.strVersion);
}

int HttpStatusOf(const std::string& strAnswer)
{
    // Reads the three digits after "HTTP/1.0 " (characters 9 to 11); a string shorter than 12
    // characters gives 0.
    return strAnswer.size() >= 12 ? std::stoi(strAnswer.substr(9, 3)) : 0;
}

// One listener per served address; the session for a connection reads this site's device, so each
// answer describes the device whose address the client connected to.
struct CHttpServer::CSite {
    CSite(boost::asio::io_context& io, const CFakeDevice& newDevice) : device(newDevice), acceptor(io) { }
    CFakeDevice device;
    tcp::acceptor acceptor;
};

// One connection: reads the request head, answers, closes.
class CHttpServer::CSession : public std::enable_shared_from_this<CSession> {
public:
    // The streambuf's maximum size of kMaxRequestHead makes async_read_until stop with not_found
    // once the buffer fills without a blank line.
    CSession(tcp::socket newSocket, const CSite& site, std::ostream& log)
        : sock(std::move(newSocket)), site(site), log(log), input(kMaxRequestHead), timer(sock.get_executor())
    { }

    void Start()
    {
        // Each handler holds a copy of self, so the session lives until its last pending handler
        // has run.
        auto self = shared_from_this();
        // The timer is never restarted, so the idle limit counts from the connection's start and
        // covers the write as well as the read; when it fires it closes the socket, which ends any
        // pending read or write with an error.
        timer.expires_after(kIdleLimit);
        timer.async_wait([self](const boost::system::error_code& ec) {
            if (!ec)
                self->sock.close();
        });
        // nHead, passed to OnHead, counts the bytes up to and including the blank line; bytes
        // after it stay unread in the buffer.
        boost::asio::async_read_until(
            sock, input, "\r\n\r\n",
            [self](const boost::system::error_code& ec, std::size_t nHead) { self->OnHead(ec, nHead); });
    }

private:
    void OnHead(const boost::system::error_code& ec, std::size_t nHead)
    {
        // A head that fills the buffer without its blank line still gets an answer (400).
        if (ec && ec != boost::asio::error::not_found) {
            // On a read error (including the close by the idle timer) the timer is cancelled so
            // its handler drops its reference and the session can be freed.
            timer.cancel();
            return;
        }
        // A head that filled the buffer is replaced by the single token "oversized", which fails
        // the request-line check and so gets 400.
        const std::string strHead =
            ec ? std::string("oversized")
               : std::string(boost::asio::buffers_begin(input.data()),
                             boost::asio::buffers_begin(input.data()) + static_cast<std::ptrdiff_t>(nHead));
        answer = HttpAnswer(strHead, site.device);
        log << "http " << PeerText(sock) << " -> " << site.device.strIP << " \"" << Printable(FirstLine(strHead))
            << "\" " << HttpStatusOf(answer) << " \"" << Printable(HeaderValue(strHead, "User-Agent")) << "\""
            << std::endl;
        auto self = shared_from_this();
        // The answer is kept in the member rather than a local because async_write reads from it
        // after this function returns; errors of the write are ignored, as the socket is shut down
        // and the timer cancelled either way.
        boost::asio::async_write(sock, boost::asio::buffer(answer),
                                 [self](const boost::system::error_code&, std::size_t) {
                                     boost::system::error_code ignored;
                                     self->sock.shutdown(tcp::socket::shutdown_both, ignored);
                                     self->timer.cancel();
                                 });
    }

    tcp::socket sock;
    const CSite& site;
    std::ostream& log;
    boost::asio::streambuf input;
    boost::asio::steady_timer timer;
    // Owns the bytes being written until the write handler has run.
    std::string answer;
};

CHttpServer::CHttpServer(boost::asio::io_context& ioContext, const std::vector<CFakeDevice>& devices,
                         unsigned short nPort, std::ostream& logStream)
    : io(ioContext), log(logStream)
{
    // Devices sharing an address are served by the first of them only; later ones are skipped
    // before any socket is opened.
    std::set<std::string> served;
    for (const CFakeDevice& device : devices) {
        if (!served.insert(device.strIP).second)
            continue;
        // Held by unique_ptr so each CSite keeps its address while the vector grows; the accept
        // handler and each session keep references to it.
        auto site = std::make_unique<CSite>(io, device);
        const tcp::endpoint local(boost::asio::ip::make_address_v4(device.strIP), nPort);
        boost::system::error_code ec;
        // Each step runs only if the previous one succeeded, so ec holds the first failure, and
        // its message names what went wrong.
        site->acceptor.open(tcp::v4(), ec);
        if (!ec)
            site->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec)
            site->acceptor.bind(local, ec);
        if (!ec)
            site->acceptor.listen(tcp::socket::max_listen_connections, ec);
        // Sites already set up are released by the members' destructors when this throws.
        if (ec)
            throw std::runtime_error("cannot serve HTTP on " + device.strIP + ":" + std::to_string(nPort) + ": " +
                                     ec.message() +
                                     " (is the address on a local interface? port 80 needs root "
                                     "or CAP_NET_BIND_SERVICE)");
        sites.push_back(std::move(site));
    }
}

CHttpServer::~CHttpServer() = default;

void CHttpServer::Start()
{
    for (const auto& site : sites)
        Accept(*site);
}

void CHttpServer::Accept(CSite& site)
{
    site.acceptor.async_accept([this, &site](const boost::system::error_code& ec, tcp::socket sock) {
        // operation_aborted means the acceptor was closed or cancelled, so nothing is logged and
        // accepting stops.
        if (ec == boost::asio::error::operation_aborted)
            return;
        // A client that aborted before the accept completed is skipped and accepting goes on; any
        // other error stops accepting on this address only, after one log line.
        if (ec && ec != boost::asio::error::connection_aborted) {
            log << "http " << site.device.strIP << ": no more connections taken: " << ec.message() << std::endl;
            return;
        }
        if (!ec)
            std::make_shared<CSession>(std::move(sock), site, log)->Start();
        // Re-arms the accept for the same site after each connection, so connections are taken one
        // accept at a time per address.
        Accept(site);
    });
}
