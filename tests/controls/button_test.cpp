// The drawn buttons: slice choice by state, the state slices on screen, the text's place, the
// check state, the check box and radio button clicks and the registered classes.
#include <memory>

#include "controls/check_box_button.h"
#include "controls/radio_box_button.h"
#include "controls/standard_button.h"
#include "controls_fixture.h"

namespace {

constexpr UINT D = ODS_DISABLED;
constexpr UINT P = ODS_SELECTED;

// Each row gives a slice count, owner-draw state, hover and check flags, then the slice that
// SelectButtonSlice and SelectCheckBoxSlice must pick. kNoSlice means that count has no slice for
// that control. Traced rows: with 4 slices, pressed and hovering gives 2, and disabled beats
// pressed to give 3. With 5 slices, checked beats everything to give 4. An 8-slice check box gives
// 5, 6 and 7 for checked hover, pressed and disabled. Counts 0, 1 and 3 pick nothing for either
// control.
TEST(ButtonSlices, ByStateAndSliceCount)
{
    // Field order matches the brace rows below, so a swapped field would silently reshuffle every
    // case.
    const struct {
        int nCount;
        UINT nState;
        bool bHover;
        bool bChecked;
        int nButton;
        int nCheckBox;
    } cases[] = {
        {2, 0, false, false, 0, 0},
        {2, D | P, true, false, 0, 0},
        {2, 0, true, true, 1, 1},
        {4, 0, false, false, 0, kNoSlice},
        {4, 0, true, false, 1, kNoSlice},
        {4, P, true, false, 2, kNoSlice},
        {4, D | P, true, false, 3, kNoSlice},
        {4, 0, false, true, 0, kNoSlice},
        {5, D | P, true, true, 4, kNoSlice},
        {5, P, false, false, 2, kNoSlice},
        {8, 0, false, false, kNoSlice, 0},
        {8, 0, true, true, kNoSlice, 5},
        {8, P, true, true, kNoSlice, 6},
        {8, D, false, true, kNoSlice, 7},
        {8, D | P, true, false, kNoSlice, 3},
        {1, 0, false, false, kNoSlice, kNoSlice},
        {3, P, false, true, kNoSlice, kNoSlice},
        {0, 0, false, false, kNoSlice, kNoSlice},
    };
    for (const auto& c : cases) {
        // One test runs every row, so the trace names the failing row's inputs.
        SCOPED_TRACE(testing::Message() << c.nCount << " slices, state " << c.nState << ", hover " << c.bHover
                                        << ", checked " << c.bChecked);
        // CButtonLook is built in the order state, hover, checked.
        const CButtonLook look{c.nState, c.bHover, c.bChecked};
        EXPECT_EQ(SelectButtonSlice(c.nCount, look), c.nButton);
        EXPECT_EQ(SelectCheckBoxSlice(c.nCount, look), c.nCheckBox);
    }
}

// Each axis whose offset is zero is centred, and a non-zero offset is taken as it stands. On the
// 79x23 button with 40x14 text and offset (0,6), x is (79-40)/2 = 19.5, truncated to 19, and y
// stays 6. Pressing adds one on each axis, giving (20,7). Width 40.9 gives 19.05, which becomes
// 19. A zero y offset centres (23-14)/2 = 4.5 to 4.
TEST(ButtonText, CentredOnAxesWithoutOffsetAndShiftedWhilePressed)
{
    const CSize button(79, 23);
    EXPECT_EQ(ButtonTextOrigin(button, 40.0f, 14.0f, CPoint(0, 6), false), CPoint(19, 6));
    EXPECT_EQ(ButtonTextOrigin(button, 40.0f, 14.0f, CPoint(0, 6), true), CPoint(20, 7));
    EXPECT_EQ(ButtonTextOrigin(button, 40.9f, 14.0f, CPoint(0, 0), false), CPoint(19, 4));
    EXPECT_EQ(ButtonTextOrigin(button, 40.0f, 14.0f, CPoint(3, -2), false), CPoint(3, -2));
    // Wider than the button: the truncating division keeps the text centred.
    EXPECT_EQ(ButtonTextOrigin(button, 100.0f, 30.0f, CPoint(0, 0), false), CPoint(-10, -3));
}

// Gives each test a top-level probe window as parent and a 4-slice strip. Every 79x23 slice of the
// strip is one flat ButtonSliceColor, so a single screen pixel tells which slice was drawn.
class DrawnButton : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        MakeTop(parent, CRect(100, 100, 400, 300));
        strStrip = strRoot + "/strip.png";
        // The slice index is x / 79, so pixel x = 200 falls in slice 2.
        WritePng(strStrip, 4 * 79, 23, [](int x, int) {
            const COLORREF c = ButtonSliceColor(x / 79);
            return Rgba(GetRValue(c), GetGValue(c), GetBValue(c));
        });
    }

    // The ClassOf overload matching the button's type supplies the registered class name, so one
    // helper creates all three kinds as children of parent.
    template <class TButton>
    void Make(TButton& button, UINT nID, const CRect& rc, DWORD dwStyle = WS_CHILD | WS_VISIBLE)
    {
        ASSERT_TRUE(button.CreateEx(0, ClassOf(button), "", dwStyle, rc, &parent, nID));
    }
    static const char* ClassOf(const CCheckBoxButton&) { return kCheckBoxButtonClass; }
    static const char* ClassOf(const CRadioBoxButton&) { return kRadioBoxButtonClass; }
    static const char* ClassOf(const CStandardButton&) { return kStandardButtonClass; }

    // Pumping first lets pending paints reach the screen. The default point {40,12} lies inside
    // every 79x23 button made here.
    COLORREF Shown(const CWnd& wnd, POINT pt = {40, 12})
    {
        host.PumpUntilIdle();
        return host.GetScreenPixel(&wnd, pt);
    }

    // Keeps both notification kinds, in arrival order, so tests can count clicks and check that no
    // other kind was sent.
    std::vector<MSG> Commands() const
    {
        std::vector<MSG> commands;
        for (const MSG& msg : parent.received)
            if (msg.message == WM_COMMAND || msg.message == WM_RADIO_GROUP_CLICKED)
                commands.push_back(msg);
        return commands;
    }

    // Records every message the buttons send to it.
    CProbeWnd parent;
    std::string strStrip;
};

