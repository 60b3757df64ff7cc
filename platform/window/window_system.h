// Inside the window layer: the window system, one per process, made of its rooms: the window table
// (records, tree, dispatch, geometry), the message queue and timers, the input router, the painter
// and the title publisher. Each room reaches the others only through what they publish; the system
// joins them and attaches the host. Only platform/ sources include this header.
#pragma once

#include "platform/window/input_router.h"
#include "platform/window/message_queue.h"
#include "platform/window/painter.h"
#include "platform/window/title_publisher.h"
#include "platform/window/window_table.h"

namespace velk::platform {

// The rooms are bases so that CWnd and the window functions reach each one by the name of what
// they ask for (System().SetFocus, System().Post) without the system forwarding every call.
class CWindowSystem final : public CWindowTable,
                            public CMessageQueue,
                            public CInputRouter,
                            public CPainter,
                            public CTitlePublisher {
public:
    static CWindowSystem& Get();
    CWindowSystem(const CWindowSystem&) = delete;
    CWindowSystem& operator=(const CWindowSystem&) = delete;

    // One host at a time; detaching destroys every window and forgets all that was queued.
    void AttachHost(IWindowHost* pHost);
    void DetachHost(IWindowHost* pHost);

private:
    CWindowSystem();
};

} // namespace velk::platform
