// The queries hang on the dialog's message extension rather than in its message map: the seam is
// an object of its own that reads the list through the dialog's public surface, and it is
// installed at run time rather than by a build option because the test drives the very program
// that users run. The extension only sees messages no class of the dialog handles, so switching
// the seam on cannot change how the program behaves.
#include "app/device_list_queries.h"

#include <arpa/inet.h>
#include <cstdlib>

#include "app/device_list_rows.h"
#include "app/dravonel_dlg.h"
#include "controls/standard_list_ctrl.h"

namespace {

LRESULT RowAddress(const CDravonelDlg& dialog, int nRow)
{
    const CStandardListCtrl* pList = dialog.GetDeviceList();
    if (!dialog.ControlsBound() || nRow < 0 || nRow >= pList->GetItemCount())
        return -1;
    in_addr address{};
    if (inet_pton(AF_INET, pList->GetItemText(nRow, kDeviceColumnIP).c_str(), &address) != 1)
        return -1;
    return static_cast<LRESULT>(ntohl(address.s_addr));
}

} // namespace

std::optional<LRESULT> AnswerDeviceListQuery(const CDravonelDlg& dialog, UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_QUERY_DEVICE_ROW_COUNT: return dialog.ControlsBound() ? dialog.GetDeviceList()->GetItemCount() : 0;
    case WM_QUERY_DEVICE_ROW_ADDRESS: return RowAddress(dialog, static_cast<int>(wParam));
    default: return std::nullopt;
    }
}

void InstallDeviceListQueries(CDravonelDlg& dialog)
{
    const char* szValue = std::getenv(kDeviceListQueriesVariable);
    if (!szValue || !*szValue)
        return;
    dialog.SetMessageExtension(
        [&dialog](UINT message, WPARAM wParam, LPARAM) { return AnswerDeviceListQuery(dialog, message, wParam); });
}