TEST_F(DrawnButton, ShowsTheSliceOfItsStateOnScreen)
{
    CStandardButton button;
    Make(button, 7, CRect(10, 10, 89, 33));
    // Four slices split the strip into normal, hover, pressed and disabled looks. The style check
    // below shows that setting the image turns the button owner-drawn.
    button.SetBackgroundImage(strStrip, 4, 0, 0);
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(Shown(button), ButtonSliceColor(0));
    // Hovering shows only once the platform reports the pointer at rest.
    host.MouseMove(&button, {40, 12});
    // Right after the move the button already reports hovering, but it still draws slice 0 until
    // time advances.
    host.PumpUntilIdle();
    EXPECT_TRUE(button.IsHovering());
    host.AdvanceTime(HostTime(1));
    EXPECT_EQ(Shown(button), ButtonSliceColor(1));
    host.MouseDown(&button, {40, 12});
    EXPECT_EQ(Shown(button), ButtonSliceColor(2));
    // Releasing over the button completes the one click counted at the end.
    host.MouseUp(&button, {40, 12});
    host.PumpUntilIdle();
    // Disabling while still hovering must show slice 3, so disabled outranks hover.
    button.EnableWindow(FALSE);
    EXPECT_EQ(Shown(button), ButtonSliceColor(3));
    // The button is enabled again before the pointer leaves, so the last check sees only the
    // leave.
    button.EnableWindow(TRUE);
    host.MouseLeave(&button);
    host.PumpUntilIdle();
    EXPECT_FALSE(button.IsHovering());
    EXPECT_EQ(Shown(button), ButtonSliceColor(0));
    // Its click is the platform's.
    const std::vector<MSG> commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    // The low word holds the ID 7 and the high word holds BN_CLICKED.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(7, BN_CLICKED));
}

