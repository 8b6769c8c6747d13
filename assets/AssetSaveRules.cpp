/*
 * Holds the save rules of the asset list's main client data set: defaults after insert,
 * depreciation figures on request, checks and completions before post, and the apply after post.
 * Main_CDSBeforePost records the asset's key and whether its stored write-off date was empty, then
 * runs its checks in a fixed order. Any refusal shows a message and throws kavro::Abort, which
 * stops the post. Main_CDSAfterPost uses that recorded state to offer writing off attached assets,
 * then applies the change. When the apply fails, it puts the row back into edit. Queries go
 * through the list's query connection, or the main connection when that is missing.
 */
#include "assets/AssetSaveRules.h"

#include "ui/DBGrid.h" // complete types for the list's header
#include <QProgressDialog>

#include "assets/AssetDetailData.h"
#include "assets/U_Bem.h"
#include "assets/U_BemDetalhe.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/StatementText.h"
#include "framework/FieldFocus.h"
#include "module/DatabaseRoutines.h"
#include "ui/PromptService.h"


#include <QDateTime>
#include <QStringList>

using kavro::DataSet;
using kavro::Field;
using kavro::PromptService;

namespace {

// A date field without a usable date is empty.
bool noDate(const Field &field)
{
    return field.isNull() || !field.asDateTime().isValid();
}

// A date parameter that stays a timestamp even when empty.
QVariant dateParam(const Field &field)
{
    // Same test as noDate, so a non-null field holding an unusable date also goes to the server as
    // a null timestamp.
    if (noDate(field))
        return QVariant(QMetaType::fromType<QDateTime>());
    return field.asDateTime();
}

// A null field becomes a typed null double. Other fields are read with asFloat, so integer keys
// such as ID_BEM are also sent as doubles.
QVariant numberParam(const Field &field)
{
    if (field.isNull())
        return QVariant(QMetaType::fromType<double>());
    return field.asFloat();
}

// A rule refuses the save: its message, then a silent stop of the post.
[[noreturn]] void refuse(PromptService::Icon icon, const QString &text)
{
    PromptService::instance().message(icon, text);
    throw kavro::Abort();
}

} // namespace

AssetSaveRules::AssetSaveRules(TF_Bem &list)
    : m_list(list)
{
}

kavro::Connection &AssetSaveRules::connection() const
{
    // Falls back to the main connection when the list has no query or its query has no connection.
    if (m_list.Main_QRY && m_list.Main_QRY->connection())
        return *m_list.Main_QRY->connection();
    return kavro::MainConnection();
}

TF_BemDetalhe *AssetSaveRules::record() const
{
    // May be null, and every caller in this file tests it before use.
    return m_list.BemDetalhe();
}

// Like refuse, but after the message it moves focus to the editor bound to fieldName on the list's
// Main_DTS. The focus move happens only when the record window exists and is visible; the abort
// follows in every case.
void AssetSaveRules::refuseAt(const QString &fieldName, PromptService::Icon icon, const QString &text) const
{
    PromptService::instance().message(icon, text);
    if (TF_BemDetalhe *detalhe = record(); detalhe && detalhe->isVisible())
        kavro::focusFieldEditor(detalhe, m_list.Main_DTS, fieldName);
    throw kavro::Abort();
}

// Example: a new asset whose apply failed and which keepRowForRetry put back into edit has state
// Edit but update status Inserted, so it still counts as new here.
bool AssetSaveRules::isNewAsset(const DataSet &row)
{
    if (row.state() == kavro::DataSetState::Insert)
        return true;
    // A new asset whose apply failed is edited again; it is still not in the database.
    const auto *cds = qobject_cast<const kavro::ClientDataSet *>(&row);
    return cds && cds->updateStatus() == kavro::UpdateStatus::Inserted;
}

// ---------------------------------------------------------------------------------------
// After insert

