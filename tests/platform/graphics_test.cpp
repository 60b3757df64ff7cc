// Graphics: smoothing, rectangles, lines, gradients and images, checked on pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "canvas.h"
#include "picture_files.h"
#include "platform/draw/graphics.h"
#include "platform/draw/picture_header.h"

#include <stb_image.h>

namespace {

// ARGB with alpha in the top byte, so this is opaque red.
constexpr ARGB kRed = 0xFFFF0000;
// The canvas background, which every undrawn pixel keeps.
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(GraphicsTest, AnOutlineOfWidthMinusOneCoversExactlyTheOuterRing)
{
    // Both smoothing modes must produce the same pixel-exact ring.
    for (SmoothingMode mode : {SmoothingMode::HighSpeed, SmoothingMode::AntiAlias}) {
        CCanvas canvas(79, 23);
        Graphics graphics(&canvas.dc);
        graphics.SetSmoothingMode(mode);
        // Width 78 and height 22, one less than the canvas, put the one-pixel outline on columns 0
        // and 78 and rows 0 and 22.
        ASSERT_EQ(graphics.DrawRectangle(Pen(0xFF7E9DB9, 1.0f), 0, 0, 78, 22), Status::Ok);
        int nRing = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 79; ++x) {
                const bool bOnRing = x == 0 || y == 0 || x == 78 || y == 22;
                const COLORREF expected = bOnRing ? RGB(0x7E, 0x9D, 0xB9) : kWhite;
                nRing += canvas.At(x, y) == expected;
            }
        // Every pixel must match: the ring exactly in the pen colour, with no blended edge, and
        // the inside white.
        EXPECT_EQ(nRing, 79 * 23) << static_cast<int>(mode);
    }
}

TEST(GraphicsTest, FillsAndLinesCoverTheirPixels)
{
    CCanvas canvas(20, 20);
    Graphics graphics(&canvas.dc);
    // Covers x 2..5 and y 3..7, that is 4 x 5 pixels; the right and bottom edges are excluded.
    graphics.FillRectangle(SolidBrush(kRed), 2, 3, 4, 5);
    EXPECT_EQ(canvas.At(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(5, 7), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(6, 7), kWhite);
    EXPECT_EQ(canvas.At(5, 8), kWhite);
    // Covers x 10..14 including both ends, 5 pixels.
    graphics.DrawLine(Pen(0xFF00FF00), 10, 15, 14, 15);
    for (int x = 9; x <= 15; ++x)
        EXPECT_EQ(canvas.At(x, 15), x >= 10 && x <= 14 ? RGB(0, 255, 0) : kWhite) << x;
    // 20 filled pixels plus 5 line pixels.
    EXPECT_EQ(canvas.Ink(), 20 + 5);
    // Half-transparent colours blend with what is below.
    graphics.FillRectangle(SolidBrush(0x80000000), 0, 19, 1, 1);
    EXPECT_NEAR(GetRValue(canvas.At(0, 19)), 127, 1);
    // A negative width returns InvalidParameter, and that status is also kept as the last status.
    EXPECT_EQ(graphics.FillRectangle(SolidBrush(kRed), 0, 0, -1, 1), Status::InvalidParameter);
    EXPECT_EQ(graphics.GetLastStatus(), Status::InvalidParameter);
}

TEST(GraphicsTest, AVerticalGradientRunsFromTheFirstColourOnTopToTheSecondBelow)
{
    CCanvas canvas(4, 101);
    Graphics graphics(&canvas.dc);
    const CRect rc(0, 0, 4, 101);
    // Vertical mode makes the colour vary with y only, from 0xA9 red at the top to 0xD9 at the
    // bottom.
    graphics.FillRectangle(LinearGradientBrush(rc, 0xFFA9BED3, 0xFFD9EAF6, LinearGradientMode::Vertical), 0, 0, 4, 101);
    EXPECT_NEAR(GetRValue(canvas.At(0, 0)), 0xA9, 2);
    EXPECT_NEAR(GetRValue(canvas.At(0, 100)), 0xD9, 2);
    // Row 50 is halfway through rows 0..100, so its blue is about the average of 0xD3 and 0xF6.
    EXPECT_NEAR(GetBValue(canvas.At(3, 50)), (0xD3 + 0xF6) / 2, 2);
    for (int y = 1; y < 101; ++y)
        EXPECT_GE(GetRValue(canvas.At(0, y)), GetRValue(canvas.At(0, y - 1)));
    EXPECT_EQ(canvas.At(0, 50), canvas.At(3, 50));
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { m_strFolder = TestFolder(); }
    // Writes a PNG from the pixel function into the test's folder and returns its path.
    std::string Picture(const std::string& strName, int nWidth, int nHeight, const PixelAt& pixel)
    {
        const std::string strPath = m_strFolder + "/" + strName;
        WritePng(strPath, nWidth, nHeight, pixel);
        return strPath;
    }
    std::string m_strFolder;
};

// Every pixel of the strip is different, so a shifted or scaled copy shows.
std::uint32_t StripPixel(int x, int y) { return Rgba(x * 3, y * 10, (x / 11) * 60); }

TEST_F(ImageTest, AnEqualSizeImagePartCopiesItsSliceUnscaled)
{
    Image strip(Picture("strip.png", 44, 20, StripPixel));
    ASSERT_EQ(strip.GetWidth(), 44);
    ASSERT_EQ(strip.GetHeight(), 20);
    CCanvas canvas(30, 30);
    Graphics graphics(&canvas.dc);
    graphics.SetSmoothingMode(SmoothingMode::AntiAlias);
    // The destination (5,5)-(16,25) is 11 x 20, the same size as the source part at (22,0), so
    // nothing may be scaled even with anti-aliasing on.
    ASSERT_EQ(graphics.DrawImage(strip, CRect(5, 5, 16, 25), 22, 0, 11, 20), Status::Ok);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 11; ++x) {
            // Canvas pixel (5 + x, 5 + y) must be exactly strip pixel (22 + x, y).
            const std::uint32_t c = StripPixel(22 + x, y);
            ASSERT_EQ(canvas.At(5 + x, 5 + y), RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) << x << "," << y;
        }
    // Nothing is drawn outside the 11 x 20 destination.
    EXPECT_EQ(canvas.Ink(), 11 * 20);
}