TEST_F(DrawnButton, PressedTextLiesOnePixelFurtherRightAndDown)
{
    CStandardButton button;
    Make(button, 7, CRect(10, 10, 89, 33));
    button.SetPaintMode(PAINT_MODE_FILL);
    button.SetText("Log In", 0, 6);
    button.SetTextFont("DejaVu Sans", 12);
    button.SetTextColor(RGB(0, 0, 0));
    host.PumpUntilIdle();
    // Records the unpressed picture row by row, at index y * 79 + x.
    std::vector<COLORREF> normal;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 79; ++x)
            normal.push_back(host.GetScreenPixel(&button, {x, y}));
    // Pressing at (70,20) stays inside the button but falls away from the text.
    host.MouseDown(&button, {70, 20});
    host.PumpUntilIdle();
    int nDark = 0;
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 79; ++x) {
            // The pressed pixel at (x,y) must equal the unpressed one at (x-1,y-1). For example,
            // pressed (1,1) is compared with index 0. This proves the whole picture moved one
            // pixel right and down.
            const COLORREF clrBefore = normal[static_cast<std::size_t>((y - 1) * 79 + (x - 1))];
            ASSERT_EQ(host.GetScreenPixel(&button, {x, y}), clrBefore) << x << "," << y;
            nDark += clrBefore != RGB(255, 255, 255);
        }
    // More than 20 non-white pixels show the shift was checked over drawn text, not just over
    // blank fill.
    EXPECT_GT(nDark, 20);
    // The text starts 6 pixels from the top.
    for (int x = 0; x < 79; ++x)
        for (int y = 0; y < 6; ++y)
            ASSERT_EQ(normal[static_cast<std::size_t>(y * 79 + x)], RGB(255, 255, 255));
}

TEST_F(DrawnButton, CheckStateOfItsOwn)
{
    CStandardButton button;
    Make(button, 7, CRect(10, 10, 89, 33));
    const struct {
        WPARAM nSet;
        int nGet;
    } cases[] = {{BST_CHECKED, 1}, {BST_UNCHECKED, 0}, {BST_INDETERMINATE, 1}, {3, 0}, {4, 0}};
    for (const auto& c : cases) {
        // BM_SETCHECK answers 0 whatever value it is given.
        EXPECT_EQ(button.SendMessage(BM_SETCHECK, c.nSet), 0);
        EXPECT_EQ(button.GetCheck(), c.nGet) << c.nSet;
    }
}

TEST_F(DrawnButton, AFiveSliceButtonShowsItsCheckedSliceWhateverElseHolds)
{
    const std::string strFive = strRoot + "/five.png";
    // Same flat-colour layout as the fixture strip, with a fifth slice added for the checked look.
    WritePng(strFive, 5 * 79, 23, [](int x, int) {
        const COLORREF c = ButtonSliceColor(x / 79);
        return Rgba(GetRValue(c), GetGValue(c), GetBValue(c));
    });
    CStandardButton button;
    Make(button, 7, CRect(10, 10, 89, 33));
    button.SetBackgroundImage(strFive, 5, 0, 0);
    button.SetCheck(BST_CHECKED);
    host.MouseMove(&button, {40, 12});
    host.AdvanceTime(HostTime(1));
    host.MouseDown(&button, {40, 12});
    // The button is checked, hovering and pressed, and slice 4 wins over all of these.
    EXPECT_EQ(Shown(button), ButtonSliceColor(4));
    button.SetCheck(BST_UNCHECKED);
    // Unchecking while still pressed falls back to the pressed slice 2.
    EXPECT_EQ(Shown(button), ButtonSliceColor(2));
}

TEST_F(DrawnButton, ACheckBoxTogglesAndTellsItsParentEachTime)
{
    CCheckBoxButton box;
    Make(box, 12, CRect(10, 10, 89, 33));
    // Each click at (5,5) lands inside the box and flips its check.
    host.Click(&box, {5, 5});
    host.PumpUntilIdle();
    EXPECT_EQ(box.GetCheck(), 1);
    host.Click(&box, {5, 5});
    host.PumpUntilIdle();
    EXPECT_EQ(box.GetCheck(), 0);
    const std::vector<MSG> commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    for (const MSG& msg : commands) {
        // BN_CLICKED is zero, so wParam is the bare ID 12. lParam carries 0 rather than the box's
        // handle.
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(12));
        EXPECT_EQ(msg.lParam, 0);
    }
}

