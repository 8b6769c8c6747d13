#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <QPointer>
#include <QString>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;

namespace kavro {

class DBGrid;

// Page settings of a grid's printout, in millimetres (as the screens give them).
struct GridPageSetup
{
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QMarginsF margins = {12.7, 12.7, 12.7, 12.7};
    double headerHeight = 6.35; // page header band: the title
    double footerHeight = 6.35; // page footer band: page n of m
    bool grayShading = true;    // column headers and footer in grey
    QString title;              // empty: the grid's window title

    // Letter 215.9 × 279.4 mm, margins 12.7 mm, header and footer 6.35 mm, grey shading.
    static GridPageSetup letter();
};

// Prints a grid's visible columns and every row (column headers and the band row repeated
// on each page, the footer summaries after the last row), fitting the columns to the page
// width; and shows it in a print preview.
class GridPrinter
{
public:
    explicit GridPrinter(DBGrid *grid, const GridPageSetup &setup = GridPageSetup());

    void setPageSetup(const GridPageSetup &setup) { m_setup = setup; }
    const GridPageSetup &pageSetup() const { return m_setup; }
    DBGrid *grid() const { return m_grid; }

    // Paints every page on a printer, a PDF writer or any paged device; returns the number
    // of pages. The device's page layout is set from the page setup.
    int print(QPagedPaintDevice *device) const;
    // Pages the grid needs on the device without painting.
    int pageCount(QPagedPaintDevice *device) const;

    // A print preview of the grid (not modal, maximized unless told otherwise), deleted on
    // close. The caller may exec() or show() it.
    QPrintPreviewDialog *preview(QWidget *parent = nullptr, bool maximized = true) const;

private:
    int paint(QPagedPaintDevice *device, bool paintPages, bool applyLayout = true) const;

    QPointer<DBGrid> m_grid;
    GridPageSetup m_setup;
};

} // namespace kavro
