// The task list's painting: the rows band, each row with its selection, separator, cell texts,
// progress cells and status icon, and the rubber band over them.
#include "controls/show_task_list_ctrl.h"

#include <algorithm>
#include <charconv>

namespace {

// Offsets within a 30 pixel row: the text band runs from 8 to 24, and the status icon sits 10 to
// the right of the row's left and 6 below its top, plus the image origin.
constexpr int kTextTop = 8;
constexpr int kTextHeight = 16;
constexpr int kIconLeft = 10;
constexpr int kIconTop = 6;
// Columns read by CellText and DrawStatusIcon; they are passed to TaskStatusSlice as the state and
// the texts of columns 14 and 16.
constexpr int kStateColumn = 2;
constexpr int kPercentColumn = 5;
constexpr int kFlagColumn = 14;
constexpr int kExtraColumn = 16;
constexpr ARGB kProgressTrackColor = 0xFFE3E8EE;
constexpr ARGB kProgressTrackBorder = 0xFFB9C6D3;
constexpr ARGB kProgressBarColor = 0xFF6FA8DC;

RectF RectOf(const CRect& rc)
{
    return {static_cast<float>(rc.left), static_cast<float>(rc.top), static_cast<float>(rc.Width()),
            static_cast<float>(rc.Height())};
}

// The whole number at the start of a percentage text, kept between 0 and 100.
int PercentOf(const std::string& strText)
{
    int nPercent = 0;
    // from_chars reads the leading digits and stops at the '%'. A text that does not start with a
    // number, or whose number overflows, leaves 0. Examples: "150%" is clamped to 100 and "-5%" to
    // 0.
    std::from_chars(strText.data(), strText.data() + strText.size(), nPercent);
    return std::clamp(nPercent, 0, 100);
}

// Any text of at least one character ending in '%', whatever comes before it.
bool IsPercentText(const std::string& strText) { return !strText.empty() && strText.back() == '%'; }

} // namespace

void CShowTaskListCtrl::DrawList(CDC* pDC)
{
    {
        Graphics graphics(pDC);
        PaintByMode(GetParent(), this, &graphics, pDC);
    }
    DrawItems(pDC);
    m_header.RefreshParentSnapshot(pDC, &m_header, this);
}

void CShowTaskListCtrl::DrawItems(CDC* pDC)
{
    Graphics graphics(pDC);
    graphics.SetSmoothingMode(SmoothingMode::HighSpeed);
    const CRect rcBand = RowsBand();
    graphics.FillRectangle(SolidBrush(GetFillColor()), rcBand.left, rcBand.top, rcBand.Width(), rcBand.Height());
    const int nCount = GetItemCount();
    // Only rows that can show are drawn. Example: scroll 45 and a band 180 high give nFirst 1 and
    // nLast min(count, 225 / 30 + 1 = 8), so rows 1 to 7 are drawn; the + 1 covers a row cut off
    // at the bottom.
    const int nFirst = std::max(m_nScrollY / kRowHeight, 0);
    const int nLast = std::min(nCount, (m_nScrollY + std::max(rcBand.Height(), 0)) / kRowHeight + 1);
    for (int nRow = nFirst; nRow < nLast; ++nRow)
        DrawRow(graphics, nRow);
    // The rubber band is drawn last, over the rows.
    if (m_bBand)
        DrawRubberBand(graphics);
}

std::string CShowTaskListCtrl::CellText(int nRow, int nColumn) const
{
    // A row in state "J" shows its percentage column's text with "%" added in the progress column,
    // so DrawCell draws a bar there.
    if (nColumn == kProgressColumn && GetItemText(nRow, kStateColumn) == "J")
        return GetItemText(nRow, kPercentColumn) + "%";
    return GetItemText(nRow, nColumn);
}

void CShowTaskListCtrl::DrawRow(Graphics& graphics, int nRow)
{
    const CRect rcRow = RowRect(nRow);
    if (IsSelected(nRow))
        graphics.FillRectangle(SolidBrush(kSelectedRowColor), rcRow.left, rcRow.top, rcRow.Width(), rcRow.Height());
    // The separator lies one pixel above the row's top, on the previous row's last line, or on the
    // header band's last line for row 0.
    graphics.DrawLine(Pen(kSeparatorColor, 1.0f), rcRow.left, rcRow.top - 1, rcRow.right - 1, rcRow.top - 1);
    int nLeft = -m_nScrollX;
    for (int i = 0, nColumns = ColumnCount(); i < nColumns; ++i) {
        const int nWidth = ColumnWidth(i);
        // A column of no width draws nothing but still adds its width to nLeft.
        if (nWidth != 0)
            DrawCell(graphics, nRow, i, CRect(nLeft, rcRow.top, nLeft + nWidth, rcRow.bottom));
        nLeft += nWidth;
    }
    // Drawn after the cells, so the icon lies over the first column's text.
    DrawStatusIcon(graphics, nRow, rcRow);
}

