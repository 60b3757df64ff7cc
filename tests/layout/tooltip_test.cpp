// A tooltip for a drawn window: the platform's tooltip, owned by the window's dialog, showing the
// text over the window and going with it.
#include <gtest/gtest.h>

#include "frame_test_support.h"
#include "layout/property_frame.h"

namespace {

using ToolTipTest = FrameTest;

// FromHandle turns the handle into a CWnd so that its visibility can be read as a bool.
bool Shown(HWND hTip) { return CWnd::FromHandle(hTip)->IsWindowVisible() != FALSE; }

// A tip made directly through the platform's tooltip, to compare with.
HWND ReferenceTip(CWnd& owner, CWnd& tool, const char* szText)
{
    // Builds the comparison tip directly: TTS_NOPREFIX style and the owner as its parent. The tool
    // is identified by its handle and subclassed, so the tip sees the tool's mouse messages.
    const HWND hTip = CreateWindowEx(0, TOOLTIPS_CLASS, "", TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, owner.m_hWnd, 0);
    TOOLINFO info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.uId = reinterpret_cast<UINT_PTR>(tool.m_hWnd);
    info.lpszText = szText;
    SendMessage(hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    return hTip;
}

TEST_F(ToolTipTest, ATooltipOwnedByTheDialogShowsTheTextWhileThePointerRestsOnTheWindow)
{
    child.AttachToolTip("Refresh the list", &child);
    const HWND hTip = child.GetToolTip();
    ASSERT_TRUE(IsWindow(hTip));
    EXPECT_EQ(GetClassName(hTip), kToolTipClassName);
    CWnd* pTip = CWnd::FromHandle(hTip);
    EXPECT_EQ(pTip->GetStyle() & TTS_NOPREFIX, TTS_NOPREFIX);
    // The tip is owned by the dialog, not by the control it describes.
    EXPECT_EQ(pTip->GetWindow(GW_OWNER), &parent);
    EXPECT_EQ(SendMessage(hTip, TTM_GETTOOLCOUNT), 1);
    const HWND hReference = ReferenceTip(parent, child, "Refresh the list");

    host.MouseMove(&child, {5, 5});
    // At 499 ms the tip is still hidden, and one more millisecond shows it, so the delay is
    // exactly 500 ms.
    host.AdvanceTime(HostTime(499));
    EXPECT_FALSE(Shown(hTip));
    host.AdvanceTime(HostTime(1));
    ASSERT_TRUE(Shown(hTip));
    // It shows what the platform's tip shows for that text.
    CRect rcTip;
    CRect rcReference;
    pTip->GetWindowRect(&rcTip);
    CWnd::FromHandle(hReference)->GetWindowRect(&rcReference);
    // Same window rectangle as the comparison tip, and the same pixels at every 7th column of
    // every 3rd row.
    EXPECT_EQ(rcTip, rcReference);
    for (int x = 0; x < rcTip.Width(); x += 7)
        for (int y = 0; y < rcTip.Height(); y += 3)
            ASSERT_EQ(host.GetScreenPixel(pTip, {x, y}), host.GetScreenPixel(CWnd::FromHandle(hReference), {x, y}));

    // Moving the pointer onto the parent hides the tip once pending messages are processed.
    host.MouseMove(&parent, {110, 5});
    host.PumpUntilIdle();
    EXPECT_FALSE(Shown(hTip));
}

TEST_F(ToolTipTest, TheTooltipGoesWithTheControl)
{
    HWND hTip = nullptr;
    {
        CTestControl control;
        MakeChild(control, parent, CRect(0, 0, 20, 20), 101);
        control.AttachToolTip("first", &control);
        const HWND hFirst = control.GetToolTip();
        control.AttachToolTip("second", &control);
        hTip = control.GetToolTip();
        // Attaching a second time destroys the first tip and makes a new one.
        EXPECT_FALSE(IsWindow(hFirst));
        EXPECT_TRUE(IsWindow(hTip));
    }
    // When the control is destroyed at the end of the scope, its tip goes with it, while the
    // dialog remains.
    EXPECT_FALSE(IsWindow(hTip));
    EXPECT_TRUE(IsWindow(parent.GetSafeHwnd()));
}

} // namespace
