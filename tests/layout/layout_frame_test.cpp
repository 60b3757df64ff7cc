// The layout frame: the load chain through the data folder, look-ups of strings, descriptions
// and controls, the fonts it makes and the release of everything it owns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_test_support.h"
#include "layout/layout_frame.h"
#include "layout/layout_reader.h"
#include "layout_test_support.h"

namespace {

// The relative path handed to LoadLayout. It starts with a backslash, and the first test expects
// the full path to be the data-folder root with this string appended unchanged.
const std::string kRelativePath = "\\VELKSearchTools\\WndLayoutInfo.xml";

// Records the chain of hooks as it runs, then does what the base does.
class CRecordingFrame : public CBasicLayoutFrame {
public:
    // Each overridden hook appends one entry before it calls the base, so this vector holds the
    // hooks that ran, in order. Tests clear it between two loads.
    std::vector<std::string> calls;

    // Records the relative path, then lets the base resolve it against the data-folder root and
    // pass the full path on to LoadLayoutFile.
    void LoadLayout(std::string strRelativePath, int nDialogID, std::string strSection) override
    {
        calls.push_back("LoadLayout " + strRelativePath);
        CBasicLayoutFrame::LoadLayout(strRelativePath, nDialogID, strSection);
    }
    // Records the full path the base computed. With no root, the entry is "LoadLayoutFile " with
    // nothing after the space.
    void LoadLayoutFile(std::string strFullPath, int nDialogID, std::string strSection) override
    {
        calls.push_back("LoadLayoutFile " + strFullPath);
        CBasicLayoutFrame::LoadLayoutFile(strFullPath, nDialogID, strSection);
    }
    void ReadLayout(std::string strFullPath, int nDialogID, std::string strSection) override
    {
        // Records the dialog id and section together, so a test can check which pair the chain
        // asked the reader for.
        calls.push_back("ReadLayout " + std::to_string(nDialogID) + " " + strSection);
        CBasicLayoutFrame::ReadLayout(strFullPath, nDialogID, strSection);
    }
    void ApplyLayout() override
    {
        calls.push_back("ApplyLayout");
        CBasicLayoutFrame::ApplyLayout();
    }
    void ApplyDialogDescription() override
    {
        calls.push_back("ApplyDialogDescription");
        CBasicLayoutFrame::ApplyDialogDescription();
    }
    void ApplyControlDescriptions() override
    {
        calls.push_back("ApplyControlDescriptions");
        CBasicLayoutFrame::ApplyControlDescriptions();
    }
    // Does not call the base, so whatever the base binding does is skipped for this frame. None of
    // the expected chains below holds a BindControls entry.
    void BindControls() override { calls.push_back("BindControls"); }
};

// The data folder root is the test's scratch folder, holding the layout file where the program
// writes it.
class LayoutFrameLoad : public LayoutTest {
protected:
    // Points XDG_DATA_HOME at the scratch folder so the frame's data root resolves there; the last
    // argument 1 overwrites any value already set. The folder named in kRelativePath is created so
    // WriteLayout has somewhere to put the file.
    void SetUp() override
    {
        LayoutTest::SetUp();
        ::setenv("XDG_DATA_HOME", m_scratch.c_str(), 1);
        std::filesystem::create_directories(m_scratch / "VELKSearchTools");
    }

