// The grid over a data set: the item model (checked by QAbstractItemModelTester), the
// cursor kept in step both ways, row colours, footer summaries, bands, editing cells,
// and the print preview rendered to PDF.
#include "UiFixture.h"

#include "TestDatabase.h"
#include "data/Abort.h"
#include "data/Field.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "module/U_Global_Library.h"
#include "ui/BandedHeaderView.h"
#include "ui/DBGrid.h"
#include "ui/DBLookupComboBox.h"
#include "ui/GridDateEditor.h"
#include "ui/GridPrinter.h"
#include "ui/PromptService.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCalendarWidget>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace kavro;

// Qt Test case for DBGrid. init() gives each test function, and each row of a data-driven table, a
// fresh three-item data set, data source and window, and cleanup() destroys them. A test can
// therefore change rows, events, filters or the index order without affecting the tests that
// follow it.
class tst_DBGrid : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. It sets up what every test shares: the standard-paths test mode
    // and the style library.
    void initTestCase();
    // Runs before every test and every data row, so each one starts on MESA, CADEIRA and ARMÁRIO
    // with the cursor on the first row.
    void init();
    // Runs after every test, even one that failed, so a grid left in Edit or Insert state goes
    // away with its window.
    void cleanup();

    void model_passesTesterThroughEdits();
    void model_readsWithoutCopying();
    void cursor_followsDataSetAndUser();
    void cursor_refusedPostKeepsRow();
    void colours_byRowAndSelection();
    void footer_summaries();
    void geometry_settlesAndReachesLastRow_data();
    void geometry_settlesAndReachesLastRow();
    void bands_spanTheirColumns();
    void doubleClick_signalsOnRow();
    void editableCells_writeThroughDataSet();
    void editableCells_postWritesOpenEditor();
    void editableCells_newRowStartsInFirstCell();
    void columns_checkBoxImageAndLookup();
    void cellEditors_byColumnType_data();
    void cellEditors_byColumnType();
    void cellEditors_calendarPickWritesDate();
    void headerClicks_orderThroughIndex_data();
    void headerClicks_orderThroughIndex();
    void headerClicks_postedRowKeepsItsPlace();
    void headerClicks_textInBrazilianOrder();
    void rowKeys_insertAppendDelete_data();
    void rowKeys_insertAppendDelete();
    void rowKeys_appendedRowIsTypedAndPosted();
    void print_letterPdfHasPages();
    void print_previewPaints();
    void database_gridAndLookupOverQuery();
    void database_appendedRowRefused_data();
    void database_appendedRowRefused();

private:
    // Returns a grid parented to m_window and placed in its layout. The window owns it and
    // destroys it in cleanup(), so callers do not delete it.
    DBGrid *assetGrid();
    // Makes a cell current and presses F2. Returns the focused editor, or nullptr when the grid
    // then reports no cell being edited.
    QWidget *openCellEditor(DBGrid *grid, int row, int column);
    // Clicks the middle of a column's header section, in header viewport coordinates, as a user
    // would to change the order.
    void clickHeader(DBGrid *grid, int column);

    // Created once in initTestCase and kept for all tests. Only its Default and Default2 members
    // are used here, as the style sets passed to setGridStyles.
    std::unique_ptr<TGlobal_Library> m_library;
    // These three are filled by openItemsWindow. They are released in window, source, data set
    // order, so no control outlives the data source it points at.
    std::unique_ptr<ClientDataSet> m_ds;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<QWidget> m_window;
    // Stands in for the screens' message boxes. Tests read texts() to see which errors or
    // questions were shown, and set defaultAnswer to choose the reply to a confirmation.
    std::unique_ptr<RecordingPromptService> m_prompts;
};

void tst_DBGrid::initTestCase()
{
    // Qt's test mode points QStandardPaths at test locations, so nothing a test writes lands in
    // the user's real directories.
    QStandardPaths::setTestModeEnabled(true);
    m_library = std::make_unique<TGlobal_Library>();
}

void tst_DBGrid::init()
{
    // Created before the window and grids, so it already exists when any of them shows a message.
    m_prompts = std::make_unique<RecordingPromptService>();
    openItemsWindow(m_ds, m_source, m_window);
    // The title and size give the shown window a fixed starting geometry. Pixel and visibility
    // checks in the tests depend on that geometry.
    m_window->setWindowTitle(QStringLiteral("Bem"));
    m_window->resize(900, 400);
}

void tst_DBGrid::cleanup()
{
    // Window first, then source, then data set. The prompt service goes last because controls
    // could still report through it while being destroyed.
    closeItemsWindow(m_ds, m_source, m_window);
    m_prompts.reset();
}

// The asset list's grid, on the fixture's fields.
DBGrid *tst_DBGrid::assetGrid()
{
    // Parented to the window, so several grids built in one test all die in cleanup().
    auto *grid = new DBGrid(m_window.get());
    grid->setObjectName(QStringLiteral("cxGrid1"));
    m_window->layout()->addWidget(grid);
    // The data source is set before any column is added. Columns are then bound to that source's
    // fields by name.
    grid->setDataSource(m_source.get());
    grid->addColumn(QStringLiteral("ID"), QStringLiteral("Código"), 82);
    grid->addColumn(QStringLiteral("NOME"), QStringLiteral("Descrição"), 230);
    // SITUACAO stays a model column even though it is hidden. So VALOR is column 3 and DATA column
    // 4, and the tests use those numbers as model indexes.
    grid->addColumn(QStringLiteral("SITUACAO"), QString(), 80).visible = false;
    // Formats with Brazilian separators. ARMÁRIO's 1234.5 shows as "1.234,50".
    grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100).displayFormat = QStringLiteral("##,###,##0.00");
    grid->addColumn(QStringLiteral("DATA"), QStringLiteral("Data Ativação"), 101);
    // Builds the model columns from everything added above, so it must come after the last
    // addColumn.
    grid->applyColumns();
    grid->setGridStyles(m_library->Default);
    grid->setHeaderAlignment(Qt::AlignCenter);
    grid->setFooterVisible(true);
    // A Count summary counts rows, nulls included. The fixture has one DATA value among three
    // rows, yet the footer reads "Total: 3".
    grid->addSummary({QStringLiteral("DATA"), GridSummary::Kind::Count, QStringLiteral("Total: ,0"), QString()});
    // Sets each cell's text colour from its row's SITUACAO. "ATIVOS" is blue and anything else
    // red, so MESA and ARMÁRIO are blue and CADEIRA is red.
    grid->setCellStyle([](const GridRow &row, const GridColumn &, CellColors &colors) {
        colors.text = row.value(u"SITUACAO").toString() == u"ATIVOS" ? QColor(Qt::blue) : QColor(Qt::red);
    });
    return grid;
}