void AssetSaveRules::Main_CDSAfterInsert(DataSet &row)
{
    kavro::Connection &conn = connection();
    row.fieldByName(u"ID_BEM").setValue(NextSequenceValue(QStringLiteral("KAVRO_FIS.SQ_BEM"), conn));
    row.fieldByName(u"CODIGO_EMPRESA").setValue(m_list.companyCode());
    row.fieldByName(u"RAZAO_SOCIAL_EMPRESA").setValue(m_list.companyName());
    // The asset code and the fleet's equipment code share one sequence.
    row.fieldByName(u"CODIGO_BEM").setValue(NextSequenceValue(QStringLiteral("KAVRO_FRO.SQ_EQUIPAMENTO"), conn));
    // The numeric fields start at 0 rather than null. A new row therefore reaches the before-post
    // rule that copies the acquisition value into a zero depreciation base.
    for (const char *name : {"VEICULO", "EQUIPAMENTO", "VALOR_AQUISICAO", "VALOR_MERCADO",
                             "VALOR_BASE_DEPRECIACAO", "VIDA_UTIL", "TAXA_DEPRECIACAO",
                             "VALOR_DEPRECIACAO_ACUMULADA", "DEPRECIADO", "VALOR_TOTAL_DEPRECIACAO"})
        row.fieldByName(QString::fromLatin1(name)).setValue(0);
    row.fieldByName(u"ORIGEM").setValue(QStringLiteral("C"));
    row.fieldByName(u"SITUACAO").setValue(QStringLiteral("ATIVOS"));
}

// ---------------------------------------------------------------------------------------
// After edit: depreciation figures

const QString &AssetSaveRules::depreciationSql()
{
    // A base of 0 (with the revaluation base) leaves nothing to spread over the life: the
    // residual life is then 0 rather than a division by zero.
    static const QString sql = kavro::statementLines({
        "SELECT D.DATA_ACUMULADA,",
        "       D.CALCULOU_DEPRECIACAO,",
        "       CASE WHEN CAST(:DATA_BAIXA AS timestamp) IS NOT NULL OR CAST(:DEPRECIADO AS numeric) = 1 THEN 0",
        "            ELSE COALESCE(ROUND(CAST(:VIDA_UTIL AS numeric)",
        "                                - CAST(:VIDA_UTIL AS numeric) * (D.TOTAL + D.REAVALIACAO)",
        "                                  / NULLIF(COALESCE(CAST(:VALOR_BASE_DEPRECIACAO AS numeric), 0) + D.BASE_REAVALIACAO, 0),",
        "                                2), 0)",
        "       END TEMPO_RESIDUAL,",
        "       CASE WHEN CAST(:DATA_BAIXA AS timestamp) IS NOT NULL OR CAST(:DEPRECIADO AS numeric) = 1 THEN 0",
        "            ELSE COALESCE(CAST(:VALOR_BASE_DEPRECIACAO AS numeric), 0) - D.TOTAL",
        "       END VALOR_RESIDUAL,",
        "       D.TOTAL VALOR_TOTAL_DEPRECIACAO",
        "  FROM (SELECT MAX(C.DATA_REFERENCIA) DATA_ACUMULADA,",
        "               COUNT(C.ID_HISTORICO_DEPRECIACAO) CALCULOU_DEPRECIACAO,",
        "               COALESCE(SUM(C.VALOR) FILTER (WHERE C.ID_BEM_REAVALIACAO IS NULL), 0) TOTAL,",
        "               COALESCE(SUM(C.VALOR) FILTER (WHERE C.ID_BEM_REAVALIACAO =",
        "                          (SELECT MAX(X.ID_BEM_REAVALIACAO)",
        "                             FROM KAVRO_FIS.CONTA_CORRENTE_DEPRECIACAO X",
        "                            WHERE X.ID_BEM = :ID_BEM)), 0) REAVALIACAO,",
        "               COALESCE((SELECT COALESCE(R.VALOR_DEPRECIACAO_REAVALIACAO, 0)",
        "                                + CASE WHEN COALESCE(PP.CONSIDERA_DEPRECIACAO_ACUM, 0) <> 0",
        "                                       THEN COALESCE(R.VALOR_DEPRECIACAO_ACUMULADA, 0) ELSE 0 END",
        "                           FROM KAVRO_FIS.BEM_REAVALIACAO R",
        "                           LEFT JOIN KAVRO_FIS.PARAMETRO_PATRIMONIO PP",
        "                             ON PP.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS numeric)",
        "                          WHERE R.ID_BEM = :ID_BEM",
        "                          ORDER BY R.ID_BEM_REAVALIACAO DESC",
        "                          LIMIT 1), 0) BASE_REAVALIACAO",
        "          FROM KAVRO_FIS.CONTA_CORRENTE_DEPRECIACAO C",
        "         WHERE C.ID_BEM = :ID_BEM",
        "        HAVING COUNT(*) > 0) D",
    });
    // A function-local static: the text is joined once on the first call, and the returned
    // reference stays valid afterwards.
    return sql;
}

