// The "SysHeader32" class procedure: items, their rectangles, the layout answer and the look.
#include "platform/controls/header.h"

#include <algorithm>
#include <vector>

#include "platform/controls/control_look.h"
#include "platform/controls/control_support.h"
#include "platform/controls/standard_classes.h"

namespace velk::platform {

namespace {

struct CHeaderItem {
    std::string strText;
    int nWidth = 0;
    int nFormat = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
};

struct CHeaderState : CWindowExtra {
    std::vector<CHeaderItem> items;
    CFontSlot font;
};

constexpr int kTextPadding = 6;
constexpr int kVerticalPadding = 6;

// WPARAM is unsigned, so a negative index cast to it becomes a very large value and fails this
// test like any index past the end.
bool ValidIndex(const CHeaderState& state, WPARAM nIndex) { return nIndex < state.items.size(); }

// Copies only the fields whose HDI_ bit is set in mask, so HDM_SETITEMW with HDI_WIDTH alone
// changes the width and keeps text, format and lParam; a negative cxy is stored as 0 (for example
// -5 becomes 0).
void Apply(CHeaderItem& item, const HDITEM& hdi)
{
    if (hdi.mask & HDI_TEXT)
        item.strText = TextIn(hdi.pszText);
    if (hdi.mask & HDI_WIDTH)
        item.nWidth = std::max(hdi.cxy, 0);
    if (hdi.mask & HDI_FORMAT)
        item.nFormat = hdi.fmt;
    if (hdi.mask & HDI_LPARAM)
        item.lParam = hdi.lParam;
}

// The reverse of Apply: it writes only the fields that mask asks for, and the text goes through
// TextOut, which is bounded by cchTextMax.
void Fill(const CHeaderItem& item, HDITEM& hdi)
{
    if (hdi.mask & HDI_TEXT)
        TextOut(item.strText, hdi.pszText, hdi.cchTextMax);
    if (hdi.mask & HDI_WIDTH)
        hdi.cxy = item.nWidth;
    if (hdi.mask & HDI_FORMAT)
        hdi.fmt = item.nFormat;
    if (hdi.mask & HDI_LPARAM)
        hdi.lParam = item.lParam;
}

// Items lie side by side from x 0, so an item's left edge is the sum of the widths before it: with
// widths 100, 80 and 60, item 2 spans 180 to 240. Each item takes the full client height. nIndex
// must be valid, because it is not checked here.
CRect ItemRect(HWND hWnd, const CHeaderState& state, std::size_t nIndex)
{
    CRect rcClient;
    CWnd::FromHandle(hWnd)->GetClientRect(&rcClient);
    int nLeft = 0;
    for (std::size_t i = 0; i < nIndex; ++i)
        nLeft += state.items[i].nWidth;
    return {nLeft, 0, nLeft + state.items[nIndex].nWidth, rcClient.bottom};
}

// The height the header's font needs.
int NaturalHeight(HWND hWnd, const CHeaderState& state)
{
    // HDS_HIDDEN gives height 0, so Layout places a header with no height and leaves the caller's
    // rectangle whole.
    if (CWnd::FromHandle(hWnd)->GetStyle() & HDS_HIDDEN)
        return 0;
    CClientDC dc(CWnd::FromHandle(hWnd));
    dc.SelectObject(state.font.hFont);
    // The sample holds an accented capital and a letter with a descender, so the measured height
    // covers both; the padding is added on top.
    return dc.GetTextExtent("Ág").cy + kVerticalPadding;
}

LRESULT Layout(HWND hWnd, const CHeaderState& state, HDLAYOUT* pLayout)
{
    // When any of the three pointers is missing, nothing is written and the answer is FALSE.
    if (!pLayout || !pLayout->prc || !pLayout->pwpos)
        return FALSE;
    RECT& rc = *pLayout->prc;
    // The natural height is clipped to the rectangle's height and is never negative: with a
    // natural height of 21 and a rectangle from top 0 to bottom 15, the header gets 15 and the
    // remainder is empty.
    const int nHeight = std::min(NaturalHeight(hWnd, state), std::max(rc.bottom - rc.top, 0));
    *pLayout->pwpos = WINDOWPOS{
        hWnd, nullptr, rc.left, rc.top, std::max(rc.right - rc.left, 0), nHeight, SWP_NOZORDER | SWP_NOACTIVATE};
    // Moving prc->top down is how the caller learns where the space below the header begins; the
    // list view starts its rows there.
    rc.top += nHeight;
    return TRUE;
}

void Paint(HWND hWnd, const CHeaderState& state)
{
    using namespace velk::look;
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    CPaintDC dc(pWnd);
    CRect rc;
    pWnd->GetClientRect(&rc);
    // The background and a one-pixel line along the bottom edge are drawn first, and the items are
    // drawn over them.
    dc.FillSolidRect(&rc, kHeaderBk);
    dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, kHeaderLine);
    dc.SelectObject(state.font.hFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kHeaderText);
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        const CRect rcItem = ItemRect(hWnd, state, i);
        // Zero-width items have an empty rectangle and draw neither a separator nor text.
        if (rcItem.IsRectEmpty())
            continue;
        // The separator is one pixel wide at the item's right edge. It starts 4 pixels down and
        // stops 5 above the bottom; max keeps its height from going negative in a very short
        // header.
        dc.FillSolidRect(rcItem.right - 1, rcItem.top + 4, 1, std::max(rcItem.Height() - 9, 0), kHeaderLine);
        CRect rcText = rcItem;
        // The text keeps kTextPadding clear on each side and stays off the bottom line.
        rcText.DeflateRect(kTextPadding, 0);
        rcText.bottom -= 1;
        const int nAlign = state.items[i].nFormat & HDF_JUSTIFYMASK;
        // Only HDF_CENTER and HDF_RIGHT change the alignment; any other justification value draws
        // left-aligned.
        const UINT nFormat = nAlign == HDF_CENTER ? DT_CENTER : nAlign == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
        // DT_NOPREFIX shows '&' literally, and DT_END_ELLIPSIS cuts text that is too long for a
        // narrow column.
        dc.DrawText(state.items[i].strText, &rcText,
                    nFormat | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

// The handlers of the messages the header answers itself.
using CHeaderHandler = LRESULT (*)(HWND hWnd, CHeaderState& state, WPARAM wParam, LPARAM lParam);

LRESULT OnGetItemCount(HWND, CHeaderState& state, WPARAM, LPARAM) { return static_cast<LRESULT>(state.items.size()); }

LRESULT OnInsertItem(HWND hWnd, CHeaderState& state, WPARAM wParam, LPARAM lParam)
{
    auto* pItem = reinterpret_cast<HDITEM*>(lParam);
    if (!pItem)
        return -1;
    // A position past the end appends the item. With 3 items and wParam 10, the item goes in at 3
    // and 3 is returned, so the caller learns the index that was actually used.
    const std::size_t nIndex = std::min<std::size_t>(wParam, state.items.size());
    CHeaderItem item;
    // Fields not in the mask keep CHeaderItem's defaults: empty text, width 0, left-aligned string
    // format and lParam 0.
    Apply(item, *pItem);
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(nIndex), item);
    CWnd::FromHandle(hWnd)->Invalidate();
    return static_cast<LRESULT>(nIndex);
}

LRESULT OnDeleteItem(HWND hWnd, CHeaderState& state, WPARAM wParam, LPARAM)
{
    if (!ValidIndex(state, wParam))
        return FALSE;
    // Later items move down one index, so their positions and rectangles shift left by the deleted
    // item's width.
    state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(wParam));
    CWnd::FromHandle(hWnd)->Invalidate();
    return TRUE;
}

LRESULT OnGetItem(HWND, CHeaderState& state, WPARAM wParam, LPARAM lParam)
{
    auto* pItem = reinterpret_cast<HDITEM*>(lParam);
    if (!pItem || !ValidIndex(state, wParam))
        return FALSE;
    Fill(state.items[wParam], *pItem);
    return TRUE;
}

LRESULT OnSetItem(HWND hWnd, CHeaderState& state, WPARAM wParam, LPARAM lParam)
{
    auto* pItem = reinterpret_cast<HDITEM*>(lParam);
    if (!pItem || !ValidIndex(state, wParam))
        return FALSE;
    Apply(state.items[wParam], *pItem);
    CWnd::FromHandle(hWnd)->Invalidate();
    return TRUE;
}

LRESULT OnGetItemRect(HWND hWnd, CHeaderState& state, WPARAM wParam, LPARAM lParam)
{
    if (!lParam || !ValidIndex(state, wParam))
        return FALSE;
    *reinterpret_cast<RECT*>(lParam) = ItemRect(hWnd, state, wParam);
    return TRUE;
}

LRESULT OnLayout(HWND hWnd, CHeaderState& state, WPARAM, LPARAM lParam)
{
    return Layout(hWnd, state, reinterpret_cast<HDLAYOUT*>(lParam));
}

LRESULT OnSetFont(HWND hWnd, CHeaderState& state, WPARAM wParam, LPARAM lParam)
{
    return state.font.Set(hWnd, wParam, lParam);
}

LRESULT OnGetFont(HWND, CHeaderState& state, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(state.font.hFont); }

// The whole client area is painted, so there is nothing to erase.
LRESULT OnEraseBackground(HWND, CHeaderState&, WPARAM, LPARAM) { return TRUE; }

LRESULT OnPaint(HWND hWnd, CHeaderState& state, WPARAM, LPARAM)
{
    Paint(hWnd, state);
    return 0;
}

// One row of the message table. HeaderProc scans the table in order and calls the first handler
// whose message matches.
struct CHeaderRoute {
    UINT message;
    CHeaderHandler pfnHandler;
};

// Every message the header answers itself; the others go to DefWindowProc.
constexpr CHeaderRoute kHeaderRoutes[] = {
    {HDM_GETITEMCOUNT, OnGetItemCount},
    {HDM_INSERTITEMW, OnInsertItem},
    {HDM_DELETEITEM, OnDeleteItem},
    {HDM_GETITEMW, OnGetItem},
    {HDM_SETITEMW, OnSetItem},
    {HDM_GETITEMRECT, OnGetItemRect},
    {HDM_LAYOUT, OnLayout},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont},
    {WM_ERASEBKGND, OnEraseBackground},
    {WM_PAINT, OnPaint},
};

} // namespace

