/*
 * Draws a DBGrid's horizontal header, in two rows when the grid has bands. QHeaderView paints each
 * column through paintSection, which moves a banded column's caption below the band row.
 * paintEvent then paints each band's caption across the columns that band spans. bandHeight and
 * sizeHint take their heights from the grid's style-sheet fonts, or from the widget font when
 * there is no style sheet. bandSpan works out a band's extent from the current section positions
 * on every paint, so scrolling, resizing and moving sections need no stored geometry.
 */
#include "ui/BandedHeaderView.h"

#include "ui/DBGrid.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace kavro {

namespace {
// Colour of the right and bottom edge lines of every column section and band cell.
const QColor gridLine(0x80, 0x80, 0x80);
}

BandedHeaderView::BandedHeaderView(DBGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    // DBGrid's constructor calls setHeaderSorting(true), which makes the sections clickable again.
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int BandedHeaderView::bandHeight() const
{
    // With no bands the band row takes no height, so sizeHint covers only the caption row.
    if (m_grid->bands().empty())
        return 0;
    const auto &styles = m_grid->gridStyles();
    // The band font is used only when a style sheet exists and sets bandHeader. For example, a
    // font 14 px high gives a band row of 20.
    const QFont font = styles && styles->bandHeader ? styles->bandHeader->font : this->font();
    return QFontMetrics(font).height() + 6;
}

QSize BandedHeaderView::sizeHint() const
{
    const auto &styles = m_grid->gridStyles();
    const QFont font = styles ? styles->header.font : this->font();
    // For example, a header font 14 px high gives a caption row of 20, and 40 in all under a band
    // row of 20.
    const int captionHeight = QFontMetrics(font).height() + 6;
    return QSize(QHeaderView::sizeHint().width(), captionHeight + bandHeight());
}

QPair<int, int> BandedHeaderView::bandSpan(int band) const
{
    // These seeds are replaced by the first visible column. If left is still INT_MAX afterwards,
    // no column matched.
    int left = INT_MAX;
    int right = INT_MIN;
    const auto &columns = m_grid->columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        // Skips columns of other bands, hidden sections and declared columns beyond the header's
        // section count.
        if (columns[size_t(i)].band != band || isSectionHidden(i) || i >= count())
            continue;
        const int x = sectionViewportPosition(i);
        left = std::min(left, x);
        // right is the last pixel, inclusive. For example, a section at x=100 that is 80 wide
        // gives right=179.
        right = std::max(right, x + sectionSize(i) - 1);
    }
    if (left == INT_MAX)
        return {0, -1};
    return {left, right};
}

void BandedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const auto &columns = m_grid->columns();
    if (logicalIndex < 0 || logicalIndex >= int(columns.size()))
        return;
    const auto &styles = m_grid->gridStyles();
    QRect r = rect;
    // A column under a band leaves the upper row to its band.
    if (columns[size_t(logicalIndex)].band >= 0)
        r.setTop(r.top() + bandHeight());
    painter->save();
    painter->fillRect(r, styles ? styles->header.background : palette().button().color());
    painter->setPen(gridLine);
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->setPen(styles ? styles->header.text : palette().buttonText().color());
    painter->setFont(styles ? styles->header.font : font());
    QRect textRect = r.adjusted(3, 0, -3, 0);
    // Only the section DBGrid::showSortOrder marked gets an arrow. The arrow is at most 9 px, or
    // half the section's height, set 3 px in from the right edge. The caption then ends 2 px
    // before the arrow.
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        const int size = std::min(r.height() / 2, 9);
        QStyleOptionHeader arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(r.right() - size - 3, r.center().y() - size / 2, size, size);
        arrow.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                         : QStyleOptionHeader::SortUp;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        textRect.setRight(arrow.rect.left() - 2);
    }
    const QString caption = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    // The grid's header alignment always gets vertical centring added, and a caption too wide for
    // the section is cut short with an ellipsis.
    painter->drawText(textRect, int(m_grid->headerAlignment() | Qt::AlignVCenter),
                      painter->fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
    painter->restore();
}

void BandedHeaderView::paintEvent(QPaintEvent *event)
{
    // The base paint runs first, so the band cells drawn next cover the top strip of the sections
    // below them.
    QHeaderView::paintEvent(event);
    const auto &bands = m_grid->bands();
    if (bands.empty())
        return;
    const auto &styles = m_grid->gridStyles();
    const int h = bandHeight();
    // Paints on the viewport, because bandSpan gives viewport coordinates.
    QPainter p(viewport());
    for (int b = 0; b < int(bands.size()); ++b) {
        const auto [left, right] = bandSpan(b);
        if (right < left)
            continue;
        // The span is inclusive. For example, left=100 and right=279 give a cell 180 wide.
        const QRect r(left, 0, right - left + 1, h);
        const bool styled = styles && styles->bandHeader;
        p.fillRect(r, styled ? styles->bandHeader->background : palette().button().color());
        p.setPen(gridLine);
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.setPen(styled ? styles->bandHeader->text : palette().buttonText().color());
        p.setFont(styled ? styles->bandHeader->font : font());
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignCenter, bands[size_t(b)].caption);
    }
}

} // namespace kavro
