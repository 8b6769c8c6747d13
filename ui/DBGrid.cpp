/*
 * A table view over a DataSetModel that keeps the view's current row and the data set's cursor in
 * step. followCursor moves the selection to the data set's row, currentChanged moves the data set
 * to the selected row, and m_syncing stops either from setting off the other. The column list
 * lives in the model, and applyColumns copies its visibility and widths onto the header after a
 * reset or change. Footer summaries are computed in footerText, and the result is cached until a
 * model signal invalidates it. The footer is laid over the viewport's bottom strip, so the scroll
 * ranges are widened to let rows scroll out from under it.
 */
#include "ui/DBGrid.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/DisplayFormat.h"
#include "data/Field.h"
#include "module/ErrorGuard.h"
#include "ui/BandedHeaderView.h"
#include "ui/GridDelegate.h"
#include "ui/PromptService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kavro {

// The summary row under the columns; follows the header's geometry and scrolling.
class GridFooter : public QWidget
{
public:
    // A child of the grid, placed and raised by DBGrid::layoutFooter.
    explicit GridFooter(DBGrid *grid) : QWidget(grid), m_grid(grid) {}

    int preferredHeight() const
    {
        const auto &styles = m_grid->gridStyles();
        // Height is the footer font's height plus 6. For example, a 14 px font gives 20.
        return QFontMetrics(styles ? styles->footer.font : font()).height() + 6;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto &styles = m_grid->gridStyles();
        const QColor background = styles ? styles->footer.background : palette().button().color();
        p.fillRect(rect(), background);
        p.setFont(styles ? styles->footer.font : font());
        const QHeaderView *header = m_grid->horizontalHeader();
        const QColor line(0x80, 0x80, 0x80);
        // Walks the header's logical sections, taking their current positions, so the cells follow
        // scrolling, resizing and moves.
        for (int col = 0; col < header->count(); ++col) {
            if (header->isSectionHidden(col))
                continue;
            const QString text = m_grid->footerText(col);
            if (text.isEmpty())
                continue;
            // For example, a section at x=0 that is 100 wide, in a footer 26 high, gives a cell at
            // (0,1) that is 99 by 23.
            const QRect cell(header->sectionViewportPosition(col), 1, header->sectionSize(col) - 1,
                             height() - 3);
            // A summary sits in a sunken cell, as the toolkit draws it.
            p.setPen(line);
            p.drawRect(cell.adjusted(1, 0, -1, 0));
            p.setPen(styles ? styles->footer.text : palette().buttonText().color());
            // footerText is empty for any column outside the model's list, so this index is within
            // range. A column without an alignment gets right alignment.
            const QVariant a = m_grid->dataModel()->columns()[size_t(col)].alignment
                                   ? QVariant::fromValue(m_grid->dataModel()->columns()[size_t(col)].alignment)
                                   : QVariant::fromValue(Qt::Alignment(Qt::AlignRight));
            p.drawText(cell.adjusted(4, 0, -4, 0), int(a.value<Qt::Alignment>() | Qt::AlignVCenter), text);
        }
    }

private:
    DBGrid *m_grid;
};

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_header(new BandedHeaderView(this)),
      m_footer(new GridFooter(this)), m_delegate(new GridDelegate(this))
{
    setModel(m_model);
    setHorizontalHeader(m_header);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only until setEditable turns editing on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's height plus 6, the same rule setGridStyles uses.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_footer->setObjectName(QStringLiteral("footer"));
    // The footer stays hidden until setFooterVisible.
    m_footer->hide();

    // A reset rebuilds the header sections, so column settings, the sort arrow and the selection
    // are all applied again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        invalidateSummaries();
        applyColumns();
        showSortOrder();
        followCursor();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        invalidateSummaries();
        // A new row starts in its first cell.
        m_newRow = true;
        followCursor();
        m_newRow = false;
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        invalidateSummaries();
        followCursor();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { invalidateSummaries(); });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width the user dragged stays when the rows are read again.
        if (logical < int(m_model->columns().size()) && m_header->sectionResizeMode(logical) == QHeaderView::Interactive
            && size > 0)
            m_model->column(logical).width = size;
        m_footer->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { m_footer->update(); });
    // Clicks sort only while header sorting is on. Turning it off leaves the sections clickable.
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_headerSorting)
            orderByColumn(column);
    });
    setHeaderSorting(true);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(DataSource *source)
{
    // Drops every connection from the previous source to this grid before the new one is
    // connected.
    if (DataSource *old = m_model->dataSource())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataSource(source);
    if (source) {
        connect(source, &DataSource::scrolled, this, &DBGrid::followCursor);
        // A post writes what a cell editor still holds.
        connect(source, &DataSource::updateData, this, &DBGrid::commitCellEdit);
    }
    applyColumns();
    followCursor();
}

