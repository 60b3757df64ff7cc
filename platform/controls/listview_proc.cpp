// The "SysListView32" class procedure: creation with the header, layout and scrolling, the mouse
// and the keyboard, and the notifications to the parent.
#include "platform/controls/listview.h"

#include <algorithm>

#include "platform/controls/listview_state.h"
#include "platform/controls/standard_classes.h"

namespace velk::platform {

namespace {

// Rows scrolled for one full wheel notch of WHEEL_DELTA.
constexpr int kWheelRows = 3;

// The header is created hidden unless the list is in report view without LVS_NOCOLUMNHEADER; it
// exists either way, so LayoutList can ask it for its place.
void OnCreate(HWND hWnd, CListViewState& state)
{
    const DWORD dwStyle = CWnd::FromHandle(hWnd)->GetStyle();
    const DWORD dwHeaderStyle =
        WS_CHILD | WS_VISIBLE | HDS_HORZ |
        ((dwStyle & LVS_NOCOLUMNHEADER) || (dwStyle & LVS_TYPEMASK) != LVS_REPORT ? HDS_HIDDEN : 0);
    state.hHeader = ::CreateWindowEx(0, WC_HEADER, "", dwHeaderStyle, 0, 0, 0, 0, hWnd, 0);
    LayoutList(hWnd, state);
}

// Sends an NMITEMACTIVATE with the item, sub-item, point and key flags; used for NM_CLICK,
// NM_DBLCLK and NM_RCLICK.
void Notify(HWND hWnd, UINT nCode, int nItem, int nSubItem, POINT pt, UINT nKeys)
{
    NMITEMACTIVATE activate;
    activate.iItem = nItem;
    activate.iSubItem = nSubItem;
    activate.ptAction = pt;
    activate.uKeyFlags = nKeys;
    NotifyParent(hWnd, nCode, activate.hdr);
}

// A click on a row: alone, toggled with Ctrl, a range from the anchor with Shift; on no row the
// selection goes (unless Ctrl is held).
void SelectByClick(HWND hWnd, CListViewState& state, int nItem, WPARAM nKeys)
{
    // A single-selection list treats every click as a plain one and ignores Shift and Ctrl.
    const bool bSingle = (CWnd::FromHandle(hWnd)->GetStyle() & LVS_SINGLESEL) != 0;
    if (nItem < 0) {
        if (!(nKeys & MK_CONTROL))
            ClearSelection(hWnd, state);
        return;
    }
    if (bSingle || !(nKeys & (MK_SHIFT | MK_CONTROL))) {
        SelectOnly(hWnd, state, nItem);
        state.nAnchor = nItem;
    } else if (nKeys & MK_SHIFT) {
        // With no anchor yet, the clicked row becomes the anchor, so the range is that one row.
        if (state.nAnchor < 0)
            state.nAnchor = nItem;
        // Ctrl with Shift adds the range to the existing selection, while Shift alone leaves only
        // the range selected. The anchor stays put, so further Shift clicks extend from the same
        // row.
        SelectRange(hWnd, state, state.nAnchor, nItem, (nKeys & MK_CONTROL) ? OtherRows::Keep : OtherRows::Deselect);
    } else {
        const bool bSelected = state.items[static_cast<std::size_t>(nItem)].nState & LVIS_SELECTED;
        SetItemSelected(hWnd, state, nItem, !bSelected);
        state.nAnchor = nItem;
    }
    // Focus and mark follow the clicked row in every case that reaches here.
    state.nFocus = state.nMark = nItem;
    EnsureItemVisible(hWnd, state, nItem, RowCut::Hidden);
}

// Returns the item at the point and passes its sub-item back through nSubItem; a point beyond the
// columns reports sub-item 0. nSubItem is set even when the item is dropped for lying outside the
// first column.
int PressedItem(HWND hWnd, CListViewState& state, POINT pt, int& nSubItem)
{
    int nColumn = -1;
    const int nItem = HitItem(hWnd, state, pt, &nColumn);
    nSubItem = nColumn >= 0 ? state.columns[static_cast<std::size_t>(nColumn)].nSubItem : 0;
    // Without full-row select only the first column's cell belongs to the item.
    if (nItem >= 0 && nColumn != 0 && !(state.dwExStyle & LVS_EX_FULLROWSELECT))
        return -1;
    return nItem;
}

LRESULT OnButton(HWND hWnd, CListViewState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        pWnd->SetFocus();
        int nSubItem = 0;
        const int nItem = PressedItem(hWnd, state, pt, nSubItem);
        if (message == WM_RBUTTONDOWN) {
            // A right click keeps a selection it lands in.
            if (nItem < 0 || !(state.items[static_cast<std::size_t>(nItem)].nState & LVIS_SELECTED))
                SelectByClick(hWnd, state, nItem, 0);
            // NM_RCLICK waits for WM_RBUTTONUP.
            state.bRightPending = true;
        } else {
            SelectByClick(hWnd, state, nItem, wParam);
        }
        // The press is remembered so the button-up notification reports where the button went
        // down, not where it was released.
        state.nPressedItem = nItem;
        state.nPressedSubItem = nSubItem;
        state.ptPressed = pt;
        if (message == WM_LBUTTONDBLCLK) {
            // A double click ends any pending click, so the release after it sends no NM_CLICK.
            state.bClickPending = false;
            Notify(hWnd, NM_DBLCLK, nItem, nSubItem, pt, static_cast<UINT>(wParam));
        } else if (message == WM_LBUTTONDOWN) {
            state.bClickPending = true;
            // Capture delivers the button-up here even when the button is released outside the
            // list.
            pWnd->SetCapture();
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (state.bClickPending) {
            state.bClickPending = false;
            ReleaseCapture();
            Notify(hWnd, NM_CLICK, state.nPressedItem, state.nPressedSubItem, state.ptPressed,
                   static_cast<UINT>(wParam));
        }
        return 0;
    case WM_RBUTTONUP:
        if (state.bRightPending) {
            state.bRightPending = false;
            Notify(hWnd, NM_RCLICK, state.nPressedItem, state.nPressedSubItem, state.ptPressed,
                   static_cast<UINT>(wParam));
        }
        return 0;
    default: return 0;
    }
}

// Moves the focus with the arrows, Home, End, Page Up and Page Down, clamped to the items; other
// keys do nothing. Shift selects from the anchor to the new row, Ctrl alone moves only the focus,
// and a plain key selects the new row alone.
LRESULT OnKeyDown(HWND hWnd, CListViewState& state, WPARAM nKey)
{
    const int nCount = static_cast<int>(state.items.size());
    if (nCount == 0)
        return 0;
    const int nCurrent = state.nFocus;
    // A page step is one less than a page so the old row stays in view: 10 rows per page moves 9.
    const int nPage = std::max(RowsPerPage(hWnd, state) - 1, 1);
    int nNext;
    switch (nKey) {
    // Without a focused row, Up and Down start at the first row; Page Up from no focus gives -1 -
    // 9, which clamps to 0.
    case VK_UP: nNext = nCurrent < 0 ? 0 : nCurrent - 1; break;
    case VK_DOWN: nNext = nCurrent < 0 ? 0 : nCurrent + 1; break;
    case VK_HOME: nNext = 0; break;
    case VK_END: nNext = nCount - 1; break;
    case VK_PRIOR: nNext = nCurrent - nPage; break;
    case VK_NEXT: nNext = nCurrent + nPage; break;
    default: return 0;
    }
    nNext = std::clamp(nNext, 0, nCount - 1);
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    const bool bSingle = (CWnd::FromHandle(hWnd)->GetStyle() & LVS_SINGLESEL) != 0;
    if (bShift && !bSingle) {
        if (state.nAnchor < 0)
            state.nAnchor = nCurrent < 0 ? nNext : nCurrent;
        SelectRange(hWnd, state, state.nAnchor, nNext, OtherRows::Deselect);
    } else if (!bControl || bSingle) {
        SelectOnly(hWnd, state, nNext);
        state.nAnchor = nNext;
    }
    state.nFocus = state.nMark = nNext;
    EnsureItemVisible(hWnd, state, nNext, RowCut::Hidden);
    // The focus mark moves even when the selection does not change, so the rows are repainted.
    InvalidateRows(hWnd, state);
    return 0;
}

// Computes a new top row and lets ScrollListTo clamp it; SB_BOTTOM asks for the item count and
// lands on the last full page.
LRESULT OnScroll(HWND hWnd, CListViewState& state, WPARAM wParam)
{
    int nTop = state.nTopIndex;
    const int nPage = RowsPerPage(hWnd, state);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: --nTop; break;
    case SB_LINEDOWN: ++nTop; break;
    case SB_PAGEUP: nTop -= nPage; break;
    case SB_PAGEDOWN: nTop += nPage; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        ::SendMessage(state.hScrollBar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
        // Thumb positions are the tracking position read from the list's own scroll bar child.
        nTop = info.nTrackPos;
        break;
    }
    case SB_TOP: nTop = 0; break;
    case SB_BOTTOM: nTop = static_cast<int>(state.items.size()); break;
    default: return 0;
    }
    ScrollListTo(hWnd, state, nTop);
    return 0;
}

// Without a visible scroll bar the wheel goes to default handling. A delta of 120 scrolls 3 rows
// up and -120 scrolls 3 rows down; a partial delta of 40 gives 40 * 3 / 120 = 1 row.
LRESULT OnWheel(HWND hWnd, CListViewState& state, WPARAM wParam, LPARAM lParam)
{
    const bool bScrolls = state.hScrollBar && CWnd::FromHandle(state.hScrollBar)->IsWindowVisible();
    if (!bScrolls)
        return DefWindowProc(hWnd, WM_MOUSEWHEEL, wParam, lParam);
    const int nDelta = static_cast<short>(HIWORD(wParam));
    ScrollListTo(hWnd, state, state.nTopIndex - nDelta * kWheelRows / WHEEL_DELTA);
    return 0;
}

} // namespace