// Runs the depreciation select and copies its five figures onto the row. When
// CONSIDERA_DEPRECIACAO_ACUM exists and is 1, the accumulated depreciation is added to the base
// first. Example: VIDA_UTIL 60, base 10000, entries totalling 3000 and no revaluation.
// TEMPO_RESIDUAL is 60 - 60*3000/10000 = 42.00 and VALOR_RESIDUAL is 7000. With a write-off date
// or DEPRECIADO = 1, both are 0.
void AssetSaveRules::AtualizaDepreciacao(DataSet &row)
{
    double base = row.fieldByName(u"VALOR_BASE_DEPRECIACAO").asFloat();
    // The flag field is optional on the row; findField gives null when it is absent, and the base
    // then stays as read.
    const Field *considera = row.findField(u"CONSIDERA_DEPRECIACAO_ACUM");
    if (considera && considera->asInteger() == 1)
        base += row.fieldByName(u"VALOR_DEPRECIACAO_ACUMULADA").asFloat();

    const kavro::Result r = connection().exec(
        depreciationSql(),
        {{QStringLiteral("ID_BEM"), numberParam(row.fieldByName(u"ID_BEM"))},
         {QStringLiteral("DATA_BAIXA"), dateParam(row.fieldByName(u"DATA_BAIXA"))},
         {QStringLiteral("DEPRECIADO"), numberParam(row.fieldByName(u"DEPRECIADO"))},
         {QStringLiteral("VIDA_UTIL"), numberParam(row.fieldByName(u"VIDA_UTIL"))},
         {QStringLiteral("CODIGO_EMPRESA"), numberParam(row.fieldByName(u"CODIGO_EMPRESA"))},
         {QStringLiteral("VALOR_BASE_DEPRECIACAO"), base}});
    // The inner query has HAVING COUNT(*) > 0, so an asset with no depreciation entries returns no
    // row and its figures stay as they are.
    if (r.rowCount() == 0)
        return;
    // These names are the select's aliases and must also exist as fields of the row.
    for (const char *name : {"DATA_ACUMULADA", "CALCULOU_DEPRECIACAO", "TEMPO_RESIDUAL",
                             "VALOR_RESIDUAL", "VALOR_TOTAL_DEPRECIACAO"}) {
        const QString column = QString::fromLatin1(name);
        row.fieldByName(column).setValue(r.value(0, column));
    }
}

// ---------------------------------------------------------------------------------------
// Before post