GridColumn &DBGrid::addColumn(const QString &fieldName, const QString &caption, int width)
{
    // Works on a copy of the list, which is then passed to setColumns.
    std::vector<GridColumn> columns = m_model->columns();
    GridColumn c;
    c.fieldName = fieldName;
    c.caption = caption;
    c.width = width;
    if (!m_declared)
        columns.clear(); // declared columns replace the automatic ones
    m_declared = true;
    columns.push_back(c);
    setColumns(columns);
    // Returns the model's own entry, so later changes made through it reach the model.
    // applyColumns does not run for those changes.
    return m_model->column(int(columns.size()) - 1);
}

void DBGrid::setColumns(const std::vector<GridColumn> &columns)
{
    m_declared = true;
    m_model->setColumns(columns);
    applyColumns();
}

GridColumn *DBGrid::column(QStringView fieldName)
{
    const int i = m_model->columnOf(fieldName);
    // Null when no column shows that field.
    return i < 0 ? nullptr : &m_model->column(i);
}

void DBGrid::setColumnVisible(QStringView fieldName, bool visible)
{
    if (GridColumn *c = column(fieldName)) {
        c->visible = visible;
        applyColumns();
    }
}

void DBGrid::applyColumns()
{
    const auto &columns = m_model->columns();
    // Stops at the shorter of the model's column list and the header's section count.
    for (int i = 0; i < int(columns.size()) && i < m_header->count(); ++i) {
        setColumnHidden(i, !columns[size_t(i)].visible);
        // A width of 0 or less keeps the header's current width.
        if (columns[size_t(i)].visible && columns[size_t(i)].width > 0)
            m_header->resizeSection(i, columns[size_t(i)].width);
    }
    m_header->updateGeometry();
    updateGeometries();
    viewport()->update();
    m_header->viewport()->update();
    m_footer->update();
}

int DBGrid::addBand(const QString &caption)
{
    m_bands.push_back(GridBand{caption, 0});
    updateGeometries();
    m_header->viewport()->update();
    // The returned index is the band number that columns refer to.
    return int(m_bands.size()) - 1;
}

int DBGrid::bandRowHeight() const
{
    return m_header->bandHeight();
}

void DBGrid::setGridStyles(const TGridStyleSheet &styles)
{
    m_model->setGridStyles(styles);
    setPalette(styles.palette(palette()));
    setFont(styles.content.font);
    // Row height follows the content font: height plus 6.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(styles.content.font).height() + 6);
    updateGeometries();
    viewport()->update();
    m_header->viewport()->update();
    m_footer->update();
}

void DBGrid::setHeaderAlignment(Qt::Alignment alignment)
{
    m_headerAlignment = alignment;
    m_header->viewport()->update();
}

void DBGrid::setCellStyle(CellStyleCallback callback)
{
    m_model->setCellStyle(std::move(callback));
    viewport()->update();
}

void DBGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    // updateGeometries then reserves, or gives back, the room for the footer.
    m_footer->setVisible(visible);
    updateGeometries();
}

void DBGrid::addSummary(const GridSummary &summary)
{
    m_summaries.push_back(summary);
    invalidateSummaries();
}

void DBGrid::invalidateSummaries()
{
    // Only marks the cache stale. The values are computed again at the next footerText.
    m_summaryValid = false;
    if (m_footerVisible)
        m_footer->update();
}

