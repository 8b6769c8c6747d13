/*
 * Paints a DBGrid onto paged devices (printers, PDF writers) and previews it. Both print and
 * pageCount go through paint, which first sets the device's page layout, then has makeLayout work
 * out the columns, widths, fonts, row heights and page count from the device's size. When
 * painting, paint draws each page in turn: the title and "page n of m" bands, the band row and
 * column captions, that page's slice of rows, and on the last page the summary row. The preview
 * dialog repaints from a copy of the printer through the same paint, without setting the layout
 * again.
 */
#include "ui/GridPrinter.h"

#include "ui/DBGrid.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>

namespace kavro {

// Differs from the struct's defaults only in the page size; the title stays empty, so the grid's
// window title is used.
GridPageSetup GridPageSetup::letter()
{
    GridPageSetup s;
    s.pageSize = QPageSize(QPageSize::Letter); // 215.9 × 279.4 mm
    s.margins = QMarginsF(12.7, 12.7, 12.7, 12.7);
    s.headerHeight = 6.35;
    s.footerHeight = 6.35;
    s.grayShading = true;
    return s;
}

GridPrinter::GridPrinter(DBGrid *grid, const GridPageSetup &setup) : m_grid(grid), m_setup(setup) {}

namespace {

// Every length here is in device units, worked out once per paint call from the device's DPI and
// size.
struct Layout
{
    // Parallel to widths: the same index gives a column's logical index and its printed width.
    QList<int> columns; // logical indexes, visual order
    QList<double> widths;
    QFont contentFont, headerFont, bandFont, titleFont;
    double rowHeight = 0, headerHeight = 0, bandHeight = 0;
    double pageWidth = 0, pageHeight = 0;
    double topBand = 0, bottomBand = 0;
    // rowsPerPage and pages never drop below 1, so page arithmetic never divides by zero.
    int rowsPerPage = 1;
    int rows = 0;
    int pages = 1;
    bool footer = false;
};

// A font sized in pixels has no point size and is returned unchanged; otherwise the size shrinks
// with the columns but stays at least 4 pt, e.g. 9 pt × 0.3 = 2.7 → 4 pt.
QFont scaled(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(4.0, font.pointSizeF() * factor));
    return font;
}

// Needs the device's final page layout, because it reads the device's width, height and DPI.
// Millimetres are converted with the vertical DPI, e.g. a 6.35 mm band at 600 dpi is 150 units.
Layout makeLayout(const DBGrid &grid, const GridPageSetup &setup, QPagedPaintDevice *device)
{
    Layout l;
    const double dpi = device->logicalDpiY();
    const auto mm = [dpi](double v) { return v / 25.4 * dpi; };
    l.pageWidth = device->width();
    l.pageHeight = device->height();
    l.topBand = mm(setup.headerHeight);
    l.bottomBand = mm(setup.footerHeight);

    const QHeaderView *header = grid.horizontalHeader();
    double total = 0;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        l.columns.append(logical);
        // Header sections are screen pixels, scaled as if the screen were 96 dpi, so a 100 px
        // column becomes 625 units at 600 dpi.
        const double w = header->sectionSize(logical) * device->logicalDpiX() / 96.0;
        l.widths.append(w);
        total += w;
    }
    // Fit the columns to the page width; never enlarge.
    const double fit = total > l.pageWidth && total > 0 ? l.pageWidth / total : 1.0;
    for (double &w : l.widths)
        w *= fit;

    const auto &styles = grid.gridStyles();
    l.contentFont = scaled(styles ? styles->content.font : grid.font(), fit);
    l.headerFont = scaled(styles ? styles->header.font : grid.font(), fit);
    l.bandFont = scaled(styles && styles->bandHeader ? styles->bandHeader->font : grid.font(), fit);
    l.titleFont = grid.font();
    l.titleFont.setBold(true);

    // Rows get 30% more than the font's height and headers 40%, leaving room around the text.
    l.rowHeight = QFontMetricsF(l.contentFont, device).height() * 1.3;
    l.headerHeight = QFontMetricsF(l.headerFont, device).height() * 1.4;
    // The band row takes no height when the grid has no bands.
    l.bandHeight = grid.bands().empty() ? 0 : QFontMetricsF(l.bandFont, device).height() * 1.4;
    l.footer = grid.isFooterVisible() && !grid.summaries().empty();

