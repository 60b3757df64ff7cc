// Every layout variant's sentences for an empty search: each one, shown after an empty
// countdown, stands on one line inside the wait message. With VELK_SCREENSHOT_DIR set, each
// window is also written there as a PNG (NUMBER-CAUSE.png) to be looked at.
#include "main_window_fixture.h"

#include "../platform/canvas.h"

#include "layout/layout_control.h"
#include "layout/property_frame.h"
#include "platform/draw/graphics.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const char* const kCauses[] = {"NO_NETWORK", "PORT_DENIED", "PORT_IN_USE", "PORT_FAILED", "FIREWALL", "NO_ANSWER"};

class CauseSentenceTest : public MainWindowTest, public ::testing::WithParamInterface<int> { };

std::string LayoutText(int nNumber)
{
    std::ifstream file(std::filesystem::path(VELK_SOURCE_DIR) / "app" / "resources" / "layout" /
                           (std::to_string(nNumber) + ".xml"),
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_P(CauseSentenceTest, EachSentenceStandsOnOneLineInTheWaitMessage)
{
    WriteDataFolder(LayoutText(GetParam()));
    OpenWindow();
    const char* szShots = std::getenv("VELK_SCREENSHOT_DIR");
    for (const char* szCause : kCauses) {
        const std::string strID = std::string("SEARCH_DEVICE_CAUSE_") + szCause;
        SCOPED_TRACE(strID);
        pWindow->SetSearchDiagnosis([strID] { return strID; });
        for (int n = 0; n < kCountdownSeconds; ++n)
            Tick();
        const std::string strSentence = pWindow->GetLayoutString(strID);
        ASSERT_FALSE(strSentence.empty());
        EXPECT_EQ(WaitText(), strSentence);
        CWnd* pWait = Control(IDC_WAIT_MESSAGE);
        ASSERT_TRUE(pWait && pWait->IsWindowVisible());

        // Laid out as the control lays out its text: one line's height, or it was cut.
        const CBasicPropertyFrame* pFrame = pWindow->FindTextImageControl(IDC_WAIT_MESSAGE)->Frame();
        CRect rc;
        pWait->GetClientRect(&rc);
        const float fMargin = static_cast<float>(std::max(1, pFrame->GetTextOffset().x));
        CCanvas canvas(rc.Width(), rc.Height());
        Graphics graphics(&canvas.dc);
        RectF bound;
        graphics.MeasureString(strSentence, pFrame->GetTextFont(),
                               RectF{fMargin, 0, static_cast<float>(rc.Width()) - 2 * fMargin, 0}, nullptr, &bound);
        EXPECT_LT(bound.Height, 1.5f * pFrame->GetTextFont().GetHeight()) << strSentence << " wraps";
        if (szShots)
            pHost->WritePng(pWindow.get(),
                            std::string(szShots) + "/" + std::to_string(GetParam()) + "-" + szCause + ".png");
        ClickButton(IDC_REFRESH);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CauseSentenceTest,
                         ::testing::Values(149, 150, 151, 159, 160, 161, 162, 163, 164, 165, 166, 169, 175, 178));

} // namespace