QVariant DBGrid::summaryValue(const GridSummary &summary) const
{
    DataSet *ds = dataSet();
    // With no active data set, Count gives 0 and every other kind gives null, which prints as an
    // empty footer.
    if (!ds || !ds->isActive())
        return summary.kind == GridSummary::Kind::Count ? QVariant(qint64(0)) : QVariant();
    const int rows = ds->recordCount();
    if (summary.kind == GridSummary::Kind::Count)
        return QVariant(qint64(rows));
    // sourceField is used when set, otherwise the column's own field. A missing field gives null.
    const Field *f = ds->findField(summary.sourceField.isEmpty() ? summary.columnField : summary.sourceField);
    if (!f)
        return {};
    double total = 0;
    int counted = 0;
    double low = 0, high = 0;
    for (int row = 0; row < rows; ++row) {
        const QVariant v = ds->valueAt(row, f->index());
        if (v.isNull())
            continue;
        const double d = v.toDouble();
        // The first non-null value seeds both low and high. Nulls are skipped, so values 2, null
        // and 4 average 3.
        if (counted == 0)
            low = high = d;
        low = std::min(low, d);
        high = std::max(high, d);
        total += d;
        ++counted;
    }
    switch (summary.kind) {
    case GridSummary::Kind::Sum:
        // Add in decimal so a column of cents sums to what the user adds by hand.
        return QVariant(Decimal::roundHalfEven(total, 9));
    case GridSummary::Kind::Min:
        return counted ? QVariant(low) : QVariant();
    case GridSummary::Kind::Max:
        return counted ? QVariant(high) : QVariant();
    case GridSummary::Kind::Average:
        return counted ? QVariant(total / counted) : QVariant();
    case GridSummary::Kind::Count:
        break;
    }
    return {};
}

QString DBGrid::footerText(int column) const
{
    if (column < 0 || size_t(column) >= m_model->columns().size())
        return {};
    // One pass computes every summary and fills the cache until the next invalidation.
    if (!m_summaryValid) {
        m_summaryCache.clear();
        for (const GridSummary &s : m_summaries)
            m_summaryCache.push_back(summaryValue(s));
        m_summaryValid = true;
    }
    const QString &name = m_model->columns()[size_t(column)].fieldName;
    QString text;
    for (size_t i = 0; i < m_summaries.size(); ++i) {
        // Fields match without regard to case. Several summaries on one column are joined with a
        // space.
        if (m_summaries[i].columnField.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant &v = m_summaryCache[i];
        // A null value adds an empty part.
        const QString part = v.isNull() ? QString() : DisplayFormat::formatValue(m_summaries[i].format, v);
        text = text.isEmpty() ? part : text + u' ' + part;
    }
    return text;
}

void DBGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
    // Editable cells open on double-click, the edit key, any key, or a click on the selected cell.
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
}

void DBGrid::commitCellEdit()
{
    if (!isEditingCell())
        return;
    const QModelIndex index = currentIndex();
    QWidget *editor = indexWidget(index);
    // Without an index widget, the editor is found by walking up from the focus widget to the
    // viewport's direct child.
    if (!editor) {
        editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != viewport())
            editor = editor->parentWidget();
    }
    if (!editor)
        return;
    // Unguarded: a value the field refuses stops whoever asked (a post), and the editor
    // stays open with the text to correct.
    m_delegate->writeEditor(editor, index);
    // writeEditor has already written the value, so the editor closes without another commit.
    QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DBGrid::followCursor()
{
    DataSet *ds = dataSet();
    // m_syncing stops this from running again while currentChanged is moving the data set.
    if (m_syncing || !ds || !selectionModel())
        return;
    const int row = ds->currentRow();
    m_syncing = true;
    // A cursor outside the model's rows clears both the selection and the current index.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        int column = currentIndex().isValid() && !m_newRow ? currentIndex().column() : -1;
        // Falls back to the first visible column. If every column is hidden, the loop stops at the
        // last one.
        if (column < 0 || isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() - 1 && isColumnHidden(column))
                ++column;
        }
        const QModelIndex index = m_model->index(row, column);
        if (index.isValid()) {
            // The whole row is selected to match SelectRows.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                         | QItemSelectionModel::Rows);
            scrollTo(index);
        }
    }
    m_syncing = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    DataSet *ds = dataSet();
    // Ignores changes made while syncing, changes to the row the data set is already on, and
    // changes while the model is changing rows.
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->currentRow()
        || m_model->isChangingRows())
        return;
    m_syncing = true;
    // Moving posts a pending row; a refusal keeps the cursor where it was.
    runGuarded([&] { ds->setCurrentRow(current.row()); });
    m_syncing = false;
    // When the data set refused the move, a queued followCursor puts the view back on the data
    // set's row once this handler has returned.
    if (ds->currentRow() != current.row())
        QMetaObject::invokeMethod(this, &DBGrid::followCursor, Qt::QueuedConnection);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    DataSet *ds = dataSet();
    // The signal fires only when the data set's cursor is on the clicked row, so a refused move
    // emits nothing.
    if (!ds || ds->currentRow() != index.row())
        return;
    emit cellDoubleClicked(index.row(), m_model->column(index.column()).fieldName);
}

