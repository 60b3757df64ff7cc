// Draws a small window through the headless host into a PNG: a gradient background, the four
// slices of an image strip, an outline and wrapped Latin and Chinese text.
// Usage: velk_platform_demo_png OUTPUT.png
#include <cstdio>
#include <filesystem>
#include <string>

#include "picture_files.h"
#include "platform/draw/graphics.h"
#include "platform/host/host_headless.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace {

// Each of the four states is 70 by 26 pixels, so the strip is 280 by 26.
constexpr int kSlice = 70;
constexpr int kSliceHeight = 26;
constexpr const char* kLatin = "Searching new devices, please wait while the list fills in.";
constexpr const char* kChinese = "正在搜索新设备，请稍候。设备列表会在十秒内更新。";

// A four-state button strip: normal, hover, pressed, disabled.
std::uint32_t StripPixel(int x, int y)
{
    static const int tints[4][3] = {{66, 133, 244}, {102, 163, 255}, {40, 96, 190}, {170, 170, 170}};
    // The tint is chosen by x / kSlice, so x must stay below 4 * kSlice. Columns 0–69 are normal,
    // 70–139 hover, 140–209 pressed and 210–279 disabled.
    const int* tint = tints[x / kSlice];
    const int nInX = x % kSlice;
    // The outer ring of each slice is the tint at half strength, drawing a darker frame around
    // each state.
    if (nInX == 0 || nInX == kSlice - 1 || y == 0 || y == kSliceHeight - 1)
        return Rgba(tint[0] / 2, tint[1] / 2, tint[2] / 2);
    // Inside the frame the tint is shifted by 40 − 3y, from +37 at row 1 to −32 at row 24, and
    // clamped to 0..255. Each slice therefore fades from light at the top to dark at the bottom.
    const int nLight = 40 - y * 3;
    auto clamp = [](int n) { return n < 0 ? 0 : n > 255 ? 255 : n; };
    return Rgba(clamp(tint[0] + nLight), clamp(tint[1] + nLight), clamp(tint[2] + nLight));
}

class CDemoWnd : public CWnd {
public:
    explicit CDemoWnd(const std::string& strStrip) : m_strip(strStrip) { }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ERASEBKGND)
            return TRUE;
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        // The drawing is made off-screen and copied in a single BitBlt. The old bitmap is selected
        // back before the bitmap, declared later, is destroyed.
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
        CBitmap* pOld = memory.SelectObject(&bitmap);
        Draw(memory, rc);
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(pOld);
        return 0;
    }

private:
    void Draw(CDC& dc, const CRect& rc)
    {
        Graphics graphics(&dc);
        graphics.SetSmoothingMode(SmoothingMode::AntiAlias);
        graphics.FillRectangle(LinearGradientBrush(rc, 0xFFA9BED3, 0xFFD9EAF6, LinearGradientMode::Vertical), 0, 0,
                               rc.Width(), rc.Height());
        // The outline's width and height are one less than the client's, keeping its right and
        // bottom lines inside the window.
        graphics.DrawRectangle(Pen(0xFF7E9DB9), 0, 0, rc.Width() - 1, rc.Height() - 1);
        Font title("Tahoma", 15);
        StringFormat centred;
        centred.SetAlignment(StringAlignment::Center);
        centred.SetLineAlignment(StringAlignment::Center);
        graphics.DrawString("VELK WIFI DISK", title, RectF{0, 4, static_cast<float>(rc.Width()), 24}, &centred,
                            SolidBrush(0xFF1F3F66));
        graphics.DrawLine(Pen(0xFF7E9DB9), 10, 30, rc.Width() - 11, 30);
        Font button("宋体", 12);
        static const char* labels[4] = {"Log In", "Hover", "Pressed", "Disabled"};
        for (int i = 0; i < 4; ++i) {
            // The slices are laid 84 apart, 70 wide plus a 14 gap: at x = 12, 96, 180 and 264.
            // Each is copied 1:1 from strip column i * 70.
            const int x = 12 + i * (kSlice + 14);
            graphics.DrawImage(m_strip, CRect(x, 40, x + kSlice, 40 + kSliceHeight), i * kSlice, 0, kSlice,
                               kSliceHeight);
            graphics.DrawString(labels[i], button, RectF{static_cast<float>(x), 40, kSlice, kSliceHeight}, &centred,
                                SolidBrush(0xFFF4F5F7));
        }
        Font text("Dotum", 13);
        // The layout rectangle has height 0, so the text wraps only by width. The measured bounds
        // show where the Latin text ends, and the Chinese text starts 8 below that.
        RectF latin{14, 78, static_cast<float>(rc.Width() - 28), 0};
        RectF bounds;
        graphics.MeasureString(kLatin, text, latin, nullptr, &bounds);
        graphics.DrawString(kLatin, text, latin, nullptr, SolidBrush(0xFF063F69));
        RectF chinese{14, bounds.Y + bounds.Height + 8, static_cast<float>(rc.Width() - 28), 0};
        graphics.DrawString(kChinese, text, chinese, nullptr, SolidBrush(0xFF063F69));
        StringFormat trimmed;
        trimmed.SetTrimming(StringTrimming::EllipsisWord);
        // The last line sits in a 200-by-16 box near the bottom. EllipsisWord cuts the sentence at
        // a word and ends it with an ellipsis.
        graphics.DrawString("Trimmed at a word: alpha beta gamma delta epsilon zeta eta theta", text,
                            RectF{14, static_cast<float>(rc.Height() - 26), 200, 16}, &trimmed, SolidBrush(0xFF9B6912));
    }

    Image m_strip;
};

} // namespace

int main(int argc, char** argv)
{
    // The exit codes are 2 for wrong usage, 1 when the window or the file cannot be made, and 0 on
    // success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // The strip is written to a temporary file because Image is built from a path. It is removed
    // after rendering, whether or not the PNG was written.
    const std::filesystem::path strip = std::filesystem::temp_directory_path() / "velk_demo_strip.png";
    WritePng(strip.string(), 4 * kSlice, kSliceHeight, StripPixel);
    CHeadlessHost host;
    WNDCLASS wc;
    wc.lpszClassName = "VelkDemoWindow";
    AfxRegisterClass(&wc);
    CDemoWnd wnd(strip.string());
    // The window is 356 by 220 at (100, 100); if it cannot be created, the program returns 1.
    if (!wnd.CreateEx(0, wc.lpszClassName, "VELK WIFI DISK", WS_POPUP | WS_VISIBLE, CRect(100, 100, 456, 320), nullptr,
                      0))
        return 1;
    // Pumping delivers WM_PAINT, so the window holds its drawing before WritePng reads it.
    host.PumpUntilIdle();
    const bool bWritten = host.WritePng(&wnd, argv[1]);
    std::filesystem::remove(strip);
    if (!bWritten) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
