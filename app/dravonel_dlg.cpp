/*
 * The program's main window: it builds its controls from the layout file, binds the six it works
 * with, and runs a timed device search. OnRefresh empties the list and the registry, sends a
 * search and starts the countdown timer. Each tick but the last adds rows for newly found devices
 * and updates the wait text; the last stops the timer and, when nothing was found, shows a
 * diagnosed cause. The list and the commands that read it check ControlsBound, so a window whose
 * layout failed does little but close. WindowProc sends timer, command, list-notify and
 * bring-to-front messages to these handlers and passes everything else to the base class.
 */
#include "app/dravonel_dlg.h"

#include <cstdlib>
#include <exception>
#include <span>

#include "app/device_list_rows.h"
#include "app/device_login.h"
#include "app/dravonel_app.h"
#include "app/embedded_resources.h"
#include "app/storage_access.h"
#include "controls/standard_list_ctrl.h"
#include "discovery/device_manager.h"
#include "discovery/search_coordinator.h"
#include "discovery/search_diagnosis.h"
#include "layout/control_factory.h"
#include "platform/draw/graphics.h"
#include "platform/system/embedded_files.h"
#include "platform/system/system.h"

namespace {

constexpr const char* kMaskFile = "\\SearchDevice_BlackGround.bmp";
constexpr const char* kHeaderBackgroundFile = "\\headerbackground.png";
constexpr const char* kHeaderDividerFile = "\\headerclip.png";
constexpr float kHeaderHeightFactor = 0.9f;

// A device list column: the layout string ID of its heading, its alignment and its width.
// InitDeviceList numbers the columns by their place in kColumns, so this order must match
// kDeviceColumnHost, kDeviceColumnIP and kDeviceColumnType, or texts would land under the wrong
// headings.
struct CColumn {
    const char* szHeadingID;
    int nFormat;
    int nWidth;
};
constexpr CColumn kColumns[] = {
    {"SEARCH_DEVICE_LIST_ITEM_NAME", LVCFMT_LEFT, 96},
    {"SEARCH_DEVICE_LIST_ITEM_IP", LVCFMT_CENTER, 122},
    {"SEARCH_DEVICE_LIST_ITEM_TYPE", LVCFMT_CENTER, 93},
};

std::string PictureFolder() { return GetDataFolderRoot() + kPictureFolder; }

// Without the embedded file the icon stays unloaded; OnInitDialog then gives the small icon slot
// the large one.
void LoadIcon(CIcon& icon, const char* szKind)
{
    const std::span<const BYTE> bytes = FindEmbeddedFile(szKind, kIconNumber);
    if (!bytes.empty())
        icon.LoadFromMemory(bytes.data(), bytes.size());
}

// The decimal number at the start of the text, 0 when there is none.
int LeadingNumber(const std::string& strText)
{
    // strtol reads an optional sign and leading digits; the result is clamped to 0 to 0xFFFF. For
    // example, "12pt" gives 12, "abc" gives 0, "-5" gives 0 and "70000" gives 65535.
    const long nValue = std::strtol(strText.c_str(), nullptr, 10);
    return nValue > 0xFFFF ? 0xFFFF : nValue < 0 ? 0 : static_cast<int>(nValue);
}

// Runs the diagnosis over facts from the search report and returns the layout string ID of the
// first cause found, or empty text when there is none.
std::string DiagnoseEmptySearch()
{
    const std::vector<CSearchCause> causes = DiagnoseSearch(GatherSearchFacts(SearchReport(), false));
    return causes.empty() ? std::string() : causes.front().szLayoutString;
}

} // namespace

// The diagnosis is kept as a callable and runs only when ShowEmptySearchCause finds an empty
// search.
CDravonelDlg::CDravonelDlg() : m_diagnosis(DiagnoseEmptySearch)
{
    LoadIcon(m_icon, kIconKind);
    LoadIcon(m_smallIcon, kSmallIconKind);
    SetRegionMaskPath(GetDataFolderRoot() + kPictureFolder + kMaskFile);
}

