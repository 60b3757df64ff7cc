// The list view's columns, items, states, colours and geometry messages (LVM_).
#include <algorithm>
#include <utility>

#include "platform/controls/listview_state.h"

namespace velk::platform {

namespace {

// Width for a column inserted without LVCF_WIDTH.
constexpr int kDefaultColumnWidth = 100;

// The WPARAM overload relies on unsigned wrap for negative indices; the int overload refuses them
// explicitly before converting.
bool ValidItem(const CListViewState& state, WPARAM nItem) { return nItem < state.items.size(); }
bool ValidItem(const CListViewState& state, int nItem)
{
    return nItem >= 0 && ValidItem(state, static_cast<WPARAM>(nItem));
}

// Used after the item count changes: the scroll bar is updated first, then the rows are repainted.
void Changed(HWND hWnd, CListViewState& state)
{
    UpdateListScrollBar(hWnd, state);
    InvalidateRows(hWnd, state);
}

// Keeps the header item at the same index in step with the column's text, width and justification.
// It does nothing while the list has no header.
void MirrorColumn(const CListViewState& state, std::size_t nIndex, UINT nMessage)
{
    if (!state.hHeader)
        return;
    const CListColumn& column = state.columns[nIndex];
    std::string strText = column.strText;
    HDITEM item;
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = strText.data();
    item.cxy = column.nWidth;
    item.fmt = (column.nFormat & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    ::SendMessage(state.hHeader, nMessage, nIndex, reinterpret_cast<LPARAM>(&item));
}

// Works like the header's Apply; negative widths and sub-items are stored as 0.
void ApplyColumn(CListColumn& column, const LVCOLUMN& lvc)
{
    if (lvc.mask & LVCF_TEXT)
        column.strText = TextIn(lvc.pszText);
    if (lvc.mask & LVCF_WIDTH)
        column.nWidth = std::max(lvc.cx, 0);
    if (lvc.mask & LVCF_FMT)
        column.nFormat = lvc.fmt;
    if (lvc.mask & LVCF_SUBITEM)
        column.nSubItem = std::max(lvc.iSubItem, 0);
}

LRESULT OnColumn(HWND hWnd, CListViewState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* pColumn = reinterpret_cast<LVCOLUMN*>(lParam);
    // Computed once from wParam for every message; only insert ignores it and clamps instead.
    const bool bValid = wParam < state.columns.size();
    switch (message) {
    case LVM_INSERTCOLUMNW: {
        if (!pColumn)
            return -1;
        // A position past the end appends the column. The default sub-item is the insertion index,
        // so inserting at 2 gives nSubItem 2 unless LVCF_SUBITEM says otherwise.
        const std::size_t nIndex = std::min<std::size_t>(wParam, state.columns.size());
        CListColumn column;
        column.nWidth = kDefaultColumnWidth;
        column.nSubItem = static_cast<int>(nIndex);
        ApplyColumn(column, *pColumn);
        state.columns.insert(state.columns.begin() + static_cast<std::ptrdiff_t>(nIndex), column);
        // The header item is inserted before LayoutList, so the new layout sees the header and the
        // columns in agreement.
        MirrorColumn(state, nIndex, HDM_INSERTITEMW);
        LayoutList(hWnd, state);
        return static_cast<LRESULT>(nIndex);
    }
    case LVM_DELETECOLUMN:
        if (!bValid)
            return FALSE;
        state.columns.erase(state.columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (state.hHeader)
            ::SendMessage(state.hHeader, HDM_DELETEITEM, wParam, 0);
        LayoutList(hWnd, state);
        return TRUE;
    case LVM_GETCOLUMNW: {
        if (!bValid || !pColumn)
            return FALSE;
        const CListColumn& column = state.columns[wParam];
        if (pColumn->mask & LVCF_TEXT)
            TextOut(column.strText, pColumn->pszText, pColumn->cchTextMax);
        if (pColumn->mask & LVCF_WIDTH)
            pColumn->cx = column.nWidth;
        if (pColumn->mask & LVCF_FMT)
            pColumn->fmt = column.nFormat;
        if (pColumn->mask & LVCF_SUBITEM)
            pColumn->iSubItem = column.nSubItem;
        return TRUE;
    }
    case LVM_SETCOLUMNW:
        if (!bValid || !pColumn)
            return FALSE;
        ApplyColumn(state.columns[wParam], *pColumn);
        MirrorColumn(state, wParam, HDM_SETITEMW);
        LayoutList(hWnd, state);
        return TRUE;
    case LVM_GETCOLUMNWIDTH: return bValid ? state.columns[wParam].nWidth : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (!bValid)
            return FALSE;
        // A negative width is stored as 0.
        state.columns[wParam].nWidth = std::max(static_cast<int>(lParam), 0);
        MirrorColumn(state, wParam, HDM_SETITEMW);
        LayoutList(hWnd, state);
        return TRUE;
    }
    default: return 0;
    }
}

// Keeps focus, anchor, mark and pressed row on the same item when rows are inserted or removed.
// Inserting at 2 (nFrom 2, nBy 1) moves a focus of 4 to 5 and leaves 1 alone. Deleting row 2
// (nFrom 3, nBy -1) moves 5 to 4 and turns 2, the deleted row, into -1.
void ShiftIndices(CListViewState& state, int nFrom, int nBy)
{
    for (int* pIndex : {&state.nFocus, &state.nAnchor, &state.nMark, &state.nPressedItem}) {
        if (*pIndex >= nFrom)
            *pIndex += nBy;
        else if (nBy < 0 && *pIndex == nFrom + nBy)
            *pIndex = -1;
    }
}

// nItem must be valid. Text goes into the sub-item's slot, and missing slots before it are filled
// with empty strings. Every other field is applied only when iSubItem is 0.
void ApplyItem(HWND hWnd, CListViewState& state, int nItem, const LVITEM& lvi)
{
    CListItem& item = state.items[static_cast<std::size_t>(nItem)];
    if (lvi.mask & LVIF_TEXT) {
        const std::size_t nSubItem = static_cast<std::size_t>(std::max(lvi.iSubItem, 0));
        if (item.texts.size() <= nSubItem)
            item.texts.resize(nSubItem + 1);
        item.texts[nSubItem] = TextIn(lvi.pszText);
    }
    if (lvi.iSubItem != 0)
        return;
    if (lvi.mask & LVIF_PARAM)
        item.lParam = lvi.lParam;
    if (lvi.mask & LVIF_STATE) {
        if (lvi.stateMask & LVIS_SELECTED) {
            const bool bSelect = (lvi.state & LVIS_SELECTED) != 0;
            // Selecting under LVS_SINGLESEL clears every other row first, through SelectOnly.
            if (bSelect && (CWnd::FromHandle(hWnd)->GetStyle() & LVS_SINGLESEL))
                SelectOnly(hWnd, state, nItem);
            else
                SetItemSelected(hWnd, state, nItem, bSelect);
        }
        // The focus is held in nFocus and not in nState. Clearing it affects only the item that
        // currently has it.
        if (lvi.stateMask & LVIS_FOCUSED) {
            if (lvi.state & LVIS_FOCUSED)
                state.nFocus = nItem;
            else if (state.nFocus == nItem)
                state.nFocus = -1;
        }
    }
}

LRESULT OnItem(HWND hWnd, CListViewState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* pItem = reinterpret_cast<LVITEM*>(lParam);
    switch (message) {
    case LVM_INSERTITEMW: {
        if (!pItem || pItem->iSubItem != 0)
            return -1;
        // The position is clamped, so a negative iItem inserts at 0 and a large one appends.
        const int nIndex = std::clamp(pItem->iItem, 0, static_cast<int>(state.items.size()));
        // The new item starts with one empty text, and its other two fields are 0.
        state.items.insert(state.items.begin() + nIndex, CListItem{{std::string()}, 0, 0});
        // Indices shift before ApplyItem, so a focus the new item sets for itself stays on nIndex
        // and is not shifted too.
        ShiftIndices(state, nIndex, 1);
        ApplyItem(hWnd, state, nIndex, *pItem);
        Changed(hWnd, state);
        return nIndex;
    }
    case LVM_SETITEMW:
        if (!pItem || !ValidItem(state, pItem->iItem) || pItem->iSubItem < 0)
            return FALSE;
        ApplyItem(hWnd, state, pItem->iItem, *pItem);
        // The count is unchanged, so only a repaint is needed and the scroll bar is left alone.
        InvalidateRows(hWnd, state);
        return TRUE;
    case LVM_GETITEMW: {
        if (!pItem || !ValidItem(state, pItem->iItem))
            return FALSE;
        const CListItem& item = state.items[static_cast<std::size_t>(pItem->iItem)];
        if (pItem->mask & LVIF_TEXT)
            TextOut(ItemText(state, pItem->iItem, pItem->iSubItem), pItem->pszText, pItem->cchTextMax);
        if (pItem->mask & LVIF_PARAM)
            pItem->lParam = item.lParam;
        if (pItem->mask & LVIF_STATE)
            pItem->state = (item.nState | (pItem->iItem == state.nFocus ? LVIS_FOCUSED : 0)) & pItem->stateMask;
        return TRUE;
    }
    case LVM_SETITEMTEXTW: {
        if (!pItem || !ValidItem(state, wParam) || pItem->iSubItem < 0)
            return FALSE;
        // The mask is forced to LVIF_TEXT, so a caller's other mask bits cannot change params or
        // states through this message.
        LVITEM text = *pItem;
        text.mask = LVIF_TEXT;
        ApplyItem(hWnd, state, static_cast<int>(wParam), text);
        InvalidateRows(hWnd, state);
        return TRUE;
    }
    case LVM_GETITEMTEXTW:
        if (!pItem || !ValidItem(state, wParam))
            return 0;
        // The answer is the count TextOut reports, which GetItemText uses to decide whether to
        // grow its buffer.
        return TextOut(ItemText(state, static_cast<int>(wParam), pItem->iSubItem), pItem->pszText, pItem->cchTextMax);
    case LVM_DELETEITEM:
        if (!ValidItem(state, wParam))
            return FALSE;
        state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        // nFrom is one past the deleted row, so later indices move down and indices on the deleted
        // row become -1.
        ShiftIndices(state, static_cast<int>(wParam) + 1, -1);
        Changed(hWnd, state);
        return TRUE;
    case LVM_DELETEALLITEMS:
        state.items.clear();
        // All the row indices are reset, and the view returns to the top.
        state.nFocus = state.nAnchor = state.nMark = state.nPressedItem = -1;
        state.nTopIndex = 0;
        Changed(hWnd, state);
        return TRUE;
    default: return 0;
    }
}

int NextItem(const CListViewState& state, int nStart, UINT nFlags)
{
    const int nCount = static_cast<int>(state.items.size());
    const int nStep = (nFlags & LVNI_ABOVE) ? -1 : 1;
    // The walk starts after nStart, or at the first row (the last with LVNI_ABOVE) when nStart is
    // negative. Several flags must all hold. With rows 1 and 3 selected, LVNI_SELECTED yields 1
    // from -1, then 3 from 1, then -1 from 3.
    for (int i = nStart < 0 ? (nStep > 0 ? 0 : nCount - 1) : nStart + nStep; i >= 0 && i < nCount; i += nStep) {
        const bool bSelected = state.items[static_cast<std::size_t>(i)].nState & LVIS_SELECTED;
        if ((nFlags & LVNI_SELECTED) && !bSelected)
            continue;
        if ((nFlags & LVNI_FOCUSED) && i != state.nFocus)
            continue;
        return i;
    }
    return -1;
}

LRESULT OnState(HWND hWnd, CListViewState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_SETITEMSTATE: {
        auto* pItem = reinterpret_cast<LVITEM*>(lParam);
        // wParam is cast back through INT_PTR so that -1 recovers its sign.
        const int nItem = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (!pItem || (nItem != -1 && !ValidItem(state, nItem)))
            return FALSE;
        // Only selection and focus on sub-item 0 are applied. With nItem -1 every row is visited
        // in order, so LVIS_FOCUSED leaves the focus on the last row. Under LVS_SINGLESEL,
        // selecting every row leaves only the last one selected.
        LVITEM change = *pItem;
        change.mask = LVIF_STATE;
        change.iSubItem = 0;
        for (int i = nItem == -1 ? 0 : nItem; i < (nItem == -1 ? static_cast<int>(state.items.size()) : nItem + 1); ++i)
            ApplyItem(hWnd, state, i, change);
        InvalidateRows(hWnd, state);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        if (!ValidItem(state, wParam))
            return 0;
        // lParam is the mask of the states asked for; focus is derived from nFocus, as in
        // LVM_GETITEMW.
        return static_cast<LRESULT>(
            (state.items[wParam].nState | (static_cast<int>(wParam) == state.nFocus ? LVIS_FOCUSED : 0)) &
            static_cast<UINT>(lParam));
    case LVM_GETNEXTITEM:
        return NextItem(state, static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(state.items.begin(), state.items.end(),
                             [](const CListItem& item) { return item.nState & LVIS_SELECTED; });
    case LVM_GETSELECTIONMARK: return state.nMark;
    // Returns the previous mark.
    case LVM_SETSELECTIONMARK: return std::exchange(state.nMark, static_cast<int>(lParam));
    default: return 0;
    }
}

// nColumn must be a valid column index. The left edge moves right by the widths of the columns
// before it.
CRect SubItemRect(HWND hWnd, CListViewState& state, int nItem, int nColumn)
{
    CRect rc = ItemBounds(hWnd, state, nItem);
    for (int c = 0; c < nColumn; ++c)
        rc.left += state.columns[static_cast<std::size_t>(c)].nWidth;
    rc.right = rc.left + state.columns[static_cast<std::size_t>(nColumn)].nWidth;
    return rc;
}

LRESULT OnGeometry(HWND hWnd, CListViewState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_GETITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        if (!pRect || !ValidItem(state, wParam))
            return FALSE;
        // The LVIR_ code arrives in left. LVIR_BOUNDS and any other code get the whole row;
        // LVIR_LABEL gets the first column; LVIR_ICON gets a zero-width rectangle at the first
        // column's left edge.
        const int nCode = pRect->left;
        CRect rc = ItemBounds(hWnd, state, static_cast<int>(wParam));
        if ((nCode == LVIR_LABEL || nCode == LVIR_ICON) && !state.columns.empty())
            rc = SubItemRect(hWnd, state, static_cast<int>(wParam), 0);
        if (nCode == LVIR_ICON)
            rc.right = rc.left;
        *pRect = rc;
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        // The sub-item index arrives in top and must name an existing column.
        if (!pRect || !ValidItem(state, wParam) || pRect->top < 0 ||
            pRect->top >= static_cast<int>(state.columns.size()))
            return FALSE;
        *pRect = SubItemRect(hWnd, state, static_cast<int>(wParam), pRect->top);
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* pInfo = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!pInfo)
            return -1;
        int nColumn = -1;
        pInfo->iItem = HitItem(hWnd, state, pInfo->pt, &nColumn);
        // iSubItem is the column's nSubItem, not its position, so reordered columns still report
        // their data slot.
        pInfo->iSubItem = nColumn >= 0 ? state.columns[static_cast<std::size_t>(nColumn)].nSubItem : 0;
        const CRect rcArea = RowsArea(hWnd, state);
        // A hit row gives LVHT_ONITEMLABEL. No column with x at or past 0 gives LVHT_TORIGHT.
        // Otherwise a point at or below the rows' top gives LVHT_BELOW, for example inside a
        // column but past the last row.
        pInfo->flags = pInfo->iItem >= 0                 ? LVHT_ONITEMLABEL
                       : nColumn < 0 && pInfo->pt.x >= 0 ? LVHT_TORIGHT
                       : pInfo->pt.y >= rcArea.top       ? LVHT_NOWHERE | LVHT_BELOW
                                                         : LVHT_NOWHERE;
        return pInfo->iItem;
    }
    case LVM_ENSUREVISIBLE:
        EnsureItemVisible(hWnd, state, static_cast<int>(wParam), lParam ? RowCut::Visible : RowCut::Hidden);
        return TRUE;
    case LVM_GETTOPINDEX: return state.nTopIndex;
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(hWnd, state);
    case LVM_SCROLL:
        // lParam is a pixel distance turned into whole rows, truncated toward zero: with 20-pixel
        // rows, 50 scrolls 2 rows and 15 scrolls none.
        ScrollListTo(hWnd, state, state.nTopIndex + static_cast<int>(lParam) / RowHeight(hWnd, state));
        return TRUE;
    default: return 0;
    }
}

LRESULT OnLook(HWND hWnd, CListViewState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each colour setter repaints without erasing and returns TRUE.
    auto set = [&](COLORREF& clr) {
        clr = static_cast<COLORREF>(lParam);
        CWnd::FromHandle(hWnd)->Invalidate(FALSE);
        return TRUE;
    };
    switch (message) {
    case LVM_SETTEXTCOLOR: return set(state.crText);
    case LVM_GETTEXTCOLOR: return state.crText;
    case LVM_SETBKCOLOR: return set(state.crBk);
    case LVM_GETBKCOLOR: return state.crBk;
    case LVM_SETTEXTBKCOLOR: return set(state.crTextBk);
    case LVM_GETTEXTBKCOLOR: return state.crTextBk;
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(state.hHeader);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return state.dwExStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // wParam 0 means every bit. With an old style of 0x21, a mask of 0x1 and a new value of 0,
        // the result is 0x20. The old style is returned.
        const DWORD dwMask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        const DWORD dwOld = state.dwExStyle;
        state.dwExStyle = (dwOld & ~dwMask) | (static_cast<DWORD>(lParam) & dwMask);
        LayoutList(hWnd, state);
        return dwOld;
    }
    default: return 0;
    }
}

} // namespace