LRESULT HeaderProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is fetched for every message before the lookup, including the ones that go on to
    // DefWindowProc.
    CHeaderState& state = StateOf<CHeaderState>(hWnd);
    for (const CHeaderRoute& route : kHeaderRoutes)
        if (route.message == message)
            return route.pfnHandler(hWnd, state, wParam, lParam);
    return DefWindowProc(hWnd, message, wParam, lParam);
}

} // namespace velk::platform

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // WS_CHILD is always added, so the header is a child of pParentWnd whatever dwStyle says.
    return CreateEx(0, WC_HEADER, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }

int CHeaderCtrl::InsertItem(int nPos, HDITEM* phdi)
{
    // A negative position is refused here with -1. Passed through as WPARAM it would become huge,
    // and the header would clamp it into an append.
    return nPos < 0 ? -1 : static_cast<int>(SendToItem(HDM_INSERTITEMW, nPos, reinterpret_cast<LPARAM>(phdi)));
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const
{
    return SendToItem(HDM_GETITEMW, nPos, reinterpret_cast<LPARAM>(pHeaderItem)) ? TRUE : FALSE;
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const
{
    return SendToItem(HDM_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)) ? TRUE : FALSE;
}

LRESULT CHeaderCtrl::SendToItem(UINT message, int nIndex, LPARAM lParam) const
{
    // Returning 0 without sending makes GetItem and GetItemRect report FALSE for a negative index.
    return nIndex < 0 ? 0 : SendMessage(message, static_cast<WPARAM>(nIndex), lParam);
}

BOOL CHeaderCtrl::Layout(HDLAYOUT* pHeaderLayout)
{
    return SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(pHeaderLayout)) ? TRUE : FALSE;
}
