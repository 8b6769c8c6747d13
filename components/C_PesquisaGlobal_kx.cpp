/*
 * Runs a search dialog in one of two modes, chosen by packetRecords in Open. With -1, every row of
 * the statement is loaded, and a search filters those rows in memory. With any other value,
 * searching and ordering reopen m_statement on the server. In memory mode, m_memoryColumn holds
 * the values of the selected column. MemorySearch turns the typed word into a MemoryMatcher and
 * hands the matching rows to cdsPesquisa as its filter. Sorting sets index field names instead of
 * querying. Open resets the result, sort columns, memory column, filter and index before loading,
 * and B_OKClick releases them again.
 */
#include "components/C_PesquisaGlobal_kx.h"

#include "data/Field.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using namespace kavro;
using namespace kavro::pesquisa;

TF_PesquisaGlobal_kx::TF_PesquisaGlobal_kx(QWidget *parent)
    : PesquisaDialog(parent, QStringLiteral("cxGrid1DBTableView1"))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal_kx"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    // Open sets no connection, so qryPesquisa needs one before the first Open.
    qryPesquisa = new Query(nullptr, this);
    qryPesquisa->setObjectName(QStringLiteral("qryPesquisa"));
    dsp = new Provider(qryPesquisa, this);
    dsp->setObjectName(QStringLiteral("dsp"));
    cdsPesquisa = new ClientDataSet(this);
    cdsPesquisa->setObjectName(QStringLiteral("cdsPesquisa"));
    cdsPesquisa->setProvider(dsp);
    dsPesquisa = new DataSource(cdsPesquisa, this);
    Grid->setDataSource(dsPesquisa);
    Grid->horizontalHeader()->setSectionsClickable(true);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { runGuarded([&] { sortingChanged(section); }); });
    // While the dialog is hidden, as during setup in Open, changes are ignored, and Open prepares
    // the memory column itself.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible())
            runGuarded([&] { prepareMemoryColumn(); });
    });
}

TF_PesquisaGlobal_kx::~TF_PesquisaGlobal_kx() = default;

void TF_PesquisaGlobal_kx::ExtraiCampos(const QString &statement)
{
    // Campos gives the grid captions and the names setupStyle lists. Select is the statement that
    // memory mode wraps.
    const Titles t = extractTitles(statement);
    Campos = t.campos;
    Select = t.select;
}

QVariant TF_PesquisaGlobal_kx::Open(const QString &statement, int resultColumn, int defaultColumn,
                                    int defaultOperator, pgStyle style, int packetRecords,
                                    const QString &orderColumn, const Params &params)
{
    m_result = QVariant();
    m_resultColumn = resultColumn;
    m_packetRecords = packetRecords;
    m_sortColumns.clear();
    m_baseParams = params;
    // A kept column would index the rows of the previous data set.
    m_memoryColumn.reset();
    cdsPesquisa->close();
    cdsPesquisa->setFiltered(false);
    cdsPesquisa->setFilter({});
    cdsPesquisa->setIndexFieldNames(QString());
    // Every row is read in one go here; a packet size only sets the read batches.
    cdsPesquisa->setFetchBatchSize(packetRecords > 0 ? packetRecords : 10000);
    ExtraiCampos(statement);

    qryPesquisa->clearParams();
    for (const Param &p : params)
        qryPesquisa->setParam(p.name, p.value);
    const QString order = orderColumn.trimmed().isEmpty()
                              ? QString()
                              : QStringLiteral("ORDER BY ") + quoteIdentifier(orderColumn.trimmed());
    // In this branch m_statement is not reset. B_LocalizaClick and sortingChanged check
    // m_packetRecords and never reopen it.
    if (packetRecords == -1) {
        // Database names for the columns; the grid shows the titles.
        QString sql = QStringLiteral("SELECT * FROM (\n") + Select + QStringLiteral("\n) Q");
        if (!order.isEmpty())
            sql += u' ' + order;
        qryPesquisa->setSql(sql);
        cdsPesquisa->open();
    } else {
        m_statement.reset(statement, order);
        reopen(*qryPesquisa, *cdsPesquisa);
    }
    // Captions are set after opening, since the columns come from the opened fields.
    applyTitles();
    setupStyle(style, Campos, defaultColumn, defaultOperator);
    Word_Search->clear();
    B_Localiza->setEnabled(false);
    // Only word search in memory mode, with an open data set, builds the column ahead of the first
    // keystroke.
    if (style == pgWordSearch && m_packetRecords == -1 && cdsPesquisa->isActive()) {
        prepareMemoryColumn();
        // Room for a list of every row, made now rather than at the first keystroke; it
        // filters nothing until the first search.
        cdsPesquisa->setFilterRows(cdsPesquisa->unfilteredRows());
    }

    const int answer = exec();
    // Titles do not outlive the call.
    Campos.clear();
    return answer == QDialog::Accepted ? m_result : QVariant();
}