// Only the LVIS_SELECTED bit changes, and nothing is repainted; every caller shown here
// invalidates the rows afterwards.
void SetItemSelected(HWND, CListViewState& state, int nItem, bool bSelected)
{
    UINT& nState = state.items[static_cast<std::size_t>(nItem)].nState;
    nState = bSelected ? (nState | LVIS_SELECTED) : (nState & ~LVIS_SELECTED);
}

void SelectOnly(HWND hWnd, CListViewState& state, int nItem)
{
    SelectRange(hWnd, state, nItem, nItem, OtherRows::Deselect);
}

void ClearSelection(HWND hWnd, CListViewState& state)
{
    for (int i = 0; i < static_cast<int>(state.items.size()); ++i)
        SetItemSelected(hWnd, state, i, false);
    InvalidateRows(hWnd, state);
}

// The ends may come in either order: 5 and 2 select rows 2 to 5. OtherRows::Deselect clears every
// row outside the range, and any other value leaves those rows as they were.
void SelectRange(HWND hWnd, CListViewState& state, int nFrom, int nTo, OtherRows others)
{
    const int nLow = std::min(nFrom, nTo);
    const int nHigh = std::max(nFrom, nTo);
    for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
        const bool bInside = nLow <= i && i <= nHigh;
        if (bInside || others == OtherRows::Deselect)
            SetItemSelected(hWnd, state, i, bInside);
    }
    InvalidateRows(hWnd, state);
}

