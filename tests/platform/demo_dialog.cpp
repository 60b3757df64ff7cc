// The demonstration window: its layout, look and the Refresh button's rows.
#include "demo_dialog.h"

#include <cmath>
#include <cstdio>

#include "platform/controls/control_look.h"

namespace {

// kBand is the height of the white title band, which is both painted and used as the drag area in
// WindowProc. kMargin insets the buttons, the list and both texts.
constexpr int kBand = 40;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 30;
constexpr COLORREF kBody = RGB(246, 245, 244);
constexpr COLORREF kBandColour = RGB(255, 255, 255);
constexpr COLORREF kLine = RGB(222, 221, 218);
constexpr COLORREF kOutline = RGB(190, 186, 182);
constexpr COLORREF kTitleColour = RGB(36, 41, 43);
constexpr COLORREF kText = RGB(70, 74, 76);

// WS_POPUP with no caption style makes the borderless window. The size is set afterwards, in
// OnInitDialog.
CDialogTemplate DemoTemplate()
{
    CDialogTemplate dialogTemplate;
    dialogTemplate.dwStyle = WS_POPUP | DS_CENTER;
    dialogTemplate.strTitle = CDemoDialog::kTitle;
    return dialogTemplate;
}

// The window's outline with rounded corners: the client rectangle less the corners' pixels.
void ShapeWindow(CWnd& wnd)
{
    CRect rc;
    wnd.GetClientRect(&rc);
    CRgn shape;
    shape.CreateRectRgnIndirect(&rc);
    const int r = CDemoDialog::kCornerRadius;
    // For each of the top r rows, nCut is how many pixels fall outside a circle of radius r whose
    // centre lies r pixels in. The same cut is taken from all four corners, mirrored.
    for (int y = 0; y < r; ++y) {
        const double dy = r - y - 0.5;
        // With r = 8: row 0 has dy = 7.5 and sqrt(64 − 56.25) ≈ 2.78, so nCut = lround(5.22) = 5.
        // Row 7 has dy = 0.5, so nCut = 0 and the row is skipped.
        const int nCut = static_cast<int>(std::lround(r - std::sqrt(r * r - dy * dy)));
        if (nCut <= 0)
            continue;
        for (const CRect& rcCut : {CRect(0, y, nCut, y + 1), CRect(rc.right - nCut, y, rc.right, y + 1),
                                   CRect(0, rc.bottom - 1 - y, nCut, rc.bottom - y),
                                   CRect(rc.right - nCut, rc.bottom - 1 - y, rc.right, rc.bottom - y)}) {
            CRgn cut;
            cut.CreateRectRgnIndirect(&rcCut);
            shape.CombineRgn(&shape, &cut, RGN_DIFF);
        }
    }
    wnd.SetWindowRgn(&shape, TRUE);
}

} // namespace

// The timer's ID is checked in WindowProc, so that only this timer ends the dialog.
constexpr UINT_PTR kLifetimeTimer = 1;

CDemoDialog::CDemoDialog(std::string strIconPath) : CDialog(DemoTemplate()), m_strIconPath(std::move(strIconPath)) { }

// With a 440-by-300 dialog, a 16 margin and a 92-by-30 button, Close spans (332, 254) to (424,
// 284). Refresh sits 100 to the left, from 232 to 324.
CRect CDemoDialog::CloseRect()
{
    const int nTop = kHeight - kMargin - kButtonHeight;
    return {kWidth - kMargin - kButtonWidth, nTop, kWidth - kMargin, nTop + kButtonHeight};
}

CRect CDemoDialog::RefreshRect()
{
    CRect rc = CloseRect();
    rc.OffsetRect(-kButtonWidth - 8, 0);
    return rc;
}

