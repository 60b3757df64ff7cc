/*
 * Reads typed X window properties and tests what the window manager supports. ReadRaw makes one
 * XGetWindowProperty call and hands the items to a callback only when both type and format match.
 * It frees the server's buffer on every path. ReadXProperty32 copies the items into longs and
 * ReadXProperty8 copies them into a string. XWindowManagerSupports chains three 32-bit reads: the
 * check window from the root, the same property on that window, and the root's list of supported
 * atoms.
 */
#include "platform/services/x_property.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace {

// The raw read: the data when the property has the type and format asked for.
template <typename Take>
bool ReadRaw(Display* pDisplay, Window window, Atom property, Atom type, int nFormat, long nMaxLength, Take take)
{
    Atom actualType = None;
    int nActualFormat = 0;
    unsigned long nItems = 0;
    unsigned long nAfter = 0;
    unsigned char* pData = nullptr;
    // nMaxLength counts 32-bit units from offset 0, and the property is not deleted. Bytes left
    // over (nAfter) are ignored, so a longer property reads truncated but still succeeds.
    const bool bRead = XGetWindowProperty(pDisplay, window, property, 0, nMaxLength, False, type, &actualType,
                                          &nActualFormat, &nItems, &nAfter, &pData) == Success &&
                       pData && actualType == type && nActualFormat == nFormat;
    if (bRead)
        take(pData, nItems);
    // Whenever Xlib handed out a buffer, it is freed, matched or not.
    if (pData)
        XFree(pData);
    return bRead;
}

} // namespace

std::optional<std::vector<unsigned long>> ReadXProperty32(Display* pDisplay, Window window, Atom property, Atom type,
                                                          long nMaxItems)
{
    std::vector<unsigned long> items;
    if (!ReadRaw(pDisplay, window, property, type, 32, nMaxItems, [&](const unsigned char* pData, unsigned long n) {
            // Format-32 items arrive as an array of longs, one per item.
            const auto* pItems = reinterpret_cast<const unsigned long*>(pData);
            items.assign(pItems, pItems + n);
        }))
        return std::nullopt;
    return items;
}

std::optional<std::string> ReadXProperty8(Display* pDisplay, Window window, Atom property, Atom type, long nMaxBytes)
{
    // The length is counted in 32-bit units.
    std::string text;
    // Rounded up: asking for 10 bytes requests 3 units.
    if (!ReadRaw(
            pDisplay, window, property, type, 8, (nMaxBytes + 3) / 4,
            [&](const unsigned char* pData, unsigned long n) { text.assign(reinterpret_cast<const char*>(pData), n); }))
        return std::nullopt;
    return text;
}

bool XWindowManagerSupports(Display* pDisplay, Window root, Atom supportingCheck, Atom supported, Atom hint)
{
    auto check = ReadXProperty32(pDisplay, root, supportingCheck, XA_WINDOW, 1);
    // Exactly one window id is required; an absent property means no EWMH manager answers.
    if (!check || check->size() != 1)
        return false;
    auto self = ReadXProperty32(pDisplay, (*check)[0], supportingCheck, XA_WINDOW, 1);
    if (!self || *self != *check)
        return false;
    // At most 4096 atoms are read, so a hint listed beyond that is not seen.
    auto atoms = ReadXProperty32(pDisplay, root, supported, XA_ATOM, 4096);
    return atoms && std::find(atoms->begin(), atoms->end(), hint) != atoms->end();
}
