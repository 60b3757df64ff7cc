// Device contexts, memory bitmaps, block copies, solid brushes and system colours over cairo.
#include "platform/draw/gdi_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/draw/text_layout.h"

namespace velk::gdi {

namespace {

// Scales each 0–255 channel of the COLORREF to cairo's 0–1 range; alpha stays opaque.
void SetSourceColor(cairo_t* pContext, COLORREF clr)
{
    cairo_set_source_rgb(pContext, GetRValue(clr) / 255.0, GetGValue(clr) / 255.0, GetBValue(clr) / 255.0);
}

// The device scale used for each new opaque surface; SetDeviceScale keeps it within 1 to
// kMaxDeviceScale.
int g_nDeviceScale = 1;

// Logical bounds of a surface. For example, a 200x100 device surface made at scale 2 gives the
// rectangle (0, 0, 100, 50).
CRect SurfaceBounds(cairo_surface_t* pSurface)
{
    const int nScale = SurfaceScale(pSurface);
    return {0, 0, cairo_image_surface_get_width(pSurface) / nScale, cairo_image_surface_get_height(pSurface) / nScale};
}

} // namespace

// Values below 1 become 1 and values above kMaxDeviceScale become kMaxDeviceScale. Surfaces that
// already exist keep the scale they were made with.
void SetDeviceScale(int nScale) { g_nDeviceScale = std::clamp(nScale, 1, kMaxDeviceScale); }

int DeviceScale() { return g_nDeviceScale; }

// Reads only the horizontal device scale, rounded to a whole number and never below 1, so it can
// be used as a divisor.
int SurfaceScale(cairo_surface_t* pSurface)
{
    double fScaleX = 1, fScaleY = 1;
    cairo_surface_get_device_scale(pSurface, &fScaleX, &fScaleY);
    return std::max(static_cast<int>(std::lround(fScaleX)), 1);
}

// Both sides must lie in 0 to kMaxSurfaceSide, and the area must fit kMaxSurfacePixels. The area
// is multiplied in long long so that two large sides cannot overflow int.
bool IsAllowedSurfaceSize(int nWidth, int nHeight)
{
    return nWidth >= 0 && nHeight >= 0 && nWidth <= kMaxSurfaceSide && nHeight <= kMaxSurfaceSide &&
           static_cast<long long>(nWidth) * nHeight <= kMaxSurfacePixels;
}

cairo_surface_t* CreateOpaqueSurface(int nWidth, int nHeight)
{
    const int nScale = g_nDeviceScale;
    // The logical size is checked first, so the multiplication by the scale (at most 16384 * 4)
    // cannot overflow. The scaled size is then checked too. For example, 5000x5000 passes at scale
    // 1 but fails at scale 2, because 10000 * 10000 is more than 1 << 26.
    if (!IsAllowedSurfaceSize(nWidth, nHeight) || !IsAllowedSurfaceSize(nWidth * nScale, nHeight * nScale))
        return nullptr;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, nWidth * nScale, nHeight * nScale);
    if (cairo_surface_status(pSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pSurface);
        return nullptr;
    }
    // With this device scale, later drawing uses logical coordinates while cairo writes nScale
    // device pixels per logical pixel.
    cairo_surface_set_device_scale(pSurface, nScale, nScale);
    return pSurface;
}

// Marks the DC as a window DC (bMemory false), so SelectObject with a bitmap refuses it.
void InitTargetDC(CDC& dc, cairo_surface_t* pSurface, POINT ptOrigin, const CRegion& clip)
{
    CDC::CState& state = *dc.GetState();
    state.SetSurface(pSurface);
    state.ptOrigin = ptOrigin;
    state.clip = clip;
    state.bMemory = false;
}

} // namespace velk::gdi

using velk::gdi::CRegion;

CBitmap::CState::~CState() { cairo_surface_destroy(pSurface); }

CDC::CState::~CState() { cairo_surface_destroy(pSurface); }

