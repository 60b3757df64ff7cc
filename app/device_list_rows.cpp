#include "app/device_list_rows.h"

#include <set>
#include <string>
#include <string_view>

#include "platform/system/text_conversion.h"
#include "text/display_text.h"

namespace {

// Printable ASCII reads the same in every code set a locale can have, and it is nearly all a
// device sends; only other texts pay for a conversion (which opens the converters each time),
// and have their control characters shown as replacements.
std::string RowText(std::string_view text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            return DisplayText(LocaleTextToUtf8(text));
    }
    return std::string(text);
}

void InsertDeviceRowAt(CListCtrl& list, int nAt, const SearchDeviceInfo& device)
{
    const int nRow = list.InsertItem(nAt, std::string());
    if (nRow < 0)
        return;
    list.SetItemText(nRow, kDeviceColumnHost, RowText(DeviceText(device.szHost)));
    list.SetItemText(nRow, kDeviceColumnIP, RowText(DeviceText(device.szIP)));
    list.SetItemText(nRow, kDeviceColumnType, RowText(DeviceText(device.szProduct)));
}

} // namespace

void InsertDeviceRow(CListCtrl& list, const SearchDeviceInfo& device) { InsertDeviceRowAt(list, 0, device); }

void FillDeviceRows(CListCtrl& list, const std::vector<SearchDeviceInfo>& devices)
{
    list.DeleteAllItems();
    // Appending from the newest gives the same rows as inserting each at the top, without
    // moving every earlier row down once per record.
    for (auto device = devices.rbegin(); device != devices.rend(); ++device)
        InsertDeviceRowAt(list, list.GetItemCount(), *device);
}

void AddNewDeviceRows(CListCtrl& list, const std::vector<SearchDeviceInfo>& devices)
{
    const int nRows = list.GetItemCount();
    if (nRows == 0) {
        FillDeviceRows(list, devices);
        return;
    }
    // The texts are taken before anything is inserted: each insertion at the top moves the
    // earlier rows down, so reading them by index afterwards would miss some.
    std::set<std::string> shown;
    for (int nRow = 0; nRow < nRows; ++nRow)
        shown.insert(list.GetItemText(nRow, kDeviceColumnIP));
    for (const SearchDeviceInfo& device : devices) {
        if (shown.insert(RowText(DeviceText(device.szIP))).second)
            InsertDeviceRow(list, device);
    }
}
