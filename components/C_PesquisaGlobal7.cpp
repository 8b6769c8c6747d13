/*
 * Runs a search dialog whose rows always come from the server. A Query feeds a Provider, which
 * feeds the ClientDataSet cdsMain, which the grid shows through dsMain. Open binds the caller's
 * parameters, keeps the statement and an optional ORDER BY in m_statement, and opens it through
 * reopen. It then runs the dialog modally and returns the value B_OKClick took from the current
 * row. A search or a title click reopens the same statement, and each time cdsMain opens,
 * cdsMainAfterOpen rebuilds the grid columns.
 */
#include "components/C_PesquisaGlobal7.h"

#include "data/Field.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using namespace kavro;
using namespace kavro::pesquisa;

QPointer<TF_PesquisaGlobal7> F_PesquisaGlobal7;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(Connection *connection, QWidget *parent)
    : PesquisaDialog(parent, QStringLiteral("DBGrid1"))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    query = new Query(connection, this);
    query->setObjectName(QStringLiteral("query"));
    dspMain = new Provider(query, this);
    dspMain->setObjectName(QStringLiteral("dspMain"));
    cdsMain = new ClientDataSet(this);
    cdsMain->setObjectName(QStringLiteral("cdsMain"));
    cdsMain->setProvider(dspMain);
    cdsMain->events.afterOpen = [this](DataSet &) { cdsMainAfterOpen(); };
    dsMain = new DataSource(cdsMain, this);
    Grid->setDataSource(dsMain);
    Grid->horizontalHeader()->setSectionsClickable(true);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { runGuarded([&] { DBGrid1TitleClick(section); }); });
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() = default;

QVariant TF_PesquisaGlobal7::Open(const QString &statement, int resultColumn, int defaultColumn,
                                  int defaultOperator, pgStyle style, const QString &orderColumn,
                                  const Params &params)
{
    // A dialog built with a null connection takes MainConnection() at its first Open, and keeps it
    // for later calls.
    if (!query->connection())
        query->setConnection(&MainConnection());
    m_result = QVariant();
    m_resultColumn = resultColumn;
    m_baseParams = params;
    // The previous result set is closed before the parameters and the statement are replaced.
    cdsMain->close();
    query->clearParams();
    for (const Param &p : params)
        query->setParam(p.name, p.value);
    // A blank orderColumn gives no order clause; any other is trimmed and quoted, so " Nome "
    // orders by the quoted Nome.
    m_statement.reset(statement, orderColumn.trimmed().isEmpty()
                                     ? QString()
                                     : QStringLiteral("ORDER BY ") + quoteIdentifier(orderColumn.trimmed()));
    reopen(*query, *cdsMain);
    QStringList names;
    for (int i = 0; i < cdsMain->fieldCount(); ++i)
        names.append(cdsMain->field(i)->name());
    // Field names come from the opened result set, so defaultColumn counts among those columns.
    setupStyle(style, names, defaultColumn, defaultOperator);
    Word_Search->clear();
    B_Localiza->setEnabled(false);
    const int answer = exec();
    // Closed after either outcome, so no rows are held between calls.
    cdsMain->close();
    return answer == QDialog::Accepted ? m_result : QVariant();
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    std::vector<GridColumn> columns;
    for (int i = 0; i < cdsMain->fieldCount(); ++i) {
        GridColumn c;
        c.fieldName = cdsMain->field(i)->name();
        c.width = 120;
        // A column named ROWID in any letter case is kept but hidden.
        c.visible = c.fieldName.toUpper() != u"ROWID";
        columns.push_back(c);
    }
    Grid->setColumns(columns);
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    serverSearch(*query, *cdsMain);
    const int rows = cdsMain->recordCount();
    // A search that finds one row accepts it at once. Several rows move to the first one. None
    // leaves the dialog open.
    if (rows == 1) {
        B_OKClick();
    } else if (rows > 1) {
        cdsMain->first();
    }
}

void TF_PesquisaGlobal7::B_OKClick()
{
    // resultColumn is 1-based: 2 reads field 1 of the current row. With no current row, or a
    // column out of range, the dialog still accepts but returns null.
    if (cdsMain->isActive() && cdsMain->currentRow() >= 0 && m_resultColumn >= 1
        && m_resultColumn <= cdsMain->fieldCount())
        m_result = cdsMain->field(m_resultColumn - 1)->value();
    else
        m_result = QVariant();
    accept();
}

void TF_PesquisaGlobal7::done(int result)
{
    // Any close other than accept, such as Escape, drops the result, so Open returns null.
    if (result != QDialog::Accepted)
        m_result = QVariant();
    PesquisaDialog::done(result);
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    if (!cdsMain->isActive() || column < 0 || column >= int(Grid->columns().size()))
        return;
    // The grid column is matched to its field by name, and the order uses the field's server name.
    // Each click replaces the order with that one column.
    const Field *f = cdsMain->findField(Grid->columns()[size_t(column)].fieldName);
    if (!f)
        return;
    WaitCursor wait;
    m_statement.setOrder(QStringLiteral("ORDER BY ") + quoteIdentifier(f->serverName()));
    reopen(*query, *cdsMain);
}
