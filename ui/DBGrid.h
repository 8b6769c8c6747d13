#pragma once

#include "ui/DataSetModel.h"
#include "ui/GridColumn.h"

#include <QTableView>

#include <vector>

namespace kavro {

class BandedHeaderView;
class GridDelegate;
class GridFooter;

// A grid over a data source: a table (or banded table) view of declared columns, with the
// session holder's styles, cell colours by row, footer summaries, a double-click signal,
// and the current row kept in step with the data set's cursor both ways. Read-only unless
// setEditable(true); then the cells of non-read-only columns edit the data set's row
// (Tab and Enter move to the next cell). The objectName carries the documented name.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_model->dataSource(); }
    DataSet *dataSet() const { return m_model->dataSet(); }
    DataSetModel *dataModel() const { return m_model; }

    // Columns. addColumn returns the column for further settings; call applyColumns()
    // after changing a column directly (setColumns and the setters below apply at once).
    GridColumn &addColumn(const QString &fieldName, const QString &caption = QString(),
                          int width = 80);
    void setColumns(const std::vector<GridColumn> &columns);
    const std::vector<GridColumn> &columns() const { return m_model->columns(); }
    GridColumn *column(QStringView fieldName);
    void setColumnVisible(QStringView fieldName, bool visible);
    void applyColumns();

    // Banded view: bands over runs of columns (GridColumn::band), a band row above the
    // column headers. addBand returns the band's index.
    int addBand(const QString &caption);
    const std::vector<GridBand> &bands() const { return m_bands; }

    // The session holder's style sheet (Default or Default2).
    void setGridStyles(const TGridStyleSheet &styles);
    const std::optional<TGridStyleSheet> &gridStyles() const { return m_model->gridStyles(); }
    // Alignment of every column caption (the asset list centres them).
    void setHeaderAlignment(Qt::Alignment alignment);
    Qt::Alignment headerAlignment() const { return m_headerAlignment; }

    void setCellStyle(CellStyleCallback callback);

    // Footer row under the columns, showing summaries.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }
    void addSummary(const GridSummary &summary);
    const std::vector<GridSummary> &summaries() const { return m_summaries; }
    // Text of the footer cell under a column ("" when it has no summary).
    QString footerText(int column) const;
    // The value of a summary (count, sum ...), computed over every row shown.
    QVariant summaryValue(const GridSummary &summary) const;

    void setEditable(bool editable);
    bool isEditable() const { return m_model->isEditable(); }
    // A cell editor is open.
    bool isEditingCell() const { return state() == EditingState; }
    // Writes what the open cell editor holds into the field and closes it (before a
    // screen's command acts on the row); nothing when no editor is open.
    void commitCellEdit();

    // A click on a column's header orders the rows by it through the data set's index
    // (ClientDataSet::setIndexFieldNames), so the cursor and posted rows keep their place:
    // ascending, then descending on the next click, shown by the header's arrow. Until
    // the user clicks, the rows keep the order the screen gave them. On by default; off
    // where a screen orders by header clicks itself.
    void setHeaderSorting(bool on);
    bool headerSorting() const { return m_headerSorting; }
    // The grid's own row keys, for grids whose rows are added and removed in the grid:
    // Insert inserts a row before the current one, Down on the last row appends one (not
    // after an untouched new row), Ctrl+Delete deletes the current row after
    // "Deseja excluir registro?". All through the data set, whose events may refuse. Off
    // by default, so read-only lists do not gain them.
    void setRowKeys(bool on);
    bool rowKeys() const { return m_rowKeys; }

    // Geometry shared with printing.
    int bandRowHeight() const;

    BandedHeaderView *bandedHeader() const { return m_header; }

signals:
    // A cell was double-clicked (the data set is already on its row).
    void cellDoubleClicked(int row, const QString &fieldName);
    // F3 or the cell button of a lookup column.
    void lookupRequested(int row, const QString &fieldName);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class GridFooter;
    void followCursor();
    void invalidateSummaries();
    void layoutFooter();
    void reserveFooterRoom();
    void orderByColumn(int column);
    void showSortOrder();
    bool rowKey(QKeyEvent *event);

    DataSetModel *m_model;
    BandedHeaderView *m_header;
    GridFooter *m_footer;
    GridDelegate *m_delegate;
    std::vector<GridBand> m_bands;
    std::vector<GridSummary> m_summaries;
    mutable std::vector<QVariant> m_summaryCache;
    mutable bool m_summaryValid = false;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_footerVisible = false;
    bool m_syncing = false;
    bool m_declared = false;
    bool m_inGeometry = false;
    bool m_newRow = false;
    bool m_headerSorting = false;
    bool m_rowKeys = false;
};

} // namespace kavro
