// The message box dialog: its size follows the text, the warning mark stands left of it and the
// buttons sit at the bottom right.
#include "platform/controls/message_box.h"

#include <algorithm>
#include <cstdio>

#include "platform/controls/button.h"
#include "platform/controls/control_look.h"
#include "platform/controls/dialog.h"
#include "platform/window/app.h"
#include "platform/window/host.h"

namespace {

// Writes the text to standard error first; then, only when a window host exists, MessageBox runs a
// CMessageBoxDlg modally and reduces its result to IDOK or IDCANCEL. The dialog is built from a
// template that carries only a style and a caption. OnInitDialog calls Arrange, which measures the
// text, sizes the window from its client area and creates the OK button and, for MB_OKCANCEL, a
// Cancel button. Arrange stores the placed text rectangle in m_rcText, and Paint and MarkRect read
// it later, so painting relies on Arrange having run first. AfxMessageBox supplies a default icon,
// the application's name and the main window as owner.
constexpr int kMargin = 18;
constexpr int kMarkSize = 40;
constexpr int kMarkGap = 16;
// Text wraps at kMaxTextWidth pixels; a shorter text is still given kMinTextWidth, so the box
// keeps a usable width.
constexpr int kMaxTextWidth = 360;
constexpr int kMinTextWidth = 160;
constexpr int kButtonWidth = 86;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 8;

class CMessageBoxDlg : public CDialog {
public:
    // The template supplies only the caption; the text and type are kept for Arrange, Paint and
    // the choice of buttons.
    CMessageBoxDlg(const std::string& strText, const std::string& strCaption, UINT nType, CWnd* pOwner)
        : CDialog(MakeTemplate(strCaption), pOwner), m_strText(strText), m_nType(nType)
    { }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Arrange runs here, once the window exists, because it needs a DC, the window rectangle
        // and a parent for the buttons.
        Arrange();
        return TRUE;
    }