    // Writes the bytes where the frame will look: the forward-slash form of kRelativePath under
    // the scratch folder.
    void WriteLayout(const std::string& bytes) { WriteScratchFile("VELKSearchTools/WndLayoutInfo.xml", bytes); }
};

TEST_F(LayoutFrameLoad, RunsTheChainInOrderOnTheFileInTheDataFolder)
{
    WriteLayout(FileBytes(ShippedLayoutPath(150)));
    CRecordingFrame frame;
    frame.LoadLayout(kRelativePath, 201, "Standard");
    // The expected path keeps the backslashes of kRelativePath. Root and relative path are joined
    // by plain concatenation, not by a path join.
    const std::string strFullPath = m_scratch.string() + kRelativePath;
    // The chain runs in this order: LoadLayout, LoadLayoutFile, ReadLayout, ApplyLayout,
    // ApplyDialogDescription, ApplyControlDescriptions. Afterwards the description holds dialog
    // 201 and its 9 controls.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"LoadLayout " + kRelativePath, "LoadLayoutFile " + strFullPath,
                                                     "ReadLayout 201 Standard", "ApplyLayout", "ApplyDialogDescription",
                                                     "ApplyControlDescriptions"}));
    EXPECT_EQ(frame.GetDialogDescription().nDialogID, 201);
    EXPECT_EQ(frame.GetDialogDescription().mapControls.size(), 9u);
}

TEST_F(LayoutFrameLoad, AReadingErrorStopsBeforeTheHooks)
{
    // The second control lacks CtrlDiscrip; the first one was read.
    std::string bytes = FileBytes(ShippedLayoutPath(150));
    // Finds the first CtrlDiscrip after control 2102's id and renames it; 11 is the length of
    // "CtrlDiscrip". The reader therefore meets the fault only after it has stored control 2101.
    const std::size_t nAt = bytes.find("CtrlDiscrip", bytes.find("CtrlID=\"2102\""));
    ASSERT_NE(nAt, std::string::npos);
    bytes.replace(nAt, 11, "CtrlDiscrix");
    WriteLayout(bytes);
    CRecordingFrame frame;
    EXPECT_THROW(frame.LoadLayout(kRelativePath, 201, "Standard"), CLayoutReadError);
    // Three entries: LoadLayout, LoadLayoutFile and ReadLayout. The error leaves ReadLayout before
    // any Apply hook runs, and the partly read description, with id 201 and one control, stays in
    // the frame.
    EXPECT_EQ(frame.calls.size(), 3u);
    EXPECT_EQ(frame.calls.back(), "ReadLayout 201 Standard");
    EXPECT_EQ(frame.GetDialogDescription().nDialogID, 201);
    EXPECT_EQ(frame.GetDialogDescription().mapControls.size(), 1u);
}

TEST_F(LayoutFrameLoad, AnEmptyRootReadsNothingAndAppliesTheEmptyDescription)
{
    WriteLayout(FileBytes(ShippedLayoutPath(150)));
    CRecordingFrame frame;
    frame.LoadLayout(kRelativePath, 201, "Standard");
    ASSERT_EQ(frame.GetDialogDescription().nDialogID, 201);

    // HOME is copied into a std::string before both variables are unset, because the pointer
    // getenv returns may not stay valid after unsetenv. The copy lets the second load run with no
    // root at all.
    const char* szHome = std::getenv("HOME");
    const std::string strHome = szHome ? szHome : "";
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    frame.calls.clear();
    frame.LoadLayout(kRelativePath, 201, "Standard");
    // Restored right after the load so later tests see HOME again. XDG_DATA_HOME needs no
    // restoring, because each SetUp sets it anew.
    if (szHome)
        ::setenv("HOME", strHome.c_str(), 1);
    EXPECT_EQ(frame.calls[1], "LoadLayoutFile ");
    EXPECT_EQ(frame.calls.back(), "ApplyControlDescriptions");
    // Equality with a default description shows that the first load's dialog 201 and its controls
    // were cleared. The hooks still ran to the end, on the empty state.
    EXPECT_EQ(frame.GetDialogDescription(), DialogDescription());
}

