// Laid-out text over pango: wrapping at words, alignment on both axes, trimming with an ellipsis.
#include "platform/draw/text_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velk::gdi {

namespace {

constexpr const char* kEllipsis = "\u2026";

// Pango measures in fixed-point units of PANGO_SCALE per device unit, and this turns them into the
// doubles that boxes use; with PANGO_SCALE at 1024, for example, 12288 units give 12.0.
double Units(int nPangoUnits) { return static_cast<double>(nPangoUnits) / PANGO_SCALE; }

// Strips trailing spaces, tabs and newlines so that an ellipsis appended after a cut sits right
// against the last kept word, e.g. "one two " becomes "one two" before "…" is added.
std::string WithoutTrailingSpace(std::string strText)
{
    while (!strText.empty() && (strText.back() == ' ' || strText.back() == '\t' || strText.back() == '\n'))
        strText.pop_back();
    return strText;
}

} // namespace

// Valid input is returned unchanged; otherwise glib returns a newly allocated repaired copy, which
// is copied into the result and released with g_free.
std::string ValidUtf8(const std::string& strText)
{
    if (g_utf8_validate(strText.data(), static_cast<gssize>(strText.size()), nullptr))
        return strText;
    gchar* pValid = g_utf8_make_valid(strText.data(), static_cast<gssize>(strText.size()));
    std::string strValid(pValid);
    g_free(pValid);
    return strValid;
}

CTextLayout::CTextLayout(cairo_t* pContext, const CTextSpec& wanted) : m_spec(wanted)
{
    // Pango expects valid UTF-8, so the copied spec's text is replaced by the repaired text before
    // anything is laid out.
    m_spec.strText = ValidUtf8(wanted.strText);
    // With no text or no font, Text, Box, Ink and Draw report nothing, but the layout is still
    // built so LineCount keeps working.
    m_bEmpty = m_spec.strText.empty() || !m_spec.pFont;
    // Without a context, a 1x1 image surface supplies a cairo context for pango to measure with;
    // the destructor frees both.
    if (!pContext) {
        m_pScratchSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        m_pScratch = cairo_create(m_pScratchSurface);
        pContext = m_pScratch;
    }
    m_pLayout = pango_cairo_create_layout(pContext);
    if (m_spec.pFont)
        pango_layout_set_font_description(m_pLayout, m_spec.pFont);
    Build(m_spec.strText);
    // Fits is true whenever there is no height or no wrapping, so trimming only happens for
    // wrapped text that has more lines than the height allows.
    if (!Fits() && m_spec.trim != TextTrim::None)
        Trim();
}

CTextLayout::~CTextLayout()
{
    g_object_unref(m_pLayout);
    if (m_pScratch)
        cairo_destroy(m_pScratch);
    if (m_pScratchSurface)
        cairo_surface_destroy(m_pScratchSurface);
}

// Every property this may change is reset first, because Trim calls it again and again on the same
// layout with different candidate texts.
void CTextLayout::Build(const std::string& strText)
{
    pango_layout_set_text(m_pLayout, strText.c_str(), static_cast<int>(strText.size()));
    m_bLayoutWidth = false;
    pango_layout_set_width(m_pLayout, -1);
    pango_layout_set_ellipsize(m_pLayout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_single_paragraph_mode(m_pLayout, !m_spec.bWrap);
    // Pango gets a width only when wrapping, or when a single line is trimmed by character with an
    // ellipsis, where pango itself ellipsizes at the end; otherwise dWidth serves only for
    // alignment in Box.
    if (m_spec.dWidth > 0 && (m_spec.bWrap || (m_spec.bEllipsis && m_spec.trim == TextTrim::Character))) {
        m_bLayoutWidth = true;
        pango_layout_set_width(m_pLayout, static_cast<int>(std::lround(m_spec.dWidth * PANGO_SCALE)));
        if (m_spec.bWrap)
            pango_layout_set_wrap(m_pLayout, PANGO_WRAP_WORD_CHAR);
        else
            pango_layout_set_ellipsize(m_pLayout, PANGO_ELLIPSIZE_END);
    }
    static const PangoAlignment alignments[] = {PANGO_ALIGN_LEFT, PANGO_ALIGN_CENTER, PANGO_ALIGN_RIGHT};
    // Values outside 0..2 are clamped to the nearest end, so 5 aligns right and -1 aligns left.
    pango_layout_set_alignment(m_pLayout, alignments[std::clamp(m_spec.nHorizontal, 0, 2)]);
}

bool CTextLayout::Fits() const
{
    if (m_spec.dHeight <= 0 || !m_spec.bWrap)
        return true;
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(m_pLayout, 0), nullptr, &logical);
    // The first line's logical height is taken as every line's height, with a floor of 1 so the
    // division stays finite; with a height of 40 and lines of 18, floor(2.22) allows 2 lines, and
    // the 1e-6 keeps exactly three lines' height from rounding down to 2.
    const double dLine = std::max(1.0, Units(logical.height));
    // At least one line always shows, even when it is taller than the rectangle.
    const int nMaxLines = std::max(1, static_cast<int>(std::floor(m_spec.dHeight / dLine + 1e-6)));
    return LineCount() <= nMaxLines;
}