void AssetSaveRules::Main_CDSBeforePost(DataSet &row)
{
    // Recorded for writeOffAggregates. After the post, it offers to write off attached assets only
    // when the stored date was empty and the key matches this row.
    m_postedId = row.value(u"ID_BEM");
    const QVariant storedWriteOff = row.fieldByName(u"DATA_BAIXA").oldValue();
    m_writeOffWasEmpty = storedWriteOff.isNull() || !storedWriteOff.toDateTime().isValid();

    // checkWriteOff runs before the required-field checks, and completeBrandAndModel must run
    // before ID_MODELO_BEM is tested below. Example: an unknown brand code leaves ID_MARCA_BEM
    // null, which clears the model, so the save is refused at the model.
    checkWriteOff(row);
    completeBrandAndModel(row);

    if (row.fieldByName(u"DESCRICAO").isBlank())
        refuseAt(QStringLiteral("DESCRICAO"), PromptService::Icon::Error, QStringLiteral("Por favor informe a Descrição."));
    if (row.fieldByName(u"ID_CATEGORIA").isNull())
        refuseAt(QStringLiteral("ID_CATEGORIA"), PromptService::Icon::Error, QStringLiteral("Por favor informe a Categoria."));
    if (row.fieldByName(u"CODIGO_MARCA_BEM").isBlank())
        refuseAt(QStringLiteral("CODIGO_MARCA_BEM"), PromptService::Icon::Error,
                 QStringLiteral("Por favor informe a Marca do Bem."));
    // Tests the id filled by completeBrandAndModel but focuses the code field the user types, so
    // an unknown model code also ends here.
    if (row.fieldByName(u"ID_MODELO_BEM").isNull())
        refuseAt(QStringLiteral("CODIGO_MODELO_BEM"), PromptService::Icon::Error,
                 QStringLiteral("Por favor informe o Modelo do Bem."));
    const Field &aquisicao = row.fieldByName(u"DATA_AQUISICAO");
    if (noDate(aquisicao))
        refuseAt(QStringLiteral("DATA_AQUISICAO"), PromptService::Icon::Error,
                 QStringLiteral("Por favor informe a Data de Aquisição."));
    const Field &baixa = row.fieldByName(u"DATA_BAIXA");
    // Equal dates are refused too: the write-off must come strictly after the acquisition.
    if (!noDate(baixa) && aquisicao.asDateTime() >= baixa.asDateTime())
        refuseAt(QStringLiteral("DATA_BAIXA"), PromptService::Icon::Error,
                 QStringLiteral("Por favor verifique, a Data de Baixa deve ser posterior a Data de Aquisição."));

    // Descriptions of the keys, for the list until it is read again.
    kavro::Connection &conn = connection();
    // Writes the query's first column into a display field of the row, or null when no row
    // matches. The category is always looked up because it is required above; the other three are
    // looked up only when filled.
    auto describe = [&](const char *sql, const char *param, const Field &key, const char *target) {
        const kavro::Result r = conn.exec(QString::fromUtf8(sql), {{QString::fromLatin1(param), key.value()}});
        row.fieldByName(QString::fromLatin1(target)).setValue(r.rowCount() ? r.value(0, 0) : QVariant());
    };
    describe("SELECT DESCRICAO FROM KAVRO_FIS.CATEGORIA WHERE ID_CATEGORIA = :ID_CATEGORIA", "ID_CATEGORIA",
             row.fieldByName(u"ID_CATEGORIA"), "DESC_CATEGORIA");
    if (!row.fieldByName(u"CODIGO_FORNECEDOR").isBlank())
        describe("SELECT RAZAO_SOCIAL FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR",
                 "CODIGO_FORNECEDOR", row.fieldByName(u"CODIGO_FORNECEDOR"), "RAZAO_SOCIAL_FORNECEDOR");
    if (!row.fieldByName(u"CODIGO_OBJETO_CUSTO").isBlank())
        describe("SELECT DESCRICAO FROM KAVRO_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO",
                 "CODIGO_OBJETO_CUSTO", row.fieldByName(u"CODIGO_OBJETO_CUSTO"), "DESC_OBJETO_CUSTO");
    if (!row.fieldByName(u"ID_LOCAL").isBlank())
        describe("SELECT DESCRICAO FROM KAVRO_FIS.LOCAL WHERE ID_LOCAL = :ID_LOCAL", "ID_LOCAL",
                 row.fieldByName(u"ID_LOCAL"), "DESC_LOCAL");

    Field &valorBase = row.fieldByName(u"VALOR_BASE_DEPRECIACAO");
    // Example: a base of 0 with an acquisition value of 5000 is saved with a base of 5000.
    if (valorBase.asFloat() == 0)
        valorBase.setValue(row.value(u"VALOR_AQUISICAO"));

    // The photo row of an asset that is in the database goes with it.
    if (!isNewAsset(row)) {
        TF_BemDetalhe *detalhe = record();
        AssetDetailData *dados = detalhe ? detalhe->Dados : nullptr;
        if (dados && dados->CDS_Foto && dados->CDS_Foto->isActive() && !dados->CDS_Foto->isEmpty())
            dados->postPhoto();
    }

    checkCiap(row);
    checkCode(row);
    checkActivationDate(row);

    const Field &objetoCusto = row.fieldByName(u"CODIGO_OBJETO_CUSTO");
    // Required only when the record reports a chosen vehicle; an empty cost object or one of 0 is
    // refused then.
    if ((objetoCusto.isNull() || objetoCusto.asFloat() == 0) && record() && record()->vehicleChosen())
        refuseAt(QStringLiteral("CODIGO_OBJETO_CUSTO"), PromptService::Icon::Warning,
                 QStringLiteral("É Necessário informar o Objeto de Custo, Verifique a Aba \"Localização\"!"));

    checkEntities(row);
    completeStopCreditDate(row);
}

