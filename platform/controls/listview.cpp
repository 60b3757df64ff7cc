// CListCtrl: the list view's messages as member functions.
#include "platform/controls/listview.h"

#include <algorithm>

namespace {

LPARAM Param(const void* p) { return reinterpret_cast<LPARAM>(p); }

} // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(dwExStyle, WC_LISTVIEW, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    // dynamic_cast yields null when the object that FromHandle gives for the header handle is not
    // a CHeaderCtrl.
    return dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
}

DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    // wParam 0 makes the list treat every bit as masked, so the whole extended style is replaced
    // by dwNewStyle.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
}

int CListCtrl::InsertColumn(int nCol, const std::string& strHeading, int nFormat, int nWidth, int nSubItem)
{
    // pszText is a non-const pointer, so the heading is copied into a local string that lives
    // until the message returns.
    std::string strText = strHeading;
    LVCOLUMN column;
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = strText.data();
    column.fmt = nFormat;
    // Width and sub-item are left out of the mask when they are -1, so the list applies its
    // defaults: width 100 and a sub-item equal to the column's insertion index.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    // A negative column is refused here with -1; the list would otherwise clamp the wrapped WPARAM
    // into an append.
    return nCol < 0 ? -1 : static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), Param(pColumn)));
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    // The && short-circuits, so a negative column is never sent.
    return nCol >= 0 && SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(nCol), Param(pColumn)) ? TRUE : FALSE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    return nCol < 0 ? 0 : static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)));
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    return nCol >= 0 && SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx) ? TRUE : FALSE;
}

// Only text is set; the list clamps iItem into 0 through the count, so a position past the end
// appends the item.
int CListCtrl::InsertItem(int nItem, const std::string& strItem)
{
    std::string strText = strItem;
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = strText.data();
    return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, Param(pItem)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& strText)
{
    // A negative item is refused before the text is copied or sent.
    if (nItem < 0)
        return FALSE;
    std::string strCopy = strText;
    LVITEM item;
    item.iSubItem = nSubItem;
    item.pszText = strCopy.data();
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), Param(&item)));
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    if (nItem < 0)
        return {};
    // Texts are short; a buffer that fills up is doubled until the text fits.
    for (std::size_t nSize = 256;; nSize *= 2) {
        std::string strText(nSize, '\0');
        LVITEM item;
        item.iSubItem = nSubItem;
        item.pszText = strText.data();
        item.cchTextMax = static_cast<int>(nSize);
        const auto nCopied =
            static_cast<std::size_t>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), Param(&item)));
        // The answer is the count the message reports. A count within 4 of the buffer size may
        // mean the text was cut, so the buffer doubles, up to 1 MiB. For a 300-character text, 256
        // fails (300+4 is not below 256) and 512 succeeds.
        if (nCopied + 4 < nSize || nSize >= (1u << 20)) {
            // min keeps the string from growing beyond the buffer if the reported count is larger
            // than it.
            strText.resize(std::min(nCopied, nSize));
            return strText;
        }
    }
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

BOOL CListCtrl::DeleteItem(int nItem)
{
    return nItem >= 0 && SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem)) ? TRUE : FALSE;
}

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item;
    item.state = nState;
    item.stateMask = nMask;
    // nItem goes through INT_PTR so that -1 reaches the handler as -1, which applies the state to
    // every item.
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<INT_PTR>(nItem)), Param(&item)));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return nItem < 0 ? 0 : static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask));
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    // The same cast lets -1 mean "start before the first item".
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<INT_PTR>(nItem)), nFlags));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int nItem = GetNextItem(-1, LVNI_SELECTED);
    // A POSITION holds index + 1, so item 0 is not null; null means no selected item is left.
    return nItem < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(nItem) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    if (!pos)
        return -1;
    // Returns the item at pos and moves pos to the next selected item. With rows 2 and 5 selected:
    // the first position is 3; the first call returns 2 and sets pos to 6; the next returns 5 and
    // sets pos to null.
    const int nItem = static_cast<int>(reinterpret_cast<std::uintptr_t>(pos) - 1);
    const int nNext = GetNextItem(nItem, LVNI_SELECTED);
    pos = nNext < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(nNext) + 1);
    return nItem;
}

COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }

COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (!lpRect || nItem < 0)
        return FALSE;
    // LVM_GETITEMRECT reads the LVIR_ code from lpRect->left on entry and overwrites the whole
    // rectangle with the answer.
    lpRect->left = static_cast<int>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), Param(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int nItem, int nSubItem, int nArea, CRect& rect) const
{
    if (nItem < 0)
        return FALSE;
    // By the same convention, the sub-item index goes in top and the area code in left.
    rect.top = nSubItem;
    rect.left = nArea;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nItem), Param(&rect)));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    // A nonzero bPartialOK makes the list accept a row that is only partly visible
    // (RowCut::Visible).
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
}

int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }

int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