    const double body = l.pageHeight - l.topBand - l.bottomBand - l.headerHeight - l.bandHeight;
    // The body is the height left after the title band, page-number band, captions and band row.
    // It is floored to whole rows, but at least one row per page even when the body is smaller
    // than a row.
    l.rowsPerPage = std::max(1, int(std::floor(body / l.rowHeight)));
    l.rows = grid.dataModel()->rowCount();
    // Ceiling division: 45 rows at 20 per page give 3 pages, and 0 rows still give 1 page.
    l.pages = std::max(1, (l.rows + l.rowsPerPage - 1) / l.rowsPerPage);
    // onLast is the number of rows on the last page. When that page is full, the summary row has
    // no room. Example: 40 rows at 20 per page gives 2 pages with 20 on the last, so a third page
    // carries only the captions and the summary.
    const int onLast = l.rows - (l.pages - 1) * l.rowsPerPage;
    if (l.footer && l.rows > 0 && onLast >= l.rowsPerPage)
        ++l.pages; // the summary row goes on a page of its own
    return l;
}

void drawCell(QPainter &p, const QRectF &r, const QString &text, Qt::Alignment alignment)
{
    // Pads each side by 15% of the cell height, so text does not touch the grid lines.
    const QRectF inner = r.adjusted(r.height() * 0.15, 0, -r.height() * 0.15, 0);
    // Text too wide for the cell is cut with "…" instead of running into the next cell.
    p.drawText(inner, int(alignment | Qt::AlignVCenter),
               QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, inner.width()));
}

} // namespace

// Also sets the device's page layout from the page setup, since paint is called with applyLayout
// left true.
int GridPrinter::pageCount(QPagedPaintDevice *device) const
{
    return paint(device, false);
}

int GridPrinter::print(QPagedPaintDevice *device) const
{
    return paint(device, true);
}

