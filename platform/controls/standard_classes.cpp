// The classes of the standard controls and of dialogs, registered with the class registry itself.
#include "platform/controls/standard_classes.h"

#include "platform/controls/button.h"
#include "platform/controls/header.h"
#include "platform/controls/listview.h"
#include "platform/controls/scrollbar.h"
#include "platform/draw/gdi.h"
#include "platform/window/messages.h"

#include <mutex>

namespace velk::platform {

namespace {

// StandardWindowClasses builds the table of standard classes, and MakeWrapper picks the C++
// wrapper object for a window by its window procedure. RegisterStandardClasses registers the table
// and then installs MakeWrapper as the wrapper factory, both inside std::call_once, so repeated or
// concurrent calls do the work only once. The make lambda sets only the class name, procedure,
// style and background brush of each WNDCLASS.
std::vector<WNDCLASS> StandardWindowClasses()
{
    auto make = [](const char* szName, WNDPROC pfnProc, UINT nStyle, HBRUSH hbrBackground) {
        WNDCLASS wc;
        wc.lpszClassName = szName;
        wc.lpfnWndProc = pfnProc;
        wc.style = nStyle;
        wc.hbrBackground = hbrBackground;
        return wc;
    };
    // Buttons ask for no double clicks: two quick clicks are two clicks.
    return {
        make(WC_BUTTON, ButtonProc, CS_HREDRAW | CS_VREDRAW, nullptr),
        make(WC_SCROLLBAR, ScrollBarProc, CS_HREDRAW | CS_VREDRAW, nullptr),
        make(WC_HEADER, HeaderProc, CS_DBLCLKS, nullptr),
        make(WC_LISTVIEW, ListViewProc, CS_DBLCLKS, nullptr),
        make(TOOLTIPS_CLASS, ToolTipProc, CS_DROPSHADOW, nullptr),
        make(WC_DIALOG, DialogProc, CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE)),
    };
}

std::unique_ptr<CWnd> MakeWrapper(WNDPROC pfnClassProc)
{
    // Matching compares procedures, so a window whose class reuses one of these procedures gets
    // the same wrapper. Tooltip, dialog and every other procedure get a plain CWnd.
    if (pfnClassProc == ButtonProc)
        return std::make_unique<CButton>();
    if (pfnClassProc == HeaderProc)
        return std::make_unique<CHeaderCtrl>();
    if (pfnClassProc == ListViewProc)
        return std::make_unique<CListCtrl>();
    if (pfnClassProc == ScrollBarProc)
        return std::make_unique<CScrollBar>();
    return std::make_unique<CWnd>();
}

} // namespace

void RegisterStandardClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const WNDCLASS& wc : StandardWindowClasses())
            RegisterClass(&wc);
        SetWrapperFactory(MakeWrapper);
    });
}

} // namespace velk::platform
