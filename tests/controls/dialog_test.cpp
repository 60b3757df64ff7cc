// The drawn dialogs: the template, size from the description, double-buffered paint, colour
// answers, template children placed by the description, the mask shape and the drag band.
#include <functional>
#include <utility>
#include <vector>

#include "controls/dialog_template.h"
#include "controls/mask_region.h"
#include "controls_fixture.h"

namespace {

// Only pixels of exactly this colour are cut from a mask region. kPlain marks pixels that are
// kept.
constexpr COLORREF kKey = kRegionMaskKey;
constexpr COLORREF kPlain = RGB(255, 255, 255);

TEST(DialogTemplate, IsABorderlessPopup)
{
    // Registration is called twice, checking that a repeat call is accepted.
    RegisterBasicDialogTemplate();
    RegisterBasicDialogTemplate();
    const CDialogTemplate t = BasicDialogTemplate();
    EXPECT_EQ(t.dwStyle, WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_FIXEDSYS);
    EXPECT_EQ(t.dwExStyle, WS_EX_APPWINDOW);
    EXPECT_EQ(t.cx, 320);
    EXPECT_EQ(t.cy, 200);
    EXPECT_EQ(t.strTitle, "");
    EXPECT_EQ(t.strFaceName, "MS Shell Dlg");
    EXPECT_EQ(t.nPointSize, 9);
}

// A dialog whose layout is a description set by the test.
class CDescribedDialog : public CBasicNoneBorderDlg {
public:
    void Apply(const DialogDescription& description)
    {
        // ApplyLayout reads m_description, so the description must be stored first.
        m_description = description;
        ApplyLayout();
    }
};

class DrawnDialog : public ControlsTest {
protected:
    void Open(CDescribedDialog& dlg)
    {
        // Every test expects the window at (40,30). SWP_NOSIZE keeps whatever size creation gave
        // until the description sets one.
        ASSERT_TRUE(dlg.Create());
        dlg.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        host.PumpUntilIdle();
    }

    // A mask bitmap: key colour where key() says so, plain elsewhere.
    std::string Mask(int nWidth, int nHeight, const std::function<COLORREF(int, int)>& color)
    {
        // The counter gives each mask its own file, mask1.bmp, mask2.bmp and so on, so a later
        // case cannot overwrite an earlier mask.
        const std::string strPath = strRoot + "/mask" + std::to_string(++nMasks) + ".bmp";
        // The colours are written as a 24-bit bitmap.
        WriteBmp24(strPath, nWidth, nHeight, [&](int x, int y) {
            const COLORREF c = color(x, y);
            return Rgba(GetRValue(c), GetGValue(c), GetBValue(c));
        });
        return strPath;
    }

