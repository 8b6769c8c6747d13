/*
 * Reads and maintains an asset's instalment ledger in KAVRO_FIS.CONTA_CORRENTE_CIAP and its mirror
 * rows in KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP, each function running its statements through the
 * connection it is given. checkLedger compares the stored instalments with the expected count,
 * numbering and base value and returns a Verdict. verdictMessage and verdictCorrection turn that
 * Verdict into text for the user. rebuildFromStoredAsset regenerates or clears both ledgers from
 * the asset row as saved in the database. The other functions answer one question each (a sum, a
 * count, the next number, a month clash, existence) or write one mirror row. Every numeric
 * parameter passes through kavro::numberParam.
 */
#include "assets/CiapLedger.h"

#include "data/Connection.h"
#include "data/DisplayFormat.h"
#include "data/Result.h"


namespace CiapLedger {

namespace {

// Turns a numeric column into an integer via Decimal::roundedUnits, read from the column's text
// form at the given number of decimals, so that totals are compared as integers. A null cell, such
// as SUM over no rows, counts as 0.
qint64 sumUnits(const kavro::Result &result, int row, int column, int decimals)
{
    if (result.isNull(row, column))
        return 0;
    return kavro::Decimal::roundedUnits(
        QStringView(QString::fromLatin1(result.textAt(row, column), result.lengthAt(row, column))), decimals);
}

} // namespace

// An asset with no instalments passes. Otherwise the checks run in the order count, numbering,
// sum, and the first one that fails is returned.
Verdict checkLedger(kavro::Connection &connection, const QVariant &idBem,
                    const QVariant &numeroParcelaCiap, const QVariant &valorBaseCiap)
{
    const kavro::Result r = connection.exec(
        QStringLiteral("SELECT /*PRG# 7687*/ COUNT(*) PARCELAS, COUNT(DISTINCT C.NUMERO_PARCELA) DISTINTAS,"
                       "       MIN(C.NUMERO_PARCELA) MENOR, MAX(C.NUMERO_PARCELA) MAIOR, SUM(C.VALOR) VALOR"
                       "  FROM KAVRO_FIS.CONTA_CORRENTE_CIAP C"
                       " WHERE C.ID_BEM = :ID_BEM"),
        {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)}});
    const qint64 count = r.int64At(0, 0);
    if (count == 0)
        return Verdict::Ok;
    // A null numeroParcelaCiap converts to 0, so any stored instalments then give Count.
    if (count != numeroParcelaCiap.toLongLong())
        return Verdict::Count;
    // Ascending from the lowest, each number one more than the one before.
    const qint64 distinct = r.int64At(0, 1);
    const qint64 lowest = r.int64At(0, 2);
    const qint64 highest = r.int64At(0, 3);
    // Numbers 1, 2, 4 give count 3 but a span of 4 - 1 + 1 = 4, so the result is Numbering.
    // Numbers 1, 2, 2 give only 2 distinct values, also Numbering. The first number need not be 1:
    // 3, 4, 5 passes.
    if (distinct != count || highest - lowest + 1 != count)
        return Verdict::Numbering;
    // The total and the base are compared at 3 decimals.
    if (sumUnits(r, 0, 4, 3) != kavro::Decimal::roundedUnits(valorBaseCiap, 3))
        return Verdict::Sum;
    return Verdict::Ok;
}

// Ok, and any value not handled by a case, falls through to an empty string, which callers can
// take as nothing to report.
QString verdictMessage(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Count:
        return QStringLiteral("A quantidade de Parcelas do CIAP inserida não confere com o Número de Parcelas exigido!");
    case Verdict::Numbering:
        return QStringLiteral("Atenção: Existe numeração de Parcela pulada!");
    case Verdict::Sum:
        return QStringLiteral("A Soma das Parcelas do CIAP não confere com o Valor Base CIAP!");
    case Verdict::Ok:
        break;
    }
    return {};
}

