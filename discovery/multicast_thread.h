// The SSDP search worker on port 1900: a member of the group 239.143.255.250, it sends the
// M-SEARCH and parses both the answers and the devices' own announcements.
#pragma once

#include "discovery/local_interfaces.h"
#include "discovery/search_thread.h"

#include <set>

class CSearchDeviceMulticastThread : public CSearchDeviceThread {
public:
    CSearchDeviceMulticastThread() = default;
    ~CSearchDeviceMulticastThread() override;

    // Opens, joins the group on the interfaces joined before (on a restart), binds any:nPort
    // sharing the port with other SSDP listeners, and starts the receive thread; retries the
    // next port when bRetryPort.
    void CreateWorkThread() override;
    // Leaves the group, then ends the receive loop and closes the socket.
    void ExitWorkThread() override;
    // Joins the group and sends the 129-byte M-SEARCH out of every interface that can
    // multicast; query is ignored. Always 0.
    int SendSearchCommand(const std::uint8_t* query) override;
    // Sends the M-SEARCH to the group out of that one interface.
    CInterfaceSend SendOn(const CLocalInterface& local);
    // Makes the memberships those of the interfaces given that can multicast: joins each of
    // them (again), leaves the others; failures are logged.
    void FollowInterfaces(const std::vector<CLocalInterface>& interfaces);
    // The interfaces followed, by index.
    std::set<int> JoinedInterfaces();
    // Parses an SSDP message and hands it off unless it repeats the last one (a repeat is
    // forgotten, so the one after it passes again).
    void HandleReceive(const char* data, int length, const char* senderIP) override;

    // Joins or leaves the group on every interface followed; failures are logged.
    enum class EGroupChange { Join, Leave };
    void ChangeGroup(EGroupChange change);

private:
    bool ChangeGroupOn(int nIndex, EGroupChange change);

    std::mutex mtxGroups;
    std::set<int> joined;
};