void tst_DBGrid::model_passesTesterThroughEdits()
{
    DBGrid *grid = assetGrid();
    // The tester is attached before any change. Every append, delete, reset and close below is
    // then checked against the item-model contract as it happens.
    QAbstractItemModelTester tester(grid->dataModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    DataSetModel &model = *grid->dataModel();
    QCOMPARE(model.rowCount(), 3);
    // Five columns, because the hidden SITUACAO is still counted.
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Descrição"));
    // Row 2, column 3 is ARMÁRIO's VALOR, 1234.5, shown through the column's display format.
    QCOMPARE(model.data(model.index(2, 3)).toString(), QStringLiteral("1.234,50"));
    // MESA's DATA, a UTC midnight timestamp, shown as a day/month/year date.
    QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("31/01/2024"));
    // Only the horizontal bits are compared, because the role may also carry vertical alignment.
    // The numeric ID column is right-aligned.
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);

    m_ds->append();
    m_ds->fieldByName(u"ID").setValue(4);
    m_ds->fieldByName(u"NOME").setValue(QStringLiteral("BANCO"));
    // The appended row shows in the model before post. The grid displays the data set's pending
    // insert, not only stored rows.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("BANCO"));
    m_ds->post();
    m_ds->first();
    // Deletes MESA after the post. CADEIRA moves up to row 0 and the model has three rows again.
    m_ds->deleteRecord();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("CADEIRA"));
    m_ds->insert();
    m_ds->cancel();
    // cancelUpdates undoes the posted BANCO insert and the MESA delete alike, restoring the merged
    // state fillItems left. The model rows follow, with MESA back on top.
    m_ds->cancelUpdates();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("MESA"));
    // An index by NOME reorders the model rows: ARMÁRIO, CADEIRA, MESA.
    m_ds->setIndexFieldNames(QStringLiteral("NOME"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("ARMÁRIO"));
    // A disabled data source shows no rows, and re-enabling it restores them. The model follows
    // the source's state, not only the data set's.
    m_source->setEnabled(false);
    QCOMPARE(model.rowCount(), 0);
    m_source->setEnabled(true);
    // Closing the data set empties the model. The tester checks that reset too.
    m_ds->close();
    QCOMPARE(model.rowCount(), 0);
}

void tst_DBGrid::model_readsWithoutCopying()
{
    // 100,000 rows: the model answers from the data set; the view shows the last row.
    QList<ItemRow> rows;
    // Reserving up front keeps building the 100,000 rows from reallocating as they grow.
    rows.reserve(100000);
    for (int i = 1; i <= 100000; ++i)
        rows.append({i, QStringLiteral("ITEM %1").arg(i), i * 0.5, QVariant(), i % 2,
                     i % 3 ? QStringLiteral("ATIVOS") : QStringLiteral("BAIXADOS")});
    // fillItems recreates the data set's fields and rows on the same object. The data source and
    // window from init() go on pointing at it.
    fillItems(*m_ds, rows);
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));
    QCOMPARE(grid->dataModel()->rowCount(), 100000);
    // Moving the data set to its last row must also scroll the grid there. The next checks look at
    // the cursor and the viewport.
    m_ds->last();
    QCOMPARE(grid->currentIndex().row(), 99999);
    // The current cell's rectangle meets the viewport, so the last row really scrolled into view
    // and is not only current.
    QVERIFY(grid->visualRect(grid->currentIndex()).intersects(grid->viewport()->rect()));
    QCOMPARE(grid->dataModel()->data(grid->currentIndex().siblingAtColumn(1)).toString(), QStringLiteral("ITEM 100000"));
    // Every one of the 100,000 rows has a null DATA, and the Count summary still counts them all.
    // The ",0" part of the format adds the dot thousands separator.
    QCOMPARE(grid->footerText(4), QStringLiteral("Total: 100.000"));
}

void tst_DBGrid::cursor_followsDataSetAndUser()
{
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));
    // Showing the grid puts its current row on the data set's row, which fillItems left on the
    // first.
    QCOMPARE(grid->currentIndex().row(), 0);
    // The data set moves the grid: the current index and the row selection both follow.
    m_ds->setCurrentRow(2);
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(grid->selectionModel()->isRowSelected(2, QModelIndex()));

    // The user clicks a row: the data set moves to it.
    const QRect cell = grid->visualRect(grid->dataModel()->index(1, 1));
    // The user moves the data set: a click on CADEIRA's cell sets its row as the data set's
    // current row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_ds->currentRow(), 1);
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("CADEIRA"));
    // The Down key moves the data set one row, from 1 to 2.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(m_ds->currentRow(), 2);

    // A refresh (close and open) keeps the grid on the data set's row.
    m_ds->setIndexFieldNames(QStringLiteral("NOME"));
    // Reordering rebuilds the rows. The grid takes the data set's new row number for the record it
    // was on, not the old one.
    QCOMPARE(grid->currentIndex().row(), m_ds->currentRow());
}

void tst_DBGrid::cursor_refusedPostKeepsRow()
{
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));
    // Refuses every post: it records the error and throws Abort. A pending edit can then never
    // leave its row.
    m_ds->events.beforePost = [this](DataSet &) {
        m_prompts->error(QStringLiteral("recusado"));
        throw Abort();
    };
    m_ds->edit();
    m_ds->fieldByName(u"NOME").setValue(QStringLiteral("X"));
    const QRect cell = grid->visualRect(grid->dataModel()->index(2, 1));
    // Clicking another row tries to post the pending edit first. The refusal shows the error once.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("recusado")});
    // The refused post keeps the data set on row 0, still in Edit, with the typed value.
    QCOMPARE(m_ds->currentRow(), 0);
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    // QTRY is used because the grid may move back to row 0 only after the event loop runs.
    QTRY_COMPARE(grid->currentIndex().row(), 0);
}