// Follows the same cases as verdictMessage, with Ok again giving an empty string.
QString verdictCorrection(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Count:
        return QStringLiteral("Para corrigir: ajuste o \"Número Parcela(s)\" à quantidade de parcelas lançadas, "
                              "inclua ou exclua parcelas, ou use \"Gerar Parcelas\" na aba CIAP.");
    case Verdict::Numbering:
        return QStringLiteral("Para corrigir: inclua a parcela que falta na numeração, "
                              "ou use \"Gerar Parcelas\" na aba CIAP.");
    case Verdict::Sum:
        return QStringLiteral("Para corrigir: altere o valor de uma parcela ou o \"Valor Base CIAP\" até que a soma "
                              "das parcelas seja igual ao valor base, ou use \"Gerar Parcelas\" na aba CIAP.");
    case Verdict::Ok:
        break;
    }
    return {};
}

// Works from the asset row as stored in the database. When ID_BEM has no stored row, nothing is
// done.
void rebuildFromStoredAsset(kavro::Connection &connection, const QVariant &idBem)
{
    const kavro::Result stored = connection.exec(
        QStringLiteral("SELECT VALOR_BASE_CIAP, NUMERO_PARCELA_CIAP, DATA_AQUISICAO, ORIGEM, SEQUENCIAL_ITEM_ENTRADA "
                       "  FROM KAVRO_FIS.BEM WHERE ID_BEM = :ID_BEM"),
        {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)}});
    if (stored.rowCount() == 0)
        return;
    const QVariant base = stored.value(0, 0);
    const QVariant numero = stored.value(0, 1);
    const bool originN = stored.value(0, 3).toString() == u"N";
    // Regenerates only when the base is above 0 and the instalment count is above 0. For origin
    // "N", the mirror rows keyed by SEQUENCIAL_ITEM_ENTRADA are regenerated too.
    if (!base.isNull() && base.toDouble() > 0 && numero.toLongLong() > 0) {
        generate(connection, idBem, stored.value(0, 2), base, numero);
        if (originN)
            generateMirror(connection, stored.value(0, 4), numero, base);
        return;
    }
    // A null or zero base, or a count of 0, clears every ledger row of the asset, plus the mirror
    // rows when the origin is "N".
    connection.exec(QStringLiteral("DELETE FROM KAVRO_FIS.CONTA_CORRENTE_CIAP WHERE ID_BEM = :ID_BEM"),
                    {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)}});
    if (originN)
        connection.exec(QStringLiteral("DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP "
                                       " WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"),
                        {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), kavro::numberParam(stored.value(0, 4))}});
}

// Sums every instalment except the one numbered numeroParcela, adds the new valor, and compares at
// 2 decimals. With a base of 1000.00 and others of 900.00, a valor of 100.01 exceeds the base,
// while 100.00 equals it and returns false. A null numeroParcela makes "<>" match no row, so
// others counts as 0.
bool sumExceedsBase(kavro::Connection &connection, const QVariant &idBem,
                    const QVariant &numeroParcela, const QVariant &valor,
                    const QVariant &valorBaseCiap)
{
    const kavro::Result r = connection.exec(QStringLiteral("SELECT SUM(c.valor) valor                "
                                                           "  FROM kavro_fis.conta_corrente_ciap c   "
                                                           " WHERE c.id_bem          = :id_bem       "
                                                           "   AND c.numero_parcela <> :numero_parcela"),
                                            {{QStringLiteral("id_bem"), kavro::numberParam(idBem)},
                                             {QStringLiteral("numero_parcela"), kavro::numberParam(numeroParcela)}});
    const qint64 others = sumUnits(r, 0, 0, 2);
    return kavro::Decimal::roundedUnits(valorBaseCiap, 2) < others + kavro::Decimal::roundedUnits(valor, 2);
}

