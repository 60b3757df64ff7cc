// The web side of velk-fake-device: what a browser or a UPnP client finds at http://IP/ of a real
// device. Every device's address gets a listener of its own, and each request is logged with the
// client's address and program (its User-Agent), so that a test can see who asked.
#pragma once

#include "fake_device.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// The whole answer (status line, headers, body) to one request head for this device: its page
// for "/" and "/index.html", its UPnP description for "/rootDesc.xml" (where LOCATION points),
// 404 for other paths, 405 for methods other than GET and HEAD, 400 for anything that is not a
// request line. Device texts are escaped for HTML and XML.
std::string HttpAnswer(const std::string& strRequestHead, const CFakeDevice& device);

// The status code of an answer made by HttpAnswer ("HTTP/1.0 404 ..." gives 404).
int HttpStatusOf(const std::string& strAnswer);

class CHttpServer {
public:
    // Listens on port nPort of each device's address (a second device on an address already
    // served is left to the first); throws, naming the address, when a listener cannot bind.
    CHttpServer(boost::asio::io_context& io, const std::vector<CFakeDevice>& devices, unsigned short nPort,
                std::ostream& log);
    ~CHttpServer();
    CHttpServer(const CHttpServer&) = delete;
    CHttpServer& operator=(const CHttpServer&) = delete;

    // Starts accepting; requests are answered while the I/O context runs.
    void Start();

private:
    struct CSite;
    class CSession;

    void Accept(CSite& site);

    boost::asio::io_context& io;
    std::ostream& log;
    std::vector<std::unique_ptr<CSite>> sites;
};