// Returns 0 when the grid has been destroyed (the QPointer is null), when there is no device, or
// when the painter cannot begin on it.
int GridPrinter::paint(QPagedPaintDevice *device, bool paintPages, bool applyLayout) const
{
    if (!m_grid || !device)
        return 0;
    if (applyLayout)
        device->setPageLayout(QPageLayout(m_setup.pageSize, QPageLayout::Portrait, m_setup.margins,
                                          QPageLayout::Millimeter));
    const DBGrid &grid = *m_grid;
    // Must follow setPageLayout, because the layout reads the device's page size.
    const Layout l = makeLayout(grid, m_setup, device);
    if (!paintPages)
        return l.pages;

    QPainter p;
    if (!p.begin(device))
        return 0;
    const DataSetModel &model = *grid.dataModel();
    const QColor shade(0xC0, 0xC0, 0xC0);
    const QPen line(QColor(0x60, 0x60, 0x60), 0);
    const QString title = m_setup.title.isEmpty() ? grid.window()->windowTitle() : m_setup.title;

    for (int page = 0; page < l.pages; ++page) {
        // Every page after the first starts with newPage; calling it before the first page would
        // leave a blank page.
        if (page > 0)
            device->newPage();
        // Page header and footer bands.
        p.setPen(Qt::black);
        p.setFont(l.titleFont);
        p.drawText(QRectF(0, 0, l.pageWidth, l.topBand), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(l.contentFont);
        p.drawText(QRectF(0, l.pageHeight - l.bottomBand, l.pageWidth, l.bottomBand),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1 de %2").arg(page + 1).arg(l.pages));

        // y is the running top of the next thing drawn on this page.
        double y = l.topBand;
        // Bands, then column captions, on every page.
        if (l.bandHeight > 0) {
            p.setFont(l.bandFont);
            const auto &bands = grid.bands();
            for (int b = 0; b < int(bands.size()); ++b) {
                // A band's rectangle runs from the left edge of its first visible column to the
                // right edge of its last one. A band with no visible column is skipped.
                double x = 0, left = -1, right = -1;
                for (int i = 0; i < l.columns.size(); ++i) {
                    if (model.column(l.columns[i]).band == b) {
                        if (left < 0)
                            left = x;
                        right = x + l.widths[i];
                    }
                    x += l.widths[i];
                }
                if (left < 0)
                    continue;
                const QRectF r(left, y, right - left, l.bandHeight);
                if (m_setup.grayShading)
                    p.fillRect(r, shade);
                p.setPen(line);
                p.drawRect(r);
                p.setPen(Qt::black);
                drawCell(p, r, bands[size_t(b)].caption, Qt::AlignHCenter);
            }
        }
        p.setFont(l.headerFont);
        double x = 0;
        for (int i = 0; i < l.columns.size(); ++i) {
            // A banded column's caption sits under its band. An unbanded caption takes the band
            // row's height too, so the captions line up at the bottom.
            const bool banded = model.column(l.columns[i]).band >= 0;
            const QRectF r(x, banded ? y + l.bandHeight : y, l.widths[i],
                           banded ? l.headerHeight : l.headerHeight + l.bandHeight);
            if (m_setup.grayShading)
                p.fillRect(r, shade);
            p.setPen(line);
            p.drawRect(r);
            p.setPen(Qt::black);
            drawCell(p, r, model.headerData(l.columns[i], Qt::Horizontal, Qt::DisplayRole).toString(),
                     grid.headerAlignment() & Qt::AlignHorizontal_Mask);
            x += l.widths[i];
        }
        // Moves past the caption area; bandHeight is 0 when there are no bands.
        y += l.headerHeight + l.bandHeight;

        // Rows.
        p.setFont(l.contentFont);
        // This page's rows, e.g. page 2 at 20 per page is rows 40 to 59, cut short at the last
        // row.
        const int first = page * l.rowsPerPage;
        const int last = std::min(l.rows, first + l.rowsPerPage);
        for (int row = first; row < last; ++row) {
            x = 0;
            for (int i = 0; i < l.columns.size(); ++i) {
                const int col = l.columns[i];
                const QRectF r(x, y, l.widths[i], l.rowHeight);
                p.setPen(line);
                p.drawRect(r);
                // Black on white whatever the screen's colours (the selected row is white on navy there).
                p.setPen(Qt::black);
                const QModelIndex index = model.index(row, col);
                const GridColumn &c = model.column(col);
                if (c.kind == GridColumn::Kind::CheckBox) {
                    const bool checked = model.data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
                    // Check boxes print as an "X" or nothing.
                    drawCell(p, r, checked ? QStringLiteral("X") : QString(), Qt::AlignHCenter);
                } else if (c.kind == GridColumn::Kind::Image) {
                    const QPixmap pm = model.data(index, Qt::DecorationRole).value<QPixmap>();
                    if (!pm.isNull()) {
                        QSizeF size = pm.size();
                        // The image fills at most 90% of the cell, keeping its aspect ratio, and
                        // is centred.
                        size.scale(r.size() * 0.9, Qt::KeepAspectRatio);
                        QRectF target(QPointF(0, 0), size);
                        target.moveCenter(r.center());
                        p.drawPixmap(target, pm, pm.rect());
                    }
                } else {
                    const auto a = model.data(index, Qt::TextAlignmentRole).value<Qt::Alignment>();
                    drawCell(p, r, model.displayText(row, col), a & Qt::AlignHorizontal_Mask);
                }
                x += l.widths[i];
            }
            y += l.rowHeight;
        }

        // The summary row after the last row.
        if (l.footer && page == l.pages - 1) {
            x = 0;
            for (int i = 0; i < l.columns.size(); ++i) {
                const QRectF r(x, y, l.widths[i], l.rowHeight);
                if (m_setup.grayShading)
                    p.fillRect(r, shade);
                p.setPen(line);
                p.drawRect(r);
                p.setPen(Qt::black);
                const Qt::Alignment a = model.column(l.columns[i]).alignment;
                drawCell(p, r, grid.footerText(l.columns[i]),
                         a ? (a & Qt::AlignHorizontal_Mask) : Qt::AlignRight);
                x += l.widths[i];
            }
        }
    }
    p.end();
    return l.pages;
}

QPrintPreviewDialog *GridPrinter::preview(QWidget *parent, bool maximized) const
{
    auto *dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("PrintPreview"));
    QPrinter *printer = dialog->printer();
    printer->setPageLayout(QPageLayout(m_setup.pageSize, QPageLayout::Portrait, m_setup.margins,
                                       QPageLayout::Millimeter));
    // The preview starts on the screen's page; what the user then sets in its page setup
    // (orientation, margins) stays.
    const GridPrinter copy = *this;
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [copy](QPrinter *target) { copy.paint(target, true, false); });
    if (maximized)
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    return dialog;
}

} // namespace kavro