void tst_DBGrid::colours_byRowAndSelection()
{
    DBGrid *grid = assetGrid();
    // The resize leaves room for all three rows. The row colours are then read from painted
    // pixels, not only from the model.
    grid->resize(700, 200);
    QVERIFY(showActive(*m_window));
    const DataSetModel &model = *grid->dataModel();
    // The cell style callback from assetGrid: MESA is "ATIVOS", so blue, and CADEIRA is
    // "BAIXADOS", so red.
    QCOMPARE(model.data(model.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QCOMPARE(model.data(model.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The background comes from the style's row stripes. Rows 0 and 2 share a colour and row 1 is
    // white.
    QCOMPARE(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xF1, 0xF0, 0xED));
    QCOMPARE(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // Painted: the selected row white on navy, the others on their stripes.
    m_ds->setCurrentRow(1);
    // One grab of the viewport. pixelIn then samples each row near its NOME cell's right edge,
    // vertically centred, where the short names leave plain background.
    const QImage shot = grid->viewport()->grab().toImage();
    const auto pixelIn = [&](int row) {
        const QRect r = grid->visualRect(model.index(row, 1));
        return shot.pixelColor(r.right() - 3, r.center().y());
    };
    // The current row paints in the selection colour, whatever its stripe.
    QCOMPARE(pixelIn(1), QColor(0x0A, 0x24, 0x6A));
    QCOMPARE(pixelIn(0), QColor(0xF1, 0xF0, 0xED));
    QCOMPARE(pixelIn(2), QColor(0xF1, 0xF0, 0xED));
    // Header in the style's colour.
    const QImage header = grid->horizontalHeader()->viewport()->grab().toImage();
    // A pixel near the header's top left, expected in the header colour set by the Default style.
    QCOMPARE(header.pixelColor(5, 3), QColor(0xDE, 0xDE, 0xBC));
}

void tst_DBGrid::footer_summaries()
{
    DBGrid *grid = assetGrid();
    // A second summary, a Sum under VALOR with three decimals. The footer then has a value under
    // column 3 as well as the count under column 4.
    grid->addSummary({QStringLiteral("VALOR"), GridSummary::Kind::Sum, QStringLiteral(",0.000"), QString()});
    QVERIFY(showActive(*m_window));
    // Count over three rows is "Total: 3". The sum is 33.3333 + 80 + 1234.5 = 1347.8333, shown as
    // "1.347,833".
    QCOMPARE(grid->footerText(4), QStringLiteral("Total: 3"));
    QCOMPARE(grid->footerText(3), QStringLiteral("1.347,833"));
    // A column with no summary has an empty footer cell.
    QCOMPARE(grid->footerText(1), QString());
    m_ds->last();
    // Deleting ARMÁRIO leaves 33.3333 + 80 = 113.3333, shown as "113,333", and a count of 2.
    m_ds->deleteRecord();
    QCOMPARE(grid->footerText(4), QStringLiteral("Total: 2"));
    QCOMPARE(grid->footerText(3), QStringLiteral("113,333"));
    m_ds->first();
    m_ds->edit();
    // The edit is not posted, yet the sum already uses it: 0.1 + 80 = 80.1, shown as "80,100".
    // Summaries read the row being edited.
    m_ds->fieldByName(u"VALOR").setValue(0.1);
    QCOMPARE(grid->footerText(3), QStringLiteral("80,100"));
    // The footer sits under the rows, inside the grid.
    auto *footer = grid->findChild<QWidget *>(QStringLiteral("footer"));
    QVERIFY(footer->isVisible());
    QVERIFY(grid->rect().contains(footer->geometry()));
    // The footer's bottom lines up with the viewport's bottom, so it covers the lower strip of the
    // viewport. Row 1, now the last row, must end above the footer's top.
    QCOMPARE(footer->geometry().bottom(), grid->viewport()->geometry().bottom());
    const QRect lastRow = grid->visualRect(grid->dataModel()->index(1, 1))
                              .translated(grid->viewport()->geometry().topLeft());
    QVERIFY(footer->geometry().top() > lastRow.bottom());
}

// Sizes around the exact fit of the rows with and without the footer (the scroll bar's
// own width or height must not decide whether it is needed), with columns that fill the
// width exactly so one bar brings the other.
void tst_DBGrid::geometry_settlesAndReachesLastRow_data()
{
    // rows: how many items to load. slack: pixels added to the exact fitting height, -1 being one
    // short. footer and banded: whether the footer or a band header is shown. tightWidth: a width
    // that just fits the columns.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("slack");
    QTest::addColumn<bool>("footer");
    QTest::addColumn<bool>("banded");
    QTest::addColumn<bool>("tightWidth");
    // 4 × 3 × 2 × 2 × 2 gives 96 rows. The row name shows them all, for example "3 rows-1 footer
    // banded tight".
    for (const int rows : {0, 1, 3, 23})
        for (const int slack : {-1, 0, 1})
            for (const bool footer : {true, false})
                for (const bool banded : {false, true})
                    for (const bool tight : {false, true})
                        QTest::addRow("%d rows%+d%s%s%s", rows, slack, footer ? " footer" : "",
                                      banded ? " banded" : "", tight ? " tight" : "")
                            << rows << slack << footer << banded << tight;
}

void tst_DBGrid::geometry_settlesAndReachesLastRow()
{
    QFETCH(int, rows);
    QFETCH(int, slack);
    QFETCH(bool, footer);
    QFETCH(bool, banded);
    QFETCH(bool, tightWidth);
    QList<ItemRow> items;
    // The grid has no column for SITUACAO and every ATIVO is 1, so these rows differ only in ID,
    // NOME and VALOR.
    for (int i = 1; i <= rows; ++i)
        items.append({i, QStringLiteral("ITEM %1").arg(i), i * 1.5, QVariant(), 1, QStringLiteral("ATIVOS")});
    fillItems(*m_ds, items);

    // A top-level grid, not inside the fixture window. Its size is then set only by the resize
    // below, with no layout to change it.
    auto grid = std::make_unique<DBGrid>();
    grid->setDataSource(m_source.get());
    // -1 means the columns belong to no band. With a band, the header gets its extra band row.
    const int band = banded ? grid->addBand(QStringLiteral("Identificação")) : -1;
    grid->addColumn(QStringLiteral("ID"), QStringLiteral("Código"), 82).band = band;
    grid->addColumn(QStringLiteral("NOME"), QStringLiteral("Descrição"), 230).band = band;
    grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100);
    grid->applyColumns();
    grid->setGridStyles(banded ? m_library->Default2 : m_library->Default);
    // The summary is added whether or not the footer shows, so only footerVisible changes the
    // geometry between data rows.
    grid->setFooterVisible(footer);
    grid->addSummary({QStringLiteral("VALOR"), GridSummary::Kind::Count, QStringLiteral("Total: ,0"), QString()});
    QVERIFY(showActive(*grid));

    const int frame = 2 * grid->frameWidth();
    // Taken after showActive, so the footer has its real height.
    const int footerHeight = footer ? grid->findChild<QWidget *>(QStringLiteral("footer"))->height() : 0;
    const int rowsHeight = rows * grid->verticalHeader()->defaultSectionSize();
    const int width = tightWidth ? grid->horizontalHeader()->length() + frame : 600;
    // Frame plus header plus every row plus footer exactly fits all rows, and slack shifts that by
    // one pixel. For example, 3 rows with slack -1 cut the last row by one pixel, so a vertical
    // bar is needed. With tightWidth, that bar's width then leaves too little room for the columns
    // and brings a horizontal bar.
    grid->resize(width, frame + grid->horizontalHeader()->height() + rowsHeight + footerHeight + slack);

    // Settled: more rounds of the event loop resize nothing and show or hide no bar. A
    // grid that never settles is hidden after a few hundred events, which ends its cycle
    // inside a single round, so the test fails instead of hanging.
    struct Counter : QObject
    {
        QWidget *grid = nullptr;
        int events = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Counts the events that show a layout cycle on the viewport or either scroll bar. The
            // filter returns false, so the grid still gets every event.
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::Hide) {
                // Hiding at the 300th event stops a grid that keeps resizing. The checks below
                // then fail instead of the test never returning.
                if (++events == 300)
                    grid->hide();
            }
            return false;
        }
    } counter;
    counter.grid = grid.get();
    grid->viewport()->installEventFilter(&counter);
    grid->verticalScrollBar()->installEventFilter(&counter);
    grid->horizontalScrollBar()->installEventFilter(&counter);
    // 50 rounds to let the first layout settle. The 50 rounds after them must then add no event at
    // all.
    for (int round = 0; round < 50; ++round)
        QCoreApplication::processEvents();
    const int settled = counter.events;
    for (int round = 0; round < 50; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(counter.events, settled);
    // Even the settling rounds must stay under 20 events. A grid that shows and hides its bars a
    // few times before resting also fails.
    QVERIFY2(settled < 20, qPrintable(QString::number(settled)));
    // With no rows, only settling is checked.
    if (rows == 0)
        return;

    // A row the rows' area cuts means a vertical bar, and at its end the last row shows
    // whole above the footer, also when the cursor takes the grid there.
    const QModelIndex last = grid->dataModel()->index(rows - 1, 1);
    // The footer covers the bottom of the viewport, so rows are only seen above it.
    const int visibleBottom = grid->viewport()->height() - footerHeight;
    // If the last row's bottom reaches the footer or the viewport's edge, the vertical bar must be
    // shown.
    if (grid->visualRect(last).bottom() >= visibleBottom)
        QVERIFY(grid->verticalScrollBar()->isVisible());
    // When both bars leave less than one row's height, no row can show whole, and the scrolling
    // checks would not hold.
    if (visibleBottom < grid->verticalHeader()->defaultSectionSize())
        return; // both bars leave less than a row: no row shows whole
    // Scrolling to the bar's maximum must bring the whole last row above the footer. The scroll
    // range includes the footer's height.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QVERIFY(grid->visualRect(last).bottom() < visibleBottom);
    grid->verticalScrollBar()->setValue(0);
    // Reaching the last row by moving the data set's cursor must show it whole too. That covers
    // the grid's own scrolling to the current row, not only the scroll bar.
    m_ds->last();
    QCOMPARE(grid->currentIndex().row(), rows - 1);
    QVERIFY(grid->visualRect(last).bottom() < visibleBottom);
    QVERIFY(grid->visualRect(last).top() >= 0);
}

void tst_DBGrid::bands_spanTheirColumns()
{
    auto *grid = new DBGrid(m_window.get());
    m_window->layout()->addWidget(grid);
    grid->setDataSource(m_source.get());
    const int ident = grid->addBand(QStringLiteral("Identificação"));
    const int valores = grid->addBand(QStringLiteral("Valores"));
    // Both Identificação columns are 60 + 120 = 180 pixels wide, so that band spans pixels 0 to
    // 179.
    grid->addColumn(QStringLiteral("ID"), QStringLiteral("Código"), 60).band = ident;
    grid->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 120).band = ident;
    // Valores holds only the 90-pixel VALOR column, so it spans 180 to 269, right after the first
    // band.
    grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90).band = valores;
    grid->applyColumns();
    grid->setGridStyles(m_library->Default2);
    QVERIFY(showActive(*m_window));
    BandedHeaderView *header = grid->bandedHeader();
    QVERIFY(header->bandHeight() > 0);
    // The header holds a band row above the column captions, so it is about twice a band row's
    // height. Two pixels are allowed for lines shared between the rows.
    QVERIFY(header->height() >= header->bandHeight() * 2 - 2);
    QCOMPARE(header->bandSpan(ident), qMakePair(0, 179));
    QCOMPARE(header->bandSpan(valores), qMakePair(180, 269));
    // Band row in the band style, column captions below in the header style.
    const QImage shot = header->viewport()->grab().toImage();
    // Just inside the band row and just below it. Each is compared with the colour of the style
    // part that paints that row.
    QCOMPARE(shot.pixelColor(3, 2), QColor(0xD4, 0xD0, 0xC8));
    QCOMPARE(shot.pixelColor(3, header->bandHeight() + 2), QColor(0xDE, 0xDE, 0xBC));
}

