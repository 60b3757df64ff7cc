// Fonts and strings: faces that are not installed still show text; measuring, wrapping,
// alignment and word trimming with an ellipsis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas.h"
#include "platform/draw/graphics.h"

namespace {

// Exercises Graphics text drawing and measuring on small CCanvas surfaces. Tests compare boxes
// measured in different layouts with the same font rather than fixed pixel sizes, so they hold
// whatever the font's exact metrics are. Drawn results are checked through the canvas's Ink and
// InkColumns readings. The constant is opaque black, with alpha in the top byte.
constexpr ARGB kBlack = 0xFF000000;

// A 1×1 canvas is enough because only the measurement is used. A default RectF has zero width,
// which keeps the text on one line. EXPECT rather than ASSERT lets the box be returned even when
// measuring fails.
RectF Measure(const std::string& strText, const Font& font, RectF layout, const StringFormat* pFormat = nullptr)
{
    CCanvas canvas(1, 1);
    Graphics graphics(&canvas.dc);
    RectF box;
    EXPECT_EQ(graphics.MeasureString(strText, font, layout, pFormat, &box), Status::Ok);
    return box;
}

TEST(TextTest, FacesThatAreNotInstalledFallBackAndTheirTextAppears)
{
    // A face that does not exist and an empty name must still resolve to some installed family
    // that can draw Latin, Chinese and Cyrillic text.
    for (const char* szFace : {"Tahoma", "宋体", "Dotum", "No Such Face At All", ""}) {
        Font font(szFace, 12);
        EXPECT_TRUE(font.IsAvailable());
        EXPECT_FALSE(font.GetFamilyName().empty()) << szFace;
        for (const char* szText : {"Searching new devices", "正在搜索设备", "Поиск"}) {
            CCanvas canvas(200, 30);
            Graphics graphics(&canvas.dc);
            // A layout of zero width and height only places the text at (2,2); nothing is wrapped
            // or clipped.
            ASSERT_EQ(graphics.DrawString(szText, font, RectF{2, 2, 0, 0}, nullptr, SolidBrush(kBlack)), Status::Ok);
            // Requiring more than 20 makes a few stray pixels insufficient to pass.
            EXPECT_GT(canvas.Ink(), 20) << szFace << " / " << szText;
        }
    }
    // A size of 0 makes the font unavailable: drawing with it is refused with InvalidParameter and
    // leaves the canvas blank.
    Font none("Tahoma", 0);
    EXPECT_FALSE(none.IsAvailable());
    CCanvas canvas(50, 20);
    Graphics graphics(&canvas.dc);
    EXPECT_EQ(graphics.DrawString("text", none, RectF{0, 0, 50, 20}, nullptr, SolidBrush(kBlack)),
              Status::InvalidParameter);
    EXPECT_EQ(canvas.Ink(), 0);
}

TEST(TextTest, ALayoutWidthWrapsAtWordsAndNoWidthKeepsOneLine)
{
    Font font("DejaVu Sans", 12);
    const std::string strText = "Searching new devices, please wait";
    const RectF oneLine = Measure(strText, font, RectF{});
    const float line = font.GetHeight();
    EXPECT_NEAR(oneLine.Height, line, 2);
    EXPECT_GT(oneLine.Width, 100);
    // Half the one-line width forces at least one break. Two lines, less one pixel of tolerance,
    // is the smallest height allowed.
    const RectF wrapped = Measure(strText, font, RectF{0, 0, oneLine.Width / 2, 0});
    EXPECT_LE(wrapped.Width, oneLine.Width / 2);
    EXPECT_GE(wrapped.Height, 2 * oneLine.Height - 1);
    // The words of a wrapped line fit; a word longer than the width is broken inside.
    const RectF narrow = Measure("Supercalifragilistic", font, RectF{0, 0, 30, 0});
    EXPECT_LE(narrow.Width, 30);
    EXPECT_GT(narrow.Height, oneLine.Height);
    // The bounding box starts at the layout rectangle's corner.
    const RectF moved = Measure(strText, font, RectF{7, 9, 0, 0});
    EXPECT_FLOAT_EQ(moved.X, 7);
    EXPECT_FLOAT_EQ(moved.Y, 9);
    EXPECT_FLOAT_EQ(moved.Width, oneLine.Width);
    const RectF empty = Measure("", font, RectF{3, 4, 0, 0});
    EXPECT_EQ(empty.Width, 0);
}

TEST(TextTest, ACentringFormatCentresTheTextOnBothAxes)
{
    Font font("DejaVu Sans", 12);
    StringFormat format;
    format.SetAlignment(StringAlignment::Center);
    format.SetLineAlignment(StringAlignment::Center);
    const RectF plain = Measure("IP Address", font, RectF{});
    const RectF centred = Measure("IP Address", font, RectF{10, 20, 122, 17}, &format);
    // For example, if plain.Width were 62, the centred box would start near 10 + (122 - 62) / 2 =
    // 40.
    EXPECT_NEAR(centred.X, 10 + (122 - plain.Width) / 2, 0.5);
    EXPECT_NEAR(centred.Y, 20 + (17 - plain.Height) / 2, 0.5);

    CCanvas canvas(122, 17);
    Graphics graphics(&canvas.dc);
    graphics.DrawString("IP Address", font, RectF{0, 0, 122, 17}, &format, SolidBrush(kBlack));
    auto [nLeft, nRight] = canvas.InkColumns();
    // The midpoint of the inked columns must lie within 2 pixels of 61, half of the canvas's 122.
    EXPECT_NEAR((nLeft + nRight) / 2.0, 61, 2);
}

TEST(TextTest, WordTrimmingCutsAtAWordAndShowsAnEllipsis)
{
    Font font("DejaVu Sans", 12);
    StringFormat format;
    format.SetLineAlignment(StringAlignment::Center);
    format.SetTrimming(StringTrimming::EllipsisWord);
    const std::string strText = "alpha beta gamma delta epsilon";
    // The 2 pixels of slack let the first three words fit while "delta" does not.
    const float width = Measure("alpha beta gamma", font, RectF{}).Width + 2;
    // A height of 16 holds just one line, so trimming must end the text on that line.
    const RectF trimmed = Measure(strText, font, RectF{0, 0, width, 16}, &format);
    // One line, and exactly as wide as the words that fit followed by the ellipsis.
    EXPECT_NEAR(trimmed.Height, Measure("alpha", font, RectF{}).Height, 0.5);
    bool bWordCut = false;
    // The trimmed width must equal, within 0.01, the width of one of these word prefixes followed
    // by an ellipsis.
    for (const char* szCandidate : {"alpha\u2026", "alpha beta\u2026", "alpha beta gamma\u2026"})
        bWordCut = bWordCut || std::fabs(Measure(szCandidate, font, RectF{}).Width - trimmed.Width) < 0.01f;
    EXPECT_TRUE(bWordCut) << trimmed.Width;
    EXPECT_LE(trimmed.Width, width);
    // Without trimming the text takes more lines than the rectangle shows.
    StringFormat plain;
    // A height over 20 means more than one line, which the 16-pixel rectangle could not show.
    EXPECT_GT(Measure(strText, font, RectF{0, 0, width, 16}, &plain).Height, 20);
    // Text that fits is left alone.
    const RectF fits = Measure("alpha", font, RectF{0, 0, width, 16}, &format);
    EXPECT_FLOAT_EQ(fits.Width, Measure("alpha", font, RectF{}).Width);
}

TEST(TextTest, InvalidUtf8IsDrawnWithReplacementCharacters)
{
    Font font("DejaVu Sans", 12);
    // The string is split after \xFE because "\xFEcd" would read c and d as further hex digits of
    // the same escape.
    const RectF box = Measure(std::string("ab\xFF\xFE"
                                          "cd"),
                              font, RectF{});
    // Each invalid byte is drawn as a visible glyph, so the text is wider than "abcd" alone.
    EXPECT_GT(box.Width, Measure("abcd", font, RectF{}).Width);
}

} // namespace