TEST_F(ImageTest, AStretchedPartShowsOnlyThatPart)
{
    // A 60 x 25 picture whose top-left 10 x 20 pixels are green and the rest red.
    Image picture(Picture("header.png", 60, 25,
                          [](int x, int y) { return x < 10 && y < 20 ? Rgba(0, 200, 0) : Rgba(255, 0, 0); }));
    CCanvas canvas(308, 20);
    Graphics graphics(&canvas.dc);
    // The source part is 60 - 50 by 25 - 5, that is 10 x 20, the green area only. Stretched to 308
    // x 20, it must show no red from beyond the part, not even at the edges.
    ASSERT_EQ(graphics.DrawImage(picture, CRect(0, 0, 308, 20), 0, 0, picture.GetWidth() - 50, picture.GetHeight() - 5),
              Status::Ok);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 308; ++x)
            ASSERT_EQ(canvas.At(x, y), RGB(0, 200, 0)) << x << "," << y;
}

TEST_F(ImageTest, AWholeImageDrawsInItsOwnSizeAndBlendsItsAlpha)
{
    // Column 0 is black at alpha 128; columns 1 and 2 are opaque blue.
    Image picture(Picture("icon.png", 3, 2, [](int x, int) { return x == 0 ? Rgba(0, 0, 0, 128) : Rgba(0, 0, 255); }));
    CCanvas canvas(10, 10);
    Graphics graphics(&canvas.dc);
    // Drawn at (4,5) in its own 3 x 2 size, so it covers x 4..6 and y 5..6.
    ASSERT_EQ(graphics.DrawImage(picture, 4, 5), Status::Ok);
    EXPECT_NEAR(GetRValue(canvas.At(4, 5)), 127, 1);
    EXPECT_EQ(canvas.At(6, 6), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(7, 6), kWhite);
    EXPECT_EQ(canvas.At(6, 7), kWhite);
    // 3 x 2 = 6 changed pixels.
    EXPECT_EQ(canvas.Ink(), 6);
}