void DBGrid::setHeaderSorting(bool on)
{
    m_headerSorting = on;
    // Turning sorting off leaves the sections clickable. The sectionClicked handler then ignores
    // the click.
    if (on)
        m_header->setSectionsClickable(true);
    showSortOrder();
}

void DBGrid::orderByColumn(int column)
{
    auto *cds = qobject_cast<ClientDataSet *>(dataSet());
    const Field *f = m_model->fieldAt(column);
    if (!cds || !cds->isActive() || !f)
        return;
    // The first click orders ascending; a click on the column the rows ascend by turns
    // the order round.
    const bool ascending = cds->indexFieldNames().compare(f->name(), Qt::CaseInsensitive) == 0;
    // For example, with order "NAME", a click on NAME sets "NAME DESC". With "NAME DESC" or any
    // other order, it sets "NAME".
    runGuarded([&] { cds->setIndexFieldNames(ascending ? f->name() + QStringLiteral(" DESC") : f->name()); });
    showSortOrder();
}

void DBGrid::showSortOrder()
{
    const auto *cds = qobject_cast<ClientDataSet *>(dataSet());
    const QString index = cds ? cds->indexFieldNames() : QString();
    // An order by one shown column, as a header click gives, shows its arrow; any other
    // order (several fields, a field no column shows) shows none.
    for (int column = 0; m_headerSorting && !index.isEmpty() && column < m_model->columnCount(); ++column) {
        const Field *f = m_model->fieldAt(column);
        if (!f)
            continue;
        if (index.compare(f->name(), Qt::CaseInsensitive) == 0) {
            // setSortIndicator is given the direction that matches the order field, and
            // BandedHeaderView::paintSection draws the arrow for it.
            m_header->setSortIndicator(column, Qt::AscendingOrder);
            m_header->setSortIndicatorShown(true);
            return;
        }
        if (index.compare(f->name() + QStringLiteral(" DESC"), Qt::CaseInsensitive) == 0) {
            m_header->setSortIndicator(column, Qt::DescendingOrder);
            m_header->setSortIndicatorShown(true);
            return;
        }
    }
    // When sorting is off, or the order is empty or matches no column, no arrow is shown.
    m_header->setSortIndicatorShown(false);
}

void DBGrid::setRowKeys(bool on)
{
    m_rowKeys = on;
}

