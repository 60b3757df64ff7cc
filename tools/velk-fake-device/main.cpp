// velk-fake-device: simulated VELK WIFI DISK devices for tests, demos and device builders. It
// answers the broadcast query and the SSDP M-SEARCH for every device it stands for, or sends
// their announcements once (--notify); with --http it also serves each device's web page.
#include "fake_device.h"
#include "http_server.h"
#include "responder.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/signal_set.hpp>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr char USAGE[] = "usage: velk-fake-device [--device KEY=VALUE,...]... [--id ID] [--ip IPV4] [--host HOST]"
                         " [--vendor VENDOR] [--product PRODUCT] [--version VERSION] [--extra EXTRA]"
                         " [--via broadcast|ssdp|both] [--count N] [--spread MS] [--rate N] [--any-sender]"
                         " [--notify alive|byebye|NTS] [--print-queries] [--http] [--help]";

constexpr char HELP[] =
    "Simulated devices: answers the broadcast query and the SSDP M-SEARCH for each device, every\n"
    "answer sent from the device's own address (which must be an address of this host).\n"
    "  --device KEY=VALUE,...  one device (keys id, ip, host, vendor, product, version, extra, via);\n"
    "                          the other options give the values a --device leaves out\n"
    "  --count N               N devices from each, addresses counting up, id and host numbered\n"
    "  --spread MS             spread the answers to one query over MS milliseconds\n"
    "  --rate N                send at most N answers a second (default 300; 0: no limit)\n"
    "  --any-sender            also answer queries from outside this host's own subnets\n"
    "  --notify NTS            send one announcement per device (alive, byebye or any NTS) and end\n"
    "  --print-queries         print each query answered on standard output\n"
    "  --http                  also serve each device's web page on port 80 of its address, and\n"
    "                          log each request with the client's address on standard error";

struct CCommandLine {
    CFakeDevice templateDevice{"velk-0001", "", "velkdisk", "VELK", "WIFI DISK", "1.0.0", "", true, true};
    std::vector<std::string> specs;
    int nCount = 1;
    int nSpreadMs = 0;
    int nRate = CResponderOptions::DEFAULT_ANSWERS_PER_SECOND;
    std::string strNotify;
    bool bPrintQueries = false;
    bool bHttp = false;
    bool bAnySender = false;
    bool bHelp = false;
};

// from_chars accepts only plain decimal digits with an optional leading '-', and the end check
// rejects trailing text: "12x" fails, "-1" parses but fails the range, and "0" passes, so callers
// that forbid zero test it themselves.
bool ParseCount(const std::string& text, int nMax, int& nValue)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), nValue);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && nValue >= 0 && nValue <= nMax;
}

// The command line, or the reason it is wrong.
std::string Parse(int argc, char** argv, CCommandLine& line)
{
    for (int n = 1; n < argc; ++n) {
        const std::string option = argv[n];
        // Flags take no value and may repeat; |= keeps a flag set once it has been seen.
        if (option == "--print-queries" || option == "--any-sender" || option == "--http" || option == "--help" ||
            option == "-h") {
            line.bPrintQueries |= option == "--print-queries";
            line.bHttp |= option == "--http";
            line.bAnySender |= option == "--any-sender";
            line.bHelp |= option == "--help" || option == "-h";
            continue;
        }
        // Every other option consumes the next argument whatever it looks like, so "--ip --http"
        // sets the address to "--http" and is then rejected as not IPv4.
        if (n + 1 >= argc)
            return "missing value after " + option;
        const std::string value = argv[++n];
        CFakeDevice& device = line.templateDevice;
        // Specs are only collected here and applied later in Devices, so a template option such as
        // --vendor still reaches a --device given before it.
        if (option == "--device")
            line.specs.push_back(value);
        else if (std::string* pField =
                     option.starts_with("--") ? DeviceTextField(device, std::string_view(option).substr(2)) : nullptr)
            *pField = value;
        else if (option == "--via") {
            // --via goes through the same parser as via= in a --device spec, so both accept and
            // reject the same values.
            if (const auto error = ApplyDeviceSpec("via=" + value, device))
                return *error;
        } else if (option == "--count") {
            // ParseCount allows 0, but zero copies would leave no device, so the count is refused
            // separately.
            if (!ParseCount(value, 100000, line.nCount) || line.nCount == 0)
                return "bad count " + value;
        } else if (option == "--spread") {
            if (!ParseCount(value, 60000, line.nSpreadMs))
                return "bad spread " + value;
        } else if (option == "--rate") {
            if (!ParseCount(value, 10000000, line.nRate))
                return "bad rate " + value;
        } else if (option == "--notify")
            line.strNotify = value;
        else
            return "unknown option " + option;
    }
    return {};
}