TEST_F(ImageTest, AnUnreadablePictureIsEmptyAndDrawsNothing)
{
    std::vector<unsigned char> valid = EncodePng(4, 4, StripPixel);
    std::vector<unsigned char> huge = valid;
    // Width and height of the header claim 100000 x 100000 pixels.
    for (int i : {16, 20}) {
        // PNG stores the header's width and height as four big-endian bytes at offsets 16 and 20.
        huge[static_cast<std::size_t>(i)] = 0x00;
        huge[static_cast<std::size_t>(i + 1)] = 0x01;
        huge[static_cast<std::size_t>(i + 2)] = 0x86;
        huge[static_cast<std::size_t>(i + 3)] = 0xA0;
    }
    struct Case {
        const char* szName;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty.png", {}},
        {"garbage.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}},
        {"truncated.png", std::vector<unsigned char>(valid.begin(), valid.begin() + 40)},
        {"huge.png", huge},
    };
    CCanvas canvas(10, 10);
    Graphics graphics(&canvas.dc);
    // Each case is written to disk and loaded by path; it must give a 0 x 0 image, and both forms
    // of DrawImage must refuse it.
    for (const Case& c : cases) {
        WriteBytes(m_strFolder + "/" + c.szName, c.bytes);
        Image image(m_strFolder + "/" + c.szName);
        EXPECT_EQ(image.GetWidth(), 0) << c.szName;
        EXPECT_EQ(image.GetHeight(), 0) << c.szName;
        EXPECT_EQ(graphics.DrawImage(image, 0, 0), Status::InvalidParameter);
        EXPECT_EQ(graphics.DrawImage(image, CRect(0, 0, 10, 10), 0, 0, 4, 4), Status::InvalidParameter);
    }
    Image missing(m_strFolder + "/missing.png");
    EXPECT_EQ(missing.GetWidth(), 0);
    // The unaltered bytes load from memory, so the failures above come from the altered data.
    EXPECT_EQ(Image::FromMemory(valid.data(), valid.size()).GetWidth(), 4);
    // No case drew anything.
    EXPECT_EQ(canvas.Ink(), 0);
}

// The hostile pictures: headers that declare far more pixels than the file holds, chunk lengths
// past the end (in the fuzz corpus), compressed data that inflates far past its picture (here).
TEST_F(ImageTest, HostilePicturesGiveNoPictureAndAreRefusedBeforeDecoding)
{
    const std::filesystem::path source = VELK_SOURCE_DIR;
    int nCases = 0;
    for (const auto& folder : {source / "fuzz/platform/pictures", source / "tests/platform/pictures"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Only files named hostile-* count as cases here.
            if (!name.starts_with("hostile-"))
                continue;
            ++nCases;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                                   std::istreambuf_iterator<char>());
            // Both the file path and the memory path must refuse each picture.
            EXPECT_EQ(Image(entry.path().string()).GetWidth(), 0) << name;
            EXPECT_EQ(Image::FromMemory(bytes.data(), bytes.size()).GetWidth(), 0) << name;
            // Only the one that inflates too far has a header its data could hold; the decoder's
            // allocation limit refuses it (the fuzz run fails on any allocation above 100 MB).
            int nWidth = 0;
            int nHeight = 0;
            int nComponents = 0;
            // stbi_info_from_memory reads only the header. Where it succeeds, PictureDataCanHold
            // must decide that the file's data cannot hold the declared size, except in the
            // inflating case, whose header is plausible.
            if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &nWidth, &nHeight, &nComponents) &&
                name.find("inflates") == std::string::npos) {
                EXPECT_FALSE(velk::gdi::PictureDataCanHold(bytes.data(), bytes.size(), nWidth, nHeight)) << name;
            }
        }
    }
    // At least 10 cases must be found, so the loop cannot pass having checked nothing.
    EXPECT_GE(nCases, 10);
}

// The other seeds of the fuzz corpus: every PNG and BMP decodes, a GIF does not (the decoder
// knows no other format).
TEST(GraphicsTest, OnlyPngAndBmpPicturesDecode)
{
    const std::filesystem::path corpus = std::filesystem::path(VELK_SOURCE_DIR) / "fuzz/platform/pictures";
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("hostile-"))
            continue;
        const std::string extension = entry.path().extension().string();
        // A picture must decode exactly when its extension is .png or .bmp.
        EXPECT_EQ(Image(entry.path().string()).GetWidth() > 0, extension == ".png" || extension == ".bmp") << name;
    }
}

TEST(GraphicsTest, PicturesOfTheAllowedSizesDecode)
{
    const auto pixel = [](int x, int y) { return Rgba(x & 0xFF, y & 0xFF, 7); };
    // Sizes at the limits: 4096 on one side, or 2048 x 2048.
    for (const auto& [nWidth, nHeight] : {std::pair{4096, 1}, std::pair{1, 4096}, std::pair{2048, 2048}}) {
        const std::vector<unsigned char> png = EncodePng(nWidth, nHeight, pixel);
        // These real encodings must pass the data-size check.
        ASSERT_TRUE(velk::gdi::PictureDataCanHold(png.data(), png.size(), nWidth, nHeight));
        const Image image = Image::FromMemory(png.data(), png.size());
        EXPECT_EQ(image.GetWidth(), nWidth);
        EXPECT_EQ(image.GetHeight(), nHeight);
    }
    // 4097 x 1 shows that a side longer than 4096 is refused; 2049 x 2048 shows that a total just
    // over 2048 x 2048 is refused even though both sides are under 4096.
    for (const auto& [nWidth, nHeight] : {std::pair{4097, 1}, std::pair{2049, 2048}}) {
        const std::vector<unsigned char> png = EncodePng(nWidth, nHeight, pixel);
        EXPECT_EQ(Image::FromMemory(png.data(), png.size()).GetWidth(), 0) << nWidth << "x" << nHeight;
    }
}

TEST(GraphicsTest, AGraphicsWithoutASurfaceFailsQuietly)
{
    CDC empty;
    // A DC with nothing selected and a null DC both make calls return InvalidParameter, and the
    // status is kept as the last status.
    Graphics graphics(&empty);
    EXPECT_EQ(graphics.FillRectangle(SolidBrush(kRed), 0, 0, 1, 1), Status::InvalidParameter);
    Graphics none(nullptr);
    EXPECT_EQ(none.DrawLine(Pen(kRed), 0, 0, 1, 1), Status::InvalidParameter);
    EXPECT_EQ(none.GetLastStatus(), Status::InvalidParameter);
}

} // namespace