bool DBGrid::rowKey(QKeyEvent *event)
{
    auto *cds = qobject_cast<ClientDataSet *>(dataSet());
    if (!cds || !cds->isActive())
        return false;
    // The keypad modifier is dropped, so keypad Insert, Delete and Down count like the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        runGuarded([&] { cds->insert(); });
        return true;
    }
    if (event->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        // Ctrl+Delete asks for confirmation first. On an empty data set there is no question, but
        // the key is still consumed.
        if (!cds->isEmpty()
            && PromptService::instance().question(QStringLiteral("Deseja excluir registro?"))
                   == PromptService::Answer::Yes)
            runGuarded([&] { cds->deleteRecord(); });
        return true;
    }
    // Down on the last row appends a new row and consumes the key. For example, with 10 rows and
    // the cursor on row 9, a new row 10 is appended.
    if (event->key() == Qt::Key_Down && modifiers == Qt::NoModifier && !cds->isEmpty()
        && cds->currentRow() == cds->recordCount() - 1) {
        // A new row the user has not touched gets no other after it.
        if (cds->state() != DataSetState::Insert || cds->isModified())
            runGuarded([&] { cds->append(); });
        return true;
    }
    return false;
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // Row keys work only while no cell editor is open.
    if (m_rowKeys && state() != EditingState && rowKey(event)) {
        event->accept();
        return;
    }
    const QModelIndex index = currentIndex();
    // F3 on a lookup column only emits lookupRequested. The grid does nothing more itself.
    if (event->key() == Qt::Key_F3 && index.isValid() && m_model->column(index.column()).lookup) {
        emit lookupRequested(index.row(), m_model->column(index.column()).fieldName);
        event->accept();
        return;
    }
    if (isEditable() && state() != EditingState) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && event->modifiers() == Qt::NoModifier) {
            // Enter moves to the next cell, as Tab does.
            const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
            if (next.isValid())
                setCurrentIndex(next);
            event->accept();
            return;
        }
        // Escape cancels the data set's edit, but only when it is a ClientDataSet. Errors are
        // handled by runGuarded.
        if (event->key() == Qt::Key_Escape && dataSet() && dataSet()->isEditing()) {
            DataSet *ds = dataSet();
            runGuarded([&] {
                if (auto *cds = qobject_cast<ClientDataSet *>(ds))
                    cds->cancel();
            });
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter in a cell commits and moves on to the next cell.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        hint = QAbstractItemDelegate::EditNextItem;
    QTableView::closeEditor(editor, hint);
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutFooter();
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the footer's cells, so only it repaints the footer.
    if (dx)
        m_footer->update();
}

void DBGrid::updateGeometries()
{
    // Guards against running again while the base geometry update and the scroll-bar changes below
    // are in progress.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries();
    if (m_footerVisible)
        reserveFooterRoom();
    layoutFooter();
    m_inGeometry = false;
}

// The footer lies over the bottom strip of the viewport, so the viewport's margins stay
// QTableView's own and never change with a scroll bar. The scroll ranges grow by the
// footer's height so the last row scrolls above it. Whether everything fits is judged on
// the size without scroll bars, as QTableView judges it: a bar's appearance can only make
// the other bar more needed, never undo itself.
void DBGrid::reserveFooterRoom()
{
    const int footer = m_footer->preferredHeight();
    const QSize max = maximumViewportSize();
    const int rows = verticalHeader()->length();
    const int columns = horizontalHeader()->length();
    // For example, with 500 px of rows, a 26 px footer and a 400 px viewport, the rows do not fit.
    // The vertical range is then 0 to 126 with a page step of 374.
    const bool fits = max.width() >= columns && max.height() >= rows + footer;
    const QSize area = fits ? max : viewport()->size();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setPageStep(std::max(1, area.height() - footer));
    vertical->setRange(0, std::max(0, rows + footer - area.height()));
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setPageStep(std::max(1, area.width()));
    horizontal->setRange(0, std::max(0, columns - area.width()));
}

void DBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // PositionAtTop puts the row at the top, where the footer cannot cover it.
    if (!m_footerVisible || !index.isValid() || hint == PositionAtTop)
        return;
    // A row under the footer is not in view.
    const int covered = visualRect(index).bottom() + 1 - (viewport()->height() - m_footer->preferredHeight());
    if (covered > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + covered);
}

void DBGrid::layoutFooter()
{
    if (!m_footerVisible)
        return;
    const QRect vp = viewport()->geometry();
    const int height = m_footer->preferredHeight();
    // For example, a viewport whose bottom is at 399, with a 26 px footer, puts the footer at
    // y=374 across the viewport's width.
    m_footer->setGeometry(vp.left(), vp.bottom() + 1 - height, vp.width(), height);
    // Raised so the footer stays on top of the viewport that lies under it.
    m_footer->raise();
    m_footer->update();
}

} // namespace kavro
