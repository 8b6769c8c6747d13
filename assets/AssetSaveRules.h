#pragma once

#include "ui/PromptService.h"

#include <QString>
#include <QVariant>

class TF_Bem;
class TF_BemDetalhe;

namespace kavro {
class Connection;
class DataSet;
}

// The rules every change of an asset row obeys, whatever screen makes it: a new asset's
// defaults, the depreciation figures computed when an asset is opened for change, the
// ordered checks and completions before a save, and the write-off of aggregated assets,
// the apply and the refresh after it. The list hangs them on its Main_CDS events.
class AssetSaveRules
{
public:
    explicit AssetSaveRules(TF_Bem &list);

    void Main_CDSAfterInsert(kavro::DataSet &row);
    // After edit: the depreciation figures of the asset.
    void AtualizaDepreciacao(kavro::DataSet &row);
    // Completes and checks the row; a refusal shows its message and throws kavro::Abort.
    void Main_CDSBeforePost(kavro::DataSet &row);
    // Aggregated write-off, apply, refresh. When the apply does not get the row into the
    // database (a refused row left pending, a lost connection) the list is not refreshed:
    // the row goes back into edit with what was typed, so the next save tries again, and
    // the post's caller stops (Abort after the update-error dialog, else the error).
    void Main_CDSAfterPost(kavro::DataSet &row);

    // The depreciation-figure statement (parameters ID_BEM, DATA_BAIXA, DEPRECIADO,
    // VIDA_UTIL, CODIGO_EMPRESA, VALOR_BASE_DEPRECIACAO); no row when the asset has no
    // depreciation entries.
    static const QString &depreciationSql();

private:
    kavro::Connection &connection() const;
    TF_BemDetalhe *record() const;
    // A rule refuses the save over a field: its message, the focus on that field's
    // editor of the record, then a silent stop of the post.
    [[noreturn]] void refuseAt(const QString &fieldName, kavro::PromptService::Icon icon, const QString &text) const;
    // The row is a new asset: being inserted, or inserted earlier but not yet applied.
    static bool isNewAsset(const kavro::DataSet &row);

    void completeBrandAndModel(kavro::DataSet &row);
    void checkWriteOff(kavro::DataSet &row);
    void checkCiap(kavro::DataSet &row);
    void checkCode(kavro::DataSet &row);
    void checkActivationDate(kavro::DataSet &row);
    void checkEntities(kavro::DataSet &row);
    void completeStopCreditDate(kavro::DataSet &row);

    void writeOffAggregates(kavro::DataSet &row);
    // After a failed apply: keeps the row editable and the connection usable.
    void keepRowForRetry(kavro::DataSet &row, const QVariant &idBem);

    TF_Bem &m_list;
    // Taken before each post: the asset and whether its stored write-off date was empty.
    QVariant m_postedId;
    bool m_writeOffWasEmpty = true;
};