TEST_F(LayoutFrameLoad, LooksUpStringsAndControlDescriptions)
{
    WriteLayout(FileBytes(ShippedLayoutPath(150)));
    CBasicLayoutFrame frame;
    frame.LoadLayout(kRelativePath, 201, "Standard");
    // Look-ups are exact. Case matters and a prefix of a key does not match; a miss gives an empty
    // string, not an error.
    EXPECT_EQ(frame.GetLayoutString("SEARCH_DEVICE_LIST_ITEM_IP"), "IP Address");
    EXPECT_EQ(frame.GetLayoutString("SEARCH_DEVICE_WATI_TIME_WARNING"), "Searching new devices, please wait");
    EXPECT_EQ(frame.GetLayoutString("search_device_list_item_ip"), "");
    EXPECT_EQ(frame.GetLayoutString("SEARCH_DEVICE_LIST_ITEM"), "");

    ControlDescription description;
    // Returns 0 on a hit and fills the out parameter. On a miss it returns 1 and leaves the
    // parameter as it was, which the "untouched" copy checks below.
    EXPECT_EQ(frame.GetControlDescription(2105, description), 0);
    EXPECT_EQ(description.strClassName, "StandardListCtrl");
    EXPECT_EQ(description.rcPos, CRect(10, 50, 318, 191));
    ControlDescription untouched;
    untouched.strText = "untouched";
    description = untouched;
    EXPECT_EQ(frame.GetControlDescription(2110, description), 1);
    EXPECT_EQ(description, untouched);
    // The base frame, unlike CRecordingFrame, reports its controls bound once LoadLayout has
    // finished.
    EXPECT_TRUE(frame.ControlsBound());
}

TEST(LayoutFrameFonts, EveryCallMakesANewFontOfThatFaceAndCellHeight)
{
    struct Case {
        std::string strFace;
        std::string strExpected;
    };
    // Compared byte for byte below: the record has no padding.
    static_assert(sizeof(LOGFONT) == 5 * sizeof(LONG) + 8 + sizeof(LOGFONT::lfFaceName));
    // Faces of 31 characters are kept whole. The last case adds a 32nd character and expects it
    // cut off, so a face keeps at most its first 31 characters.
    const std::string str31(31, 'F');
    std::string strCjk31;
    for (int i = 0; i < 31; ++i)
        strCjk31 += "宋";
    const Case cases[] = {{"Tahoma", "Tahoma"}, {str31, str31}, {strCjk31, strCjk31}, {strCjk31 + "体", strCjk31}};
    CBasicLayoutFrame frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strFace);
        CFont* pFirst = frame.CreateLayoutFont(c.strFace, 13);
        CFont* pSecond = frame.CreateLayoutFont(c.strFace, 13);
        ASSERT_NE(pFirst, nullptr);
        // Two calls with the same face and height still give two distinct objects with two
        // distinct handles. The frame keeps every one: 4 cases times 2 calls gives the 8 checked
        // at the end.
        EXPECT_NE(pFirst, pSecond);
        EXPECT_NE(pFirst->GetSafeHandle(), pSecond->GetSafeHandle());
        LOGFONT expected;
        expected.lfHeight = 13;
        SetLogFontFaceName(expected, c.strExpected);
        LOGFONT made;
        ASSERT_NE(pFirst->GetLogFont(&made), 0);
        // A byte comparison over the whole record, which the padding check above allows, covers
        // every field and not only height and face.
        EXPECT_EQ(std::memcmp(&made, &expected, sizeof(LOGFONT)), 0);
        EXPECT_EQ(std::string(made.lfFaceName), c.strExpected);
    }
    EXPECT_EQ(frame.GetLayoutFonts().size(), 8u);
}

class LayoutFrameControls : public FrameTest {
protected:
    // A control with a window at rc under parent, reporting its destruction to m_log together
    // with the number of fonts the frame still had then.
    std::unique_ptr<CTestControl> Control(int nID, const CRect& rc = CRect(0, 0, 10, 10))
    {
        // The callback reads the frame's font count at the moment the control is destroyed. The
        // log therefore shows whether fonts were released before or after the controls.
        auto pControl = std::make_unique<CTestControl>(
            nID, &m_log, [this, nID] { return " fonts " + std::to_string(m_frame.GetLayoutFonts().size()); });
        // Creates the control's window as a child of parent at rc, with nID as its control id, so
        // GetDlgCtrlID later returns nID.
        MakeChild(*pControl, parent, rc, static_cast<UINT>(nID));
        return pControl;
    }