CDravonelDlg::~CDravonelDlg()
{
    // The window goes while the whole object still stands: its children's last messages may
    // reach the handlers here.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDravonelDlg::OnInitDialog()
{
    CBasicNoneBorderDlg::OnInitDialog();
    SetIcon(m_icon.GetSafeHandle(), TRUE);
    // The small icon slot falls back to the large icon when the small one is not embedded.
    SetIcon(m_smallIcon.GetSafeHandle() ? m_smallIcon.GetSafeHandle() : m_icon.GetSafeHandle(), FALSE);
    // Only std::exception is caught; ClearBoundControls then leaves every control pointer null, so
    // ControlsBound is false.
    try {
        LoadLayout(std::string(kDataFolder) + kLayoutFile, kMainDialogID, kMainDialogSection);
    } catch (const std::exception&) {
        // A broken layout leaves the window without its controls, and so without working
        // commands; the user can still close it.
        ClearBoundControls();
    }
    // These steps run even when the layout failed; InitDeviceList and OnRefresh then return at
    // once.
    SetUiState(UI_STATE_READY);
    SetWindowText(kProductName);
    InitDeviceList();
    // The first search starts as soon as the window opens.
    OnRefresh();
    return TRUE;
}

void CDravonelDlg::DrawBackground(CDC* pDC)
{
    {
        // The inner block ends the Graphics object before the control backgrounds are refreshed on
        // the same device context.
        Graphics graphics(pDC);
        graphics.SetSmoothingMode(SmoothingMode::AntiAlias);
        PaintByMode(GetParent(), this, &graphics, pDC);
    }
    RefreshControlBackgrounds(pDC, this);
}

void CDravonelDlg::ApplyControlDescriptions()
{
    // The pointers are cleared before the old layout controls are released, so none points at a
    // released control; they are bound again once the passes have built the new ones.
    ClearBoundControls();
    ReleaseLayoutControls();
    RunControlPasses(*this, this);
    BindControls();
}

void CDravonelDlg::BindControls()
{
    CLayoutControl* pList = FindListControl(IDC_DEVICE_LIST);
    m_pDeviceList = pList ? pList->As<CStandardListCtrl>() : nullptr;
    m_pWaitMessage = FindTextImageControl(IDC_WAIT_MESSAGE);
    // A missing button yields null rather than failing; ControlsBound catches it.
    const auto button = [this](int nID) {
        CLayoutControl* pButton = FindButton(nID);
        return pButton ? pButton->Wnd() : nullptr;
    };
    m_pCloseButton = button(IDC_CLOSE_BUTTON);
    m_pLogInButton = button(IDC_LOG_IN);
    m_pRefreshButton = button(IDC_REFRESH);
    m_pMyStorageButton = button(IDC_MY_STORAGE);
}

bool CDravonelDlg::ControlsBound() const
{
    // All six must be bound: a single missing control turns off the list and every command that
    // reads it.
    return m_pDeviceList && m_pWaitMessage && m_pCloseButton && m_pLogInButton && m_pRefreshButton &&
           m_pMyStorageButton;
}

void CDravonelDlg::ClearBoundControls()
{
    m_pDeviceList = nullptr;
    m_pWaitMessage = nullptr;
    m_pCloseButton = m_pLogInButton = m_pRefreshButton = m_pMyStorageButton = nullptr;
}

CUiControls CDravonelDlg::UiControls() const
{
    return {m_pWaitMessage ? m_pWaitMessage->Wnd() : nullptr, m_pCloseButton, m_pLogInButton, m_pRefreshButton,
            m_pMyStorageButton};
}

void CDravonelDlg::SetUiState(int nState) { ApplyUiState(UiControls(), nState); }

void CDravonelDlg::InitDeviceList()
{
    if (!ControlsBound())
        return;
    CStandardListCtrl& list = *m_pDeviceList;
    // The styles are added to the list's own rather than replacing them.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
    CStandardHeaderCtrl& header = list.GetHeader();
    header.SetBackgroundImage(PictureFolder() + kHeaderBackgroundFile, 1, 0, 0);
    header.SetDividerImage(PictureFolder() + kHeaderDividerFile);
    // The font size comes from a layout string through LeadingNumber, so "9" gives 9.
    list.SetHeaderFont(GetLayoutString("SEARCH_DEVICE_LIST_HEADER_FONT_NAME"),
                       LeadingNumber(GetLayoutString("SEARCH_DEVICE_LIST_HEADER_FONT_SIZE")));
    list.SetHeaderTextColor(GetLayoutString("SEARCH_DEVICE_LIST_HEADER_FONT_COLOR"));
    header.SetHeightFactor(kHeaderHeightFactor);
    int nColumn = 0;
    for (const CColumn& column : kColumns) {
        list.InsertColumn(nColumn, GetLayoutString(column.szHeadingID), column.nFormat, column.nWidth);
        ++nColumn;
    }
}

void CDravonelDlg::FillDeviceList()
{
    // Replaces every row with the registry snapshot.
    if (ControlsBound())
        FillDeviceRows(*m_pDeviceList, CSearchDeviceManager::Instance().Snapshot());
}

void CDravonelDlg::UpdateDeviceList()
{
    // Adds only devices whose address text no row shows yet, leaving existing rows as they are.
    if (ControlsBound())
        AddNewDeviceRows(*m_pDeviceList, CSearchDeviceManager::Instance().Snapshot());
}

void CDravonelDlg::ShowCountdown(int nSeconds)
{
    SetWaitText(FormatWaitMessage(GetLayoutString("SEARCH_DEVICE_WATI_TIME_WARNING"), nSeconds));
}

void CDravonelDlg::SetWaitText(const std::string& strText)
{
    // Needs only the wait message, not all six controls.
    if (!m_pWaitMessage)
        return;
    CBasicPropertyFrame* pFrame = m_pWaitMessage->Frame();
    // The text's offset is kept, so only the words change.
    const CPoint ptOffset = pFrame->GetTextOffset();
    pFrame->SetText(strText, ptOffset.x, ptOffset.y);
    if (CWnd* pWnd = m_pWaitMessage->Wnd(); pWnd && pWnd->GetSafeHwnd())
        pWnd->Invalidate();
}

void CDravonelDlg::ShowEmptySearchCause()
{
    // The cause appears only when both the list and the registry are empty; a device that arrives
    // after the last update keeps it hidden.
    if (!ControlsBound() || m_pDeviceList->GetItemCount() != 0 || !CSearchDeviceManager::Instance().Snapshot().empty())
        return;
    // The diagnosis gives a layout string ID that is looked up as a sentence; an empty ID or an
    // empty lookup shows nothing.
    const std::string strSentence = m_diagnosis ? GetLayoutString(m_diagnosis()) : std::string();
    if (strSentence.empty())
        return;
    SetWaitText(strSentence);
    m_pWaitMessage->Wnd()->ShowWindow(SW_SHOW);
}

int CDravonelDlg::GetSelectedRow() const
{
    // The first selected row, or -1 when nothing is selected.
    return ControlsBound() ? m_pDeviceList->GetNextItem(-1, LVNI_SELECTED) : -1;
}

std::string CDravonelDlg::GetSelectedAddress() const
{
    const int nRow = GetSelectedRow();
    // The address text as shown in the IP column; LogInToDevice ignores text that is not a dotted
    // IPv4 address.
    return nRow < 0 ? std::string() : m_pDeviceList->GetItemText(nRow, kDeviceColumnIP);
}

void CDravonelDlg::OnRefresh()
{
    if (!ControlsBound())
        return;
    // Both are emptied before SendSearch, so nothing from an earlier search is shown during the
    // new countdown.
    m_pDeviceList->DeleteAllItems();
    CSearchDeviceManager::Instance().Clear();
    SendSearch();
    ShowCountdown(kCountdownSeconds);
    SetUiState(UI_STATE_SEARCHING);
    // Each timer tick reaches OnCountdownTick through WindowProc.
    SetTimer(kCountdownTimer, kCountdownPeriod);
}

void CDravonelDlg::OnLogIn()
{
    if (GetSelectedRow() >= 0)
        LogInToDevice(GetSelectedAddress());
}

void CDravonelDlg::OnMyStorage()
{
    if (GetSelectedRow() >= 0)
        OpenDeviceStorage(GetSelectedAddress());
}

LRESULT CDravonelDlg::OnBringToFront()
{
    // Raising the window to topmost and then back raises it above other windows without leaving it
    // always on top.
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return 0;
}

bool CDravonelDlg::OnCountdownTick()
{
    // From m_nTick 1, the count shown runs kCountdownSeconds - 1 down to 1, and the tick that
    // finds m_nTick equal to kCountdownSeconds ends the search; the reset to 1 lets the next
    // search count the same way.
    if (m_nTick == kCountdownSeconds) {
        KillTimer(kCountdownTimer);
        m_nTick = 1;
        SetUiState(UI_STATE_SEARCH_DONE);
        ShowEmptySearchCause();
        return true;
    }
    UpdateDeviceList();
    ShowCountdown(kCountdownSeconds - m_nTick);
    ++m_nTick;
    return false;
}

LRESULT CDravonelDlg::OnNotify(const NMHDR* pHeader)
{
    // A click switches the state according to whether a row is selected; a double-click on a
    // selected row logs in.
    if (pHeader->code == NM_CLICK) {
        SetUiState(GetSelectedRow() != -1 ? UI_STATE_DEVICE_SELECTED : UI_STATE_NO_SELECTION);
    } else if (pHeader->code == NM_DBLCLK) {
        if (GetSelectedRow() != -1)
            OnLogIn();
    }
    return 0;
}

BOOL CDravonelDlg::OnCommand(WPARAM wParam)
{
    // Only button clicks are handled; anything else returns FALSE and goes on to the base class.
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_CLOSE_BUTTON: OnCancel(); return TRUE;
    case IDC_LOG_IN: OnLogIn(); return TRUE;
    case IDC_REFRESH: OnRefresh(); return TRUE;
    case IDC_MY_STORAGE: OnMyStorage(); return TRUE;
    default: return FALSE;
    }
}

