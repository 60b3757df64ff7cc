// The task list: creation with its header, scroll bars and tip, its geometry, the status table
// and the dispatch of its messages.
#include "controls/show_task_list_ctrl.h"

#include <algorithm>

namespace {

// Face and size of m_percentFont, the font of the percentage text that DrawProgress centres over
// each progress bar.
constexpr const char* kPercentFontFace = "Arial";
constexpr float kPercentFontSize = 11.0f;

// Messages after which the rows or columns may no longer fit as they did.
bool ChangesContent(UINT message)
{
    // Only these item and column messages, in their wide-character forms where there are two,
    // count as a change; any other message leaves the scroll bars as they were.
    switch (message) {
    case LVM_INSERTITEMW:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_INSERTCOLUMNW:
    case LVM_DELETECOLUMN:
    case LVM_SETCOLUMNW:
    case LVM_SETCOLUMNWIDTH: return true;
    default: return false;
    }
}

} // namespace

// Worked cases: "R" gives 4 when column 14 is "1" and 0 otherwise; "E" and "D" share 3; "J" shares
// 4 with a flagged "R"; any other state, the empty one included, gives 3 when column 16 has text
// and -1 (no icon) when it is empty. DrawStatusIcon skips any slice the strip does not have.
int TaskStatusSlice(const std::string& strState, const std::string& strColumn14, const std::string& strColumn16)
{
    if (strState == "R")
        return strColumn14 == "1" ? 4 : 0;
    if (strState == "W")
        return 2;
    if (strState == "S")
        return 1;
    if (strState == "C")
        return 5;
    if (strState == "P")
        return 6;
    if (strState == "E" || strState == "D")
        return 3;
    if (strState == "J")
        return 4;
    return strColumn16.empty() ? -1 : 3;
}

// Example with a band of 20 and bars of 16, cx 300, cy 200: content 170 x 310 needs the horizontal
// bar alone (310 > 300); the view left is then 200 - 20 - 16 = 164 high, and 170 > 164, so both
// bars show.
CTaskScrollBars TaskScrollBarsNeeded(int nContentHeight, int nContentWidth, int cx, int cy)
{
    using List = CShowTaskListCtrl;
    // Each need is first tested against the whole area; when neither holds, both stay hidden, even
    // if either bar would take room the other content needs.
    const bool bVerticalAlone = nContentHeight > cy - List::kHeaderBand;
    const bool bHorizontalAlone = nContentWidth > cx;
    if (!bVerticalAlone && !bHorizontalAlone)
        return {};
    // Once one bar shows, the other is tested again against the area that this bar leaves.
    const int nViewHeight = cy - List::kHeaderBand - List::kBarSize;
    const int nViewWidth = cx - List::kBarSize;
    return {bVerticalAlone || nContentHeight > nViewHeight, bHorizontalAlone || nContentWidth > nViewWidth};
}

CShowTaskListCtrl::CShowTaskListCtrl() : m_percentFont(kPercentFontFace, kPercentFontSize) { }

CShowTaskListCtrl::~CShowTaskListCtrl()
{
    // While the members still exist, so that WM_DESTROY finds the tip and the bars.
    DestroyWindow();
}

// The pictures are replaced at once; DrawProgress uses a picture only while its width is above 0
// and draws plain colours otherwise.
void CShowTaskListCtrl::SetProgressImages(const std::string& strTrackPath, const std::string& strBarPath,
                                          CPoint ptOffset, CSize szBar)
{
    m_progressTrack = Image(strTrackPath);
    m_progressBar = Image(strBarPath);
    m_ptProgressOffset = ptOffset;
    m_szProgress = szBar;
}

// The header is taken over here as well as in OnCreate; only OnCreate goes on to make the scroll
// bars and the tip.
void CShowTaskListCtrl::PreSubclassWindow()
{
    CBasicDrawListCtrl::PreSubclassWindow();
    TakeOverHeader(m_header);
}

void CShowTaskListCtrl::OnCreate()
{
    TakeOverHeader(m_header);
    CreateScrollBars();
    CreateTip();
}

// Both bars start at the client's right and bottom edges and hidden; UpdateScrollBars later sets
// their ranges, sizes and places and shows the ones needed.
void CShowTaskListCtrl::CreateScrollBars()
{
    const CRect rc = ClientRect();
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_GROUP;
    m_verticalBar.Create(dwStyle | SBS_VERT, CRect(rc.right - kBarSize, 0, rc.right, rc.bottom), this, kVerticalBarID);
    m_horizontalBar.Create(dwStyle | SBS_HORZ, CRect(0, rc.bottom - kBarSize, rc.right, rc.bottom), this,
                           kHorizontalBarID);
    m_verticalBar.ShowWindow(SW_HIDE);
    m_horizontalBar.ShowWindow(SW_HIDE);
}

// Counts by asking for each index in turn until GetColumn fails; a list without columns gives 0.
int CShowTaskListCtrl::ColumnCount() const
{
    int nCount = 0;
    LVCOLUMN column;
    column.mask = LVCF_WIDTH;
    while (GetColumn(nCount, &column))
        ++nCount;
    return nCount;
}

int CShowTaskListCtrl::ColumnWidth(int nColumn) const { return GetColumnWidth(nColumn); }

int CShowTaskListCtrl::ColumnsWidth() const
{
    int nWidth = 0;
    for (int i = 0, nCount = ColumnCount(); i < nCount; ++i)
        nWidth += ColumnWidth(i);
    return nWidth;
}