int countInstalments(kavro::Connection &connection, const QVariant &idBem)
{
    const kavro::Result r = connection.exec(QStringLiteral("SELECT COUNT(*) PARCELAS "
                                                           "  FROM KAVRO_FIS.CONTA_CORRENTE_CIAP C "
                                                           " WHERE C.ID_BEM = :ID_BEM "),
                                            {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)}});
    return int(r.int64At(0, 0));
}

// The instalment number (highest plus one, or 1 when there is none) and the proposed month come
// from separate maxima. A latest month of 12 proposes month 1 of the next year.
Proposal nextInstalment(kavro::Connection &connection, const QVariant &idBem)
{
    // The month after the latest year and month, cancelled instalments included; the
    // server's month when the asset has none.
    const QString next = QStringLiteral(
        "COALESCE(MAX(make_date(CAST(C.ANO AS integer), CAST(C.MES AS integer), 1)) + interval '1 month',"
        " date_trunc('month', localtimestamp))");
    const kavro::Result r = connection.exec(
        QStringLiteral("SELECT COALESCE(MAX(C.NUMERO_PARCELA),0)+1 PARCELA,"
                       "       CAST(EXTRACT(YEAR FROM %1) AS integer) ANO,"
                       "       CAST(EXTRACT(MONTH FROM %1) AS integer) MES"
                       "  FROM KAVRO_FIS.CONTA_CORRENTE_CIAP C"
                       " WHERE C.ID_BEM = :ID_BEM")
            .arg(next),
        {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)}});
    Proposal p;
    p.numero = int(r.int64At(0, 0));
    p.ano = int(r.int64At(0, 1));
    p.mes = int(r.int64At(0, 2));
    return p;
}

// Returns the lowest instalment number of another row in the same year and month, or an empty
// QVariant when there is none. The row idContaCorrenteCiap is left out. A null id becomes -1
// through the COALESCE, so no row is left out, as when checking a new row.
QVariant instalmentInMonth(kavro::Connection &connection, const QVariant &idBem,
                           const QVariant &idContaCorrenteCiap, const QVariant &ano,
                           const QVariant &mes)
{
    const kavro::Result r = connection.exec(
        QStringLiteral("SELECT /*PRG# 7687*/ C.NUMERO_PARCELA"
                       "  FROM KAVRO_FIS.CONTA_CORRENTE_CIAP C"
                       " WHERE C.ID_BEM = :ID_BEM"
                       "   AND C.ANO = :ANO"
                       "   AND C.MES = :MES"
                       "   AND C.ID_CONTA_CORRENTE_CIAP <> COALESCE(CAST(:ID_CONTA_CORRENTE_CIAP AS numeric), -1)"
                       " ORDER BY C.NUMERO_PARCELA"
                       " LIMIT 1"),
        {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)},
         {QStringLiteral("ANO"), kavro::numberParam(ano)},
         {QStringLiteral("MES"), kavro::numberParam(mes)},
         {QStringLiteral("ID_CONTA_CORRENTE_CIAP"), kavro::numberParam(idContaCorrenteCiap)}});
    if (r.rowCount() == 0)
        return {};
    return r.value(0, 0);
}

// True when the asset already has an instalment with this number.
bool instalmentExists(kavro::Connection &connection, const QVariant &idBem,
                      const QVariant &numeroParcela)
{
    const kavro::Result r = connection.exec(QStringLiteral("SELECT /*PRG# 7687*/ 1"
                                                           "  FROM KAVRO_FIS.CONTA_CORRENTE_CIAP C"
                                                           " WHERE C.ID_BEM = :ID_BEM"
                                                           "   AND C.NUMERO_PARCELA = :NUMERO_PARCELA"),
                                            {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)},
                                             {QStringLiteral("NUMERO_PARCELA"), kavro::numberParam(numeroParcela)}});
    return r.rowCount() > 0;
}

