// Dialogs: the template registry, the "#32770" class procedure (background, font, the default
// button, WM_CLOSE as cancel) and CDialog's modal run with its Enter and Escape keys.
#include "platform/controls/dialog.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/controls/control_support.h"
#include "platform/controls/standard_classes.h"
#include "platform/window/app.h"
#include "platform/window/host.h"
#include "platform/window/message_loop.h"

namespace velk::platform {

namespace {

// Per-dialog state kept by DialogProc. An nDefID of 0 means there is no default button, and
// DM_GETDEFID then answers 0.
struct CDialogState : CWindowExtra {
    CFontSlot font;
    WORD nDefID = 0;
};

struct CTemplates {
    std::mutex mutex;
    std::map<UINT, CDialogTemplate> templates;
};

// A function-local static shared by all threads; its mutex guards every lookup and insert.
CTemplates& Templates()
{
    static CTemplates templates;
    return templates;
}

// Returns FALSE without a DC, so the erase counts as not done.
LRESULT EraseBackground(HWND hWnd, CDC* pDC)
{
    if (!pDC)
        return FALSE;
    // The dialog's own colour request decides its background, as for its controls.
    auto hBrush = reinterpret_cast<HBRUSH>(
        ::SendMessage(hWnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(pDC), reinterpret_cast<LPARAM>(hWnd)));
    CRect rc;
    CWnd::FromHandle(hWnd)->GetClientRect(&rc);
    // A null answer to WM_CTLCOLORDLG falls back to the button-face brush.
    pDC->FillRect(&rc, hBrush ? hBrush : GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

} // namespace

LRESULT DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is created by the first message that reaches this procedure for the window.
    CDialogState& state = StateOf<CDialogState>(hWnd);
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE: {
        // WM_CLOSE becomes an IDCANCEL click even when there is no cancel button, in which case
        // lParam is null; CDialog::WindowProc then turns it into OnCancel.
        CWnd* pCancel = CWnd::FromHandle(hWnd)->GetDlgItem(IDCANCEL);
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(pCancel ? pCancel->m_hWnd : nullptr));
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(hWnd, reinterpret_cast<CDC*>(wParam));
    case WM_SETFONT: return state.font.Set(hWnd, wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state.font.hFont);
    case DM_GETDEFID: return state.nDefID ? MAKELPARAM(state.nDefID, DC_HASDEFID) : 0;
    // Only the low 16 bits of wParam are kept; sending 0 clears the default button.
    case DM_SETDEFID: state.nDefID = static_cast<WORD>(wParam); return TRUE;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

} // namespace velk::platform

BOOL RegisterDialogTemplate(UINT nIDTemplate, const CDialogTemplate& dialogTemplate)
{
    auto& registry = velk::platform::Templates();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A duplicate id keeps the template registered first and returns FALSE.
    return registry.templates.emplace(nIDTemplate, dialogTemplate).second ? TRUE : FALSE;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) { }

CDialog::CDialog(const CDialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_template(dialogTemplate)
{ }

std::optional<CDialogTemplate> CDialog::FindTemplate() const
{
    // A template given to the constructor takes precedence over the id; a registered one is copied
    // out while the lock is held.
    if (m_template)
        return m_template;
    auto& registry = velk::platform::Templates();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.templates.find(m_nIDTemplate);
    return it == registry.templates.end() ? std::nullopt : std::optional<CDialogTemplate>(it->second);
}

CWnd* CDialog::Owner() const
{
    if (m_pParentWnd)
        return m_pParentWnd;
    CWnd* pMain = AfxGetMainWnd();
    // Falls back to the main window, but never the dialog itself and never a main window without a
    // handle.
    return pMain != this && pMain && pMain->GetSafeHwnd() ? pMain : nullptr;
}

BOOL CDialog::Create()
{
    const std::optional<CDialogTemplate> dialogTemplate = FindTemplate();
    // Creates a modeless dialog. It fails when there is no template or when this object already
    // has a window.
    return dialogTemplate && !m_hWnd && CreateFromTemplate(*dialogTemplate, Owner()) ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal()
{
    const std::optional<CDialogTemplate> dialogTemplate = FindTemplate();
    CWnd* pOwner = Owner();
    // Returns -1 without a loop when there is no template, when a window already exists, or when
    // creation fails.
    if (!dialogTemplate || m_hWnd || !CreateFromTemplate(*dialogTemplate, pOwner))
        return -1;
    const HWND hWnd = m_hWnd;
    const HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    // Only an owner that was enabled is disabled here, so the restore below never enables an owner
    // that was already disabled.
    const bool bOwnerWasEnabled = hOwner && CWnd::FromHandle(hOwner)->IsWindowEnabled();
    if (bOwnerWasEnabled)
        CWnd::FromHandle(hOwner)->EnableWindow(FALSE);
    m_bInModal = true;
    m_bEnded = false;
    m_nModalResult = -1;
    MSG msg;
    // The loop ends when EndDialog sets m_bEnded or when the dialog window is destroyed by some
    // other path.
    while (!m_bEnded && IsWindow(hWnd)) {
        // GetMessage returns false on WM_QUIT. The quit is posted again so the outer loop also
        // ends, and the result is -1.
        if (!GetMessage(&msg)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            m_nModalResult = -1;
            break;
        }
        // Tab, Enter and Escape are consumed by IsDialogMessage; every other message is
        // dispatched.
        if (!PreTranslateMessage(&msg))
            DispatchMessage(&msg);
    }
    m_bInModal = false;
    if (bOwnerWasEnabled && IsWindow(hOwner))
        CWnd::FromHandle(hOwner)->EnableWindow(TRUE);
    if (IsWindow(hWnd)) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    // This is the value EndDialog stored, or -1 if the window went away without EndDialog.
    return m_nModalResult;
}

bool CDialog::CreateFromTemplate(const CDialogTemplate& dialogTemplate, CWnd* pOwner)
{
    // The font is made before measuring because MapDialogRect uses m_font. At 96 pixels per inch,
    // 9 points gives a height of -9*96/72 = -12; the point size is never taken below 1.
    if (dialogTemplate.dwStyle & DS_SETFONT) {
        LOGFONT lf;
        lf.lfHeight = -std::max(dialogTemplate.nPointSize, 1) * 96 / 72;
        SetLogFontFaceName(lf, dialogTemplate.strFaceName);
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&lf);
    }
    // The template's size is in dialog units; negative values become 0 before mapping.
    CRect rc(0, 0, std::max(dialogTemplate.cx, 0), std::max(dialogTemplate.cy, 0));
    MapDialogRect(&rc);
    if (dialogTemplate.x != CW_USEDEFAULT) {
        // The origin is mapped as an empty rectangle, so only the position is converted. With
        // CW_USEDEFAULT it stays at 0,0, and Place centres the dialog.
        CRect rcOrigin(dialogTemplate.x, dialogTemplate.y, dialogTemplate.x, dialogTemplate.y);
        MapDialogRect(&rcOrigin);
        rc.OffsetRect(rcOrigin.left, rcOrigin.top);
    }
    // WS_VISIBLE and WS_CHILD are removed, so the dialog is created hidden as an owned top-level
    // window and is shown only after init and placement.
    if (!CreateEx(dialogTemplate.dwExStyle, WC_DIALOG, dialogTemplate.strTitle,
                  dialogTemplate.dwStyle & ~(WS_VISIBLE | WS_CHILD), rc, pOwner, 0))
        return false;
    const HWND hWnd = m_hWnd;
    if (dialogTemplate.dwStyle & DS_SETFONT)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
    // Records the position before init so that Place can tell whether the init handler moved the
    // dialog.
    CRect rcBefore;
    GetWindowRect(&rcBefore);
    // IsWindow is checked around the send because the init handler may destroy the dialog. A FALSE
    // answer skips the default focus.
    if (IsWindow(hWnd) && SendMessage(WM_INITDIALOG) && IsWindow(hWnd)) {
        // The first control that takes the focus by Tab gets it, else the dialog itself.
        CWnd* pFocus = nullptr;
        for (CWnd* pChild = GetWindow(GW_CHILD); pChild && !pFocus; pChild = pChild->GetWindow(GW_HWNDNEXT))
            if ((pChild->GetStyle() & (WS_TABSTOP | WS_VISIBLE)) == (WS_TABSTOP | WS_VISIBLE) &&
                pChild->IsWindowEnabled())
                pFocus = pChild;
        (pFocus ? pFocus : this)->SetFocus();
    }
    if (!IsWindow(hWnd))
        return false;
    Place(dialogTemplate, rcBefore.TopLeft());
    ShowWindow(SW_SHOWNORMAL);
    return IsWindow(hWnd) != FALSE;
}

void CDialog::Place(const CDialogTemplate& dialogTemplate, POINT ptBeforeInit)
{
    CRect rc;
    GetWindowRect(&rc);
    // A dialog that moved itself while it was set up stays where it went.
    if (rc.TopLeft() != CPoint(ptBeforeInit) ||
        (dialogTemplate.x != CW_USEDEFAULT && !(dialogTemplate.dwStyle & DS_CENTER)))
        return;
    CRect rcAround;
    CWnd* pOwner = GetWindow(GW_OWNER);
    if (pOwner && pOwner->IsWindowVisible() && !pOwner->IsIconic())
        pOwner->GetWindowRect(&rcAround);
    else if (IWindowHost* pHost = GetWindowHost())
        rcAround = pHost->GetWorkArea();
    // Centres over the owner's rectangle. For example, an owner from 100 to 700 and a dialog 200
    // wide give x = 100 + (600 - 200) / 2 = 300.
    const int x = rcAround.left + (rcAround.Width() - rc.Width()) / 2;
    const int y = rcAround.top + (rcAround.Height() - rc.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    // A modeless dialog is only hidden, not destroyed.
    if (!m_bInModal) {
        ShowWindow(SW_HIDE);
        return;
    }
    // The loop may be waiting: a message makes it look at the flag.
    PostMessage(WM_NULL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return IsDialogMessage(pMsg); }

// A disabled control sends nothing. A missing control still produces the command, with a null
// lParam.
void CDialog::SendCommand(int nID)
{
    CWnd* pControl = GetDlgItem(nID);
    if (pControl && !pControl->IsWindowEnabled())
        return;
    SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                reinterpret_cast<LPARAM>(pControl ? pControl->m_hWnd : nullptr));
}

std::vector<CWnd*> CDialog::TabOrder()
{
    std::vector<CWnd*> marked, takers;
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        // Hidden and disabled children are never part of the tab order.
        if (!pChild->IsWindowVisible() || !pChild->IsWindowEnabled())
            continue;
        if (pChild->GetStyle() & WS_TABSTOP)
            marked.push_back(pChild);
        else if (pChild->SendMessage(WM_GETDLGCODE) != 0)
            takers.push_back(pChild);
    }
    // Drawn layouts mark no tab stops; then every control that takes keys is one.
    return marked.empty() ? takers : marked;
}

void CDialog::MoveFocusByTab(bool bBackwards)
{
    const std::vector<CWnd*> order = TabOrder();
    if (order.empty())
        return;
    // The focus may lie on a part of a control (a list's header): the control counts.
    CWnd* pFocus = CWnd::GetFocus();
    // Climbs to the ancestor that is a direct child of the dialog, so that ancestor is what gets
    // matched in the order.
    while (pFocus && pFocus->GetParent() && pFocus->GetParent()->m_hWnd != m_hWnd)
        pFocus = pFocus->GetParent();
    const HWND hFocus = pFocus ? pFocus->m_hWnd : nullptr;
    auto it = std::find_if(order.begin(), order.end(), [hFocus](const CWnd* pWnd) { return pWnd->m_hWnd == hFocus; });
    std::size_t nNext = 0;
    // When the focus is not in the order, Tab goes to the first control and Shift+Tab to the last.
    // Otherwise the index wraps: with 3 controls and the focus at 0, going backwards gives
    // (0+3-1)%3 = 2.
    if (it == order.end())
        nNext = bBackwards ? order.size() - 1 : 0;
    else if (bBackwards)
        nNext = (static_cast<std::size_t>(it - order.begin()) + order.size() - 1) % order.size();
    else
        nNext = (static_cast<std::size_t>(it - order.begin()) + 1) % order.size();
    order[nNext]->SetFocus();
}

BOOL CDialog::IsDialogMessage(MSG* pMsg)
{
    // Only messages for the dialog itself or for its descendants are handled.
    if (!pMsg || !m_hWnd || (pMsg->hwnd != m_hWnd && !::IsWindow(pMsg->hwnd)) ||
        (pMsg->hwnd != m_hWnd && !IsChild(CWnd::FromHandle(pMsg->hwnd))))
        return FALSE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
        // A control that returns DLGC_WANTTAB or DLGC_WANTALLKEYS keeps Tab; the dialog window
        // itself never does.
        const bool bWantsTab = pMsg->hwnd != m_hWnd &&
                               (::SendMessage(pMsg->hwnd, WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg)) &
                                (DLGC_WANTTAB | DLGC_WANTALLKEYS));
        if (!bWantsTab) {
            MoveFocusByTab((GetKeyState(VK_SHIFT) & 0x8000) != 0);
            return TRUE;
        }
    }
    const bool bDialogKey = pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE;
    // The character messages for Enter, Escape and Tab are swallowed.
    if (pMsg->message == WM_CHAR && (pMsg->wParam == '\r' || pMsg->wParam == 0x1B || pMsg->wParam == '\t'))
        return TRUE;
    if (pMsg->message != WM_KEYDOWN || !bDialogKey)
        return FALSE;
    // The dialog window itself reports no dialog code, so Enter on it goes to the default button.
    const LRESULT nCode = pMsg->hwnd != m_hWnd
                              ? ::SendMessage(pMsg->hwnd, WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg))
                              : 0;
    if (nCode & DLGC_WANTALLKEYS)
        return FALSE;
    if (pMsg->wParam == VK_ESCAPE) {
        SendCommand(IDCANCEL);
        return TRUE;
    }
    int nID = IDOK;
    // A focused push button answers Enter with its own id. Otherwise the default button from
    // DM_GETDEFID is used, and IDOK when there is none.
    if (nCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        nID = CWnd::FromHandle(pMsg->hwnd)->GetDlgCtrlID();
    } else if (const LRESULT nDefault = SendMessage(DM_GETDEFID);
               HIWORD(static_cast<std::uintptr_t>(nDefault)) == DC_HASDEFID) {
        nID = LOWORD(static_cast<std::uintptr_t>(nDefault));
    }
    SendCommand(nID);
    return TRUE;
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    // The base units of the dialog's font: the average width of the Latin letters and the height.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // When m_font has no handle, nullptr is selected instead of the font.
    dc.SelectObject(const_cast<CFont*>(m_font.GetSafeHandle() ? &m_font : nullptr));
    const CSize letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // nBaseX is half the average letter width, rounded up, and nBaseY is the text height; both are
    // at least 1. For a letter run 182 wide and 16 high, the average is 7, nBaseX is 4, and 100
    // units map to 100 pixels across and 200 pixels down.
    const int nBaseX = std::max((letters.cx / 26 + 1) / 2, 1);
    const int nBaseY = std::max(letters.cy, 1);
    lpRect->left = lpRect->left * nBaseX / 4;
    lpRect->right = lpRect->right * nBaseX / 4;
    lpRect->top = lpRect->top * nBaseY / 8;
    lpRect->bottom = lpRect->bottom * nBaseY / 8;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The answer from OnInitDialog decides whether CreateFromTemplate sets the default focus.
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    // Only BN_CLICKED with IDOK or IDCANCEL is handled here; every other message goes on to
    // CWnd::WindowProc.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
