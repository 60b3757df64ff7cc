// The drawn headers' dividers, item texts and hover tracking.
#include "controls/header_decor.h"

#include <vector>

namespace {

// Up to 256 characters of UTF-8.
constexpr int kItemTextBytes = 256 * 4;
// Item text starts this many pixels below the item's top.
constexpr int kTextTop = 3;
constexpr DWORD kHoverTime = 1;

// The pointer's messages the decor follows, before the header's own handling.
struct CDecorForward {
    UINT message;
    void (CHeaderDecor::*pfnHandler)(CWnd* pHeader);
};
// WindowProc walks this table and runs the handler of each entry whose message matches, before the
// header's own handling.
constexpr CDecorForward kDecorForwards[] = {
    {WM_MOUSEMOVE, &CHeaderDecor::OnMouseMove},
    {WM_MOUSELEAVE, &CHeaderDecor::OnMouseLeave},
};

} // namespace

void CHeaderDecor::SetDividerImage(const std::string& strPath)
{
    // A new image replaces any earlier one, and its size is cached for drawing.
    m_pDivider = std::make_unique<Image>(strPath);
    m_nDividerWidth = m_pDivider->GetWidth();
    m_nDividerHeight = m_pDivider->GetHeight();
}

void CHeaderDecor::OnMouseMove(CWnd* pHeader)
{
    if (m_bHover)
        return;
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = pHeader->GetSafeHwnd();
    track.dwHoverTime = kHoverTime;
    // The flag is set only when the tracking request succeeds, so a failed one is retried on the
    // next move.
    m_bHover = _TrackMouseEvent(&track) != FALSE;
}

void CHeaderDecor::OnMouseLeave(CWnd* pHeader)
{
    m_bHover = false;
    // The repaint drops the hover look.
    pHeader->Invalidate(TRUE);
}

void CHeaderDecor::DrawItems(const CHeaderCtrl& header, const CBasicPropertyFrame& frame, Graphics& graphics,
                             int nDividerTop) const
{
    const SolidBrush brush(frame.GetTextColor());
    StringFormat format;
    format.SetAlignment(StringAlignment::Center);
    format.SetLineAlignment(StringAlignment::Center);
    const int nCount = header.GetItemCount();
    for (int i = 0; i < nCount; ++i) {
        // A fresh zero-filled buffer of 1024 bytes is used for each item.
        std::vector<char> text(kItemTextBytes, '\0');
        HDITEM item;
        item.mask = HDI_TEXT;
        item.pszText = text.data();
        item.cchTextMax = kItemTextBytes;
        CRect rcItem;
        // The first item that cannot be read stops the loop, and later items stay undrawn.
        if (!header.GetItem(i, &item) || !header.GetItemRect(i, &rcItem))
            return;
        // Zero-width items get neither a divider nor text.
        if (rcItem.right == rcItem.left)
            continue;
        if (m_pDivider)
            graphics.DrawImage(*m_pDivider, rcItem.right - m_nScrollOffset, rcItem.top + nDividerTop);
        // The text is centred in the item's rectangle below kTextTop, shifted by the same offset
        // as the divider.
        const RectF rcText{static_cast<float>(rcItem.left - m_nScrollOffset), static_cast<float>(rcItem.top + kTextTop),
                           static_cast<float>(rcItem.Width()), static_cast<float>(rcItem.Height() - kTextTop)};
        graphics.DrawString(text.data(), frame.GetTextFont(), rcText, &format, brush);
    }
}

LRESULT CDecoratedHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const CDecorForward& forward : kDecorForwards)
        if (forward.message == message)
            (m_decor.*forward.pfnHandler)(this);
    // The header always gets the message after the decor has seen it.
    return CBasicHeaderCtrl::WindowProc(message, wParam, lParam);
}