// The stored routine builds the instalments. A null acquisition date is passed as a typed null
// datetime.
void generate(kavro::Connection &connection, const QVariant &idBem, const QVariant &dataAquisicao,
              const QVariant &valorBaseCiap, const QVariant &numeroParcelaCiap)
{
    connection.exec(QStringLiteral("CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(:ID_BEM, :DATA_AQUISICAO,"
                                   " :VALOR_BASE_CIAP, :NUMERO_PARCELA_CIAP)"),
                    {{QStringLiteral("ID_BEM"), kavro::numberParam(idBem)},
                     {QStringLiteral("DATA_AQUISICAO"),
                      dataAquisicao.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : dataAquisicao},
                     {QStringLiteral("VALOR_BASE_CIAP"), kavro::numberParam(valorBaseCiap)},
                     {QStringLiteral("NUMERO_PARCELA_CIAP"), kavro::numberParam(numeroParcelaCiap)}});
}

void generateMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                    const QVariant &numeroParcelas, const QVariant &valorCredito)
{
    // Base ÷ number, unrounded: the routine splits the credit itself.
    QVariant valorParcela(QMetaType::fromType<double>());
    // A null credit or a zero count leaves VALOR_PARCELA as a typed null, so no division by zero
    // occurs. A credit of 1200 over 48 instalments passes 25.
    if (!valorCredito.isNull() && numeroParcelas.toLongLong() != 0)
        valorParcela = valorCredito.toDouble() / double(numeroParcelas.toLongLong());
    connection.exec(QStringLiteral("CALL kavro_mat.pkg_item_entrada_bem_ciap_gerar_parcela_item_entrada("
                                   ":SEQUENCIAL_ITEM_ENTRADA, :NUMERO_PARCELAS, :VALOR_CREDITO, :VALOR_PARCELA)"),
                    {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), kavro::numberParam(sequencialItemEntrada)},
                     {QStringLiteral("NUMERO_PARCELAS"), kavro::numberParam(numeroParcelas)},
                     {QStringLiteral("VALOR_CREDITO"), kavro::numberParam(valorCredito)},
                     {QStringLiteral("VALOR_PARCELA"), valorParcela}});
}

void insertMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                  const QVariant &numeroParcela, const QVariant &valor)
{
    // The new row's key comes from the kavro_mat.sq_item_entrada_bem_ciap sequence inside the
    // statement itself.
    connection.exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP(ID_ITEM_ENTRADA_BEM_CIAP,"
                                   " SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA, VALOR)"
                                   " VALUES (nextval('kavro_mat.sq_item_entrada_bem_ciap'), :SEQUENCIAL_ITEM_ENTRADA,"
                                   " :NUMERO_PARCELA, :VALOR)"),
                    {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), kavro::numberParam(sequencialItemEntrada)},
                     {QStringLiteral("NUMERO_PARCELA"), kavro::numberParam(numeroParcela)},
                     {QStringLiteral("VALOR"), kavro::numberParam(valor)}});
}

void updateMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                  const QVariant &numeroParcela, const QVariant &valor)
{
    // Matches by instalment number and entry sequential. When no mirror row matches, nothing
    // changes.
    connection.exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP C"
                                   "   SET VALOR = :VALOR"
                                   " WHERE C.NUMERO_PARCELA = :NUMERO_PARCELA"
                                   "   AND C.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"),
                    {{QStringLiteral("VALOR"), kavro::numberParam(valor)},
                     {QStringLiteral("NUMERO_PARCELA"), kavro::numberParam(numeroParcela)},
                     {QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), kavro::numberParam(sequencialItemEntrada)}});
}

void deleteMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                  const QVariant &numeroParcela)
{
    // Deletes only the mirror row of this instalment number within this entry sequential.
    connection.exec(QStringLiteral("DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP C"
                                   " WHERE C.NUMERO_PARCELA = :NUMERO_PARCELA"
                                   "   AND C.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"),
                    {{QStringLiteral("NUMERO_PARCELA"), kavro::numberParam(numeroParcela)},
                     {QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), kavro::numberParam(sequencialItemEntrada)}});
}

} // namespace CiapLedger