    std::vector<std::string> m_log;
    // Declared after m_log, so it is destroyed first; controls it still owns at the end can then
    // log into a vector that still exists.
    CBasicLayoutFrame m_frame;
};

TEST_F(LayoutFrameControls, FindsEachControlInItsOwnTableOnly)
{
    ASSERT_TRUE(m_frame.AddLayoutControl(LayoutTable::Buttons, 2103, Control(2103)));
    ASSERT_TRUE(m_frame.AddLayoutControl(LayoutTable::TextImage, 2106, Control(2106)));
    ASSERT_TRUE(m_frame.AddLayoutControl(LayoutTable::Lists, 2105, Control(2105)));

    CLayoutControl* pButton = m_frame.FindButton(2103);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->Wnd()->GetDlgCtrlID(), 2103);
    // As<CTestControl> and Wnd yield the same object, and Frame returns that object's
    // CBasicPropertyFrame base.
    EXPECT_EQ(pButton->As<CTestControl>(), pButton->Wnd());
    EXPECT_EQ(static_cast<CBasicPropertyFrame*>(pButton->As<CTestControl>()), pButton->Frame());
    EXPECT_EQ(m_frame.FindTextImageControl(2106)->Wnd()->GetDlgCtrlID(), 2106);
    EXPECT_EQ(m_frame.FindListControl(2105)->Wnd()->GetDlgCtrlID(), 2105);
    // Each table is searched on its own: an id added to one table is not found through another
    // table's look-up.
    EXPECT_EQ(m_frame.FindButton(2106), nullptr);
    EXPECT_EQ(m_frame.FindTextImageControl(2105), nullptr);
    EXPECT_EQ(m_frame.FindListControl(2103), nullptr);
    EXPECT_EQ(m_frame.FindButton(2110), nullptr);
}

TEST_F(LayoutFrameControls, RefusesATakenIdAndAnEmptyControl)
{
    ASSERT_TRUE(m_frame.AddLayoutControl(LayoutTable::Buttons, 2103, Control(2103)));
    auto pSecond = Control(2103);
    const HWND hSecond = pSecond->GetSafeHwnd();
    // A second control under a taken id in the same table is refused and destroyed at once. Its
    // window is gone and it logs a single line, with 0 fonts since none was made. The first
    // control keeps its place and its window.
    EXPECT_FALSE(m_frame.AddLayoutControl(LayoutTable::Buttons, 2103, std::move(pSecond)));
    EXPECT_FALSE(IsWindow(hSecond));
    EXPECT_EQ(m_log, std::vector<std::string>{"2103 fonts 0"});
    EXPECT_EQ(m_frame.GetLayoutControls(LayoutTable::Buttons).size(), 1u);
    EXPECT_TRUE(IsWindow(m_frame.FindButton(2103)->Wnd()->GetSafeHwnd()));

    // An empty pointer is refused and adds nothing to the table.
    EXPECT_FALSE(m_frame.AddLayoutControl(LayoutTable::Lists, 2105, std::unique_ptr<CTestControl>()));
    EXPECT_TRUE(m_frame.GetLayoutControls(LayoutTable::Lists).empty());
    // Another table may hold the same id.
    EXPECT_TRUE(m_frame.AddLayoutControl(LayoutTable::Lists, 2103, Control(2103)));
}

