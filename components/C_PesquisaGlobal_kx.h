#pragma once

#include "components/MemoryColumn.h"
#include "components/PesquisaDialog.h"

#include <QStringList>

#include <optional>

// The search dialog of a lookup button: one per button press. With packetRecords -1 it
// loads every row and searches them in memory on each keystroke; otherwise it searches
// and orders on the server.
class TF_PesquisaGlobal_kx : public PesquisaDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal_kx(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal_kx() override;

    // The value of column resultColumn (1-based) of the accepted row, exactly as the
    // result set holds it; null when cancelled. params are the lookup statement's own
    // bound values.
    QVariant Open(const QString &statement, int resultColumn, int defaultColumn, int defaultOperator,
                  pgStyle style, int packetRecords, const QString &orderColumn = QString(),
                  const kavro::Params &params = {});

    kavro::Query *qryPesquisa = nullptr;
    kavro::Provider *dsp = nullptr;
    kavro::ClientDataSet *cdsPesquisa = nullptr;
    kavro::DataSource *dsPesquisa = nullptr;

    // Titles of the statement's columns and the statement without them (while open).
    QStringList Campos;
    QString Select;

    // Runs the search as B_Localiza does.
    void Localiza() { B_LocalizaClick(); }

protected:
    void B_LocalizaClick() override;
    void Word_SearchChange() override;
    void B_OKClick() override;
    void done(int result) override;

private:
    void ExtraiCampos(const QString &statement);
    void MemorySearch();
    // Reads the selected column for the memory search, unless it is read already.
    void prepareMemoryColumn();
    void applyTitles();
    void sortingChanged(int column);

    int m_packetRecords = -1;
    // The searched column while the dialog searches in memory: read when the rows are
    // loaded and when another column is chosen, so that a keystroke only tests.
    std::optional<kavro::pesquisa::MemoryColumn> m_memoryColumn;
    QList<int> m_sortColumns; // grid columns the user sorted on, in order
};
