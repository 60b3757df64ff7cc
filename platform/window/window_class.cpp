// The process-wide registry of window classes.
#include "platform/window/window_class.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/window/messages.h"

namespace {

// Orders names byte by byte with only ASCII A to Z folded to lower case, so "Button" and "BUTTON"
// are one key, while bytes outside that range compare as they are.
struct CaseInsensitiveLess {
    static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
    bool operator()(const std::string& a, const std::string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return Lower(x) < Lower(y); });
    }
};

// One registry per process; the mutex guards both the class map and the atom counter.
struct CRegistry {
    std::mutex mutex;
    std::map<std::string, WNDCLASS, CaseInsensitiveLess> classes;
    // Atoms count up from 0xC000, one per successful registration; a refused registration uses
    // none.
    ATOM nNextAtom = 0xC000;
};

CRegistry& Registry()
{
    static CRegistry registry;
    return registry;
}

} // namespace

ATOM RegisterClass(const WNDCLASS* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName)
        return 0;
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // emplace leaves an existing entry untouched, so a name already present in any ASCII case
    // gives bInserted false and the call returns 0.
    auto [it, bInserted] = registry.classes.emplace(lpWndClass->lpszClassName, *lpWndClass);
    if (!bInserted)
        return 0;
    // The stored copy's name is pointed at the map key, which lives as long as the entry, instead
    // of at the caller's string.
    it->second.lpszClassName = it->first.c_str();
    return registry.nNextAtom++;
}

BOOL AfxRegisterClass(const WNDCLASS* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName)
        return FALSE;
    WNDCLASS existing;
    return GetClassInfo(lpWndClass->lpszClassName, &existing) || RegisterClass(lpWndClass) != 0;
}

BOOL GetClassInfo(const char* lpszClassName, WNDCLASS* lpWndClass)
{
    if (!lpszClassName || !lpWndClass)
        return FALSE;
    const WNDCLASS* pClass = velk::platform::FindWindowClass(lpszClassName);
    if (!pClass)
        return FALSE;
    *lpWndClass = *pClass;
    return TRUE;
}

// The handle carries the IDC_ number itself in its bits and loads nothing; CursorId turns it back
// into the number.
HCURSOR LoadCursor(int nCursorId) { return reinterpret_cast<HCURSOR>(static_cast<std::intptr_t>(nCursorId)); }

int CursorId(HCURSOR hCursor)
{
    // A null cursor reads as the arrow, as WNDCLASS documents for a null hCursor.
    return hCursor ? static_cast<int>(reinterpret_cast<std::intptr_t>(hCursor)) : IDC_ARROW;
}

namespace velk::platform {

const WNDCLASS* FindWindowClass(const std::string& strName)
{
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // find uses the case-insensitive order, so any ASCII case of a name finds the entry; std::map
    // keeps each node at one address as other entries are added.
    auto it = registry.classes.find(strName);
    return it == registry.classes.end() ? nullptr : &it->second;
}

} // namespace velk::platform