TEST_F(DrawnButton, ARadioButtonClearsEveryDrawnButtonOfItsGroup)
{
    CRadioBoxButton first;
    CStandardButton push;
    CCheckBoxButton box;
    CRadioBoxButton second;
    CRadioBoxButton outside;
    // WS_GROUP on first starts a group. The next three lack the flag, so they join it. outside
    // starts a group of its own.
    Make(first, 21, CRect(0, 0, 20, 20), WS_CHILD | WS_VISIBLE | WS_GROUP);
    Make(push, 22, CRect(20, 0, 40, 20));
    Make(box, 23, CRect(40, 0, 60, 20));
    Make(second, 24, CRect(60, 0, 80, 20));
    Make(outside, 25, CRect(80, 0, 100, 20), WS_CHILD | WS_VISIBLE | WS_GROUP);
    // All but first are pre-checked, so the clearing is visible, including on the push button and
    // the check box.
    for (CButton* pButton : std::initializer_list<CButton*>{&push, &box, &second, &outside})
        pButton->SetCheck(BST_CHECKED);
    host.Click(&first, {5, 5});
    host.PumpUntilIdle();
    EXPECT_EQ(first.GetCheck(), 1);
    EXPECT_EQ(push.GetCheck(), 0);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_EQ(second.GetCheck(), 0);
    // outside heads a separate group, so it keeps its check.
    EXPECT_EQ(outside.GetCheck(), 1);
    const std::vector<MSG> commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    // A radio click sends only the group message, with its ID 21 and a zero lParam, and no
    // WM_COMMAND.
    EXPECT_EQ(commands[0].message, WM_RADIO_GROUP_CLICKED);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(21));
    EXPECT_EQ(commands[0].lParam, 0);
}

// The group walk skips hidden windows, so from a hidden radio button it never comes back to it.
TEST_F(DrawnButton, AHiddenRadioButtonClickedByMessageStillEnds)
{
    CRadioBoxButton hidden;
    CRadioBoxButton a;
    CRadioBoxButton b;
    // Without WS_VISIBLE the button is hidden, so it can only be clicked by message.
    Make(hidden, 31, CRect(0, 0, 20, 20), WS_CHILD | WS_GROUP);
    Make(a, 32, CRect(20, 0, 40, 20));
    Make(b, 33, CRect(40, 0, 60, 20));
    a.SetCheck(BST_CHECKED);
    b.SetCheck(BST_CHECKED);
    // The call returning at all shows the group walk ends. a and b, which lack WS_GROUP, are still
    // cleared.
    hidden.SendMessage(BM_CLICK);
    EXPECT_EQ(hidden.GetCheck(), 1);
    EXPECT_EQ(a.GetCheck(), 0);
    EXPECT_EQ(b.GetCheck(), 0);
}

TEST_F(DrawnButton, ClassesAreCopiesOfTheButtonClassWithTheHandCursor)
{
    // These objects are only constructed, never created as windows. The lookups below expect all
    // four classes to be registered by this point.
    CDriftButton drift;
    CCheckBoxButton box;
    CRadioBoxButton radio;
    WNDCLASS button;
    ASSERT_TRUE(GetClassInfo(WC_BUTTON, &button));
    for (const char* szName : {kStandardButtonClass, kDriftButtonClass, kCheckBoxButtonClass, kRadioBoxButtonClass}) {
        SCOPED_TRACE(szName);
        WNDCLASS wc;
        ASSERT_TRUE(GetClassInfo(szName, &wc));
        // Each class shares the platform button's window procedure and differs only in its hand
        // cursor and its own name.
        EXPECT_EQ(wc.lpfnWndProc, button.lpfnWndProc);
        EXPECT_EQ(CursorId(wc.hCursor), IDC_HAND);
        EXPECT_STREQ(wc.lpszClassName, szName);
    }
}

} // namespace
