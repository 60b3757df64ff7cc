// Every language's window texts, drawn with the fonts the project installs, show whole where they
// are drawn: no line cut off at a side, no descender or accent cut at the top or bottom, no text
// wrapped out of its place. With VELK_TEXT_FIT_PICTURES=FOLDER each language's window is also
// written there as a PNG (<variant>.png) while its countdown runs.
#include "main_window_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "discovery/device_manager.h"
#include "platform/draw/graphics.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVariants[] = {149, 150, 151, 159, 160, 161, 162, 163, 164, 165, 166, 169, 175, 178};

std::string LayoutText(int nVariant)
{
    std::ifstream in(fs::path(VELK_SOURCE_DIR) / "app" / "resources" / "layout" / (std::to_string(nVariant) + ".xml"),
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The texts the window draws: those of the controls that show one, the column headings and the
// wait message (which the countdown follows, in place of the wait control's own text).
std::set<std::string> DrawnTextsOf(const std::string& strLayout, std::string& strWait)
{
    std::set<std::string> texts;
    const std::regex control(
        R"re(CtrlID="(\d+)"[^>]*CtrlClass="(ShowTextCtrl|StandardButton|ShowTextImageCtrl)"[^>]*CtrlText="([^"]*)")re");
    for (std::sregex_iterator it(strLayout.begin(), strLayout.end(), control), end; it != end; ++it)
        if (!(*it)[3].str().empty() && (*it)[1].str() != std::to_string(IDC_WAIT_MESSAGE))
            texts.insert((*it)[3].str());
    const std::regex value(
        R"re(StringID="(SEARCH_DEVICE_LIST_ITEM_\w+|SEARCH_DEVICE_WATI_TIME_WARNING)" StringValue="([^"]*)")re");
    for (std::sregex_iterator it(strLayout.begin(), strLayout.end(), value), end; it != end; ++it) {
        texts.insert((*it)[2].str());
        if ((*it)[1].str() == "SEARCH_DEVICE_WATI_TIME_WARNING")
            strWait = (*it)[2].str();
    }
    return texts;
}

bool Inside(const RectF& inner, const RectF& outer)
{
    constexpr float kSlack = 0.01f;
    return inner.X >= outer.X - kSlack && inner.Y >= outer.Y - kSlack &&
           inner.X + inner.Width <= outer.X + outer.Width + kSlack &&
           inner.Y + inner.Height <= outer.Y + outer.Height + kSlack;
}

std::string Describe(const RectF& rc)
{
    std::ostringstream text;
    text << "(" << rc.X << ", " << rc.Y << ") " << rc.Width << " x " << rc.Height;
    return text.str();
}

class TextFitTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetDrawnTextObserver({});
        MainWindowTest::TearDown();
    }
};

TEST_F(TextFitTest, EveryVariantsTextsShowWholeWhereTheyAreDrawn)
{
    const char* szPictures = std::getenv("VELK_TEXT_FIT_PICTURES");
    for (int nVariant : kVariants) {
        SCOPED_TRACE("layout variant " + std::to_string(nVariant));
        const std::string strLayout = LayoutText(nVariant);
        std::string strWait;
        const std::set<std::string> expected = DrawnTextsOf(strLayout, strWait);
        ASSERT_FALSE(strWait.empty());
        std::set<std::string> seen;
        std::set<std::string> cut;
        SetDrawnTextObserver([&](const DrawnText& drawn) {
            // The wait message is followed by the countdown's seconds.
            const bool bWait = drawn.strText.starts_with(strWait + " ");
            if (!expected.count(drawn.strText) && !bWait)
                return;
            seen.insert(bWait ? strWait : drawn.strText);
            if (!Inside(drawn.ink, drawn.visible))
                cut.insert("\"" + drawn.strText + "\": ink " + Describe(drawn.ink) + ", visible " +
                           Describe(drawn.visible));
        });
        WriteDataFolder(strLayout);
        OpenWindow();
        CSearchDeviceManager::Instance().AddOrMerge(MakeDevice("192.168.1.1", "velk-disk", "WIFI DISK"));
        for (int nTick = 0; nTick < kCountdownSeconds; ++nTick) {
            Tick();
            pWindow->Invalidate(TRUE);
            pHost->PumpUntilIdle();
            if (szPictures && nTick == 2)
                pHost->WritePng(pWindow.get(), std::string(szPictures) + "/" + std::to_string(nVariant) + ".png");
        }
        SetDrawnTextObserver({});
        pWindow.reset();
        CSearchDeviceManager::Instance().Clear();
        for (const std::string& strCut : cut)
            ADD_FAILURE() << "cut off: " << strCut;
        // A text that was never drawn (cut by trimming, say) was not shown whole either.
        for (const std::string& strText : expected)
            EXPECT_TRUE(seen.count(strText)) << "\"" << strText << "\" was not drawn as it stands";
    }
}

} // namespace