// The new surface is referenced before the old one is released. This keeps a surface alive when it
// is set again on the same DC.
void CDC::CState::SetSurface(cairo_surface_t* pNew)
{
    if (pNew)
        cairo_surface_reference(pNew);
    cairo_surface_destroy(pSurface);
    pSurface = pNew;
}

// Starts from the surface's logical bounds and narrows them to the clip when there is one.
CRegion CDC::CState::VisibleArea() const
{
    if (!pSurface)
        return {};
    CRegion area(velk::gdi::SurfaceBounds(pSurface));
    if (clip)
        area.Intersect(*clip);
    return area;
}

cairo_t* CDC::CState::CreateContext() const
{
    if (!pSurface)
        return nullptr;
    cairo_t* pContext = cairo_create(pSurface);
    // The clip is in surface coordinates, so it is applied before the origin translation and does
    // not move with ptOrigin.
    if (clip) {
        for (const CRect& rc : clip->Rects())
            cairo_rectangle(pContext, rc.left, rc.top, rc.Width(), rc.Height());
        cairo_clip(pContext);
    }
    // After this, the DC's (0, 0) falls at ptOrigin on the surface.
    cairo_translate(pContext, ptOrigin.x, ptOrigin.y);
    return pContext;
}

CDC::CDC() : m_pState(std::make_unique<CState>()) { }
CDC::~CDC() = default;

// The DC argument is ignored. The fresh state drops any surface, font and clip, and it accepts
// bitmaps through SelectObject.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    m_pState = std::make_unique<CState>();
    m_pState->bMemory = true;
    return TRUE;
}

// Resets the DC to a fresh, non-memory state with no surface, so bitmap selection fails until
// CreateCompatibleDC is called again.
BOOL CDC::DeleteDC()
{
    m_pState = std::make_unique<CState>();
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!pBitmap || !m_pState->bMemory)
        return nullptr;
    // Before any bitmap is selected, the DC reports its own empty defaultBitmap. A caller can hand
    // that back to deselect its bitmap.
    CBitmap* pOld = m_pState->pBitmap ? m_pState->pBitmap : &m_pState->defaultBitmap;
    // Selecting defaultBitmap is stored as null. A bitmap with no state, or with a zero size,
    // leaves the DC without a surface.
    m_pState->pBitmap = pBitmap == &m_pState->defaultBitmap ? nullptr : pBitmap;
    CBitmap::CState* pBitmapState = pBitmap->GetState();
    m_pState->SetSurface(pBitmapState ? pBitmapState->pSurface : nullptr);
    return pOld;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    CFont* pOld = m_pState->pFont;
    m_pState->pFont = pFont;
    return pOld;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (dwRop != SRCCOPY || !pSrcDC || !pSrcDC->m_pState->pSurface || nWidth <= 0 || nHeight <= 0)
        return FALSE;
    cairo_t* pContext = m_pState->CreateContext();
    if (!pContext)
        return FALSE;
    const CState& src = *pSrcDC->m_pState;
    // Only pixels that exist on the source are copied; the rest of the target stays as it was.
    CRect rcSource(src.ptOrigin.x + xSrc, src.ptOrigin.y + ySrc, src.ptOrigin.x + xSrc + nWidth,
                   src.ptOrigin.y + ySrc + nHeight);
    // rcCopy is in source surface coordinates, clipped to the source's logical bounds. For
    // example, with a 100x100 source, xSrc 90 and width 20, rcSource.left is 90 and rcCopy.right
    // is 100.
    CRect rcCopy = CRect::Intersection(rcSource, velk::gdi::SurfaceBounds(src.pSurface));
    cairo_surface_t* pSource = cairo_surface_reference(src.pSurface);
    if (src.pSurface == m_pState->pSurface) {
        // A surface cannot be its own source: copy the block aside first.
        cairo_surface_t* pCopy = velk::gdi::CreateOpaqueSurface(rcCopy.Width(), rcCopy.Height());
        if (pCopy) {
            cairo_t* pCopyContext = cairo_create(pCopy);
            cairo_set_source_surface(pCopyContext, pSource, -rcCopy.left, -rcCopy.top);
            cairo_paint(pCopyContext);
            cairo_destroy(pCopyContext);
            const int nScale = velk::gdi::SurfaceScale(pCopy);
            // The offset gives the copy the same logical coordinates as the source block. For
            // example, with rcCopy.left at 10 and scale 2, the offset is -20, so logical x 10 maps
            // to device pixel 0, and the same dx and dy work below.
            cairo_surface_set_device_offset(pCopy, -rcCopy.left * nScale, -rcCopy.top * nScale);
        }
        cairo_surface_destroy(pSource);
        pSource = pCopy;
    }
    // SOURCE replaces the target pixels instead of blending them. Only the part of rcCopy shifted
    // by (dx, dy) is filled, so the target outside it stays as it was.
    if (pSource && !rcCopy.IsRectEmpty()) {
        const int dx = x - rcSource.left;
        const int dy = y - rcSource.top;
        cairo_set_operator(pContext, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(pContext, pSource, dx, dy);
        cairo_rectangle(pContext, rcCopy.left + dx, rcCopy.top + dy, rcCopy.Width(), rcCopy.Height());
        cairo_fill(pContext);
    }
    cairo_surface_destroy(pSource);
    cairo_destroy(pContext);
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (lpRect)
        FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clr);
}