// Runs on every save of a row that has a write-off date, not only when the date is first entered.
// The save is refused while the asset's fleet vehicle has a service order with no closing date. It
// is also refused while the vehicle has tyres that are not scrapped.
void AssetSaveRules::checkWriteOff(DataSet &row)
{
    if (noDate(row.fieldByName(u"DATA_BAIXA")))
        return;
    kavro::Connection &conn = connection();
    const kavro::Params id{{QStringLiteral("id_bem"), numberParam(row.fieldByName(u"ID_BEM"))}};

    const kavro::Result os = conn.exec(
        QStringLiteral("select 1 achou   from kavro_fro.ordem_servico o, kavro_fro.equipamento e "
                       " where o.codigo_equipamento = e.codigo_equipamento          "
                       " and e.id_bem             = :id_bem                       "
                       " and o.data_encerramento is null                        "),
        id);
    if (os.rowCount() > 0)
        refuse(PromptService::Icon::Error,
               QStringLiteral("Não foi possível realizar a baixa tendo em vista que existem Ordens de "
                              "Serviço em aberto para o Bem."));

    // A tyre counts while it is on a position of the asset's vehicle and not scrapped; the
    // axle is the leading number of the position's abbreviation (0 for the spares).
    const kavro::Result pneus = conn.exec(kavro::statementLines({
        "SELECT /*PRG# 7686*/ P.CODIGO_PNEU",
        "  FROM KAVRO_FRO.PNEU_EQUIPAMENTO PE",
        "  JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = PE.CODIGO_EQUIPAMENTO",
        "  JOIN KAVRO_FRO.POSICAO PO ON PO.CODIGO_POSICAO = PE.CODIGO_POSICAO",
        "  JOIN KAVRO_FRO.PNEU P ON P.CODIGO_PNEU = PE.CODIGO_PNEU",
        " WHERE E.ID_BEM = :id_bem",
        "   AND P.DATA_SUCATEAMENTO IS NULL",
        " ORDER BY CAST(substring(PO.SIGLA_POSICAO FROM '^[0-9]+') AS numeric), PE.CODIGO_POSICAO",
    }), id);
    if (pneus.rowCount() == 0)
        return;
    // Codes are joined with commas in the query's order, so tyres on the spare position (axle 0)
    // are listed first, then axle 1 and so on.
    QStringList codes;
    for (int i = 0; i < pneus.rowCount(); ++i)
        codes << pneus.stringAt(i, 0);
    refuse(PromptService::Icon::Error,
           QStringLiteral(" Não foi possível baixar o Bem porque ele possui Pneus ativos(Códigos: ")
               + codes.join(u',') + QStringLiteral(")")
               + QStringLiteral(" Por favor, realize a baixa dos pneus primeiro!"));
}

// Turns the typed brand and model codes into their ids and descriptions. The model is searched
// only within the resolved brand, so a model code belonging to another brand does not match. A
// blank code or a failed lookup leaves the id and description null, and Main_CDSBeforePost then
// refuses the save.
void AssetSaveRules::completeBrandAndModel(DataSet &row)
{
    kavro::Connection &conn = connection();
    Field &idMarca = row.fieldByName(u"ID_MARCA_BEM");
    Field &descMarca = row.fieldByName(u"DESC_MARCA");
    const Field &codigoMarca = row.fieldByName(u"CODIGO_MARCA_BEM");
    if (codigoMarca.isBlank()) {
        idMarca.clear();
        descMarca.clear();
    } else {
        const kavro::Result r = conn.exec(
            QStringLiteral("SELECT ID_MARCA_BEM, DESCRICAO FROM KAVRO_FIS.MARCA_BEM"
                           " WHERE CODIGO_MARCA_BEM = :CODIGO_MARCA_BEM"),
            {{QStringLiteral("CODIGO_MARCA_BEM"), codigoMarca.value()}});
        idMarca.setValue(r.rowCount() ? r.value(0, 0) : QVariant());
        descMarca.setValue(r.rowCount() ? r.value(0, 1) : QVariant());
    }

    Field &idModelo = row.fieldByName(u"ID_MODELO_BEM");
    Field &descModelo = row.fieldByName(u"DESC_MODELO");
    const Field &codigoModelo = row.fieldByName(u"CODIGO_MODELO_BEM");
    // Without a brand id the model cannot be resolved, so it is cleared as well.
    if (codigoModelo.isBlank() || idMarca.isNull()) {
        idModelo.clear();
        descModelo.clear();
        return;
    }
    const kavro::Result r = conn.exec(
        QStringLiteral("SELECT ID_MODELO_BEM, DESCRICAO FROM KAVRO_FIS.MODELO_BEM"
                       " WHERE CODIGO_MODELO_BEM = :CODIGO_MODELO_BEM AND ID_MARCA_BEM = :ID_MARCA_BEM"),
        {{QStringLiteral("CODIGO_MODELO_BEM"), codigoModelo.value()},
         {QStringLiteral("ID_MARCA_BEM"), idMarca.value()}});
    idModelo.setValue(r.rowCount() ? r.value(0, 0) : QVariant());
    descModelo.setValue(r.rowCount() ? r.value(0, 1) : QVariant());
}