void CShowTaskListCtrl::DrawCell(Graphics& graphics, int nRow, int nColumn, const CRect& rcCell)
{
    const std::string strText = CellText(nRow, nColumn);
    if (nColumn == kProgressColumn && IsPercentText(strText)) {
        DrawProgress(graphics, strText, rcCell);
        return;
    }
    StringFormat format;
    format.SetLineAlignment(StringAlignment::Center);
    // The text is centred vertically in the 16 pixel text band and cut with an ellipsis at a word
    // boundary when it is too wide.
    format.SetTrimming(StringTrimming::EllipsisWord);
    const CRect rcText(rcCell.left, rcCell.top + kTextTop, rcCell.right, rcCell.top + kTextTop + kTextHeight);
    graphics.DrawString(strText, GetTextFont(), RectOf(rcText), &format,
                        SolidBrush(CBasicPropertyFrame::GetTextColor()));
}

void CShowTaskListCtrl::DrawProgress(Graphics& graphics, const std::string& strText, const CRect& rcCell)
{
    // With the default size of 0 x 12 at offset (4, 9), a cell 100 wide gives a bar 92 wide from 9
    // to 21 below the cell's top; a cell narrower than twice the offset gives a bar of no width.
    const int nWidth = m_szProgress.cx > 0 ? m_szProgress.cx : rcCell.Width() - 2 * m_ptProgressOffset.x;
    const CRect rcBar(CPoint(rcCell.left + m_ptProgressOffset.x, rcCell.top + m_ptProgressOffset.y),
                      CSize(std::max(nWidth, 0), m_szProgress.cy));
    // Example: 92 * 37 / 100 = 34 filled pixels for "37%".
    const int nFilled = rcBar.Width() * PercentOf(strText) / 100;
    if (m_progressTrack.GetWidth() > 0) {
        // The whole track picture is stretched over the bar's rectangle.
        graphics.DrawImage(m_progressTrack, rcBar, 0, 0, m_progressTrack.GetWidth(), m_progressTrack.GetHeight());
    } else {
        graphics.FillRectangle(SolidBrush(kProgressTrackColor), rcBar.left, rcBar.top, rcBar.Width(), rcBar.Height());
        graphics.DrawRectangle(Pen(kProgressTrackBorder, 1.0f), rcBar.left, rcBar.top, rcBar.Width() - 1,
                               rcBar.Height() - 1);
    }
    if (nFilled > 0 && m_progressBar.GetWidth() > 0) {
        // The bar picture's left part, as much of it as the percentage covers.
        const int nSource = m_progressBar.GetWidth() * PercentOf(strText) / 100;
        graphics.DrawImage(m_progressBar, CRect(rcBar.left, rcBar.top, rcBar.left + nFilled, rcBar.bottom), 0, 0,
                           std::max(nSource, 1), m_progressBar.GetHeight());
    } else if (nFilled > 0) {
        graphics.FillRectangle(SolidBrush(kProgressBarColor), rcBar.left, rcBar.top, nFilled, rcBar.Height());
    }
    StringFormat format;
    format.SetAlignment(StringAlignment::Center);
    format.SetLineAlignment(StringAlignment::Center);
    graphics.DrawString(strText, m_percentFont, RectOf(rcBar), &format,
                        SolidBrush(CBasicPropertyFrame::GetTextColor()));
}

void CShowTaskListCtrl::DrawStatusIcon(Graphics& graphics, int nRow, const CRect& rcRow)
{
    const Image* pImage = GetImage();
    const int nSlice = TaskStatusSlice(GetItemText(nRow, kStateColumn), GetItemText(nRow, kFlagColumn),
                                       GetItemText(nRow, kExtraColumn));
    // A strip with fewer slices has no icon for the missing ones.
    if (!pImage || nSlice < 0 || nSlice >= GetSliceCount() || GetSliceWidth() <= 0)
        return;
    const CPoint ptOrigin = GetImageOrigin();
    // rcRow.left is 0, so the icon moves left with the horizontal scroll as the first column does.
    const CRect rcDest(CPoint(ptOrigin.x + rcRow.left - m_nScrollX + kIconLeft, ptOrigin.y + rcRow.top + kIconTop),
                       CSize(GetSliceWidth(), GetImageHeight()));
    graphics.DrawImage(*pImage, rcDest, GetSliceWidth() * nSlice, 0, GetSliceWidth(), GetImageHeight());
}

void CShowTaskListCtrl::DrawRubberBand(Graphics& graphics)
{
    const CRect rc = BandRect();
    // A band of no width or height draws nothing; the border is 1 smaller so that it lies inside
    // the filled area.
    if (rc.IsRectEmpty())
        return;
    graphics.FillRectangle(SolidBrush(kBandFillColor), rc.left, rc.top, rc.Width(), rc.Height());
    graphics.DrawRectangle(Pen(kBandBorderColor, 1.0f), rc.left, rc.top, rc.Width() - 1, rc.Height() - 1);
}