TEST_F(LayoutFrameControls, ReleaseDestroysFontsThenEachTableInAscendingIdOrder)
{
    std::vector<HWND> windows;
    for (auto [table, nID] : {std::pair{LayoutTable::Lists, 2105},
                              {LayoutTable::Buttons, 2109},
                              {LayoutTable::TextImage, 2106},
                              {LayoutTable::Buttons, 2103},
                              {LayoutTable::TextImage, 2101}}) {
        auto pControl = Control(nID);
        windows.push_back(pControl->GetSafeHwnd());
        ASSERT_TRUE(m_frame.AddLayoutControl(table, nID, std::move(pControl)));
    }
    m_frame.CreateLayoutFont("Tahoma", 13);
    m_frame.CreateLayoutFont("Tahoma", 12);

    m_frame.ReleaseLayoutControls();
    // Both fonts are gone before any control is destroyed, since every line shows 0 fonts. The
    // tables are then released in the order Buttons, TextImage, Lists, each by ascending id: 2103,
    // 2109, then 2101, 2106, then 2105.
    EXPECT_EQ(m_log, (std::vector<std::string>{"2103 fonts 0", "2109 fonts 0", "2101 fonts 0", "2106 fonts 0",
                                               "2105 fonts 0"}));
    for (HWND hWnd : windows)
        EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_TRUE(m_frame.GetLayoutFonts().empty());
    for (LayoutTable table : {LayoutTable::Buttons, LayoutTable::TextImage, LayoutTable::Lists})
        EXPECT_TRUE(m_frame.GetLayoutControls(table).empty());
    EXPECT_EQ(m_frame.FindButton(2103), nullptr);
}

TEST_F(LayoutFrameControls, TheDefaultControlHookReleasesAndTheFrameReleasesAtItsEnd)
{
    {
        CBasicLayoutFrame frame;
        ASSERT_TRUE(frame.AddLayoutControl(LayoutTable::Buttons, 2103, Control(2103)));
        // The base ApplyControlDescriptions releases the controls added so far, giving one log
        // line. The control added after it is released by the frame's destructor at the closing
        // brace.
        frame.ApplyControlDescriptions();
        EXPECT_EQ(m_log.size(), 1u);
        ASSERT_TRUE(frame.AddLayoutControl(LayoutTable::Buttons, 2107, Control(2107)));
    }
    EXPECT_EQ(m_log.size(), 2u);
}

TEST_F(LayoutFrameControls, RefreshesTheBackgroundsOfButtonsAndTextAndImageControls)
{
    const CRect rcAt(30, 10, 34, 13);
    auto add = [&](LayoutTable table, int nID) {
        EXPECT_TRUE(m_frame.AddLayoutControl(table, nID, Control(nID, rcAt)));
    };
    add(LayoutTable::Buttons, 2103);
    add(LayoutTable::TextImage, 2106);
    add(LayoutTable::Lists, 2105);
    // Made without Control(), so no child window is created for it under parent.
    EXPECT_TRUE(m_frame.AddLayoutControl(LayoutTable::Buttons, 2107, std::make_unique<CTestControl>(2107)));

    CMemoryCanvas background(120, 60, RGB(9, 8, 7));
    background.dc.SetPixel(30, 10, RGB(200, 100, 50));
    // Each button and text-and-image control gets a snapshot of the background under its rect.
    // Snapshot pixel (0,0) is background pixel (30,10), the rect's top-left, which holds the one
    // painted colour. Snapshot pixel (3,2) is background pixel (33,12), which holds the fill
    // colour.
    m_frame.RefreshControlBackgrounds(&background.dc, &parent);
    for (int nID : {2103, 2106}) {
        CLayoutControl* pControl = nID == 2103 ? m_frame.FindButton(nID) : m_frame.FindTextImageControl(nID);
        CDC* pSnapshot = pControl->Frame()->GetParentSnapshot();
        ASSERT_NE(pSnapshot, nullptr) << nID;
        EXPECT_EQ(pSnapshot->GetPixel(0, 0), RGB(200, 100, 50)) << nID;
        EXPECT_EQ(pSnapshot->GetPixel(3, 2), RGB(9, 8, 7)) << nID;
    }
    // Neither the list control nor the button without a window receives a snapshot.
    EXPECT_EQ(m_frame.FindListControl(2105)->Frame()->GetParentSnapshot(), nullptr);
    EXPECT_EQ(m_frame.FindButton(2107)->Frame()->GetParentSnapshot(), nullptr);
}

} // namespace
