// Dialogs: the modal run ending on Enter, Escape, closing and EndDialog, through the dialog's own
// commands; its set-up, placement and owner; keys that a control keeps; runs that cannot start.
#include "controls_fixture.h"

#include "platform/controls/button.h"
#include "platform/controls/dialog.h"
#include "platform/controls/listview.h"

namespace {

// SetUp registers the template under this identifier; kTemplate + 1 is never registered and is
// used for the run that cannot start.
constexpr UINT kTemplate = 9001;

CDialogTemplate TestTemplate()
{
    CDialogTemplate dialogTemplate;
    // WS_VISIBLE is set, yet the test below expects the dialog to be hidden during OnInitDialog,
    // so the run shows it only after set-up.
    dialogTemplate.dwStyle = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    dialogTemplate.cx = 200;
    dialogTemplate.cy = 100;
    dialogTemplate.strTitle = "Test dialog";
    return dialogTemplate;
}

class CTestDialog : public CDialog {
public:
    explicit CTestDialog(CWnd* pOwner = nullptr) : CDialog(kTemplate, pOwner) { }

    std::function<void(CTestDialog&)> onInit;
    // Low word of each WM_COMMAND's wParam, that is the command identifier, in order of arrival.
    std::vector<int> commands;
    // Starts true, so the check for a hidden dialog passes only if OnInitDialog actually ran and
    // saw the dialog hidden.
    bool bVisibleInInit = true;

    // onInit runs before the base handler, so the test can add child controls while the dialog is
    // still being set up.
    BOOL OnInitDialog() override
    {
        bVisibleInInit = IsWindowVisible() != FALSE;
        if (onInit)
            onInit(*this);
        return CDialog::OnInitDialog();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Each command is logged before the base class handles it, so a command that ends the run
        // is still recorded.
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

class DialogTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Registered again for each test, after the fixture's own set-up.
        RegisterDialogTemplate(kTemplate, TestTemplate());
    }
};

TEST_F(DialogTest, EnterEscapeClosingAndEndDialogEndTheRunThroughItsCommands)
{
    // Each case names the action, how it is triggered once the run is going, the result DoModal
    // must return and the commands the dialog must receive.
    struct Case {
        const char* szWhat;
        std::function<void(CHeadlessHost&, CTestDialog&)> act;
        INT_PTR nResult;
        // Empty for EndDialog, because ending the run directly sends no command, while Enter,
        // Escape and closing arrive as IDOK or IDCANCEL.
        std::vector<int> commands;
    } cases[] = {
        {"Enter", [](CHeadlessHost& host, CTestDialog&) { host.PressKey(VK_RETURN, "\r"); }, IDOK, {IDOK}},
        {"Escape", [](CHeadlessHost& host, CTestDialog&) { host.PressKey(VK_ESCAPE); }, IDCANCEL, {IDCANCEL}},
        {"close", [](CHeadlessHost& host, CTestDialog& dialog) { host.CloseWindow(&dialog); }, IDCANCEL, {IDCANCEL}},
        {"EndDialog", [](CHeadlessHost&, CTestDialog& dialog) { dialog.EndDialog(42); }, 42, {}},
    };
    for (const Case& c : cases) {
        // A fresh dialog and list for each case, because every run destroys the dialog's window.
        CTestDialog dialog;
        // The focused list does not keep Enter and Escape from the dialog.
        CListCtrl list;
        dialog.onInit = [&list](CTestDialog& self) {
            list.Create(WS_VISIBLE | WS_TABSTOP | LVS_REPORT, CRect(10, 10, 100, 60), &self, 100);
        };
        // Scheduled at HostTime(10), so the action fires inside DoModal's own loop while DoModal
        // blocks.
        host.Schedule(HostTime(10), [&] { c.act(host, dialog); });
        EXPECT_EQ(dialog.DoModal(), c.nResult) << c.szWhat;
        EXPECT_EQ(dialog.commands, c.commands) << c.szWhat;
        // Once the run has ended, the window is destroyed and its handle is cleared.
        EXPECT_EQ(dialog.m_hWnd, nullptr) << c.szWhat;
    }
}

TEST_F(DialogTest, TheRunSetsUpPlacesAndShowsTheDialogWithItsOwnerDisabled)
{
    CProbeWnd owner;
    // The owner spans (200,200)-(800,600), so its centre is (500, 400), where the dialog's centre
    // must land.
    MakeTop(owner, CRect(200, 200, 800, 600));
    CTestDialog dialog(&owner);
    CButton first;
    dialog.onInit = [&first](CTestDialog& self) {
        first.Create("First", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &self, 50);
    };
    bool bChecked = false;
    host.Schedule(HostTime(10), [&] {
        bChecked = true;
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(CWnd::GetFocus(), &first);
        CRect rc;
        dialog.GetWindowRect(&rc);
        EXPECT_EQ(rc.left + rc.Width() / 2, 500);
        EXPECT_EQ(rc.top + rc.Height() / 2, 400);
        EXPECT_GT(rc.Width(), 200); // dialog units are larger than pixels
        EXPECT_EQ(host.NativeWindow(&dialog)->strTitle, "Test dialog");
        // Enter on a focused push button is that button's command.
        host.PressKey(VK_RETURN);
        // Escape is scheduled separately, so the button's command 50 is handled first and the run
        // then ends with IDCANCEL, giving commands {50, IDCANCEL}.
        host.Schedule(HostTime(10), [&] { host.PressKey(VK_ESCAPE); });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(bChecked);
    EXPECT_FALSE(dialog.bVisibleInInit);
    EXPECT_EQ(dialog.commands, (std::vector<int>{50, IDCANCEL}));
    // The owner is enabled again once the run is over.
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(DialogTest, AControlThatWantsAllKeysKeepsEnter)
{
    CTestDialog dialog;
    CProbeWnd editor;
    // Returns true only for WM_GETDLGCODE, so only that message gets the DLGC_WANTALLKEYS answer.
    editor.onMessage = [](UINT message, WPARAM, LPARAM, LRESULT& nResult) {
        nResult = DLGC_WANTALLKEYS;
        return message == WM_GETDLGCODE;
    };
    dialog.onInit = [&editor](CTestDialog& self) {
        editor.CreateEx(0, kPlainClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 90, 40), &self, 60);
    };
    host.Schedule(HostTime(10), [&] {
        host.PressKey(VK_RETURN);
        // Enter did not end the run, so EndDialog has to end it.
        host.Schedule(HostTime(10), [&] { dialog.EndDialog(7); });
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_TRUE(dialog.commands.empty());
    // The key reached the control exactly once and did not become IDOK.
    EXPECT_EQ(editor.Count(WM_KEYDOWN), 1);
}

TEST_F(DialogTest, ARunThatCannotStartOrIsQuitGivesMinusOne)
{
    CDialog unknown(kTemplate + 1);
    EXPECT_EQ(unknown.DoModal(), -1);

    CTestDialog dialog;
    // Quit code 3 arrives inside the modal loop, which then returns -1.
    host.Schedule(HostTime(10), [] { PostQuitMessage(3); });
    EXPECT_EQ(dialog.DoModal(), -1);
    // The quit is posted again for the loop outside.
    MSG msg;
    // GetMessage returns FALSE for the reposted WM_QUIT, and wParam still carries the code 3.
    EXPECT_FALSE(GetMessage(&msg));
    EXPECT_EQ(msg.wParam, 3u);
}

} // namespace