// Invalidates only the rows area, without erasing, since PaintList fills the background itself.
void InvalidateRows(HWND hWnd, const CListViewState& state)
{
    const CRect rc = RowsArea(hWnd, state);
    CWnd::FromHandle(hWnd)->InvalidateRect(&rc, FALSE);
}

// HDM_LAYOUT lets the header choose its position in the client rectangle and narrows rcLayout to
// what is left; the new top is where the rows begin. Without a header, or when the header
// declines, rows start at the top. The scroll bar is updated next because the rows' height
// changed, then the whole client is repainted.
void LayoutList(HWND hWnd, CListViewState& state)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    state.nRowsTop = 0;
    if (state.hHeader) {
        RECT rcLayout = rcClient;
        WINDOWPOS position;
        HDLAYOUT layout{&rcLayout, &position};
        if (::SendMessage(state.hHeader, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)) && IsWindow(state.hHeader)) {
            CWnd::FromHandle(state.hHeader)->MoveWindow(position.x, position.y, position.cx, position.cy, TRUE);
            // Clamped so a header taller than the client cannot push the row start below the
            // client.
            state.nRowsTop = std::clamp(rcLayout.top, 0, rcClient.bottom);
        }
    }
    UpdateListScrollBar(hWnd, state);
    pWnd->Invalidate(FALSE);
}