// Every device: one per --device (or the options alone), each repeated --count times.
std::string Devices(const CCommandLine& line, std::vector<CFakeDevice>& devices)
{
    // Without --device the template alone is the one base device; with any --device, each spec
    // starts from a copy of the template.
    std::vector<CFakeDevice> bases;
    if (line.specs.empty())
        bases.push_back(line.templateDevice);
    for (const std::string& wanted : line.specs) {
        CFakeDevice device = line.templateDevice;
        if (const auto error = ApplyDeviceSpec(wanted, device))
            return *error;
        bases.push_back(device);
    }
    for (const CFakeDevice& base : bases) {
        boost::system::error_code ec;
        boost::asio::ip::make_address_v4(base.strIP, ec);
        // The empty check comes before the parse result, since "" also fails to parse and this
        // gives the clearer message.
        if (base.strIP.empty())
            return "device " + base.strID + " has no address (ip=... or --ip)";
        if (ec)
            return "device " + base.strID + ": '" + base.strIP + "' is not an IPv4 address";
        // Each base yields nCount devices; no value means the addresses counting up from the base
        // ran out, and the whole command line is refused.
        const auto expanded = ExpandDevice(base, line.nCount);
        if (!expanded)
            return "addresses of device " + base.strID + " from " + base.strIP + " run out";
        devices.insert(devices.end(), expanded->begin(), expanded->end());
    }
    return {};
}

int Announce(CResponder& responder, const std::string& strNotify)
{
    // An NTS other than alive or byebye passes 0 as the broadcast kind, which sends it over SSDP
    // only.
    if (strNotify == "alive")
        responder.Announce("ssdp:alive", 2);
    else if (strNotify == "byebye")
        responder.Announce("ssdp:byebye", 4);
    else
        responder.Announce(strNotify, 0);
    // The announcements are sent synchronously inside Announce, so the process can end as soon as
    // it returns, with exit code 0.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CCommandLine line;
    CResponderOptions options;
    std::string error = Parse(argc, argv, line);
    // Help is printed only when the rest of the command line parsed; a parse error wins and exits
    // with 2.
    if (error.empty() && line.bHelp) {
        std::cout << USAGE << "\n" << HELP << std::endl;
        return 0;
    }
    if (error.empty())
        error = Devices(line, options.devices);
    if (!error.empty()) {
        std::cerr << "velk-fake-device: " << error << "\n" << USAGE << std::endl;
        // Command-line errors exit with 2, failures while setting up or running with 1.
        return 2;
    }
    options.spread = std::chrono::milliseconds(line.nSpreadMs);
    options.bPrintQueries = line.bPrintQueries;
    options.nAnswersPerSecond = line.nRate;
    options.bAnySender = line.bAnySender;
    try {
        boost::asio::io_context io;
        // Each request reaches standard error with the client's address.
        std::unique_ptr<CHttpServer> pHttp;
        // With --notify the process only announces and exits, so no HTTP listener is opened.
        if (line.bHttp && line.strNotify.empty())
            pHttp = std::make_unique<CHttpServer>(io, options.devices, 80, std::cerr);
        CResponder responder(io, std::move(options));
        if (!line.strNotify.empty())
            return Announce(responder, line.strNotify);
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        // SIGINT and SIGTERM stop the I/O context, which lets io.run return and main return 0.
        signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
        responder.Start();
        if (pHttp)
            pHttp->Start();
        // Printed once every listener and socket is waiting, so a test can wait for this line
        // before sending queries.
        std::cout << "ready" << std::endl;
        io.run();
    } catch (const std::exception& e) {
        std::cerr << "velk-fake-device: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
