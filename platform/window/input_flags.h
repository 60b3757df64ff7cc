// The MK_ flags that mouse messages carry, made the same way by the window system and the hosts.
#pragma once

#include "platform/window/host.h"
#include "platform/window/messages.h"

// The flag of a mouse button; 0 for none.
constexpr WPARAM ButtonFlag(HostMouseButton button)
{
    switch (button) {
    case HostMouseButton::Left: return MK_LBUTTON;
    case HostMouseButton::Right: return MK_RBUTTON;
    case HostMouseButton::Middle: return MK_MBUTTON;
    default: return 0;
    }
}

// The flags of the keys that modify a mouse message.
constexpr WPARAM ModifierFlags(bool bShift, bool bControl)
{
    return (bShift ? MK_SHIFT : 0) | (bControl ? MK_CONTROL : 0);
}