    int nMasks = 0;
};

TEST_F(DrawnDialog, TakesItsSizeFromTheDescriptionAtItsPlace)
{
    CDescribedDialog dlg;
    Open(dlg);
    const struct {
        CRect rcPos;
        CSize size;
    } cases[] = {{CRect(0, 0, 328, 245), CSize(328, 245)}, {CRect(10, 20, 338, 265), CSize(338, 265)}};
    for (const auto& c : cases) {
        DialogDescription d;
        d.rcPos = c.rcPos;
        d.strText = "VELK WIFI DISK";
        dlg.Apply(d);
        CRect rc;
        dlg.GetWindowRect(&rc);
        EXPECT_EQ(rc, CRect(CPoint(40, 30), c.size));
        // The stored rcPos is rewritten to the real window rectangle, (40,30,378,295) in the
        // second case.
        EXPECT_EQ(dlg.GetDialogDescription().rcPos, rc);
        EXPECT_EQ(dlg.GetWindowText(), "VELK WIFI DISK");
        EXPECT_EQ(dlg.GetText(), std::optional<std::string>("VELK WIFI DISK"));
    }
}

TEST_F(DrawnDialog, PaintsItsWholeNewClientSizeInTheBackgroundColour)
{
    CDescribedDialog dlg;
    Open(dlg);
    DialogDescription d;
    d.strBGColor = "9,99,199";
    d.clrBG = RGB(9, 99, 199);
    d.rcPos = CRect(0, 0, 100, 60);
    dlg.Apply(d);
    host.PumpUntilIdle();
    // The far corner (99,59) of the 100x60 client shows the colour.
    EXPECT_EQ(host.GetScreenPixel(&dlg, {99, 59}), RGB(9, 99, 199));
    // After growing to 150x90, the new corner (149,89) must be painted too, not only the old area.
    dlg.MoveWindow(40, 30, 150, 90);
    host.PumpUntilIdle();
    EXPECT_EQ(host.GetScreenPixel(&dlg, {0, 0}), RGB(9, 99, 199));
    EXPECT_EQ(host.GetScreenPixel(&dlg, {149, 89}), RGB(9, 99, 199));
}

TEST_F(DrawnDialog, AnswersColourRequestsFromTheDescription)
{
    CDescribedDialog dlg;
    Open(dlg);
    CProbeWnd child;
    MakeChild(child, dlg, CRect(0, 0, 10, 10), 2104);
    DialogDescription d;
    d.mapControls[2104].clrText = RGB(1, 2, 3);
    dlg.Apply(d);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // WM_CTLCOLORMSGBOX plus a CTLCOLOR_ kind gives the matching WM_CTLCOLOR message. Each request
    // is sent with the memory DC and the asking window's handle.
    const auto Ask = [&](UINT nKind, const CWnd& from) {
        return reinterpret_cast<HBRUSH>(dlg.SendMessage(WM_CTLCOLORMSGBOX + nKind, reinterpret_cast<WPARAM>(&dc),
                                                        reinterpret_cast<LPARAM>(from.m_hWnd)));
    };
    // A child listed in the description gets its text colour set on the DC and the system
    // button-face brush.
    const HBRUSH hDefault = Ask(CTLCOLOR_BTN, child);
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(hDefault, GetSysColorBrush(COLOR_BTNFACE));
    // The dialog's own background: the platform's brush while the colour text is empty.
    EXPECT_EQ(Ask(CTLCOLOR_DLG, dlg), hDefault);
    // The colour text is set this time, and with it the dialog answers with its own brush.
    d.strBGColor = "9,99,199";
    d.clrBG = RGB(9, 99, 199);
    dlg.Apply(d);
    const HBRUSH hOwn = Ask(CTLCOLOR_DLG, dlg);
    ASSERT_NE(hOwn, nullptr);
    EXPECT_EQ(hOwn->GetColor(), RGB(9, 99, 199));
    // Asking again returns the same handle, so the brush is kept, not made per request.
    EXPECT_EQ(Ask(CTLCOLOR_DLG, dlg), hOwn);
    // Only the dialog's own request gets the background brush. The child still gets the default.
    EXPECT_EQ(Ask(CTLCOLOR_STATIC, child), hDefault);
}

TEST_F(DrawnDialog, TemplateChildrenArePlacedTitledAndGivenAFont)
{
    CDescribedDialog dlg;
    Open(dlg);
    CProbeWnd child;
    MakeChild(child, dlg, CRect(0, 0, 10, 10), 7);
    DialogDescription d;
    d.rcPos = CRect(0, 0, 200, 100);
    ControlDescription& c = d.mapControls[7];
    c.rcPos = CRect(5, 6, 55, 26);
    c.nShowCmd = SW_HIDE;
    c.strText = "Name";
    c.strFontName = "Tahoma";
    c.nFontSize = 13;
    // An entry with no matching child is passed over without failing.
    d.mapControls[8].strText = "no such child";
    dlg.Apply(d);
    EXPECT_EQ(RectInParent(&child), CRect(5, 6, 55, 26));
    EXPECT_FALSE(child.IsWindowVisible());
    EXPECT_EQ(child.GetWindowText(), "Name");
    // One font is made for the one child that names a face.
    ASSERT_EQ(dlg.GetLayoutFonts().size(), 1u);
    EXPECT_EQ(child.Count(WM_SETFONT), 1);
    // A second run makes its fonts anew.
    dlg.Apply(d);
    // The font list is rebuilt, not appended to, yet the child gets WM_SETFONT a second time.
    EXPECT_EQ(dlg.GetLayoutFonts().size(), 1u);
    EXPECT_EQ(child.Count(WM_SETFONT), 2);
}

TEST_F(DrawnDialog, ClicksAboveRow28DragTheWindow)
{
    CDescribedDialog dlg;
    Open(dlg);
    DialogDescription d;
    d.rcPos = CRect(0, 0, 200, 100);
    dlg.Apply(d);
    host.PumpUntilIdle();
    // Rows 0 to 27 start a drag and row 28 down do not. For example, y = 27 gives one move request
    // and y = 28 gives none.
    for (const auto& [y, nDrags] : {std::pair{0, 1}, {27, 1}, {28, 0}, {60, 0}}) {
        SCOPED_TRACE(y);
        // Move requests add up across presses, so only the change from this press is compared.
        const int nBefore = host.NativeWindow(&dlg)->nMoveRequests;
        host.MouseDown(&dlg, {50, y});
        host.PumpUntilIdle();
        EXPECT_EQ(host.NativeWindow(&dlg)->nMoveRequests - nBefore, nDrags);
        // Releasing before the next row keeps each press separate.
        host.MouseUp(&dlg, {50, y});
        host.PumpUntilIdle();
    }
}

TEST_F(DrawnDialog, MaskRegionFromTheKeyRunsOfTheTopRows)
{
    // Every case shows that only pixels of the key colour in the bitmap's top 35 rows are cut.
    // Bitmap width and height limit the cut, and the client is kept everywhere else. For example,
    // key column 6 is cut at y = 34 but kept at y = 35. The 10-wide bitmap leaves x = 10 whole,
    // and the 5-tall one leaves row 5 whole.
    const CRect rcClient(0, 0, 40, 50);
    const struct {
        const char* szName;
        int nWidth;
        int nHeight;
        std::function<COLORREF(int, int)> color;
        std::vector<POINT> cut;
        std::vector<POINT> kept;
    } cases[] = {
        {"no key", 40, 50, [](int, int) { return kPlain; }, {}, {{0, 0}, {39, 0}, {39, 34}}},
        {"corners",
         40,
         50,
         [](int x, int y) { return (y < 2 && (x < 3 || x >= 37)) ? kKey : kPlain; },
         {{0, 0}, {2, 0}, {0, 1}, {37, 0}, {39, 1}},
         {{3, 0}, {36, 0}, {0, 2}}},
        {"near key",
         40,
         50,
         [](int x, int) { return x == 5   ? RGB(210, 10, 11)
                                 : x == 6 ? kKey
                                          : kPlain; },
         {{6, 0}, {6, 34}},
         {{5, 0}, {7, 0}, {6, 35}}},
        {"row 35", 40, 50, [](int, int y) { return y >= 35 ? kKey : kPlain; }, {}, {{0, 35}, {20, 49}}},
        {"narrow", 10, 50, [](int, int) { return kKey; }, {{0, 0}, {9, 34}}, {{10, 0}, {20, 10}, {0, 35}}},
        {"short", 40, 5, [](int, int) { return kKey; }, {{0, 0}, {39, 4}}, {{0, 5}, {39, 34}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        CRgn region;
        // The call must succeed and fill region for every case.
        ASSERT_TRUE(BuildMaskRegionFromFile(Mask(c.nWidth, c.nHeight, c.color), rcClient, region));
        for (POINT pt : c.cut)
            EXPECT_FALSE(region.PtInRegion(pt.x, pt.y)) << pt.x << "," << pt.y;
        for (POINT pt : c.kept)
            EXPECT_TRUE(region.PtInRegion(pt.x, pt.y)) << pt.x << "," << pt.y;
    }
    CRgn plain;
    // With no key pixels, the region is exactly the client rectangle.
    BuildMaskRegionFromFile(Mask(40, 50, [](int, int) { return kPlain; }), rcClient, plain);
    CRgn client;
    client.CreateRectRgnIndirect(&rcClient);
    EXPECT_TRUE(plain.EqualRgn(&client));
}

TEST_F(DrawnDialog, TheWindowTakesItsShapeFromTheMaskAtEverySize)
{
    CDescribedDialog dlg;
    // The mask path is set before the window is created, and a 4x4 key block in the top-left is
    // cut.
    dlg.SetRegionMaskPath(Mask(60, 40, [](int x, int y) { return x < 4 && y < 4 ? kKey : kPlain; }));
    Open(dlg);
    DialogDescription d;
    d.rcPos = CRect(0, 0, 60, 40);
    dlg.Apply(d);
    host.PumpUntilIdle();
    ASSERT_TRUE(host.NativeWindow(&dlg)->bShaped);
    // Pixels outside the window's shape read back as CLR_INVALID.
    EXPECT_EQ(host.GetScreenPixel(&dlg, {1, 1}), CLR_INVALID);
    EXPECT_NE(host.GetScreenPixel(&dlg, {4, 4}), CLR_INVALID);
    EXPECT_NE(host.GetScreenPixel(&dlg, {59, 39}), CLR_INVALID);
}

TEST_F(DrawnDialog, RoundCornersCutOnlyTheCornerPixels)
{
    CDescribedDialog dlg;
    Open(dlg);
    DialogDescription d;
    d.rcPos = CRect(0, 0, 60, 40);
    dlg.Apply(d);
    // The round region is applied after the 60x40 size is set.
    dlg.ApplyRoundRegion();
    host.PumpUntilIdle();
    for (POINT pt : {POINT{0, 0}, POINT{59, 0}, POINT{0, 39}, POINT{59, 39}})
        EXPECT_EQ(host.GetScreenPixel(&dlg, pt), CLR_INVALID) << pt.x << "," << pt.y;
    // Pixels one step in from each corner, such as (1,1), (2,0) and (0,2), stay.
    for (POINT pt : {POINT{2, 0}, POINT{0, 2}, POINT{1, 1}, POINT{30, 0}, POINT{59, 20}, POINT{57, 39}})
        EXPECT_NE(host.GetScreenPixel(&dlg, pt), CLR_INVALID) << pt.x << "," << pt.y;
}

TEST_F(DrawnDialog, AMaskThatCannotBeLoadedLeavesTheWindowRectangular)
{
    // The three paths are an empty path, a missing file and a file that is not a bitmap. Each
    // leaves the window unshaped, with its corner pixel shown.
    for (const std::string& strPath : {std::string(), strRoot + "/missing.bmp", ShippedEnglishLayout()}) {
        // A fresh dialog per path keeps a shape from one case out of the next.
        CDescribedDialog dlg;
        dlg.SetRegionMaskPath(strPath);
        Open(dlg);
        DialogDescription d;
        d.rcPos = CRect(0, 0, 60, 40);
        dlg.Apply(d);
        host.PumpUntilIdle();
        EXPECT_FALSE(host.NativeWindow(&dlg)->bShaped) << strPath;
        EXPECT_NE(host.GetScreenPixel(&dlg, {0, 0}), CLR_INVALID);
    }
}

} // namespace