// The background colour is set even when the size is empty and nothing is drawn.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // As on the desktop platform, the fill colour becomes the background colour.
    m_pState->crBk = clr;
    if (cx <= 0 || cy <= 0)
        return;
    cairo_t* pContext = m_pState->CreateContext();
    if (!pContext)
        return;
    velk::gdi::SetSourceColor(pContext, clr);
    cairo_rectangle(pContext, x, y, cx, cy);
    cairo_fill(pContext);
    cairo_destroy(pContext);
}

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    if (!lpRect || lpRect->right - lpRect->left < 2 || lpRect->bottom - lpRect->top < 2)
        return;
    cairo_t* pContext = m_pState->CreateContext();
    if (!pContext)
        return;
    const CRect rc(*lpRect);
    // Only pixels whose x + y is even are marked. This gives the alternating dots, and the pattern
    // stays aligned across different rectangles.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            cairo_rectangle(pContext, x, y, 1, 1);
    };
    for (int x = rc.left; x < rc.right; ++x) {
        dot(x, rc.top);
        dot(x, rc.bottom - 1);
    }
    for (int y = rc.top + 1; y < rc.bottom - 1; ++y) {
        dot(rc.left, y);
        dot(rc.right - 1, y);
    }
    // DIFFERENCE against white turns each marked pixel into 255 minus its value, so a second call
    // on the same rectangle restores it.
    cairo_set_operator(pContext, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(pContext, 1, 1, 1);
    cairo_fill(pContext);
    cairo_destroy(pContext);
}

int CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (!lpRect || !pBrush || !pBrush->GetSafeHandle())
        return 0;
    // FillSolidRect overwrites the background colour, so the background colour is saved here and
    // put back after the fill.
    COLORREF crBk = m_pState->crBk;
    FillSolidRect(lpRect, pBrush->GetColor());
    m_pState->crBk = crBk;
    return 1;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const CState& state = *m_pState;
    if (!state.pSurface)
        return CLR_INVALID;
    POINT pt{state.ptOrigin.x + x, state.ptOrigin.y + y};
    if (!velk::gdi::SurfaceBounds(state.pSurface).PtInRect(pt) || (state.clip && !state.clip->Contains(pt)))
        return CLR_INVALID;
    cairo_surface_flush(state.pSurface);
    // A scaled surface answers with the top-left device pixel of the logical one.
    const int nScale = velk::gdi::SurfaceScale(state.pSurface);
    // Moves from the logical pixel to its top-left device pixel. For example, logical (3, 5) at
    // scale 2 reads device pixel (6, 10).
    pt = {pt.x * nScale, pt.y * nScale};
    const unsigned char* pRow = cairo_image_surface_get_data(state.pSurface) +
                                static_cast<std::ptrdiff_t>(pt.y) * cairo_image_surface_get_stride(state.pSurface);
    std::uint32_t nPixel;
    std::memcpy(&nPixel, pRow + static_cast<std::ptrdiff_t>(pt.x) * 4, sizeof nPixel);
    // A cairo RGB24 pixel is a native 32-bit word with red in bits 16–23. The channels are
    // repacked here into COLORREF order.
    return RGB((nPixel >> 16) & 0xFF, (nPixel >> 8) & 0xFF, nPixel & 0xFF);
}

