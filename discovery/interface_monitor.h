// Follows the machine's IPv4 addresses and links through rtnetlink: a thread that sleeps in
// the kernel until an address or a link changes, then tells its owner once per batch.
#pragma once

#include <functional>
#include <string>
#include <thread>

struct mnl_socket;

class CInterfaceMonitor {
public:
    using PFN_CHANGED = std::function<void()>;

    explicit CInterfaceMonitor(PFN_CHANGED pfnChanged);
    CInterfaceMonitor(const CInterfaceMonitor&) = delete;
    CInterfaceMonitor& operator=(const CInterfaceMonitor&) = delete;
    ~CInterfaceMonitor();

    // Subscribes to address and link changes and starts the thread; the reason on failure.
    bool Start(std::string* pError);
    // Ends the thread and waits for it; the callback is not called afterwards.
    void Stop();

private:
    void Run();
    // Reads every message waiting; true when one of them changes an IPv4 address or a link.
    bool DrainMessages();

    PFN_CHANGED pfnChanged;
    mnl_socket* pSocket = nullptr;
    int nStopEvent = -1;
    std::thread thread;
};