// Returns true and sets nResult for every column, item, state, geometry and look message; for any
// other message it returns false and leaves nResult untouched for the caller.
bool HandleListData(HWND hWnd, CListViewState& state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (message) {
    case LVM_INSERTCOLUMNW:
    case LVM_DELETECOLUMN:
    case LVM_GETCOLUMNW:
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH: nResult = OnColumn(hWnd, state, message, wParam, lParam); return true;
    case LVM_INSERTITEMW:
    case LVM_SETITEMW:
    case LVM_GETITEMW:
    case LVM_SETITEMTEXTW:
    case LVM_GETITEMTEXTW:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS: nResult = OnItem(hWnd, state, message, wParam, lParam); return true;
    case LVM_GETITEMCOUNT: nResult = static_cast<LRESULT>(state.items.size()); return true;
    case LVM_SETITEMSTATE:
    case LVM_GETITEMSTATE:
    case LVM_GETNEXTITEM:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETSELECTIONMARK:
    case LVM_SETSELECTIONMARK: nResult = OnState(hWnd, state, message, wParam, lParam); return true;
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT:
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
    case LVM_ENSUREVISIBLE:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_SCROLL: nResult = OnGeometry(hWnd, state, message, wParam, lParam); return true;
    case LVM_SETTEXTCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_SETBKCOLOR:
    case LVM_GETBKCOLOR:
    case LVM_SETTEXTBKCOLOR:
    case LVM_GETTEXTBKCOLOR:
    case LVM_GETHEADER:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_SETEXTENDEDLISTVIEWSTYLE: nResult = OnLook(hWnd, state, message, wParam, lParam); return true;
    default: return false;
    }
}

} // namespace velk::platform