// Skipped when the instalment count is null or not positive. With an original value of 0 and a
// positive base, 48 instalments copy the base into the original and pass; any other count is
// refused. Otherwise the base must be below the original unless the count is 48. Example: 24
// instalments, base 1000 and original 1000 are refused, while 48 with the same values pass.
void AssetSaveRules::checkCiap(DataSet &row)
{
    const Field &parcelas = row.fieldByName(u"NUMERO_PARCELA_CIAP");
    if (parcelas.isNull() || parcelas.asInteger() <= 0)
        return;
    const int count = parcelas.asInteger();
    Field &original = row.fieldByName(u"VALOR_ORIGINAL_CIAP");
    const double base = row.fieldByName(u"VALOR_BASE_CIAP").asFloat();
    if (original.asFloat() == 0 && base > 0) {
        if (count == 48) {
            original.setValue(row.value(u"VALOR_BASE_CIAP"));
            return;
        }
        refuseAt(QStringLiteral("VALOR_ORIGINAL_CIAP"), PromptService::Icon::Error,
                 QStringLiteral("Por Favor Informe o Valor Original do CIAP!"));
    }
    if (base >= original.asFloat() && count != 48) {
        PromptService::instance().error(QStringLiteral(
            "O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade "
            "de Parcelas é menor que 48. Por Favor Verifique!"));
        // Unlike the other refusals, this one zeroes a field before aborting.
        original.setValue(0);
        throw kavro::Abort();
    }
}

// For a new asset, a code already held by an asset of any company is replaced once by the next
// sequence value, without a message. A code that is new or changed must then not exist within the
// row's own company. Example: editing an existing asset without touching CODIGO_BEM runs no query
// here.
void AssetSaveRules::checkCode(DataSet &row)
{
    kavro::Connection &conn = connection();
    Field &codigo = row.fieldByName(u"CODIGO_BEM");
    const bool isNew = isNewAsset(row);
    if (isNew) {
        // Taken by an asset of any company: the next code, silently and once.
        const kavro::Result r = conn.exec(kavro::statementLines({"SELECT /*PRG# 7686*/ ID_BEM ",
                                                 "  FROM KAVRO_FIS.BEM ",
                                                 " WHERE CODIGO_BEM = :CODIGO_BEM "}),
                                          {{QStringLiteral("CODIGO_BEM"), codigo.value()}});
        if (r.rowCount() > 0)
            codigo.setValue(NextSequenceValue(QStringLiteral("KAVRO_FRO.SQ_EQUIPAMENTO"), conn));
    }
    const QVariant stored = codigo.oldValue();
    // Null to a value, a value to null, or a different number all count as a change; 12 stored and
    // 12.0 typed does not.
    const bool changed = stored.isNull() != codigo.isNull()
                         || (!codigo.isNull() && stored.toDouble() != codigo.asFloat());
    if (!isNew && !changed)
        return;
    const kavro::Result r = conn.exec(kavro::statementLines({"SELECT ID_BEM                         ",
                                             "  FROM KAVRO_FIS.BEM                  ",
                                             " WHERE CODIGO_BEM = :CODIGO_BEM       ",
                                             "   AND CODIGO_EMPRESA =:CODIGO_EMPRESA"}),
                                      {{QStringLiteral("CODIGO_BEM"), codigo.value()},
                                       {QStringLiteral("CODIGO_EMPRESA"), row.value(u"CODIGO_EMPRESA")}});
    if (r.rowCount() > 0)
        refuseAt(QStringLiteral("CODIGO_BEM"), PromptService::Icon::Information,
                 QStringLiteral("ATENÇÃO: Código do bem já cadastrado!"));
}

