// A test seam: the device list read from another process. A test that runs the real program asks
// its main window, through the window directory, how many rows the list has and which address a
// row shows. The program answers only when started with VELK_DEVICE_LIST_QUERIES set, and the
// main window's classes know nothing of these messages.
#pragma once

#include <optional>

#include "platform/window/messages.h"

class CDravonelDlg;

// The variable that turns the queries on (any non-empty value).
inline constexpr const char* kDeviceListQueriesVariable = "VELK_DEVICE_LIST_QUERIES";

// Private messages beside WM_BRING_TO_FRONT: the row count; a row's address as a number in host
// order, -1 for none.
inline constexpr UINT WM_QUERY_DEVICE_ROW_COUNT = WM_USER + 101;
inline constexpr UINT WM_QUERY_DEVICE_ROW_ADDRESS = WM_USER + 102;

// The answer to one of the two queries about the dialog's list; nothing for any other message.
std::optional<LRESULT> AnswerDeviceListQuery(const CDravonelDlg& dialog, UINT message, WPARAM wParam);

// Lets the dialog answer the queries when the variable asks for it; otherwise does nothing.
void InstallDeviceListQueries(CDravonelDlg& dialog);