void tst_DBGrid::doubleClick_signalsOnRow()
{
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));
    // The signal carries the row and the field name of the cell that was double-clicked.
    QSignalSpy spy(grid, &DBGrid::cellDoubleClicked);
    const QRect cell = grid->visualRect(grid->dataModel()->index(2, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 2);
    QCOMPARE(spy.first().at(1).toString(), QStringLiteral("NOME"));
    QCOMPARE(m_ds->currentRow(), 2);
    // A double-click on a grid that is not editable moves the cursor, but puts the data set in no
    // edit state.
    QCOMPARE(m_ds->state(), DataSetState::Browse); // a read-only grid edits nothing
}

void tst_DBGrid::editableCells_writeThroughDataSet()
{
    DBGrid *grid = assetGrid();
    // Read-only is set per column before editing is turned on. The model's flags below show ID
    // locked while VALOR can be edited.
    grid->column(u"ID")->readOnly = true;
    grid->setEditable(true);
    QVERIFY(showActive(*m_window));
    const DataSetModel &model = *grid->dataModel();
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);

    grid->setFocus();
    // Making a cell current moves the data set to that cell's row before any editor opens.
    grid->setCurrentIndex(model.index(1, 3));
    QCOMPARE(m_ds->currentRow(), 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    // Ctrl+A selects what the editor shows, so the typed text replaces it rather than being added
    // to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // The comma is the decimal separator, so "33,34" becomes 33.34.
    QTest::keyClicks(editor, QStringLiteral("33,34"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from the event loop.
    QTRY_COMPARE(m_ds->state(), DataSetState::Edit);
    QCOMPARE(m_ds->value(u"VALOR").toDouble(), 33.34);
    // Enter went on to the next cell.
    QCOMPARE(grid->currentIndex().column(), 4);
    QTRY_VERIFY(grid->isEditingCell());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // Text that is no value: the error is shown, the field keeps its value.
    grid->setCurrentIndex(model.index(1, 4));
    QTest::keyClick(grid, Qt::Key_F2);
    editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // The digits fill the date mask as 31/02/2024, a day February does not have.
    QTest::keyClicks(editor, QStringLiteral("31022024"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(m_prompts->texts().size(), 1);
    QVERIFY(m_prompts->texts().first().contains(QStringLiteral("'31/02/2024'")));
    // CADEIRA's DATA was null and stays null after the refused value. VALOR keeps the 33.34
    // written before.
    QVERIFY(m_ds->valueAt(1, m_ds->fieldByName(u"DATA").index()).isNull());
    QCOMPARE(m_ds->valueAt(1, m_ds->fieldByName(u"VALOR").index()).toDouble(), 33.34);

    // Moving to another row posts it.
    QTRY_VERIFY(!grid->isEditingCell() || QApplication::focusWidget() != grid);
    if (grid->isEditingCell())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    grid->setCurrentIndex(model.index(0, 1));
    // Leaving row 1 posts it, so the data set is back in Browse. That counts as one change in the
    // log.
    QCOMPARE(m_ds->state(), DataSetState::Browse);
    QCOMPARE(m_ds->changeCount(), 1);
}

void tst_DBGrid::editableCells_postWritesOpenEditor()
{
    DBGrid *grid = assetGrid();
    grid->setEditable(true);
    QVERIFY(showActive(*m_window));
    grid->setFocus();
    grid->setCurrentIndex(grid->dataModel()->index(0, 3));
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(grid->isEditingCell());
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // The text is typed but not committed. No Enter is pressed, so only the post below can write
    // it.
    QTest::keyClicks(editor, QStringLiteral("5,5"));
    // "Grava" of a toolbar: the grid still has its editor open.
    m_ds->edit();
    m_ds->post();
    QCOMPARE(m_ds->state(), DataSetState::Browse);
    QCOMPARE(m_ds->value(u"VALOR").toDouble(), 5.5);
    QVERIFY(!grid->isEditingCell());

    // A value the field refuses stops the post and leaves the editor to correct it.
    grid->setCurrentIndex(grid->dataModel()->index(0, 4));
    QTest::keyClick(grid, Qt::Key_F2);
    editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("31022024"));
    m_ds->edit();
    // The open editor holds 31/02/2024. Writing it fails, so post throws DatabaseError before
    // anything changes state.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_ds->post());
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    // After the refusal the row is still in Edit, and the editor stays open with the wrong text
    // for the user to correct.
    QVERIFY(grid->isEditingCell());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

void tst_DBGrid::editableCells_newRowStartsInFirstCell()
{
    DBGrid *grid = assetGrid();
    grid->setEditable(true);
    QVERIFY(showActive(*m_window));
    // The cursor starts on a VALOR cell of row 1. The new row must not take that column.
    grid->setCurrentIndex(grid->dataModel()->index(1, 3));
    m_ds->append();
    // The appended row is row 3. The grid moves to its first cell, column 0, whatever column it
    // was on.
    QCOMPARE(grid->currentIndex().row(), 3);
    QCOMPARE(grid->currentIndex().column(), 0);
    m_ds->cancel();
    // After cancel the extra row is gone, and the grid follows the data set back to its row.
    QCOMPARE(grid->currentIndex().row(), m_ds->currentRow());
}

void tst_DBGrid::columns_checkBoxImageAndLookup()
{
    // A 30 × 10 PNG stored as MESA's FOTO. The Image column then has a known size to decode and
    // check.
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));
    // No move since fillItems, so the edit lands on MESA, row 0.
    m_ds->edit();
    m_ds->fieldByName(u"FOTO").setValue(png);
    m_ds->post();

    auto *grid = new DBGrid(m_window.get());
    m_window->layout()->addWidget(grid);
    grid->setDataSource(m_source.get());
    // NOME marked as a lookup column, the only one on which F3 should ask for a search.
    grid->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome")).lookup = true;
    grid->addColumn(QStringLiteral("ATIVO"), QStringLiteral("Ativo")).kind = GridColumn::Kind::CheckBox;
    grid->addColumn(QStringLiteral("FOTO"), QStringLiteral("Foto")).kind = GridColumn::Kind::Image;
    grid->applyColumns();
    grid->setEditable(true);
    QVERIFY(showActive(*m_window));
    DataSetModel &model = *grid->dataModel();
    // ATIVO is 1 for MESA and 0 for CADEIRA. The CheckBox column shows them as checked and
    // unchecked.
    QCOMPARE(model.data(model.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(1, 1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model.data(model.index(0, 2), Qt::DecorationRole).value<QPixmap>().size(), QSize(30, 10));
    // CADEIRA has no FOTO, so its Image cell carries no decoration.
    QVERIFY(model.data(model.index(1, 2), Qt::DecorationRole).isNull());
    // An Image column cannot be edited even on an editable grid.
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));

    // Unchecking writes the column's unchecked value.
    QVERIFY(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(m_ds->value(u"ATIVO").toInt(), 0);

    // F3 in a lookup column asks the screen for a search.
    QSignalSpy lookup(grid, &DBGrid::lookupRequested);
    grid->setFocus();
    grid->setCurrentIndex(model.index(2, 0));
    // F3 on the lookup column emits one lookupRequested whose second argument is the field name.
    QTest::keyClick(grid, Qt::Key_F3);
    QCOMPARE(lookup.count(), 1);
    QCOMPARE(lookup.first().at(1).toString(), QStringLiteral("NOME"));
    grid->setCurrentIndex(model.index(2, 1));
    // F3 on the ATIVO column, which is not a lookup, emits nothing, so the count stays 1.
    QTest::keyClick(grid, Qt::Key_F3);
    QCOMPARE(lookup.count(), 1);
}

QWidget *tst_DBGrid::openCellEditor(DBGrid *grid, int row, int column)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->dataModel()->index(row, column));
    QTest::keyClick(grid, Qt::Key_F2);
    // Only a grid that reports a cell being edited gives its focus widget. Otherwise the caller
    // gets nullptr and its QVERIFY fails.
    return grid->isEditingCell() ? QApplication::focusWidget() : nullptr;
}

// Keys typed into a cell: "<sel>" selects everything first; the cell is left with Enter.
// Keys typed into a cell of the first row after selecting what it shows ("<del>": the
// Delete key), left with Enter; "" leaves the cell untouched.
void tst_DBGrid::cellEditors_byColumnType_data()
{
    // field: the column to edit, always in row 0. editorClass: the class name of the editor
    // expected. typed: the keys entered. expected: the field's value afterwards, null for empty.
    // message: the single prompt expected, or "" for none.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("message");
    // MESA's DATA as fillItems stored it. A refused date must leave this value in place.
    const QVariant january(QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
    QTest::newRow("date typed into the mask") << "DATA" << "kavro::GridDateEditor" << "15032024"
                                              << QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0), Qt::UTC)) << "";
    QTest::newRow("date emptied") << "DATA" << "kavro::GridDateEditor" << "<del>" << QVariant() << "";
    QTest::newRow("date that is none") << "DATA" << "kavro::GridDateEditor" << "31022024" << january
                                       << "'31/02/2024' não é uma data válida";
    // "1.234,567" uses a dot thousands separator and a comma decimal. The third decimal digit does
    // not make it in: the value is 1234.56, not 1234.57 rounded.
    QTest::newRow("number to the column's decimals") << "VALOR" << "kavro::GridNumberEditor" << "1.234,567"
                                                     << QVariant(1234.56) << "";
    // The letters are dropped and the sign and digits kept, so "-a7b,5" writes -7.5.
    QTest::newRow("number, letters refused") << "VALOR" << "kavro::GridNumberEditor" << "-a7b,5" << QVariant(-7.5)
                                             << "";
    // With nothing typed, MESA keeps 33.3333, though the column shows two decimals.
    QTest::newRow("number untouched keeps hidden decimals") << "VALOR" << "kavro::GridNumberEditor" << ""
                                                            << QVariant(33.3333) << "";
    // ID is a whole number, so the comma is dropped and "12,5" becomes 125.
    QTest::newRow("whole number takes no decimals") << "ID" << "kavro::GridNumberEditor" << "12,5" << QVariant(125)
                                                    << "";
    QTest::newRow("text as typed") << "NOME" << "QExpandingLineEdit" << "BANCO" << QVariant("BANCO") << "";
}

