// Painting a list view: rows, the selection, grid lines and the custom-draw stages offered to the
// parent (NM_CUSTOMDRAW: CDRF_NOTIFYITEMDRAW asks for each row, CDRF_NOTIFYSUBITEMDRAW for each
// cell, CDRF_SKIPDEFAULT leaves a stage to the parent, CDRF_NOTIFYPOSTPAINT asks for the end).
#include "platform/controls/listview_state.h"

#include <algorithm>

#include "platform/controls/control_look.h"

namespace velk::platform {

namespace {

// Horizontal inset on each side of a cell's text, in pixels; the cell background still fills the
// whole cell.
constexpr int kCellPadding = 6;

// Sends one NM_CUSTOMDRAW stage to the parent and copies the text colors back into clrText and
// clrTextBk, so later drawing uses whatever the parent set; a negative item index is reported as
// item 0. Returns the parent's CDRF flags.
LRESULT CustomDraw(HWND hWnd, CDC& dc, DWORD dwStage, const CRect& rc, int nItem, int nSubItem, UINT nItemState,
                   COLORREF& clrText, COLORREF& clrTextBk, LPARAM lItemParam)
{
    NMLVCUSTOMDRAW draw;
    draw.nmcd.dwDrawStage = dwStage;
    draw.nmcd.hdc = &dc;
    draw.nmcd.rc = rc;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(std::max(nItem, 0));
    draw.nmcd.uItemState = nItemState;
    draw.nmcd.lItemlParam = lItemParam;
    draw.clrText = clrText;
    draw.clrTextBk = clrTextBk;
    draw.iSubItem = nSubItem;
    const LRESULT nResult = NotifyParent(hWnd, NM_CUSTOMDRAW, draw.nmcd.hdr);
    clrText = draw.clrText;
    clrTextBk = draw.clrTextBk;
    return nResult;
}

// Maps the column's LVCFMT justification bits to DrawText flags; any value other than center or
// right draws left-aligned.
UINT AlignmentOf(int nFormat)
{
    switch (nFormat & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_CENTER: return DT_CENTER;
    case LVCFMT_RIGHT: return DT_RIGHT;
    default: return DT_LEFT;
    }
}

// Fills only when a real background color is given, since CLR_NONE and CLR_DEFAULT leave the list
// background from PaintList showing. It then draws the column's sub-item text on one line,
// vertically centered, with an ellipsis when too wide; CLR_DEFAULT text falls back to the list's
// text color.
void DrawCell(CDC& dc, const CListViewState& state, int nItem, int nColumn, CRect rcCell, COLORREF clrText,
              COLORREF clrTextBk)
{
    if (clrTextBk != CLR_NONE && clrTextBk != CLR_DEFAULT)
        dc.FillSolidRect(&rcCell, clrTextBk);
    const CListColumn& column = state.columns[static_cast<std::size_t>(nColumn)];
    rcCell.DeflateRect(kCellPadding, 0);
    dc.SetTextColor(clrText == CLR_DEFAULT ? state.crText : clrText);
    dc.DrawText(ItemText(state, nItem, column.nSubItem), &rcCell,
                AlignmentOf(column.nFormat) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Offers the row to the parent when asked, then lays its cells left to right from the row's left
// edge by column width, so a column of width 0 yields an empty cell. The selection color fills
// every cell with full-row select, otherwise only the first column's. A cell the parent skips is
// not drawn but still advances the x position.
void DrawItem(HWND hWnd, CDC& dc, CListViewState& state, int nItem, bool bNotifyItems)
{
    const CListItem& item = state.items[static_cast<std::size_t>(nItem)];
    const bool bSelected = (item.nState & LVIS_SELECTED) != 0;
    const bool bFocusedList = CWnd::GetFocus() && CWnd::GetFocus()->m_hWnd == hWnd;
    const bool bFullRow = (state.dwExStyle & LVS_EX_FULLROWSELECT) != 0;
    const CRect rcRow = ItemBounds(hWnd, state, nItem);
    COLORREF clrText = state.crText;
    COLORREF clrTextBk = state.crTextBk;
    // A light tint of the accent marks the selection, whether or not the list has the focus.
    const COLORREF clrSelection = bFocusedList ? velk::look::kSelectionFocused : velk::look::kSelection;
    const UINT nItemState = (bSelected ? CDIS_SELECTED : 0) | (nItem == state.nFocus ? CDIS_FOCUS : 0);
    LRESULT nItemAnswer = CDRF_DODEFAULT;
    if (bNotifyItems) {
        nItemAnswer =
            CustomDraw(hWnd, dc, CDDS_ITEMPREPAINT, rcRow, nItem, 0, nItemState, clrText, clrTextBk, item.lParam);
        // The parent may destroy the list while handling the notification, and nothing may be
        // drawn after that.
        if ((nItemAnswer & CDRF_SKIPDEFAULT) || !IsWindow(hWnd))
            return;
    }
    int nLeft = rcRow.left;
    for (std::size_t c = 0; c < state.columns.size(); ++c) {
        const CRect rcCell(nLeft, rcRow.top, nLeft + state.columns[c].nWidth, rcRow.bottom);
        nLeft = rcCell.right;
        COLORREF clrCellText = clrText;
        COLORREF clrCellBk = clrTextBk;
        if (bSelected && (bFullRow || c == 0))
            clrCellBk = clrSelection;
        if (nItemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
            const LRESULT nCellAnswer =
                CustomDraw(hWnd, dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, rcCell, nItem, static_cast<int>(c), nItemState,
                           clrCellText, clrCellBk, item.lParam);
            // The parent may remove columns during the sub-item notification, so the loop index
            // must not reach past the remaining ones.
            if (!IsWindow(hWnd) || c >= state.columns.size())
                return;
            if (nCellAnswer & CDRF_SKIPDEFAULT)
                continue;
        }
        DrawCell(dc, state, nItem, static_cast<int>(c), rcCell, clrCellText, clrCellBk);
    }
    // The post-paint stage gets the colors as the parent left them after the item pre-paint stage,
    // not the per-cell ones.
    if (nItemAnswer & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(hWnd, dc, CDDS_ITEMPOSTPAINT, rcRow, nItem, 0, nItemState, clrText, clrTextBk, item.lParam);
}

// On the focused row, or around the rows area while no row has the focus, once the keyboard is in use.
void DrawFocusMark(HWND hWnd, CDC& dc, CListViewState& state)
{
    // No mark while another window has the focus or the UI state hides focus cues.
    if (!CWnd::GetFocus() || CWnd::GetFocus()->m_hWnd != hWnd ||
        ::SendMessage(hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)
        return;
    const CRect rcArea = RowsArea(hWnd, state);
    CRect rcMark = rcArea;
    // A focus index outside the items leaves the mark around the whole rows area; a row mark is
    // clipped to the area's right edge so it stays clear of the scroll bar.
    if (state.nFocus >= 0 && state.nFocus < static_cast<int>(state.items.size())) {
        const CRect rcRow = ItemBounds(hWnd, state, state.nFocus);
        rcMark = CRect(rcRow.left, rcRow.top, std::min(rcRow.right, rcArea.right), rcRow.bottom);
    }
    dc.DrawFocusRect(&rcMark);
}

// Draws a one-pixel line along the bottom of each row from nFirst to nLast-1, as wide as the
// columns or the area, whichever is narrower. It then draws one at each column's right edge, down
// to the last row's bottom. For widths 100, 0 and 50 starting at x 0, vertical lines fall at x 99
// and 149; a zero-width column or one ending past the area gets none.
void DrawGridLines(HWND hWnd, CDC& dc, CListViewState& state, int nFirst, int nLast)
{
    if (!(state.dwExStyle & LVS_EX_GRIDLINES) || nFirst >= nLast)
        return;
    const CRect rcArea = RowsArea(hWnd, state);
    const int nWidth = std::min(ColumnsWidth(state), rcArea.Width());
    const int nBottom = std::min(ItemBounds(hWnd, state, nLast - 1).bottom, rcArea.bottom);
    for (int i = nFirst; i < nLast; ++i)
        dc.FillSolidRect(rcArea.left, ItemBounds(hWnd, state, i).bottom - 1, nWidth, 1, velk::look::kGrid);
    int nLeft = rcArea.left;
    for (const CListColumn& column : state.columns) {
        nLeft += column.nWidth;
        if (column.nWidth > 0 && nLeft <= rcArea.right)
            dc.FillSolidRect(nLeft - 1, rcArea.top, 1, nBottom - rcArea.top, velk::look::kGrid);
    }
}

} // namespace

// Fills the client with the list background, then offers the whole-list pre-paint, the visible
// rows, grid lines, the focus mark and the whole-list post-paint when asked. Any notification may
// destroy the list, so an IsWindow check follows each one before drawing continues.
void PaintList(HWND hWnd, CListViewState& state)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    CPaintDC dc(pWnd);
    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    dc.FillSolidRect(&rcClient, state.crBk);
    COLORREF clrText = state.crText;
    COLORREF clrTextBk = state.crTextBk;
    // The parent may take over painting of the whole list by answering CDRF_SKIPDEFAULT.
    const LRESULT nAnswer = CustomDraw(hWnd, dc, CDDS_PREPAINT, rcClient, 0, 0, 0, clrText, clrTextBk, 0);
    if ((nAnswer & CDRF_SKIPDEFAULT) || !IsWindow(hWnd))
        return;
    const CRect rcArea = RowsArea(hWnd, state);
    dc.SelectObject(state.font.hFont);
    dc.SetBkMode(TRANSPARENT);
    // A top index beyond the items makes the range empty.
    const int nFirst = std::min(state.nTopIndex, static_cast<int>(state.items.size()));
    // The extra row covers the one cut off at the bottom: a 100-pixel area with 18-pixel rows
    // gives 5 + 1 = 6 rows.
    const int nShown = rcArea.Height() / RowHeight(hWnd, state) + 1;
    const int nLast = std::min(static_cast<int>(state.items.size()), nFirst + nShown);
    // Whatever a row leaves under the header or the scroll bar, those children paint over.
    for (int i = nFirst; i < nLast && i < static_cast<int>(state.items.size()); ++i) {
        // Item notifications go out only when the pre-paint answer asked for them.
        DrawItem(hWnd, dc, state, i, (nAnswer & CDRF_NOTIFYITEMDRAW) != 0);
        if (!IsWindow(hWnd))
            return;
    }
    // The end is clamped again because notifications may have removed items; grid lines and the
    // focus mark come after all rows, so no row paints over them.
    DrawGridLines(hWnd, dc, state, nFirst, std::min(nLast, static_cast<int>(state.items.size())));
    DrawFocusMark(hWnd, dc, state);
    if (nAnswer & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(hWnd, dc, CDDS_POSTPAINT, rcClient, 0, 0, 0, clrText, clrTextBk, 0);
}

} // namespace velk::platform
