// The window system: its rooms joined, and the host attached to them.
#include "platform/window/window_system.h"

namespace velk::platform {

// The rooms only keep references to each other here; none is used before all are built.
CWindowSystem::CWindowSystem()
    : CWindowTable(*this, *this, *this, *this), CMessageQueue(*this, *this, *this), CInputRouter(*this, *this, *this),
      CPainter(*this, *this), CTitlePublisher(*this, *this)
{ }

CWindowSystem& CWindowSystem::Get()
{
    static CWindowSystem system;
    return system;
}

void CWindowSystem::AttachHost(IWindowHost* pHost)
{
    if (Host() && Host() != pHost)
        DetachHost(Host());
    SetHost(pHost);
}

void CWindowSystem::DetachHost(IWindowHost* pHost)
{
    if (!pHost || Host() != pHost)
        return;
    DestroyAll();
    CMessageQueue::Clear();
    CInputRouter::Clear();
    StopPublishing();
    SetHost(nullptr);
}

} // namespace velk::platform