// Returns the colour actually read back, which is CLR_INVALID when the pixel lies outside the
// surface or the clip. As with FillSolidRect, this also sets the background colour.
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    FillSolidRect(x, y, 1, 1, crColor);
    return GetPixel(x, y);
}

COLORREF CDC::SetTextColor(COLORREF crColor) { return std::exchange(m_pState->crText, crColor); }
COLORREF CDC::GetTextColor() const { return m_pState->crText; }
COLORREF CDC::SetBkColor(COLORREF crColor) { return std::exchange(m_pState->crBk, crColor); }
int CDC::SetBkMode(int nBkMode) { return std::exchange(m_pState->nBkMode, nBkMode); }
namespace {

// Maps DT_ flags onto the layout spec. If both DT_CENTER and DT_RIGHT are given, DT_CENTER wins.
// Word wrapping is turned off whenever DT_SINGLELINE is set.
velk::gdi::CTextSpec DrawTextSpec(const std::string& strText, const CFont* pFont, const RECT& rc, UINT nFormat)
{
    velk::gdi::CTextSpec text;
    text.strText = strText;
    text.pFont = velk::gdi::FontDescriptionOf(pFont);
    text.dWidth = rc.right - rc.left;
    text.nHorizontal = (nFormat & DT_CENTER) ? 1 : (nFormat & DT_RIGHT) ? 2 : 0;
    text.bWrap = (nFormat & DT_WORDBREAK) && !(nFormat & DT_SINGLELINE);
    // Vertical placement and a height bound apply only to single-line text. Multi-line text always
    // starts at the top.
    if (nFormat & DT_SINGLELINE) {
        text.dHeight = rc.bottom - rc.top;
        text.nVertical = (nFormat & DT_VCENTER) ? 1 : (nFormat & DT_BOTTOM) ? 2 : 0;
    }
    if (nFormat & DT_END_ELLIPSIS) {
        text.trim = velk::gdi::TextTrim::Character;
        text.bEllipsis = true;
    }
    return text;
}

} // namespace

int CDC::DrawText(const std::string& strText, LPRECT lpRect, UINT nFormat)
{
    if (!lpRect)
        return 0;
    // DT_CALCRECT only measures, so no context is created and nothing is drawn.
    cairo_t* pContext = (nFormat & DT_CALCRECT) ? nullptr : m_pState->CreateContext();
    velk::gdi::CTextLayout layout(pContext, DrawTextSpec(strText, m_pState->pFont, *lpRect, nFormat));
    velk::gdi::CTextBox box = layout.Box(lpRect->left, lpRect->top);
    if (nFormat & DT_CALCRECT) {
        // The rectangle grows or shrinks to the text box, rounded up. For example, a box width of
        // 40.2 gives right = left + 41.
        lpRect->right = lpRect->left + static_cast<int>(std::ceil(box.width));
        lpRect->bottom = lpRect->top + static_cast<int>(std::ceil(box.height));
        return static_cast<int>(std::ceil(box.height));
    }
    if (!pContext)
        return static_cast<int>(std::ceil(box.height));
    if (!(nFormat & DT_NOCLIP)) {
        cairo_rectangle(pContext, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                        lpRect->bottom - lpRect->top);
        cairo_clip(pContext);
    }
    // In OPAQUE mode only the text's box is filled with the background colour, not the whole
    // rectangle.
    if (m_pState->nBkMode == OPAQUE) {
        velk::gdi::SetSourceColor(pContext, m_pState->crBk);
        cairo_rectangle(pContext, box.x, box.y, box.width, box.height);
        cairo_fill(pContext);
    }
    velk::gdi::SetSourceColor(pContext, m_pState->crText);
    layout.Draw(pContext, lpRect->left, lpRect->top);
    cairo_destroy(pContext);
    return static_cast<int>(std::ceil(box.height));
}