// Applies only while the record shows its activation panel. Only calendar days are compared.
// Example: acquired on the 10th, an activation on the 10th passes and one on the 9th is refused.
void AssetSaveRules::checkActivationDate(DataSet &row)
{
    TF_BemDetalhe *detalhe = record();
    if (!detalhe || !detalhe->activationPanelVisible())
        return;
    const Field &ativacao = row.fieldByName(u"DATA_ATIVACAO");
    const QDate acquired = row.fieldByName(u"DATA_AQUISICAO").asDateTime().date();
    const bool empty = noDate(ativacao);
    if (!empty && ativacao.asDateTime().date() >= acquired)
        return;
    // A category that needs no activation date lets the date stay empty, nothing else.
    if (empty && detalhe->BuscaFlagCategoriaPodeDeixarDataAtivacaoNull() == 1)
        return;
    refuseAt(QStringLiteral("DATA_ATIVACAO"), PromptService::Icon::Warning,
             QStringLiteral("Atenção a Data da Aquisição não pode ser Maior que a Data da Ativação!"));
}

// Refuses a supplier or responsible person whose entity EntityIsActive reports as 0. A code or
// name with no row, or with a null entity, passes. The responsible person is matched by name, and
// only the first matching employee's entity is tested.
void AssetSaveRules::checkEntities(DataSet &row)
{
    kavro::Connection &conn = connection();
    const Field &fornecedor = row.fieldByName(u"CODIGO_FORNECEDOR");
    if (!fornecedor.isBlank()) {
        const kavro::Result r = conn.exec(
            QStringLiteral("SELECT ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
            {{QStringLiteral("CODIGO_FORNECEDOR"), fornecedor.value()}});
        if (r.rowCount() > 0 && !r.isNull(0, 0) && EntityIsActive(r.doubleAt(0, 0), conn) == 0)
            refuseAt(QStringLiteral("CODIGO_FORNECEDOR"), PromptService::Icon::Error,
                   QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o "
                                  "Cadastro de Entidades! "));
    }
    const Field &responsavel = row.fieldByName(u"RESPONSAVEL");
    if (!responsavel.isBlank()) {
        const kavro::Result r = conn.exec(
            QStringLiteral("SELECT ID_ENTIDADE FROM KAVRO_RH.FUNCIONARIO WHERE NOME = :NOME"),
            {{QStringLiteral("NOME"), responsavel.asString()}});
        if (r.rowCount() > 0 && !r.isNull(0, 0) && EntityIsActive(r.doubleAt(0, 0), conn) == 0)
            refuseAt(QStringLiteral("RESPONSAVEL"), PromptService::Icon::Error,
                   QStringLiteral("Atenção! Esse Responsável encontra-se inativado no Sistema. Verificar o "
                                  "Cadastro de Entidades! "));
    }
}

// Replaces the stop-credit date with the result of kavro.primeiro_dia_mes, but only for a new
// asset or when the date differs from the stored one, so an unchanged date runs no query. If the
// config table returns no row, the date is kept.
void AssetSaveRules::completeStopCreditDate(DataSet &row)
{
    Field &data = row.fieldByName(u"DATA_INATIVACAO_CREDITO_PC");
    if (noDate(data))
        return;
    const QVariant stored = data.oldValue();
    if (!isNewAsset(row) && !stored.isNull() && stored.toDateTime() == data.asDateTime())
        return;
    const kavro::Result r = connection().exec(
        QStringLiteral("select kavro.primeiro_dia_mes(:data) primeiro_dia_mes from kavro.config_kavro"),
        {{QStringLiteral("data"), data.asDateTime()}});
    if (r.rowCount() > 0)
        data.setValue(r.value(0, 0));
}