void tst_DBGrid::cellEditors_byColumnType()
{
    QFETCH(QString, field);
    QFETCH(QString, editorClass);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    QFETCH(QString, message);
    DBGrid *grid = assetGrid();
    grid->setEditable(true);
    QVERIFY(showActive(*m_window));
    QWidget *editor = openCellEditor(grid, 0, grid->dataModel()->columnOf(field));
    QVERIFY(editor);
    // The editor's class shows which editor the grid picks for each field type.
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    if (!typed.isEmpty()) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (typed == u"<del>")
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, typed);
    }
    // Enter commits. QTRY waits for the editor to lose focus, because the commit runs from the
    // event loop.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(QApplication::focusWidget() != editor);
    // Enter moves on to the next cell and may open its editor. Escape closes that editor so it
    // writes nothing.
    if (grid->isEditingCell())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(m_prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Posts a pending edit, if any, so valueAt and updateStatusAt read the stored row.
    m_ds->checkBrowseMode();
    const QVariant value = m_ds->valueAt(0, m_ds->fieldByName(field).index());
    // Null and non-null are compared apart. Then values are compared as text, so 1234.56 and a
    // numeric value read back compare equal.
    QCOMPARE(value.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(value.toString(), expected.toString());
    // Only a value written changes the row.
    const bool written = !typed.isEmpty() && message.isEmpty();
    QCOMPARE(m_ds->updateStatusAt(0), written ? UpdateStatus::Modified : UpdateStatus::Unmodified);
}

void tst_DBGrid::cellEditors_calendarPickWritesDate()
{
    DBGrid *grid = assetGrid();
    grid->setEditable(true);
    QVERIFY(showActive(*m_window));
    // CADEIRA's DATA, which is null, so any date in it after the pick comes from the calendar.
    QWidget *editor = openCellEditor(grid, 1, grid->dataModel()->columnOf(u"DATA"));
    QVERIFY(qobject_cast<GridDateEditor *>(editor));
    // F4 opens a calendar child named "calendar". QTRY waits until it shows.
    QTest::keyClick(editor, Qt::Key_F4);
    auto *calendar = editor->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    QVERIFY(calendar);
    QTRY_VERIFY(calendar->isVisible());
    calendar->setSelectedDate(QDate(2024, 5, 20));
    // Return in the calendar writes the picked date as a UTC midnight timestamp into the row being
    // edited.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(m_ds->value(u"DATA").toDateTime(), QDateTime(QDate(2024, 5, 20), QTime(0, 0), Qt::UTC));
    QCOMPARE(m_ds->currentRow(), 1);
    // The pick writes the field without posting, so the data set stays in Edit on row 1.
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    if (grid->isEditingCell())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

void tst_DBGrid::clickHeader(DBGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    // The header's viewport position, so the click lands on the right section after any scrolling.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Clicks on column headers (by field): the data set's index, the rows' order by ID, and
// the column and order the header's arrow shows.
void tst_DBGrid::headerClicks_orderThroughIndex_data()
{
    // clicks: fields whose headers are clicked in turn. index: the data set's indexFieldNames
    // afterwards. ids: IDs in row order. arrowOn: the column the sort arrow marks, "" for none.
    // arrowOrder: that arrow's Qt::SortOrder.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("arrowOn");
    QTest::addColumn<int>("arrowOrder");
    // With no click there is no index and no arrow, and the order stays ID 1, 2, 3. arrowOrder is
    // not read here.
    QTest::newRow("no click: the screen's order") << QStringList() << "" << QList<int>{1, 2, 3} << "" << 0;
    // Ascending by NOME: ARMÁRIO (3), CADEIRA (2), MESA (1).
    QTest::newRow("first click ascends") << QStringList{"NOME"} << "NOME" << QList<int>{3, 2, 1} << "NOME"
                                         << int(Qt::AscendingOrder);
    // A second click on the same column flips to DESC, shown as "NOME DESC", with MESA first.
    QTest::newRow("second click descends") << QStringList{"NOME", "NOME"} << "NOME DESC" << QList<int>{1, 2, 3}
                                           << "NOME" << int(Qt::DescendingOrder);
    QTest::newRow("third click ascends again") << QStringList{"NOME", "NOME", "NOME"} << "NOME"
                                               << QList<int>{3, 2, 1} << "NOME" << int(Qt::AscendingOrder);
    // Clicking another column always starts ascending. VALOR 33.3333, 80, 1234.5 gives IDs 1, 2,
    // 3.
    QTest::newRow("another column starts ascending") << QStringList{"NOME", "NOME", "VALOR"} << "VALOR"
                                                     << QList<int>{1, 2, 3} << "VALOR" << int(Qt::AscendingOrder);
    // Only MESA has a DATA. Descending puts it first and the two null dates after it.
    QTest::newRow("dates descending, empty ones last") << QStringList{"DATA", "DATA"} << "DATA DESC"
                                                       << QList<int>{1, 2, 3} << "DATA" << int(Qt::DescendingOrder);
}

void tst_DBGrid::headerClicks_orderThroughIndex()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, index);
    QFETCH(QList<int>, ids);
    QFETCH(QString, arrowOn);
    QFETCH(int, arrowOrder);
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));
    // The cursor is placed on CADEIRA, ID 2, before the clicks. The check below then follows that
    // record through each new order.
    m_ds->setCurrentRow(1);
    for (const QString &field : clicks)
        clickHeader(grid, grid->dataModel()->columnOf(field));
    QCOMPARE(m_ds->indexFieldNames(), index);
    QList<int> order;
    // Reads column 0, ID, of every row in the data set's current order.
    for (int row = 0; row < m_ds->recordCount(); ++row)
        order.append(m_ds->valueAt(row, 0).toInt());
    QCOMPARE(order, ids);
    // The cursor stays on its row wherever the order puts it.
    QCOMPARE(m_ds->value(u"ID").toInt(), 2);
    QCOMPARE(grid->currentIndex().row(), m_ds->currentRow());
    QHeaderView *header = grid->horizontalHeader();
    // The header shows an arrow only after a click, on the clicked column, in the order of the
    // index.
    QCOMPARE(header->isSortIndicatorShown(), !arrowOn.isEmpty());
    if (!arrowOn.isEmpty()) {
        QCOMPARE(header->sortIndicatorSection(), grid->dataModel()->columnOf(arrowOn));
        QCOMPARE(int(header->sortIndicatorOrder()), arrowOrder);
    }
}

