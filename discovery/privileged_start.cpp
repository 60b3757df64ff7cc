/*
 * Keeps the start-up bind in a function-local static; PrivilegedStart binds before dropping
 * capabilities, since port 67 is privileged, and TakeStartupSocket hands the socket over once.
 */
#include "discovery/privileged_start.h"

#include "discovery/capabilities.h"
#include "discovery/protocol.h"

namespace {

CPortBind& Startup()
{
    static CPortBind bind;
    return bind;
}

} // namespace

bool PrivilegedStart(std::string* pError)
{
    Startup() = BindBroadcastPort(BROADCAST_LOCAL_PORT);
    return DropAllCapabilities(pError);
}

const CPortBind& StartupPortBind() { return Startup(); }

int TakeStartupSocket()
{
    const int nSocket = Startup().nSocket;
    Startup().nSocket = -1;
    return nSocket;
}