void CTextLayout::Trim()
{
    const std::string strFull = m_spec.strText;
    int nAttrs = 0;
    // The attributes come from the full text, because that was the last text Build laid out; entry
    // i describes the position before character i, so starting at 1 skips the empty prefix, and
    // g_utf8_offset_to_pointer turns each character offset into a byte offset.
    const PangoLogAttr* pAttrs = pango_layout_get_log_attrs_readonly(m_pLayout, &nAttrs);
    std::vector<std::size_t> cuts;
    for (int i = 1; i < nAttrs; ++i) {
        bool bCut = m_spec.trim == TextTrim::Word ? pAttrs[i].is_line_break : pAttrs[i].is_cursor_position;
        if (bCut)
            cuts.push_back(static_cast<std::size_t>(g_utf8_offset_to_pointer(strFull.c_str(), i) - strFull.c_str()));
    }
    auto candidate = [&](std::size_t nBytes) {
        return WithoutTrailingSpace(strFull.substr(0, nBytes)) + (m_spec.bEllipsis ? kEllipsis : "");
    };
    // The longest cut that still fits; fitting shrinks with the text, so halving finds it.
    std::size_t nLow = 0;
    std::size_t nHigh = cuts.size();
    while (nLow < nHigh) {
        std::size_t nMiddle = (nLow + nHigh + 1) / 2;
        Build(candidate(cuts[nMiddle - 1]));
        if (Fits())
            nLow = nMiddle;
        else
            nHigh = nMiddle - 1;
    }
    // The last Build may have been a candidate that failed, so the winner is laid out again; with
    // nLow at 0 only the ellipsis, or nothing, is left.
    Build(nLow == 0 ? candidate(0) : candidate(cuts[nLow - 1]));
}

int CTextLayout::LineCount() const { return pango_layout_get_line_count(m_pLayout); }

std::string CTextLayout::Text() const { return m_bEmpty ? std::string() : pango_layout_get_text(m_pLayout); }

CTextBox CTextLayout::Box(double x, double y) const
{
    if (m_bEmpty)
        return {x, y, 0, 0};
    PangoRectangle logical;
    pango_layout_get_extents(m_pLayout, nullptr, &logical);
    CTextBox box;
    box.width = Units(logical.width);
    box.height = Units(logical.height);
    // With a pango width, pango has already aligned the lines within it and logical.x carries that
    // offset; otherwise alignment uses the spare space, which is negative without a width, so
    // centre puts the text's middle at x and far puts its right edge at x.
    if (m_bLayoutWidth) {
        box.x = x + Units(logical.x);
    } else {
        const double dSpace = m_spec.dWidth > 0 ? m_spec.dWidth - box.width : -box.width;
        box.x = m_spec.nHorizontal == 1 ? x + dSpace / 2 : m_spec.nHorizontal == 2 ? x + dSpace : x;
    }
    const double dSpace = m_spec.dHeight > 0 ? m_spec.dHeight - box.height : -box.height;
    // With a height of 20 and a box height of 14, centring puts the box at y + 3.
    box.y = m_spec.nVertical == 1 ? y + dSpace / 2 : m_spec.nVertical == 2 ? y + dSpace : y;
    if (m_spec.dHeight > 0) {
        // Pixels are whole: the ink is kept inside whole rows, the top row first.
        PangoRectangle ink;
        pango_layout_get_extents(m_pLayout, &ink, nullptr);
        const double dInkTop = Units(ink.y - logical.y);
        const double dInkBottom = dInkTop + Units(ink.height);
        const double dBottom = y + m_spec.dHeight;
        // The bottom is clamped first and the top second, so the top wins when the ink is taller
        // than the rectangle; for example, with y = 0, a height of 16 and the ink bottom at 17,
        // the box moves to -1, unless the ink top would then rise above 0.
        if (box.y + dInkBottom > dBottom)
            box.y = dBottom - dInkBottom;
        if (box.y + dInkTop < y)
            box.y = y - dInkTop;
    }
    return box;
}

CTextBox CTextLayout::Ink(double x, double y) const
{
    if (m_bEmpty)
        return {x, y, 0, 0};
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(m_pLayout, &ink, &logical);
    const CTextBox box = Box(x, y);
    // The ink's offset from the logical origin is added to the placed box, so Ink follows every
    // adjustment that Box makes.
    return {box.x + Units(ink.x - logical.x), box.y + Units(ink.y - logical.y), Units(ink.width), Units(ink.height)};
}

void CTextLayout::Draw(cairo_t* pContext, double x, double y) const
{
    if (m_bEmpty)
        return;
    PangoRectangle logical;
    pango_layout_get_extents(m_pLayout, nullptr, &logical);
    CTextBox box = Box(x, y);
    // Pango draws with the layout origin at the current point, so subtracting the logical offset
    // puts the logical rectangle's corner at the box corner.
    cairo_move_to(pContext, box.x - Units(logical.x), box.y - Units(logical.y));
    // The layout may have been created on the scratch context or another context, so it is updated
    // to pContext's transformation and font options before drawing.
    pango_cairo_update_layout(pContext, m_pLayout);
    pango_cairo_show_layout(pContext, m_pLayout);
}

} // namespace velk::gdi
