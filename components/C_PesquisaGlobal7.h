#pragma once

#include "components/PesquisaDialog.h"

#include <QPointer>

// The module's global search dialog (caption "Pesquisa "): one instance from load to
// LibExit, for lookups without a lookup button. It always searches on the server; a
// click on a column title orders by that column; a search that finds exactly one row
// accepts it at once.
class TF_PesquisaGlobal7 : public PesquisaDialog
{
    Q_OBJECT
public:
    // connection: the module's shared one when null.
    explicit TF_PesquisaGlobal7(kavro::Connection *connection = nullptr, QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7() override;

    // The value of column resultColumn (1-based) of the accepted row, exactly as the
    // result set holds it; null when cancelled. params are the statement's own bound values.
    QVariant Open(const QString &statement, int resultColumn, int defaultColumn, int defaultOperator,
                  pgStyle style, const QString &orderColumn = QString(), const kavro::Params &params = {});

    kavro::Query *query = nullptr;
    kavro::Provider *dspMain = nullptr;
    kavro::ClientDataSet *cdsMain = nullptr;
    kavro::DataSource *dsMain = nullptr;

    void Localiza() { B_LocalizaClick(); }

protected:
    void B_LocalizaClick() override;
    void B_OKClick() override;
    void done(int result) override;

private:
    void cdsMainAfterOpen();
    void DBGrid1TitleClick(int column);
};

// The module-wide reference; null before load and after LibExit.
extern QPointer<TF_PesquisaGlobal7> F_PesquisaGlobal7;
