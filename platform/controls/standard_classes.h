// Inside the window layer: the procedures of the standard controls and the dialog, and the table
// of the classes that exist before anything is registered.
#pragma once

#include <memory>
#include <vector>

#include "platform/window/window.h"

#include "platform/window/window_class.h"

namespace velk::platform {

LRESULT ButtonProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HeaderProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ToolTipProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers Button, ScrollBar, SysHeader32, SysListView32, tooltips_class32 and #32770, once per
// process, and has CWnd::FromHandle hand out a CButton for a window of ButtonProc (whatever its
// class is called), a CHeaderCtrl, CListCtrl or CScrollBar likewise. A host calls it when it
// attaches: the standard classes exist on every desktop, before anything else is registered.
void RegisterStandardClasses();

} // namespace velk::platform