    // Escape and the close box end up here; with no Cancel button there is nothing to cancel, so
    // the box ends as if OK were pressed.
    void OnCancel() override { EndDialog(HasCancel() ? IDCANCEL : IDOK); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_PAINT is taken before the dialog's own handling, so the mark and the text are drawn
        // by Paint.
        if (message == WM_PAINT) {
            Paint();
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    static CDialogTemplate MakeTemplate(const std::string& strCaption)
    {
        CDialogTemplate dialogTemplate;
        dialogTemplate.dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
        dialogTemplate.strTitle = strCaption;
        return dialogTemplate;
    }

    // Only MB_OKCANCEL counts; any other button type, such as MB_YESNO, gets the single OK button.
    bool HasCancel() const { return (m_nType & MB_TYPEMASK) == MB_OKCANCEL; }
    bool HasMark() const { return (m_nType & MB_ICONMASK) != 0; }

    void Arrange()
    {
        CClientDC dc(this);
        m_rcText = CRect(0, 0, kMaxTextWidth, 0);
        // DT_CALCRECT only measures: it sets m_rcText to the size of the wrapped text, at most
        // kMaxTextWidth wide, without drawing anything.
        dc.DrawText(m_strText, &m_rcText, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        m_rcText.right = std::max(m_rcText.right, kMinTextWidth);
        const int nTextLeft = kMargin + (HasMark() ? kMarkSize + kMarkGap : 0);
        // The body row is as tall as the taller of the text and the mark, and the text is centred
        // vertically in it. Example: text 16 high beside the 40-pixel mark gives nBody 40 and a
        // text top of 18 + (40 - 16) / 2 = 30.
        const int nBody = std::max(m_rcText.Height(), HasMark() ? kMarkSize : 0);
        m_rcText.OffsetRect(nTextLeft, kMargin + (nBody - m_rcText.Height()) / 2);
        const int nButtons = HasCancel() ? 2 : 1;
        // The width is the larger of the text's right edge plus the margin and the button row.
        // Example: one button needs 36 + 86 + 8 = 130, two need 216; 160-pixel text beside the
        // mark reaches 18 + 56 + 160 = 234, so the width is 252.
        const int nWidth = std::max(m_rcText.right + kMargin, kMargin * 2 + nButtons * kButtonWidth + kButtonGap);
        const int nHeight = kMargin + nBody + kMargin + kButtonHeight + kMargin;
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        // nWidth and nHeight are client sizes; adding the difference between the window and client
        // rectangles makes room for the caption and the frame.
        MoveWindow(rcWindow.left, rcWindow.top, nWidth + (rcWindow.Width() - ClientWidth()),
                   nHeight + (rcWindow.Height() - ClientHeight()));
        // Buttons are laid out right to left from nRight: Cancel at the right margin, then OK one
        // button width plus the gap further left.
        int nRight = nWidth - kMargin;
        if (HasCancel()) {
            m_cancel.Create("Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            CRect(nRight - kButtonWidth, nHeight - kMargin - kButtonHeight, nRight, nHeight - kMargin),
                            this, IDCANCEL);
            nRight -= kButtonWidth + kButtonGap;
        }
        m_ok.Create("OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                    CRect(nRight - kButtonWidth, nHeight - kMargin - kButtonHeight, nRight, nHeight - kMargin), this,
                    IDOK);
        // The OK button comes first among the controls, so the run gives it the focus.
        m_ok.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    int ClientWidth() const
    {
        CRect rc;
        GetClientRect(&rc);
        return rc.Width();
    }
    int ClientHeight() const
    {
        CRect rc;
        GetClientRect(&rc);
        return rc.Height();
    }

    void Paint()
    {
        CPaintDC dc(this);
        if (HasMark())
            velk::look::DrawWarningMark(dc, MarkRect());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(velk::look::kText);
        CRect rcText = m_rcText;
        // DrawText takes a writable rectangle, so a copy keeps m_rcText exactly as Arrange
        // measured it.
        dc.DrawText(m_strText, &rcText, DT_WORDBREAK | DT_NOPREFIX);
    }

    CRect MarkRect() const
    {
        // The mark is centred on the text's vertical middle but never rises above the top margin.
        // Example: text at top 18 and 60 high gives nTop = 18 + (60 - 40) / 2 = 28.
        const int nTop = std::max(kMargin, m_rcText.top + (m_rcText.Height() - kMarkSize) / 2);
        return {kMargin, nTop, kMargin + kMarkSize, nTop + kMarkSize};
    }

    std::string m_strText;
    UINT m_nType;
    CRect m_rcText;
    CButton m_ok;
    CButton m_cancel;
};

} // namespace

int MessageBox(HWND hWndOwner, const std::string& strText, const std::string& strCaption, UINT nType)
{
    // The text reaches standard error before anything else, even when no box can be shown; the
    // flush makes it appear at once.
    std::fprintf(stderr, "%s\n", strText.c_str());
    std::fflush(stderr);
    // With no host no window can be created, so the answer is IDOK.
    if (!GetWindowHost())
        return IDOK;
    CMessageBoxDlg box(strText, strCaption, nType, CWnd::FromHandle(hWndOwner));
    const INT_PTR nResult = box.DoModal();
    // Any other DoModal result, an error included, is reported as IDOK.
    return nResult == IDCANCEL ? IDCANCEL : IDOK;
}

int AfxMessageBox(const std::string& strText, UINT nType)
{
    // Only when no icon bit is set; an icon the caller chose is kept.
    if (!(nType & MB_ICONMASK))
        nType |= MB_ICONEXCLAMATION;
    CWinApp* pApp = AfxGetApp();
    CWnd* pOwner = AfxGetMainWnd();
    // Without an application the caption is an empty string; without a main window the box has no
    // owner.
    return MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, strText, pApp ? pApp->m_strAppName : std::string(),
                      nType);
}
