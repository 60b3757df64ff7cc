// Graphics over cairo and pango: shapes, gradients, scaled image parts and measured text.
#include "platform/draw/graphics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/draw/gdi_internal.h"
#include "platform/draw/text_layout.h"

// Owns one cairo pattern for the brush's lifetime. Brush() makes this impl with no pattern, and
// each derived constructor fills it in.
struct Brush::CImpl {
    cairo_pattern_t* pPattern = nullptr;
    ~CImpl() { cairo_pattern_destroy(pPattern); }
};

// An Image that failed to load has no CImpl at all, which is what GetWidth, GetHeight and
// DrawImage test for.
struct Image::CImpl {
    cairo_surface_t* pSurface = nullptr; // ARGB32
    ~CImpl() { cairo_surface_destroy(pSurface); }
};

// The family name is always set. The Pango description exists only for an available size, and
// GetHeight and TextSpec read it.
struct Font::CImpl {
    PangoFontDescription* pDescription = nullptr;
    std::string strFamily;
    ~CImpl()
    {
        if (pDescription)
            pango_font_description_free(pDescription);
    }
};

// The context is null when there was no device context or the state gave none; every drawing call
// tests it first.
struct Graphics::CImpl {
    cairo_t* pContext = nullptr;
    ~CImpl()
    {
        if (pContext)
            cairo_destroy(pContext);
    }
};