void tst_DBGrid::headerClicks_postedRowKeepsItsPlace()
{
    DBGrid *grid = assetGrid();
    grid->setEditable(true);
    QVERIFY(showActive(*m_window));
    const int nome = grid->dataModel()->columnOf(u"NOME");
    clickHeader(grid, nome);
    // Two clicks give NOME DESC: MESA, CADEIRA, ARMÁRIO.
    clickHeader(grid, nome); // MESA, CADEIRA, ARMÁRIO
    m_ds->setCurrentRow(2);
    m_ds->edit();
    m_ds->fieldByName(u"NOME").setValue(QStringLiteral("BANCO"));
    m_ds->post();
    // ARMÁRIO, renamed BANCO, still sorts after CADEIRA in descending order, so it stays on row 2.
    QCOMPARE(m_ds->valueAt(1, 1).toString(), QStringLiteral("CADEIRA"));
    QCOMPARE(m_ds->valueAt(2, 1).toString(), QStringLiteral("BANCO"));
    m_ds->setCurrentRow(0);
    m_ds->edit();
    m_ds->fieldByName(u"NOME").setValue(QStringLiteral("ARCO"));
    m_ds->post();
    // MESA, renamed ARCO, now sorts last in descending order. The posted record moves to row 2,
    // and the cursor and grid go with it.
    QCOMPARE(m_ds->currentRow(), 2);
    QCOMPARE(m_ds->value(u"ID").toInt(), 1);
    QCOMPARE(grid->currentIndex().row(), 2);
    // A new order while a row is pending posts it first; a refusal keeps the order.
    m_ds->events.beforePost = [this](DataSet &) {
        m_prompts->error(QStringLiteral("recusado"));
        throw Abort();
    };
    m_ds->edit();
    m_ds->fieldByName(u"NOME").setValue(QStringLiteral("ZZZ"));
    // A header click with an edit pending posts first. The refusal shows its error and keeps NOME
    // DESC as the order.
    clickHeader(grid, grid->dataModel()->columnOf(u"VALOR"));
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("recusado")});
    QCOMPARE(m_ds->indexFieldNames(), QStringLiteral("NOME DESC"));
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("ZZZ"));
    // The event is cleared before cancel, so the cleanup and later calls meet no refusal.
    m_ds->events.beforePost = {};
    m_ds->cancel();
}

void tst_DBGrid::headerClicks_textInBrazilianOrder()
{
    QList<ItemRow> items;
    int id = 0;
    // Mixed case and accents. A byte-wise order would put the lowercase and the accented names
    // last.
    for (const char *name : {"ZEBRA", "ÓCULOS", "abelha", "Ovo", "ÉGUA"})
        items.append({++id, QString::fromUtf8(name), 1.0, QVariant(), 1, QStringLiteral("ATIVOS")});
    fillItems(*m_ds, items);
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));
    clickHeader(grid, grid->dataModel()->columnOf(u"NOME"));
    QStringList names;
    for (int row = 0; row < m_ds->recordCount(); ++row)
        names.append(m_ds->valueAt(row, 1).toString());
    // Case and accents are ignored in comparing, so Ó sorts as O. "ÓCULOS" comes before "Ovo"
    // because C comes before V.
    QCOMPARE(names, (QStringList{"abelha", "ÉGUA", "ÓCULOS", "Ovo", "ZEBRA"}));
}

