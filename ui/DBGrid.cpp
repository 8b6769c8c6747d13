#include "ui/DBGrid.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/DisplayFormat.h"
#include "data/Field.h"
#include "module/ErrorGuard.h"
#include "ui/BandedHeaderView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace kavro {

// The summary row under the columns; follows the header's geometry and scrolling.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DBGrid *grid) : QWidget(grid), m_grid(grid) {}

    int preferredHeight() const
    {
        const auto &styles = m_grid->gridStyles();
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
        for (int col = 0; col < header->count(); ++col) {
            if (header->isSectionHidden(col))
                continue;
            const QString text = m_grid->footerText(col);
            if (text.isEmpty())
                continue;
            const QRect cell(header->sectionViewportPosition(col), 1, header->sectionSize(col) - 1,
                             height() - 3);
            // A summary sits in a sunken cell, as the toolkit draws it.
            p.setPen(line);
            p.drawRect(cell.adjusted(1, 0, -1, 0));
            p.setPen(styles ? styles->footer.text : palette().buttonText().color());
            const QVariant a = m_grid->dataModel()->columns()[size_t(col)].alignment
                                   ? QVariant::fromValue(m_grid->dataModel()->columns()[size_t(col)].alignment)
                                   : QVariant::fromValue(Qt::Alignment(Qt::AlignRight));
            p.drawText(cell.adjusted(4, 0, -4, 0), int(a.value<Qt::Alignment>() | Qt::AlignVCenter), text);
        }
    }

private:
    DBGrid *m_grid;
};

namespace {

// Commits through the module's guard (a refused value shows its message and the cell keeps
// the field's value) and gives lookup columns a search button.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        const GridColumn &c = m_grid->dataModel()->column(index.column());
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && c.lookup) {
            QAction *search = line->addAction(m_grid->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                              QLineEdit::TrailingPosition);
            search->setObjectName(QStringLiteral("lookup"));
            const int row = index.row();
            const QString name = c.fieldName;
            DBGrid *grid = m_grid;
            QObject::connect(search, &QAction::triggered, grid,
                             [grid, row, name] { emit grid->lookupRequested(row, name); });
        }
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        runGuarded([&] { QStyledItemDelegate::setModelData(editor, model, index); });
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        bool result = false;
        runGuarded([&] { result = QStyledItemDelegate::editorEvent(event, model, option, index); });
        return result;
    }

private:
    DBGrid *m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_header(new BandedHeaderView(this)),
      m_footer(new GridFooter(this))
{
    setModel(m_model);
    setHorizontalHeader(m_header);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->hide();

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        invalidateSummaries();
        applyColumns();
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
    connect(m_header, &QHeaderView::sectionResized, this, [this] { m_footer->update(); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { m_footer->update(); });
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(DataSource *source)
{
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
    for (int i = 0; i < int(columns.size()) && i < m_header->count(); ++i) {
        setColumnHidden(i, !columns[size_t(i)].visible);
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
    m_summaryValid = false;
    if (m_footerVisible)
        m_footer->update();
}

QVariant DBGrid::summaryValue(const GridSummary &summary) const
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return summary.kind == GridSummary::Kind::Count ? QVariant(qint64(0)) : QVariant();
    const int rows = ds->recordCount();
    if (summary.kind == GridSummary::Kind::Count)
        return QVariant(qint64(rows));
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
    if (!m_summaryValid) {
        m_summaryCache.clear();
        for (const GridSummary &s : m_summaries)
            m_summaryCache.push_back(summaryValue(s));
        m_summaryValid = true;
    }
    const QString &name = m_model->columns()[size_t(column)].fieldName;
    QString text;
    for (size_t i = 0; i < m_summaries.size(); ++i) {
        if (m_summaries[i].columnField.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant &v = m_summaryCache[i];
        const QString part = v.isNull() ? QString() : DisplayFormat::formatValue(m_summaries[i].format, v);
        text = text.isEmpty() ? part : text + u' ' + part;
    }
    return text;
}

void DBGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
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
    if (!editor) {
        editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != viewport())
            editor = editor->parentWidget();
    }
    if (!editor)
        return;
    // Unguarded: a value the field refuses stops whoever asked (a post), and the editor
    // stays open with the text to correct.
    const QMetaProperty user = editor->metaObject()->userProperty();
    if (user.isValid())
        m_model->setData(index, editor->property(user.name()), Qt::EditRole);
    QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DBGrid::followCursor()
{
    DataSet *ds = dataSet();
    if (m_syncing || !ds || !selectionModel())
        return;
    const int row = ds->currentRow();
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        int column = currentIndex().isValid() && !m_newRow ? currentIndex().column() : -1;
        if (column < 0 || isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() - 1 && isColumnHidden(column))
                ++column;
        }
        const QModelIndex index = m_model->index(row, column);
        if (index.isValid()) {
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
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->currentRow()
        || m_model->isChangingRows())
        return;
    m_syncing = true;
    // Moving posts a pending row; a refusal keeps the cursor where it was.
    runGuarded([&] { ds->setCurrentRow(current.row()); });
    m_syncing = false;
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
    if (!ds || ds->currentRow() != index.row())
        return;
    emit cellDoubleClicked(index.row(), m_model->column(index.column()).fieldName);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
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
    if (dx)
        m_footer->update();
}

void DBGrid::updateGeometries()
{
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries();
    if (m_footerVisible) {
        // The footer takes the bottom of the viewport's place; the last row still scrolls
        // into view above it.
        QMargins margins = viewportMargins();
        margins.setBottom(m_footer->preferredHeight());
        setViewportMargins(margins);
        QScrollBar *bar = verticalScrollBar();
        const int content = verticalHeader()->length();
        bar->setRange(0, std::max(0, content - viewport()->height()));
        bar->setPageStep(viewport()->height());
    }
    layoutFooter();
    m_inGeometry = false;
}

void DBGrid::layoutFooter()
{
    if (!m_footerVisible)
        return;
    const QRect vp = viewport()->geometry();
    m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), m_footer->preferredHeight());
    m_footer->raise();
    m_footer->update();
}

} // namespace kavro
