#pragma once

#include <QHeaderView>

namespace kavro {

class DBGrid;

// Horizontal header of a DBGrid: column captions in the style sheet's header colours and,
// when the grid has bands, a band row above them spanning each band's columns.
class BandedHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit BandedHeaderView(DBGrid *grid);

    QSize sizeHint() const override;
    // Height of the band row (0 without bands).
    int bandHeight() const;
    // Left and right edges (viewport coordinates) of a band; empty when none of its columns
    // is visible.
    QPair<int, int> bandSpan(int band) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    DBGrid *m_grid;
};

} // namespace kavro