BOOL CDemoDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The position chosen for the dialog is kept and only its size changes. This must come before
    // ShapeWindow, which reads the client rectangle.
    MoveWindow(rcWindow.left, rcWindow.top, kWidth, kHeight);
    ShapeWindow(*this);
    // The same picture serves as both the large and the small icon. An empty path or a failed load
    // leaves the icon unset.
    if (!m_strIconPath.empty() && m_icon.LoadFromFile(m_strIconPath)) {
        SetIcon(m_icon.GetSafeHandle(), TRUE);
        SetIcon(m_icon.GetSafeHandle(), FALSE);
    }
    LOGFONT lf;
    lf.lfHeight = -15;
    lf.lfWeight = FW_BOLD;
    m_titleFont.CreateFontIndirect(&lf);
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    m_listFont.CreateFontIndirect(&lf);

    // The list covers rows 76 to 234, below the text line that ends at 72.
    list.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                CRect(kMargin, 76, kWidth - kMargin, 76 + 158), this, kListId);
    list.SetFont(&m_listFont);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list.InsertColumn(0, "Host Name", LVCFMT_LEFT, 130);
    list.InsertColumn(1, "IP Address", LVCFMT_CENTER, 122);
    list.InsertColumn(2, "Device Type", LVCFMT_CENTER, 154);
    // Every row is inserted at index 0, so the last one added comes first. The order is
    // velk-disk-01, velk-disk-02, living-room, studio, and index 1 selects velk-disk-02.
    AddRow(0, "studio", "10.0.0.7", "VELK WIFI DISK Mini");
    AddRow(0, "living-room", "192.168.1.51", "VELK WIFI DISK");
    AddRow(0, "velk-disk-02", "192.168.1.34", "VELK WIFI DISK Pro");
    AddRow(0, "velk-disk-01", "192.168.1.20", "VELK WIFI DISK");
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    close.Create("Close", WS_VISIBLE | BS_PUSHBUTTON, CloseRect(), this, IDCANCEL);
    refresh.Create("Refresh", WS_VISIBLE | BS_DEFPUSHBUTTON, RefreshRect(), this, kRefreshId);
    refresh.SetFont(&m_listFont);
    close.SetFont(&m_listFont);
    // DM_SETDEFID makes the dialog itself treat Refresh as the default button, matching its
    // BS_DEFPUSHBUTTON style.
    SendMessage(DM_SETDEFID, kRefreshId);

    // The tooltip is owned by the Refresh button. TTF_IDISHWND with the button's handle as uId
    // makes the whole button the tool, and TTF_SUBCLASS has the tooltip watch the button's mouse
    // messages itself.
    hToolTip = CreateWindowEx(0, TOOLTIPS_CLASS, "", TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, refresh.m_hWnd, 0);
    TOOLINFO tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.uId = reinterpret_cast<UINT_PTR>(refresh.m_hWnd);
    tool.lpszText = "Search the network again";
    ::SendMessage(hToolTip, TTM_ACTIVATE, TRUE, 0);
    ::SendMessage(hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // With nLifetime 0 no timer is set, so the dialog never ends by itself.
    if (nLifetime)
        SetTimer(kLifetimeTimer, nLifetime);
    // The list has the focus, as it would after a click on a row.
    list.SetFocus();
    // FALSE tells the dialog that the focus has already been placed, on the list.
    return FALSE;
}

void CDemoDialog::AddRow(int nRow, const char* szHost, const char* szAddress, const char* szType)
{
    // The subitems go to the index InsertItem returns.
    const int nItem = list.InsertItem(nRow, szHost);
    list.SetItemText(nItem, 1, szAddress);
    list.SetItemText(nItem, 2, szType);
}

// Each layer is drawn over the one before: body, white band, one-pixel line under the band,
// rounded outline, title, then the count line.
void CDemoDialog::Paint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, kBody);
    dc.FillSolidRect(0, 0, rc.Width(), kBand, kBandColour);
    dc.FillSolidRect(0, kBand, rc.Width(), 1, kLine);
    velk::look::FrameRoundRect(dc, rc, kCornerRadius, kOutline);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&m_titleFont);
    dc.SetTextColor(kTitleColour);
    CRect rcTitle(kMargin, 0, rc.right - kMargin, kBand);
    dc.DrawText("Storage devices", &rcTitle, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectObject(&m_listFont);
    dc.SetTextColor(kText);
    CRect rcText(kMargin, kBand + 10, rc.right - kMargin, 72);
    char szText[96];
    // The count comes from the list, so it includes the rows Refresh adds. 96 bytes hold the
    // sentence with any int.
    std::snprintf(szText, sizeof szText, "%d devices answered the search on the local network.", list.GetItemCount());
    dc.DrawText(szText, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

LRESULT CDemoDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Nothing is erased here, because Paint fills every client pixel.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: Paint(); return 0;
    case WM_TIMER:
        if (wParam == kLifetimeTimer)
            EndDialog(IDCANCEL);
        return 0;
    case WM_LBUTTONDOWN:
        // A press in the band is turned into a caption press so the window can be dragged by it.
        // Presses elsewhere on the dialog's own surface are swallowed.
        if (GET_Y_LPARAM(lParam) < kBand)
            SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        return 0;
    case WM_COMMAND:
        // Only Refresh's BN_CLICKED is handled here. Every other command, Close's IDCANCEL among
        // them, goes on to CDialog.
        if (LOWORD(wParam) == kRefreshId && HIWORD(wParam) == BN_CLICKED) {
            ++nRefreshClicks;
            char szHost[32];
            std::snprintf(szHost, sizeof szHost, "found-%d", nRefreshClicks);
            char szAddress[32];
            // The third click gives found-3 at 192.168.1.103. The % 150 keeps the last part
            // between 100 and 249.
            std::snprintf(szAddress, sizeof szAddress, "192.168.1.%d", 100 + nRefreshClicks % 150);
            AddRow(0, szHost, szAddress, "VELK WIFI DISK");
            // Only the count line, from kBand + 1 to 76, is invalidated, so the new count is
            // painted.
            CRect rcText(kMargin, kBand + 1, kWidth - kMargin, 76);
            InvalidateRect(&rcText);
            return 0;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
