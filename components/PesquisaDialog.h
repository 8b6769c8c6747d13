#pragma once

#include "components/PesquisaComum.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"

#include <QDialog>
#include <QVariant>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kavro {
class DBGrid;
}

// Style of a search dialog: browse and pick only, or with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The controls, keys and search rules the two search dialogs share. The dialog's own
// menu: "&Localizar" on F3, "OK" on Enter, "Cancela" on Escape; the search text's menu:
// "Localizar" on Enter, which wins over the dialog's Enter while the text has the focus.
class PesquisaDialog : public QDialog
{
    Q_OBJECT
public:
    ~PesquisaDialog() override;

    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancela = nullptr;
    QPushButton *B_Localiza = nullptr;
    QPushButton *B_Tabela = nullptr;
    QWidget *Panel_Pesquisa = nullptr;
    QComboBox *ComboBox1 = nullptr; // column
    QComboBox *ComboBox2 = nullptr; // operator
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    kavro::DBGrid *Grid = nullptr;
    QAction *Localizar1 = nullptr; // F3
    QAction *OK1 = nullptr;        // Enter
    QAction *Cancela1 = nullptr;   // Escape
    QAction *Localizar2 = nullptr; // Enter in the search text

    // The predicate for one operator entry (1 to 9) and one word, which is trimmed first;
    // the word is a bound value, never statement text.
    static kavro::pesquisa::Predicate Predicado(int op, const QString &word);

    // The server statement as it stands (tests and diagnostics).
    const QStringList &statementLines() const { return m_statement.lines(); }

    int Tag = 0;

protected:
    PesquisaDialog(QWidget *parent, const QString &gridName);

    virtual void B_LocalizaClick() = 0;
    virtual void Word_SearchChange();
    virtual void B_OKClick();

    // Column list and operator in word-search style (the ROWID entry counted for the
    // default column, then left out); the single style hides the panel.
    void setupStyle(pgStyle style, const QStringList &columns, int defaultColumn, int defaultOperator);
    // Position in the statement's columns of the selected column entry.
    int selectedColumn() const;
    kavro::pesquisa::LetterCase letterCase() const;
    int selectedOperator() const { return m_operatorIndex(); }

    // Server search: replaces the condition line with one for the selected entry, binds
    // the word and reopens. The column is the field of that name in the result set, or
    // the title itself when the result set has none.
    void serverSearch(kavro::Query &query, kavro::ClientDataSet &dataSet);
    // Reopens the result set on the statement as it stands now.
    void reopen(kavro::Query &query, kavro::ClientDataSet &dataSet);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    kavro::pesquisa::SearchStatement m_statement;
    kavro::Params m_baseParams; // parameters of the lookup statement itself
    QList<int> m_entryColumn;   // column entry → statement column
    QVariant m_result;
    int m_resultColumn = 0;

private:
    int m_operatorIndex() const;
    QLabel *m_campoLabel = nullptr;
};

// Shows the hourglass while a search or an order runs, also when it fails.
struct WaitCursor
{
    WaitCursor();
    ~WaitCursor();
};