// Keys pressed on the grid (QKeySequence text) with the cursor on a row; the rows, the
// cursor and the state that follow.
void tst_DBGrid::rowKeys_insertAppendDelete_data()
{
    // rowKeys: whether the row keys are on. startRow: the row the cursor starts on. keys:
    // QKeySequence texts pressed in turn. The last three columns are the expected record count,
    // current row and DataSetState.
    QTest::addColumn<bool>("rowKeys");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("veto"); // a before-event that refuses
    QTest::addColumn<int>("answer");   // to "Deseja excluir registro?"
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("state");
    const int yes = int(PromptService::Answer::Yes);
    const int no = int(PromptService::Answer::No);
    const int browse = int(DataSetState::Browse);
    const int insert = int(DataSetState::Insert);
    // Ins inserts before CADEIRA. The new row takes row 1 in Insert, and the count is 4.
    QTest::newRow("Insert before the current row") << true << 1 << QStringList{"Ins"} << "" << yes << 4 << 1 << insert;
    QTest::newRow("Down on the last row appends") << true << 2 << QStringList{"Down"} << "" << yes << 4 << 3 << insert;
    // A second Down on a new, untouched row appends nothing more. It stays one new row in Insert.
    QTest::newRow("Down on an untouched new row") << true << 2 << QStringList{"Down", "Down"} << "" << yes << 4 << 3
                                                  << insert;
    QTest::newRow("Down inside the rows moves") << true << 0 << QStringList{"Down"} << "" << yes << 3 << 1 << browse;
    // A Yes to the confirmation deletes CADEIRA, leaving two rows with the cursor on row 1, now
    // ARMÁRIO.
    QTest::newRow("Ctrl+Delete, Yes") << true << 1 << QStringList{"Ctrl+Del"} << "" << yes << 2 << 1 << browse;
    QTest::newRow("Ctrl+Delete, No") << true << 1 << QStringList{"Ctrl+Del"} << "" << no << 3 << 1 << browse;
    QTest::newRow("insert refused by the screen") << true << 1 << QStringList{"Ins"} << "beforeInsert" << yes << 3
                                                  << 1 << browse;
    // The confirmation comes before the before-delete event. This row still expects the question,
    // then the screen's refusal.
    QTest::newRow("delete refused by the screen") << true << 1 << QStringList{"Ctrl+Del"} << "beforeDelete" << yes
                                                  << 3 << 1 << browse;
    QTest::newRow("keys off: Insert does nothing") << false << 1 << QStringList{"Ins"} << "" << yes << 3 << 1
                                                   << browse;
    // With the keys off, Down on the last row neither appends nor moves.
    QTest::newRow("keys off: Down stays on the last row") << false << 2 << QStringList{"Down"} << "" << yes << 3 << 2
                                                          << browse;
    QTest::newRow("keys off: Ctrl+Delete does nothing") << false << 1 << QStringList{"Ctrl+Del"} << "" << yes << 3
                                                        << 1 << browse;
}

void tst_DBGrid::rowKeys_insertAppendDelete()
{
    QFETCH(bool, rowKeys);
    QFETCH(int, startRow);
    QFETCH(QStringList, keys);
    QFETCH(QString, veto);
    QFETCH(int, answer);
    QFETCH(int, rows);
    QFETCH(int, currentRow);
    QFETCH(int, state);
    DBGrid *grid = assetGrid();
    grid->setEditable(true);
    grid->setRowKeys(rowKeys);
    QVERIFY(showActive(*m_window));
    // Throwing Abort from a before-event cancels the insert or delete without an error message.
    const DataSetEvent refuse = [](DataSet &) { throw Abort(); };
    if (veto == u"beforeInsert")
        m_ds->events.beforeInsert = refuse;
    else if (veto == u"beforeDelete")
        m_ds->events.beforeDelete = refuse;
    m_prompts->defaultAnswer = PromptService::Answer(answer);
    m_ds->setCurrentRow(startRow);
    grid->setFocus();
    for (const QString &key : keys) {
        // QKeySequence parses "Ctrl+Del" and the like. Its first combination gives the key and
        // modifiers to press.
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(grid, combination.key(), combination.keyboardModifiers());
    }
    QCOMPARE(m_ds->recordCount(), rows);
    QCOMPARE(m_ds->currentRow(), currentRow);
    QCOMPARE(int(m_ds->state()), state);
    QCOMPARE(grid->currentIndex().row(), currentRow);
    // Only Ctrl+Delete with the row keys on shows "Deseja excluir registro?", and it does so
    // whatever the answer or veto.
    const bool asked = rowKeys && keys.contains(QStringLiteral("Ctrl+Del"));
    QCOMPARE(m_prompts->texts(), asked ? QStringList{QStringLiteral("Deseja excluir registro?")} : QStringList());
}

void tst_DBGrid::rowKeys_appendedRowIsTypedAndPosted()
{
    DBGrid *grid = assetGrid();
    grid->setEditable(true);
    grid->setRowKeys(true);
    QVERIFY(showActive(*m_window));
    m_ds->last();
    grid->setFocus();
    // Down on the last row appends a row in Insert.
    QTest::keyClick(grid, Qt::Key_Down);
    // The new row starts in its first cell; a digit there opens the cell's editor.
    QCOMPARE(grid->currentIndex(), grid->dataModel()->index(3, 0));
    // A digit on the current cell opens its editor with that digit. This is how ID 4 gets typed.
    QTest::keyClick(grid, Qt::Key_4);
    QTRY_VERIFY(grid->isEditingCell());
    // Moving to NOME commits the 4 in ID before that cell's editor opens.
    QWidget *editor = openCellEditor(grid, 3, 1);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("BANCO"));
    // Up in the cell leaves the row: the cell is written and the row posted.
    QTest::keyClick(editor, Qt::Key_Up);
    QTRY_COMPARE(m_ds->state(), DataSetState::Browse);
    QCOMPARE(m_ds->recordCount(), 4);
    QCOMPARE(m_ds->currentRow(), 2);
    QCOMPARE(m_ds->valueAt(3, 0).toInt(), 4);
    QCOMPARE(m_ds->valueAt(3, 1).toString(), QStringLiteral("BANCO"));
    // Posted but not applied to any server, the row's status stays Inserted.
    QCOMPARE(m_ds->updateStatusAt(3), UpdateStatus::Inserted);
}

void tst_DBGrid::print_letterPdfHasPages()
{
    QList<ItemRow> rows;
    // 200 rows, so the letter page must break into several pages.
    for (int i = 1; i <= 200; ++i)
        rows.append({i, QStringLiteral("ITEM %1").arg(i), i * 1.5, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
                     1, i % 2 ? QStringLiteral("ATIVOS") : QStringLiteral("BAIXADOS")});
    fillItems(*m_ds, rows);
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));

    // Page setup for a letter page, 216 × 279 mm, with margins the PDF layout must take.
    GridPrinter printer(grid, GridPageSetup::letter());
    QCOMPARE(printer.pageSetup().pageSize.size(QPageSize::Millimeter).toSize(), QSize(216, 279));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    int pages = 0;
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pages = printer.print(&pdf);
        QCOMPARE(pdf.pageLayout().margins(QPageLayout::Millimeter).left(), 12.7);
        QCOMPARE(pdf.pageLayout().pageSize().id(), QPageSize::Letter);
    }
    // The test needs at least three pages for 200 rows. print returns the page count it produced.
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts page objects by "/Type /Page" followed by a newline, space, ">" or "/". "/Type
    // /Pages" is not counted. The count must equal the number print reported.
    QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>")
                 + bytes.count("/Type /Page/")), pages);

    // Fewer rows, fewer pages; an empty grid still prints its headers on one page.
    m_ds->setFilter([](const Record &r) { return r.value(0).toInt() <= 10; });
    m_ds->setFiltered(true);
    QPdfWriter small(dir.filePath(QStringLiteral("small.pdf")));
    QCOMPARE(printer.pageCount(&small), 1);
    // No row passes, yet print still gives one page, holding the headers.
    m_ds->setFilter([](const Record &) { return false; });
    QCOMPARE(printer.print(&small), 1);
}

void tst_DBGrid::print_previewPaints()
{
    DBGrid *grid = assetGrid();
    QVERIFY(showActive(*m_window));
    GridPrinter printer(grid, GridPageSetup::letter());
    // Held in a QPointer because the dialog deletes itself on close. The QTRY below waits for the
    // pointer to become null.
    QPointer<QPrintPreviewDialog> dialog = printer.preview(m_window.get());
    QSignalSpy painted(dialog.data(), &QPrintPreviewDialog::paintRequested);
    dialog->show();
    // The preview asks for its pages once shown, so paintRequested must fire at least once.
    QTRY_VERIFY(painted.count() >= 1);
    QVERIFY(dialog->windowState() & Qt::WindowMaximized);
    QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
    dialog->close();
    QTRY_VERIFY(!dialog);
}