void TF_PesquisaGlobal_kx::applyTitles()
{
    std::vector<GridColumn> columns;
    for (int i = 0; i < cdsPesquisa->fieldCount(); ++i) {
        GridColumn c;
        c.fieldName = cdsPesquisa->field(i)->name();
        // A title pairs with a field by position, and fields beyond Campos get an empty caption.
        c.caption = i < Campos.size() ? Campos[i] : QString();
        c.width = 120;
        columns.push_back(c);
    }
    Grid->setColumns(columns);
}

void TF_PesquisaGlobal_kx::Word_SearchChange()
{
    PesquisaDialog::Word_SearchChange();
    // In memory mode every change of the text filters at once, while server mode waits for
    // B_Localiza.
    if (m_packetRecords == -1 && cdsPesquisa->isActive())
        MemorySearch();
}

void TF_PesquisaGlobal_kx::B_LocalizaClick()
{
    if (m_packetRecords == -1)
        MemorySearch();
    else
        serverSearch(*qryPesquisa, *cdsPesquisa);
}

void TF_PesquisaGlobal_kx::prepareMemoryColumn()
{
    const int column = selectedColumn();
    // The cached column is rebuilt only when the selected column changes, so further searches on
    // the same column reuse it.
    if (m_packetRecords != -1 || !cdsPesquisa->isActive() || column >= cdsPesquisa->fieldCount())
        return;
    if (!m_memoryColumn || m_memoryColumn->column() != column)
        m_memoryColumn.emplace(*cdsPesquisa, column);
}

void TF_PesquisaGlobal_kx::MemorySearch()
{
    WaitCursor wait;
    const QString word = applyCase(trimWord(Word_Search->text()), letterCase());
    const int column = selectedColumn();
    // An empty word, after trimming, removes the filter and shows every row again.
    if (word.isEmpty() || !cdsPesquisa->isActive() || column >= cdsPesquisa->fieldCount()) {
        cdsPesquisa->setFiltered(false);
        return;
    }
    prepareMemoryColumn();
    // The field's type goes into the matcher together with the operator and the word.
    const MemoryMatcher rule(selectedOperator(), word, cdsPesquisa->field(column)->type());
    // The new rows replace the old ones in one rebuild of the view, filtered or not yet.
    cdsPesquisa->setFilterRows(m_memoryColumn->matching(rule));
    cdsPesquisa->setFiltered(true);
}

void TF_PesquisaGlobal_kx::B_OKClick()
{
    // The result is read before the data set is closed below.
    if (cdsPesquisa->isActive() && cdsPesquisa->currentRow() >= 0 && m_resultColumn >= 1
        && m_resultColumn <= cdsPesquisa->fieldCount())
        m_result = cdsPesquisa->field(m_resultColumn - 1)->value();
    else
        m_result = QVariant();
    // The filter, rows and memory column are released so the next Open starts from nothing of this
    // one.
    cdsPesquisa->setFiltered(false);
    cdsPesquisa->setFilter({});
    cdsPesquisa->close();
    m_memoryColumn.reset();
    accept();
}

void TF_PesquisaGlobal_kx::done(int result)
{
    if (result != QDialog::Accepted)
        m_result = QVariant();
    PesquisaDialog::done(result);
}

void TF_PesquisaGlobal_kx::sortingChanged(int column)
{
    if (!cdsPesquisa->isActive() || column < 0 || column >= cdsPesquisa->fieldCount())
        return;
    // A click sorts on that column alone; with Shift it joins the columns already sorted.
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        // A Shift-click on a column already sorted changes nothing: a click on 2 and a Shift-click
        // on 0 sort on 2, then 0.
        if (!m_sortColumns.contains(column))
            m_sortColumns.append(column);
    } else {
        m_sortColumns = {column};
    }
    WaitCursor wait;
    if (m_packetRecords == -1) {
        QStringList names;
        for (int c : m_sortColumns)
            names.append(cdsPesquisa->field(c)->name());
        // The sort happens locally, with no trip to the server: fields CODIGO and NOME give
        // "CODIGO;NOME".
        cdsPesquisa->setIndexFieldNames(names.join(u';'));
        return;
    }
    QStringList order;
    for (int c : m_sortColumns)
        order.append(quoteIdentifier(cdsPesquisa->field(c)->serverName()) + QStringLiteral(" ASC"));
    // The Resume guard turns updates back on when the method returns, or when reopen throws.
    Grid->setUpdatesEnabled(false);
    struct Resume
    {
        QWidget *w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{Grid};
    cdsPesquisa->close();
    // Server names are used, each ascending: columns 1 then 0 give ORDER BY name1 ASC, name0 ASC.
    m_statement.setOrder(order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", ")));
    reopen(*qryPesquisa, *cdsPesquisa);
    // This class sets no afterOpen hook, so the captions are applied again after each reopen.
    applyTitles();
}
