// The task list's two scroll bars: which show after a size change, their ranges and places, and
// scrolling by bar and wheel. Positions are pixels and stay between 0 and the content less the
// part in view.
#include "controls/show_task_list_ctrl.h"

#include <algorithm>

void CShowTaskListCtrl::UpdateScrollBars(int cx, int cy)
{
    // Nothing is done until both bars exist. With no rows neither bar shows, however wide the
    // columns are.
    if (!m_verticalBar.GetSafeHwnd() || !m_horizontalBar.GetSafeHwnd())
        return;
    const int nCount = GetItemCount();
    const int nContentHeight = nCount * kRowHeight;
    const int nContentWidth = ColumnsWidth();
    const CTaskScrollBars bars =
        nCount > 0 ? TaskScrollBarsNeeded(nContentHeight, nContentWidth, cx, cy) : CTaskScrollBars{};
    // The page is the part that is in view beside the other bar, so that the last row and the
    // last column can be scrolled fully in and no further.
    const int nViewHeight = std::max(cy - kHeaderBand - (bars.bHorizontal ? kBarSize : 0), 0);
    const int nViewWidth = std::max(cx - (bars.bVertical ? kBarSize : 0), 0);
    const auto place = [](CScrollBar& bar, bool bShow, int nContent, int nView) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        // The range ends at the content size and the page is the view, so ScrollLimit gives
        // content less view. Example: 12 rows are 360 high; with a view of 164 the limit is 196.
        info.nMax = nContent;
        info.nPage = static_cast<UINT>(nView);
        bar.SetScrollInfo(&info, TRUE);
        bar.ShowScrollBar(bShow);
    };
    place(m_verticalBar, bars.bVertical, nContentHeight, nViewHeight);
    place(m_horizontalBar, bars.bHorizontal, nContentWidth, nViewWidth);
    // The vertical bar starts below the header band and is shortened by the horizontal bar when
    // that shows; the horizontal bar is shortened by the vertical one in the same way.
    m_verticalBar.MoveWindow(cx - kBarSize, kHeaderBand, kBarSize,
                             std::max(cy - kHeaderBand - (bars.bHorizontal ? kBarSize : 0), 0), TRUE);
    m_horizontalBar.MoveWindow(0, cy - kBarSize, std::max(cx - (bars.bVertical ? kBarSize : 0), 0), kBarSize, TRUE);
    // A hidden bar puts its offset back to 0; a bar that shows keeps its offset, which ScrollTo
    // clamps to the new limit.
    ScrollTo(ScrollAxis::Vertical, bars.bVertical ? m_nScrollY : 0);
    ScrollTo(ScrollAxis::Horizontal, bars.bHorizontal ? m_nScrollX : 0);
}

int CShowTaskListCtrl::ScrollLimit(ScrollAxis axis) const
{
    const CScrollBar& bar = axis == ScrollAxis::Horizontal ? m_horizontalBar : m_verticalBar;
    // A bar that does not exist or is hidden gives a limit of 0, which ScrollTo turns into no
    // scrolling along that axis.
    if (!bar.GetSafeHwnd() || !(bar.GetStyle() & WS_VISIBLE))
        return 0;
    SCROLLINFO info;
    bar.GetScrollInfo(&info, SIF_RANGE | SIF_PAGE);
    return std::max(info.nMax - static_cast<int>(info.nPage), 0);
}

void CShowTaskListCtrl::ScrollTo(ScrollAxis axis, int nPos)
{
    nPos = std::clamp(nPos, 0, ScrollLimit(axis));
    int& nCurrent = ScrollOffsetOf(axis);
    // The thumb is set even when the offset stays the same.
    BarOf(axis).SetScrollPos(nPos, TRUE);
    if (nPos == nCurrent)
        return;
    nCurrent = nPos;
    if (axis == ScrollAxis::Vertical) {
        // A vertical move repaints only the rows; a horizontal move also moves the header's items,
        // so the header gets the offset and both windows are invalidated.
        RepaintRows();
        return;
    }
    m_header.SetScrollOffset(nPos);
    m_header.Invalidate(FALSE);
    Invalidate(FALSE);
}

void CShowTaskListCtrl::OnScroll(ScrollAxis axis, UINT nCode)
{
    SCROLLINFO info;
    BarOf(axis).GetScrollInfo(&info, SIF_ALL);
    const int nPos = ScrollOffsetOf(axis);
    const int nPage = static_cast<int>(info.nPage);
    switch (nCode) {
    // A line is one pixel and a page is the bar's page, the part in view.
    case SB_LINEUP: ScrollTo(axis, nPos - 1); break;
    case SB_LINEDOWN: ScrollTo(axis, nPos + 1); break;
    case SB_PAGEUP: ScrollTo(axis, nPos - nPage); break;
    case SB_PAGEDOWN: ScrollTo(axis, nPos + nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(axis, info.nTrackPos); break;
    case SB_TOP: ScrollTo(axis, info.nMin); break;
    // nMax is above the limit, so ScrollTo clamps it to the last position at which the end of the
    // content is in view.
    case SB_BOTTOM: ScrollTo(axis, info.nMax); break;
    default: break;
    }
}

void CShowTaskListCtrl::OnWheel(int nDelta)
{
    // The tip is hidden before the wheel scrolls. The vertical bar takes the wheel when it shows,
    // and the horizontal one only when the vertical one is hidden.
    HideTip();
    const bool bVertical = (m_verticalBar.GetStyle() & WS_VISIBLE) != 0;
    const bool bHorizontal = (m_horizontalBar.GetStyle() & WS_VISIBLE) != 0;
    if (bVertical)
        ScrollTo(ScrollAxis::Vertical, m_nScrollY - nDelta);
    else if (bHorizontal)
        ScrollTo(ScrollAxis::Horizontal, m_nScrollX - nDelta);
}