CRect CShowTaskListCtrl::ClientRect() const
{
    CRect rc;
    GetClientRect(&rc);
    return rc;
}

// Row 0 starts just below the header band, and every row moves up by the vertical scroll. Example:
// row 2 with m_nScrollY 45 has its top at 2 * 30 + 20 - 45 = 35 and its bottom at 65. The row is
// as wide as the client, whatever the columns' widths.
CRect CShowTaskListCtrl::RowRect(int nRow) const
{
    const int nTop = nRow * kRowHeight + kHeaderBand - m_nScrollY;
    return {0, nTop, ClientRect().right, nTop + kRowHeight};
}

CRect CShowTaskListCtrl::RowsBand() const
{
    CRect rc = ClientRect();
    // The min keeps the top at or above the bottom when the client is shorter than the header
    // band, so the band is empty rather than inverted.
    rc.top = std::min(kHeaderBand, rc.bottom);
    return rc;
}

CShowTaskListCtrl::CCell CShowTaskListCtrl::HitTestCell(CPoint pt) const
{
    // The point's depth into the rows' content. Example: y 80 with a scroll of 15 gives 80 - 20 +
    // 15 = 75, which is row 2.
    const int nOffset = pt.y - kHeaderBand + m_nScrollY;
    if (pt.y < kHeaderBand || nOffset < 0)
        return {};
    const int nRow = nOffset / kRowHeight;
    if (nRow >= GetItemCount())
        return {};
    // Columns are walked from the left edge less the horizontal scroll; the first whose half-open
    // span holds x is the hit, so a column of no width never matches.
    int nLeft = -m_nScrollX;
    for (int i = 0, nCount = ColumnCount(); i < nCount; ++i) {
        const int nRight = nLeft + ColumnWidth(i);
        if (pt.x >= nLeft && pt.x < nRight)
            return {nRow, i};
        nLeft = nRight;
    }
    return {};
}

void CShowTaskListCtrl::RepaintRows()
{
    const CRect rcBand = RowsBand();
    CRgn band;
    band.CreateRectRgnIndirect(&rcBand);
    // The bars are child windows: each one that exists and shows has its screen rectangle turned
    // into client coordinates and cut from the region, so only the rows are invalidated.
    for (CScrollBar* pBar : {&m_verticalBar, &m_horizontalBar}) {
        if (!pBar->GetSafeHwnd() || !(pBar->GetStyle() & WS_VISIBLE))
            continue;
        CRect rcBar;
        pBar->GetWindowRect(&rcBar);
        ScreenToClient(&rcBar);
        CRgn bar;
        bar.CreateRectRgnIndirect(&rcBar);
        band.CombineRgn(&band, &bar, RGN_DIFF);
    }
    // FALSE leaves the background unerased; UpdateWindow then paints the region now instead of
    // when the queue reaches WM_PAINT.
    InvalidateRgn(&band, FALSE);
    UpdateWindow();
}

void CShowTaskListCtrl::OnClientResized(UINT nType, int cx, int cy)
{
    CBasicDrawListCtrl::OnClientResized(nType, cx, cy);
    UpdateScrollBars(cx, cy);
}

LRESULT CShowTaskListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read for every message; only the mouse cases use it.
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_CREATE: {
        const LRESULT nResult = CBasicDrawListCtrl::WindowProc(message, wParam, lParam);
        // OnCreate runs only when the base did not fail creation with -1, so the header, bars and
        // tip are set up for a created window only.
        if (nResult != -1)
            OnCreate();
        return nResult;
    }
    case WM_DESTROY: {
        const LRESULT nResult = CBasicDrawListCtrl::WindowProc(message, wParam, lParam);
        // After the base has handled the message, the tip is replaced by a default CLayoutControl.
        m_tip = CLayoutControl();
        return nResult;
    }
    case WM_NCCALCSIZE:
        // The platform's own scroll bars never show: the list scrolls with its own two.
        ModifyStyle(WS_VSCROLL | WS_HSCROLL, 0);
        return CBasicDrawListCtrl::WindowProc(message, wParam, lParam);
    // The second press of a double click is a press like any other here.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnLeftButtonDown(wParam, pt); return 0;
    case WM_LBUTTONUP: OnLeftButtonUp(); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: OnRightButtonDown(wParam, pt); return 0;
    case WM_RBUTTONUP: OnRightButtonUp(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(pt); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    // The signed delta from the high word of wParam goes to OnWheel, which scrolls by that many
    // pixels.
    case WM_MOUSEWHEEL: OnWheel(static_cast<short>(HIWORD(wParam))); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The low word of wParam is the scroll code.
        OnScroll(message == WM_HSCROLL ? ScrollAxis::Horizontal : ScrollAxis::Vertical, LOWORD(wParam));
        return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_SETFOCUS: {
        const LRESULT nResult = CBasicDrawListCtrl::WindowProc(message, wParam, lParam);
        // After the base has handled the focus, the rows are repainted at once.
        RepaintRows();
        return nResult;
    }
    default: {
        const LRESULT nResult = CBasicDrawListCtrl::WindowProc(message, wParam, lParam);
        // The bars are re-fitted only after the base has applied the change, so the new row count
        // and column widths are the ones measured; the whole list is then invalidated without
        // erasing.
        if (ChangesContent(message)) {
            const CRect rc = ClientRect();
            UpdateScrollBars(rc.Width(), rc.Height());
            Invalidate(FALSE);
        }
        return nResult;
    }
    }
}