// The bar is needed only when there are more items than whole rows that fit, and LVS_NOSCROLL is
// absent.
void UpdateListScrollBar(HWND hWnd, CListViewState& state)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    const int nRowsHeight = std::max(rcClient.bottom - state.nRowsTop, 0);
    // At least one row per page, so a client shorter than a row still counts one.
    const int nPerPage = std::max(nRowsHeight / RowHeight(hWnd, state), 1);
    const int nCount = static_cast<int>(state.items.size());
    const bool bNeeded = nCount > nPerPage && !(pWnd->GetStyle() & LVS_NOSCROLL);
    // The list says with WS_VSCROLL that its bar shows; a subclass that takes the style away in
    // WM_NCCALCSIZE keeps the bar hidden (it scrolls by itself).
    if (bNeeded != ((pWnd->GetStyle() & WS_VSCROLL) != 0))
        pWnd->ModifyStyle(bNeeded ? 0 : WS_VSCROLL, bNeeded ? WS_VSCROLL : 0, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    if (!IsWindow(hWnd))
        return;
    // Read after ModifyStyle, so a subclass that removed WS_VSCROLL keeps the bar off.
    const bool bShown = bNeeded && (pWnd->GetStyle() & WS_VSCROLL);
    if (bShown && !state.hScrollBar)
        state.hScrollBar = ::CreateWindowEx(0, WC_SCROLLBAR, "", WS_CHILD | SBS_VERT, 0, 0, 0, 0, hWnd, 0);
    // With the bar shown, the top stops at the last full page (25 items at 10 per page allow 0 to
    // 15); without it the list shows from row 0.
    state.nTopIndex = std::clamp(state.nTopIndex, 0, bShown ? nCount - nPerPage : 0);
    if (!state.hScrollBar)
        return;
    CWnd* pBar = CWnd::FromHandle(state.hScrollBar);
    if (bShown) {
        const int nWidth = GetSystemMetrics(SM_CXVSCROLL);
        // The bar spans the rows area at the right edge, below the header.
        pBar->MoveWindow(rcClient.right - nWidth, state.nRowsTop, nWidth, nRowsHeight, TRUE);
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // A range of 0 to count-1 with a page of nPerPage lets the thumb reach count - nPerPage,
        // which matches the top index clamp.
        info.nMax = nCount - 1;
        info.nPage = static_cast<UINT>(nPerPage);
        info.nPos = state.nTopIndex;
        pBar->SendMessage(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    }
    pBar->ShowWindow(bShown ? SW_SHOWNA : SW_HIDE);
}

// Clamps to the last full page and does nothing when the top is unchanged; otherwise it moves the
// bar's thumb and repaints the rows.
void ScrollListTo(HWND hWnd, CListViewState& state, int nTopIndex)
{
    const int nLimit = std::max(static_cast<int>(state.items.size()) - RowsPerPage(hWnd, state), 0);
    nTopIndex = std::clamp(nTopIndex, 0, nLimit);
    if (nTopIndex == state.nTopIndex)
        return;
    state.nTopIndex = nTopIndex;
    if (state.hScrollBar)
        ::SendMessage(state.hScrollBar, SBM_SETPOS, static_cast<WPARAM>(nTopIndex), TRUE);
    InvalidateRows(hWnd, state);
}

// A row above the top becomes the top, and a row below the page becomes the last whole row.
void EnsureItemVisible(HWND hWnd, CListViewState& state, int nItem, RowCut cut)
{
    if (nItem < 0 || nItem >= static_cast<int>(state.items.size()))
        return;
    const int nPerPage = RowsPerPage(hWnd, state);
    // The row just after the last whole row is the one cut off at the bottom: with top 5 and 10
    // per page, row 15 is partly shown. RowCut::Visible leaves it as is, while Hidden scrolls to
    // top 15 - 10 + 1 = 6.
    const bool bPartlyShown = nItem == state.nTopIndex + nPerPage;
    if (nItem < state.nTopIndex)
        ScrollListTo(hWnd, state, nItem);
    else if (nItem >= state.nTopIndex + nPerPage && !(cut == RowCut::Visible && bPartlyShown))
        ScrollListTo(hWnd, state, nItem - nPerPage + 1);
}

// Item and column messages go to HandleListData first; the rest are handled here or by default
// handling.
LRESULT ListViewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CListViewState& state = ListStateOf(hWnd);
    LRESULT nResult = 0;
    if (HandleListData(hWnd, state, message, wParam, lParam, nResult))
        return nResult;
    switch (message) {
    case WM_CREATE: OnCreate(hWnd, state); return 0;
    case WM_SIZE: LayoutList(hWnd, state); return 0;
    case WM_SETFONT:
        state.font.hFont = reinterpret_cast<HFONT>(wParam);
        // Zero makes the row height be measured again with the new font.
        state.nRowHeight = 0;
        if (state.hHeader)
            ::SendMessage(state.hHeader, WM_SETFONT, wParam, lParam);
        LayoutList(hWnd, state);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state.font.hFont);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return OnButton(hWnd, state, message, wParam, lParam);
    // Losing capture to another window drops the pending click, so no NM_CLICK follows.
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hWnd)
            state.bClickPending = false;
        return 0;
    case WM_KEYDOWN: return OnKeyDown(hWnd, state, wParam);
    // Arrow keys and characters come to the list instead of moving the dialog focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    // The selection color and the focus mark depend on the focus, so the rows repaint.
    case WM_KILLFOCUS: InvalidateRows(hWnd, state); return 0;
    case WM_VSCROLL:
        // Scrolling comes from the window's own scroll bar (no lParam) or from the child bar;
        // other controls' bars are ignored.
        return !lParam || reinterpret_cast<HWND>(lParam) == state.hScrollBar ? OnScroll(hWnd, state, wParam) : 0;
    case WM_MOUSEWHEEL: return OnWheel(hWnd, state, wParam, lParam);
    // Reports the background as erased, since PaintList fills the whole client itself.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: PaintList(hWnd, state); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

} // namespace velk::platform