// ---------------------------------------------------------------------------------------
// After post

void AssetSaveRules::Main_CDSAfterPost(DataSet &row)
{
    // Runs the write-off step, then applies the posted change at once. When anything throws, the
    // row goes back into edit and the error is rethrown. When changes remain and this asset's row
    // is still modified, the update-error dialog left it pending: the row goes back to edit and
    // Abort stops without a second message. A pending change on another row alone returns without
    // a refresh.
    kavro::ClientDataSet &cds = *m_list.Main_CDS;
    const QVariant idBem = row.value(u"ID_BEM");
    try {
        writeOffAggregates(row);
        cds.applyUpdates(-1);
    } catch (...) {
        // The row is not in the database: keep it (a refresh would drop it) and let the
        // caller show the data layer's message.
        keepRowForRetry(row, idBem);
        throw;
    }
    if (cds.hasChanges()) {
        // Refused and left pending by the update-error dialog: refreshing now would throw
        // the change away.
        if (cds.locate(QStringLiteral("ID_BEM"), idBem) && cds.updateStatus() != kavro::UpdateStatus::Unmodified) {
            keepRowForRetry(row, idBem);
            throw kavro::Abort();
        }
        return;
    }
    // The asset is located again after the refresh so it stays the list's current row.
    m_list.AtualizarAlterados();
    cds.locate(QStringLiteral("ID_BEM"), idBem);
}

// Acts only when this post set the write-off date: the stored date was empty and the row now has
// one. Example: editing the note of an asset that was already written off does nothing. When
// attached assets exist and the user answers Yes, the procedure is called with the date, the
// write-off type and the note.
void AssetSaveRules::writeOffAggregates(DataSet &row)
{
    const Field &baixa = row.fieldByName(u"DATA_BAIXA");
    // A key different from the one recorded before the post means no recorded state for this row,
    // so its date is taken as newly set.
    const bool wasEmpty = m_postedId == row.value(u"ID_BEM") ? m_writeOffWasEmpty : true;
    if (!wasEmpty || noDate(baixa))
        return;
    kavro::Connection &conn = connection();
    const kavro::Params id{{QStringLiteral("ID_BEM"), numberParam(row.fieldByName(u"ID_BEM"))}};
    const kavro::Result r = conn.exec(kavro::statementLines({"SELECT 1                          ",
                                             "  FROM KAVRO_FIS.BEM_AGREGADO A,  ",
                                             "       KAVRO_FIS.BEM B            ",
                                             " WHERE B.ID_BEM = A.ID_AGREGADO   ",
                                             "   AND A.ID_BEM = :ID_BEM         "}),
                                      id);
    if (r.rowCount() == 0)
        return;
    if (PromptService::instance().question(QStringLiteral("Deseja efetuar a baixa dos bens agregados? "))
        != PromptService::Answer::Yes)
        return;
    conn.exec(QStringLiteral("CALL kavro_fis.pkg_bem_baixar_bens_agregados(:ID_BEM, :DATA_BAIXA, "
                             ":ID_TIPO_BAIXA_BEM, :OBSERVACAO_BAIXA)"),
              {{QStringLiteral("ID_BEM"), numberParam(row.fieldByName(u"ID_BEM"))},
               {QStringLiteral("DATA_BAIXA"), dateParam(baixa)},
               {QStringLiteral("ID_TIPO_BAIXA_BEM"), numberParam(row.fieldByName(u"ID_TIPO_BAIXA_BEM"))},
               {QStringLiteral("OBSERVACAO_BAIXA"), row.fieldByName(u"OBSERVACAO_BAIXA").asString()}});
}

// Puts the posted row back into edit so its values stay in front of the user, first moving to it
// by key when the cursor is on another row. A row that is not a ClientDataSet, or is already being
// edited, is left alone.
void AssetSaveRules::keepRowForRetry(DataSet &row, const QVariant &idBem)
{
    auto *cds = qobject_cast<kavro::ClientDataSet *>(&row);
    if (!cds || cds->isEditing())
        return;
    try {
        if (cds->value(u"ID_BEM") != idBem)
            cds->locate(QStringLiteral("ID_BEM"), idBem);
        cds->edit();
    } catch (...) {
        // The first error is the one the user must see; the change stays in the log.
    }
}