namespace {

// Splits a packed ARGB value into four channels from 0 to 1: alpha from the top byte, then red,
// green and blue. For example, 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255 ≈ 0.502.
void SetSourceArgb(cairo_t* pContext, ARGB color)
{
    cairo_set_source_rgba(pContext, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
}

// Uses the same channel order as SetSourceArgb, at a gradient offset from 0 to 1.
void AddArgbStop(cairo_pattern_t* pPattern, double dOffset, ARGB color)
{
    cairo_pattern_add_color_stop_rgba(pPattern, dOffset, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                      (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
}

// A function-local static, so one observer is shared by every Graphics object and exists before
// its first use. An empty function means nobody is listening, which DrawString tests before doing
// the extra work.
std::function<void(const DrawnText&)>& DrawnTextObserver()
{
    static std::function<void(const DrawnText&)> observer;
    return observer;
}

// Translates the font, the layout rectangle and an optional format into the layout's spec. Without
// a format, alignment and trimming keep CTextSpec's defaults. The alignments pass as their integer
// values: Near 0, Center 1, Far 2.
velk::gdi::CTextSpec TextSpec(const std::string& strText, const Font& font, const RectF& layoutRect,
                              const StringFormat* pFormat)
{
    velk::gdi::CTextSpec wanted;
    wanted.strText = strText;
    // This is null for an unavailable font, so both callers check IsAvailable before building a
    // spec.
    wanted.pFont = font.Impl().pDescription;
    wanted.dWidth = layoutRect.Width;
    wanted.dHeight = layoutRect.Height;
    if (pFormat) {
        wanted.nHorizontal = static_cast<int>(pFormat->GetAlignment());
        wanted.nVertical = static_cast<int>(pFormat->GetLineAlignment());
        switch (pFormat->GetTrimming()) {
        case StringTrimming::None: break;
        case StringTrimming::Character: wanted.trim = velk::gdi::TextTrim::Character; break;
        case StringTrimming::Word: wanted.trim = velk::gdi::TextTrim::Word; break;
        case StringTrimming::EllipsisWord:
            wanted.trim = velk::gdi::TextTrim::Word;
            wanted.bEllipsis = true;
            break;
        // Path ellipsis has no separate mode here and is trimmed like character ellipsis.
        case StringTrimming::EllipsisCharacter:
        case StringTrimming::EllipsisPath:
            wanted.trim = velk::gdi::TextTrim::Character;
            wanted.bEllipsis = true;
            break;
        }
    }
    return wanted;
}

} // namespace

Brush::Brush() : m_pImpl(std::make_unique<CImpl>()) { }
Brush::~Brush() = default;

// Builds a constant-colour pattern, with the channels unpacked as in SetSourceArgb.
SolidBrush::SolidBrush(ARGB color)
{
    m_pImpl->pPattern = cairo_pattern_create_rgba(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                                  (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
}

// A vertical gradient varies only along y and a horizontal one only along x, so the other
// coordinate is 0. Color1 sits at offset 0 and color2 at 1. REPEAT tiles the ramp beyond the
// rectangle: for a horizontal brush with left 10 and right 30, x = 40 gets the same colour as x =
// 20.
LinearGradientBrush::LinearGradientBrush(const CRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode)
{
    if (mode == LinearGradientMode::Vertical)
        m_pImpl->pPattern = cairo_pattern_create_linear(0, rect.top, 0, rect.bottom);
    else
        m_pImpl->pPattern = cairo_pattern_create_linear(rect.left, 0, rect.right, 0);
    AddArgbStop(m_pImpl->pPattern, 0, color1);
    AddArgbStop(m_pImpl->pPattern, 1, color2);
    cairo_pattern_set_extend(m_pImpl->pPattern, CAIRO_EXTEND_REPEAT);
}

Image::Image() = default;

// If the file cannot be read, the image keeps no impl and so stays 0 x 0. Otherwise the decoded
// result is move-assigned into this object.
Image::Image(const std::string& strPath)
{
    std::vector<unsigned char> data;
    if (velk::gdi::ReadPictureFile(strPath, data))
        *this = FromMemory(data.data(), data.size());
}

// The impl is created only when decoding yields a surface, so a failed decode returns an empty
// Image rather than null.
Image Image::FromMemory(const void* pData, std::size_t nSize)
{
    Image image;
    if (cairo_surface_t* pSurface = velk::gdi::DecodePicture(pData, nSize)) {
        image.m_pImpl = std::make_unique<CImpl>();
        image.m_pImpl->pSurface = pSurface;
    }
    return image;
}

Image::Image(Image&& other) noexcept = default;
Image& Image::operator=(Image&& other) noexcept = default;
Image::~Image() = default;

int Image::GetWidth() const { return m_pImpl ? cairo_image_surface_get_width(m_pImpl->pSurface) : 0; }

int Image::GetHeight() const { return m_pImpl ? cairo_image_surface_get_height(m_pImpl->pSurface) : 0; }

// The family is resolved even for an unusable size, so GetFamilyName always answers. The
// description is set as an absolute size, which is in pixels and scaled by PANGO_SCALE.
Font::Font(const std::string& strFaceName, float emSize) : m_emSize(emSize), m_pImpl(std::make_unique<CImpl>())
{
    m_pImpl->strFamily = velk::gdi::ResolveFontFamily(strFaceName);
    if (IsAvailable()) {
        m_pImpl->pDescription = pango_font_description_new();
        pango_font_description_set_family(m_pImpl->pDescription, m_pImpl->strFamily.c_str());
        // Sizes beyond any screen are cut down: a layout file may say anything.
        pango_font_description_set_absolute_size(m_pImpl->pDescription, std::min(emSize, 2048.0f) * PANGO_SCALE);
    }
}

Font::~Font() = default;

// NaN, infinity, zero and negative sizes all count as unavailable.
bool Font::IsAvailable() const { return std::isfinite(m_emSize) && m_emSize > 0; }

std::string Font::GetFamilyName() const { return m_pImpl->strFamily; }

// Builds a short-lived Pango context on the default cairo font map just to read the metrics. The
// line height comes back in Pango units and is divided by PANGO_SCALE to give pixels. Every call
// creates and frees its own context.
float Font::GetHeight() const
{
    if (!m_pImpl->pDescription)
        return 0;
    PangoFontMap* pMap = pango_cairo_font_map_get_default();
    PangoContext* pContext = pango_font_map_create_context(pMap);
    PangoFontMetrics* pMetrics = pango_context_get_metrics(pContext, m_pImpl->pDescription, nullptr);
    float height = static_cast<float>(pango_font_metrics_get_height(pMetrics)) / PANGO_SCALE;
    pango_font_metrics_unref(pMetrics);
    g_object_unref(pContext);
    return height;
}

// Anti-aliasing is switched off here to match m_smoothing's HighSpeed default. Without a device
// context, every drawing call fails with InvalidParameter.
Graphics::Graphics(CDC* pDC) : m_pImpl(std::make_unique<CImpl>())
{
    if (pDC)
        m_pImpl->pContext = pDC->GetState()->CreateContext();
    if (m_pImpl->pContext)
        cairo_set_antialias(m_pImpl->pContext, CAIRO_ANTIALIAS_NONE);
}

Graphics::~Graphics() = default;

// Only failures are recorded, so GetLastStatus keeps the last failure even after later calls
// succeed. The status is returned so callers can return Report(...) directly.
Status Graphics::Report(Status status)
{
    if (status != Status::Ok)
        m_lastStatus = status;
    return status;
}

// Any mode other than the two listed is rejected and leaves the current mode unchanged. A valid
// mode is remembered even when there is no context.
Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (mode != SmoothingMode::HighSpeed && mode != SmoothingMode::AntiAlias)
        return Report(Status::InvalidParameter);
    m_smoothing = mode;
    if (m_pImpl->pContext)
        cairo_set_antialias(m_pImpl->pContext,
                            mode == SmoothingMode::AntiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    return Status::Ok;
}

// A zero width or height is accepted and fills nothing; a negative one is rejected.
Status Graphics::FillRectangle(const Brush& brush, int x, int y, int width, int height)
{
    cairo_t* pContext = m_pImpl->pContext;
    if (!pContext || width < 0 || height < 0)
        return Report(Status::InvalidParameter);
    cairo_set_source(pContext, brush.Impl().pPattern);
    cairo_rectangle(pContext, x, y, width, height);
    cairo_fill(pContext);
    return Status::Ok;
}

// A NaN or non-positive pen width fails the test !(width > 0). The half-pixel offset puts a
// one-pixel stroke on pixel centres, so x = 2 with width = 3 strokes from 2.5 to 5.5 and covers
// columns 2 and 5. The miter join fills the corners square.
Status Graphics::DrawRectangle(const Pen& pen, int x, int y, int width, int height)
{
    cairo_t* pContext = m_pImpl->pContext;
    if (!pContext || width < 0 || height < 0 || !(pen.GetWidth() > 0))
        return Report(Status::InvalidParameter);
    SetSourceArgb(pContext, pen.GetColor());
    cairo_set_line_width(pContext, pen.GetWidth());
    cairo_set_line_join(pContext, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(pContext, x + 0.5, y + 0.5, width, height);
    cairo_stroke(pContext);
    return Status::Ok;
}

// Square caps reach half the pen width past each end point, so both end pixels are covered. The
// cap is set back to cairo's default butt afterwards so that later strokes on this context are not
// lengthened.
Status Graphics::DrawLine(const Pen& pen, int x1, int y1, int x2, int y2)
{
    cairo_t* pContext = m_pImpl->pContext;
    if (!pContext || !(pen.GetWidth() > 0))
        return Report(Status::InvalidParameter);
    SetSourceArgb(pContext, pen.GetColor());
    cairo_set_line_width(pContext, pen.GetWidth());
    cairo_set_line_cap(pContext, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(pContext, x1 + 0.5, y1 + 0.5);
    cairo_line_to(pContext, x2 + 0.5, y2 + 0.5);
    cairo_stroke(pContext);
    cairo_set_line_cap(pContext, CAIRO_LINE_CAP_BUTT);
    return Status::Ok;
}

// An image without pixels has no impl, so the full overload rejects it with InvalidParameter.
Status Graphics::DrawImage(const Image& image, int x, int y)
{
    return DrawImage(image, CRect(x, y, x + image.GetWidth(), y + image.GetHeight()), 0, 0, image.GetWidth(),
                     image.GetHeight());
}

// Maps the source rectangle onto rcDest, but draws only the part of the source that lies on the
// image. Example: on a 100 x 100 image, take srcX = -10, srcWidth = 40 and a destination 80 wide.
// The scale is 2, the part runs from 0 to 30, and it is drawn from rcDest.left + 20, 60 wide.
Status Graphics::DrawImage(const Image& image, const CRect& rcDest, int srcX, int srcY, int srcWidth, int srcHeight)
{
    cairo_t* pContext = m_pImpl->pContext;
    if (!pContext || !image.Impl())
        return Report(Status::InvalidParameter);
    if (rcDest.Width() <= 0 || rcDest.Height() <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return Report(Status::InvalidParameter);
    cairo_surface_t* pSurface = image.Impl()->pSurface;
    const CRect rcSource(srcX, srcY, srcX + srcWidth, srcY + srcHeight);
    // A source rectangle wholly off the image counts as success and draws nothing.
    const CRect rcPart = CRect::Intersection(rcSource, CRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (rcPart.IsRectEmpty())
        return Status::Ok;
    // Only the part of the source that lies on the image is drawn, at the place it maps to.
    const double dScaleX = static_cast<double>(rcDest.Width()) / srcWidth;
    const double dScaleY = static_cast<double>(rcDest.Height()) / srcHeight;
    const double dLeft = rcDest.left + (rcPart.left - rcSource.left) * dScaleX;
    const double dTop = rcDest.top + (rcPart.top - rcSource.top) * dScaleY;
    // A sub-surface over the part alone, which together with PAD keeps sampling inside it.
    cairo_surface_t* pPart =
        cairo_surface_create_for_rectangle(pSurface, rcPart.left, rcPart.top, rcPart.Width(), rcPart.Height());
    cairo_pattern_t* pPattern = cairo_pattern_create_for_surface(pPart);
    // Padding keeps scaled edges from sampling pixels outside the part.
    cairo_pattern_set_extend(pPattern, CAIRO_EXTEND_PAD);
    // On a HiDPI target even a part drawn at its own size is enlarged on the way.
    const bool bHiDpi = velk::gdi::SurfaceScale(cairo_get_target(pContext)) > 1;
    const bool bUnscaled = rcDest.Width() == srcWidth && rcDest.Height() == srcHeight;
    cairo_pattern_set_filter(pPattern, bHiDpi      ? CAIRO_FILTER_GOOD
                                       : bUnscaled ? CAIRO_FILTER_NEAREST
                                                   : CAIRO_FILTER_BILINEAR);
    // The pattern matrix maps user space to part space. Cairo applies the translation first, so a
    // user point maps to (user - dLeft) / scale. With dLeft = 20 and scale 2, user x = 80 maps to
    // part x = 30.
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, 1 / dScaleX, 1 / dScaleY);
    cairo_matrix_translate(&matrix, -dLeft, -dTop);
    cairo_pattern_set_matrix(pPattern, &matrix);
    cairo_set_source(pContext, pPattern);
    // The fill covers only the scaled part, so nothing is drawn where the source fell off the
    // image.
    cairo_rectangle(pContext, dLeft, dTop, rcPart.Width() * dScaleX, rcPart.Height() * dScaleY);
    cairo_fill(pContext);
    cairo_pattern_destroy(pPattern);
    cairo_surface_destroy(pPart);
    return Status::Ok;
}

// The output is first set to an empty box at the layout origin, so it holds a defined value even
// when the font check fails.
Status Graphics::MeasureString(const std::string& strText, const Font& font, const RectF& layoutRect,
                               const StringFormat* pFormat, RectF* pBoundingBox)
{
    if (!pBoundingBox)
        return Report(Status::InvalidParameter);
    *pBoundingBox = RectF{layoutRect.X, layoutRect.Y, 0, 0};
    if (!font.IsAvailable())
        return Report(Status::InvalidParameter);
    velk::gdi::CTextLayout layout(m_pImpl->pContext, TextSpec(strText, font, layoutRect, pFormat));
    // The box is taken with the layout placed at the layout rectangle's origin.
    velk::gdi::CTextBox box = layout.Box(layoutRect.X, layoutRect.Y);
    *pBoundingBox = RectF{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                          static_cast<float>(box.height)};
    return Status::Ok;
}

// The clip and the source are set between save and restore, so neither leaks into later calls on
// this context.
Status Graphics::DrawString(const std::string& strText, const Font& font, const RectF& layoutRect,
                            const StringFormat* pFormat, const Brush& brush)
{
    cairo_t* pContext = m_pImpl->pContext;
    if (!pContext || !font.IsAvailable())
        return Report(Status::InvalidParameter);
    velk::gdi::CTextLayout layout(pContext, TextSpec(strText, font, layoutRect, pFormat));
    cairo_save(pContext);
    // A zero width or height means no limit, so the text is clipped only when both are positive.
    if (layoutRect.Width > 0 && layoutRect.Height > 0) {
        cairo_rectangle(pContext, layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height);
        cairo_clip(pContext);
    }
    cairo_set_source(pContext, brush.Impl().pPattern);
    layout.Draw(pContext, layoutRect.X, layoutRect.Y);
    // This extra work is done only when an observer is set.
    if (DrawnTextObserver()) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The clip extents include the device context's clip as well as the layout rectangle,
        // giving the part of the target the text could reach.
        cairo_clip_extents(pContext, &x1, &y1, &x2, &y2);
        const velk::gdi::CTextBox ink = layout.Ink(layoutRect.X, layoutRect.Y);
        DrawnTextObserver()({layout.Text(),
                             RectF{static_cast<float>(ink.x), static_cast<float>(ink.y), static_cast<float>(ink.width),
                                   static_cast<float>(ink.height)},
                             RectF{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
                                   static_cast<float>(y2 - y1)}});
    }
    cairo_restore(pContext);
    return Status::Ok;
}

// Replaces the shared observer; passing an empty function turns it off.
void SetDrawnTextObserver(std::function<void(const DrawnText&)> observer) { DrawnTextObserver() = std::move(observer); }