void CDravonelDlg::PaintMinimised()
{
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rc;
    GetClientRect(&rc);
    const int nWidth = GetSystemMetrics(SM_CXICON);
    const int nHeight = GetSystemMetrics(SM_CYICON);
    // The +1 rounds half-pixels up: a client area 40 wide with a 32-wide icon gives x = (40 - 32 +
    // 1) / 2 = 4.
    const int x = (rc.Width() - nWidth + 1) / 2;
    const int y = (rc.Height() - nHeight + 1) / 2;
    // The icon is kept in its largest size; a minimised window shows it in the system's.
    const std::span<const BYTE> bytes = FindEmbeddedFile(kIconKind, kIconNumber);
    const Image icon = Image::FromMemory(bytes.data(), bytes.size());
    Graphics graphics(&dc);
    graphics.DrawImage(icon, CRect(x, y, x + nWidth, y + nHeight), 0, 0, icon.GetWidth(), icon.GetHeight());
}

LRESULT CDravonelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // Only a minimised window is painted here; otherwise the base class paints.
        if (!IsIconic())
            break;
        PaintMinimised();
        return 0;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(m_icon.GetSafeHandle());
    case WM_TIMER:
        // The last tick is the window's alone; the others also get the default processing.
        if (wParam == kCountdownTimer && OnCountdownTick())
            return 0;
        break;
    case WM_COMMAND:
        if (OnCommand(wParam))
            return 0;
        break;
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        // Only notifications from the device list itself are handled here.
        if (pHeader && m_pDeviceList && pHeader->hwndFrom == m_pDeviceList->GetSafeHwnd())
            return OnNotify(pHeader);
        break;
    }
    // Sent by a second copy of the program from its InitInstance.
    case WM_BRING_TO_FRONT: return OnBringToFront();
    default: break;
    }
    // Everything not returned above reaches the base class, including every countdown tick but the
    // last.
    return CBasicNoneBorderDlg::WindowProc(message, wParam, lParam);
}