// Measures the text on a single line with no width limit, using the selected font or the default
// font.
CSize CDC::GetTextExtent(const std::string& strText) const
{
    velk::gdi::CTextSpec text;
    text.strText = strText;
    text.pFont = velk::gdi::FontDescriptionOf(m_pState->pFont);
    text.bWrap = false;
    velk::gdi::CTextLayout layout(nullptr, text);
    velk::gdi::CTextBox box = layout.Box(0, 0);
    return {static_cast<int>(std::ceil(box.width)), static_cast<int>(std::ceil(box.height))};
}

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

// The DC is ignored, and negative sizes count as 0. A zero width or height gives a valid bitmap
// with no surface, which draws nothing when selected. The previous bitmap is dropped even when the
// call fails.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    m_pState.reset();
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    if (!velk::gdi::IsAllowedSurfaceSize(nWidth, nHeight))
        return FALSE;
    auto pState = std::make_unique<CState>();
    if (nWidth > 0 && nHeight > 0) {
        pState->pSurface = velk::gdi::CreateOpaqueSurface(nWidth, nHeight);
        if (!pState->pSurface)
            return FALSE;
    }
    m_pState = std::move(pState);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    if (!m_pState || !pBitMap)
        return 0;
    *pBitMap = BITMAP{};
    if (m_pState->pSurface) {
        const int nScale = velk::gdi::SurfaceScale(m_pState->pSurface);
        pBitMap->bmWidth = cairo_image_surface_get_width(m_pState->pSurface) / nScale;
        pBitMap->bmHeight = cairo_image_surface_get_height(m_pState->pSurface) / nScale;
        // The stride is the byte count of one device row, so at scale 2 it covers twice the
        // logical width.
        pBitMap->bmWidthBytes = cairo_image_surface_get_stride(m_pState->pSurface);
    }
    return static_cast<int>(sizeof(BITMAP));
}

BOOL CBitmap::DeleteObject()
{
    BOOL bHad = m_pState != nullptr;
    m_pState.reset();
    return bHad;
}

HBITMAP CBitmap::GetSafeHandle() const { return m_pState ? const_cast<CBitmap*>(this) : nullptr; }

CBrush::CBrush() = default;
CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
CBrush::~CBrush() = default;

// The high byte of the colour is masked off, so CLR_INVALID becomes white (0xFFFFFF).
BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_crColor = crColor & 0xFFFFFF;
    m_bCreated = true;
    return TRUE;
}

// Returns TRUE only if the brush had been created. The colour stays stored.
BOOL CBrush::DeleteObject() { return std::exchange(m_bCreated, false); }

HBRUSH CBrush::GetSafeHandle() const { return m_bCreated ? const_cast<CBrush*>(this) : nullptr; }

// Indexes not listed here, including COLOR_WINDOWTEXT, COLOR_BTNTEXT and COLOR_INFOTEXT, fall to
// black.
COLORREF GetSysColor(int nIndex)
{
    switch (nIndex) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(192, 191, 188);
    case COLOR_HIGHLIGHT: return RGB(53, 132, 228);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(146, 146, 146);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    default: return RGB(0, 0, 0);
    }
}

// There is one lazily created brush per index in 0 to 31, and the brushes live for the whole
// process. Indexes outside that range return null.
HBRUSH GetSysColorBrush(int nIndex)
{
    static std::array<CBrush, 32> brushes;
    if (nIndex < 0 || nIndex >= static_cast<int>(brushes.size()))
        return nullptr;
    CBrush& brush = brushes[static_cast<std::size_t>(nIndex)];
    // A brush is created the first time its index is asked for. Later calls return the same brush.
    if (!brush.GetSafeHandle())
        brush.CreateSolidBrush(GetSysColor(nIndex));
    return &brush;
}
