// Reading X window properties: one typed read per format, the server's buffer freed in one place.
// Both the file manager's windows and the X11 host read EWMH and ICCCM properties this way.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

// The items of a 32-bit property (windows, atoms, cardinals; Xlib hands them out as longs), at most
// nMaxItems; nothing when the property is missing, of another type or another format.
std::optional<std::vector<unsigned long>> ReadXProperty32(Display* pDisplay, Window window, Atom property, Atom type,
                                                          long nMaxItems);
// The bytes of an 8-bit property (texts), at most nMaxBytes; nothing as above.
std::optional<std::string> ReadXProperty8(Display* pDisplay, Window window, Atom property, Atom type, long nMaxBytes);

// Whether a window manager runs and names hint in _NET_SUPPORTED: its _NET_SUPPORTING_WM_CHECK
// window must name itself, as EWMH asks (a stale check window means the manager is gone).
bool XWindowManagerSupports(Display* pDisplay, Window root, Atom supportingCheck, Atom supported, Atom hint);