void tst_DBGrid::database_gridAndLookupOverQuery()
{
    QString why;
    // With no test server reachable, the test is skipped with its reason, not failed.
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorString()));
    KAVRO_VERIFY_SQL(db.adminExec(QStringLiteral(
        "CREATE TABLE ui_item (id numeric(15) PRIMARY KEY, descricao varchar(60), valor numeric(15,2), "
        "data timestamp(0))")));
    // 50 rows. VALOR is g × 10.25 and DATA is 2024-01-01 plus g days, so ID 50 is 512.5 and ID 1
    // is 2 January.
    KAVRO_VERIFY_SQL(db.adminExec(QStringLiteral(
        "INSERT INTO ui_item SELECT g, 'ITEM ' || g, g * 10.25, timestamp '2024-01-01' + g * interval '1 day' "
        "FROM generate_series(1, 50) g")));

    Query query(&db.admin());
    query.setSql(QStringLiteral("SELECT id, descricao, valor, data FROM ui_item ORDER BY id"));
    // The data set reads the query's rows through the provider. The grid only sees the client data
    // set.
    Provider provider(&query);
    ClientDataSet cds;
    cds.setProvider(&provider);
    KAVRO_VERIFY_SQL(cds.open());
    DataSource source(&cds);

    auto *grid = new DBGrid(m_window.get());
    m_window->layout()->addWidget(grid);
    grid->setDataSource(&source);
    // Attached before any check. Opening over a query, relocating and reopening are then checked
    // against the model contract.
    QAbstractItemModelTester tester(grid->dataModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Without declared columns, every field is a column.
    QCOMPARE(grid->dataModel()->columnCount(), 4);
    QCOMPARE(grid->dataModel()->rowCount(), 50);
    // Set on the field, not a grid column, and the model shows it: 512.5 becomes "512,50".
    cds.fieldByName(u"VALOR").setDisplayFormat(QStringLiteral("##,###,##0.00"));
    QCOMPARE(grid->dataModel()->data(grid->dataModel()->index(49, 2)).toString(), QStringLiteral("512,50"));
    QCOMPARE(grid->dataModel()->data(grid->dataModel()->index(0, 3)).toString(), QStringLiteral("02/01/2024"));
    // locate moves the cursor to ID 42, which is row 41. The grid, shown after, opens on that row.
    QVERIFY(cds.locate(QStringLiteral("ID"), 42));
    QVERIFY(showActive(*m_window));
    QCOMPARE(grid->currentIndex().row(), 41);
    // The same rows as a lookup list: shows DESCRICAO, keeps ID (numeric(15): a 64-bit key).
    auto *lookup = new DBLookupComboBox(m_window.get());
    m_window->layout()->addWidget(lookup);
    // The lookup shares the grid's data source. Choosing a key there moves the same cursor.
    lookup->setListSource(&source);
    lookup->setKeyField(QStringLiteral("ID"));
    lookup->setListField(QStringLiteral("DESCRICAO"));
    QCOMPARE(lookup->count(), 50);
    // Key 7 selects "ITEM 7" and moves both data set and grid to row 6.
    lookup->setKeyValue(7);
    QCOMPARE(lookup->currentText(), QStringLiteral("ITEM 7"));
    QCOMPARE(cds.currentRow(), 6);
    QCOMPARE(grid->currentIndex().row(), 6);

    // Reopening rebuilds the rows; the grid stays on the data set's cursor.
    KAVRO_VERIFY_SQL(cds.close(); cds.open());
    QCOMPARE(grid->dataModel()->rowCount(), 50);
    QCOMPARE(grid->currentIndex().row(), 0);
}

// A row appended in the grid and left: a NOT NULL column left empty is refused before
// anything is sent and the row stays to be completed; a value the server's own check
// refuses reaches the reconcile handler, and the row stays pending.
void tst_DBGrid::database_appendedRowRefused_data()
{
    // descricao and valor: what is typed into the new row, "" meaning the cell is left empty.
    // message: the prompt expected. reconciled: how many errors reach the reconcile handler.
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("reconciled");
    // An empty DESCRICAO is refused on the client. No SQL runs and nothing is reconciled.
    QTest::newRow("NOT NULL left empty") << "" << "5" << "Campo 'DESCRICAO' deve ter um valor" << 0;
    // -5 passes the client but fails the server's CHECK (valor >= 0), giving one reconcile error.
    QTest::newRow("refused by the server") << "CADEIRA" << "-5" << "" << 1;
}

void tst_DBGrid::database_appendedRowRefused()
{
    QFETCH(QString, descricao);
    QFETCH(QString, valor);
    QFETCH(QString, message);
    QFETCH(int, reconciled);
    QString why;
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorString()));
    KAVRO_VERIFY_SQL(db.adminExec(QStringLiteral(
        "CREATE TABLE ui_item (id numeric(15) PRIMARY KEY, descricao varchar(60) NOT NULL, "
        "valor numeric(15,2) CHECK (valor >= 0))")));
    KAVRO_VERIFY_SQL(db.adminExec(QStringLiteral("INSERT INTO ui_item VALUES (1, 'MESA', 10), (2, 'BANCO', 20)")));

    Query query(&db.admin());
    query.setSql(QStringLiteral("SELECT id, descricao, valor FROM ui_item ORDER BY id"));
    Provider provider(&query);
    ClientDataSet cds;
    cds.setProvider(&provider);
    KAVRO_VERIFY_SQL(cds.open());
    QList<QString> refusals;
    // Records each server error and returns a default ReconcileResult. The refused row then stays
    // in the log.
    cds.setReconcileHandler([&](const ReconcileError &e) {
        refusals.append(e.error.message());
        return ReconcileResult{};
    });
    // As the screens do: every post is written at once.
    cds.events.afterPost = [](DataSet &ds) { static_cast<ClientDataSet &>(ds).applyUpdates(-1); };
    DataSource source(&cds);
    auto *grid = new DBGrid(m_window.get());
    m_window->layout()->addWidget(grid);
    grid->setDataSource(&source);
    grid->setEditable(true);
    grid->setRowKeys(true);
    QVERIFY(showActive(*m_window));

    cds.last();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(cds.state(), DataSetState::Insert);
    const QStringList typed{QStringLiteral("3"), descricao, valor};
    // Types "3" into ID, then DESCRICAO and VALOR into columns 1 and 2. An empty entry leaves its
    // cell untouched, so DESCRICAO stays null in the first case.
    for (int column = 0; column < 3; ++column) {
        if (typed[column].isEmpty())
            continue;
        QWidget *editor = openCellEditor(grid, 2, column);
        QVERIFY(editor);
        QTest::keyClicks(editor, typed[column]);
    }
    // Up from the last cell leaves the row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTRY_COMPARE(m_prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(refusals.size(), reconciled);
    // Whatever the refusal, the typed row is still there to correct.
    QCOMPARE(cds.recordCount(), 3);
    QCOMPARE(cds.valueAt(2, 0).toInt(), 3);
    QCOMPARE(cds.valueAt(2, 2).toDouble(), valor.toDouble());
    // A client refusal keeps the row in Insert. A server refusal has already posted it, so the
    // data set is in Browse with the row still Inserted.
    QCOMPARE(cds.state(), reconciled ? DataSetState::Browse : DataSetState::Insert);
    if (reconciled)
        QCOMPARE(cds.updateStatusAt(2), UpdateStatus::Inserted);
    // The table still has its two rows, so neither refused row was stored.
    QCOMPARE(db.adminExec(QStringLiteral("SELECT count(*) FROM ui_item")).int64At(0, 0), 2);
    // Deleted here while source and cds still exist. Its parent window lives until cleanup(),
    // after these locals are gone.
    delete grid;
}

// Creates the QApplication the widget tests need and runs every slot of tst_DBGrid.
QTEST_MAIN(tst_DBGrid)
#include "tst_DBGrid.moc"
