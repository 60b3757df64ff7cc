// Named window classes: a class style, a cursor, a background brush and the window procedure in
// which a standard control's behaviour lives, so that a copy under another name behaves alike.
#pragma once

#include <memory>
#include <string>

#include "platform/system/handles.h"
#include "platform/system/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
    UINT style = 0; // CS_ flags
    WNDPROC lpfnWndProc = nullptr; // null: DefWindowProc
    HCURSOR hCursor = nullptr; // null: the arrow
    HBRUSH hbrBackground = nullptr; // what DefWindowProc erases with; null: no erasing
    const char* lpszClassName = nullptr;
};

// Registers a class; 0 when the name (compared without regard to ASCII case) is taken or missing.
ATOM RegisterClass(const WNDCLASS* lpWndClass);
// Registers a class unless one of that name exists; TRUE in both cases.
BOOL AfxRegisterClass(const WNDCLASS* lpWndClass);
// Fills in the class of that name (lpszClassName then points to the registry's spelling).
BOOL GetClassInfo(const char* lpszClassName, WNDCLASS* lpWndClass);

class CWnd;

namespace velk::platform {
// What CWnd::FromHandle makes for a window that has no object of its own. The standard controls,
// which live above this layer, install theirs (a CButton for a button, ...) when they register
// their classes; until then it is a plain CWnd.
using WrapperFactory = std::unique_ptr<CWnd> (*)(WNDPROC pfnClassProc);
void SetWrapperFactory(WrapperFactory pfnFactory);
} // namespace velk::platform

// A cursor kind (IDC_ARROW, IDC_HAND, ...).
HCURSOR LoadCursor(int nCursorId);
int CursorId(HCURSOR hCursor);

namespace velk::platform {

// The registry's entry of a class; stable for the life of the process.
const WNDCLASS* FindWindowClass(const std::string& strName);

} // namespace velk::platform
