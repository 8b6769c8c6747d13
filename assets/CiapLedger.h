#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kavro {
class Connection;
}

// The CIAP ledger of an asset (kavro_fis.conta_corrente_ciap) and its mirror for assets
// that came from an entry invoice (kavro_mat.item_entrada_bem_ciap), as plain functions
// over the database: no widgets, no messages. Amounts are compared exactly, as whole units
// of their rounded decimals (kavro::Decimal::roundedUnits), never on a binary double.
namespace CiapLedger {

// What the stored ledger says against the asset's CIAP values.
enum class Verdict {
    Ok,
    Count,     // a ledger whose number of rows differs from the number of instalments
    Numbering, // a gap (or a repeat) in the instalment numbers
    Sum,       // the values do not add up to the base at 3 decimals
};
// Cancelled instalments count as any other; an asset without instalments passes. An
// empty number of instalments counts as 0.
Verdict checkLedger(kavro::Connection &connection, const QVariant &idBem,
                    const QVariant &numeroParcelaCiap, const QVariant &valorBaseCiap);
// The user's message for a verdict other than Ok.
QString verdictMessage(Verdict verdict);
// What the user can do about it, a line to show under the message.
QString verdictCorrection(Verdict verdict);

// Makes the stored ledger agree with the asset as stored (not as typed): generated again
// from the stored CIAP base, number of instalments and acquisition date, mirror included
// for an asset from an entry invoice; an asset stored without a CIAP base keeps no
// instalments. The way out of a record whose ledger was changed and left inconsistent.
void rebuildFromStoredAsset(kavro::Connection &connection, const QVariant &idBem);

// The save check of one instalment: true when the asset's other instalments (all but
// numeroParcela) plus this value exceed the base, everything rounded to 2 decimals.
bool sumExceedsBase(kavro::Connection &connection, const QVariant &idBem,
                    const QVariant &numeroParcela, const QVariant &valor,
                    const QVariant &valorBaseCiap);

// Stored instalments of the asset, cancelled ones included.
int countInstalments(kavro::Connection &connection, const QVariant &idBem);

// The next instalment to propose: the number after the highest, in the month after the
// latest (year, month); with none, number 1 in the server's current month.
struct Proposal
{
    int numero = 1;
    int ano = 0;
    int mes = 0;
};
Proposal nextInstalment(kavro::Connection &connection, const QVariant &idBem);

// The number of a stored instalment of the asset in that year and month (other than the
// row idContaCorrenteCiap), or null when there is none.
QVariant instalmentInMonth(kavro::Connection &connection, const QVariant &idBem,
                           const QVariant &idContaCorrenteCiap, const QVariant &ano,
                           const QVariant &mes);
// Whether the asset has a stored instalment with this number.
bool instalmentExists(kavro::Connection &connection, const QVariant &idBem,
                      const QVariant &numeroParcela);

// Replaces the asset's instalments by the database's split of the base.
void generate(kavro::Connection &connection, const QVariant &idBem,
              const QVariant &dataAquisicao, const QVariant &valorBaseCiap,
              const QVariant &numeroParcelaCiap);

// The mirror of an origin "N" asset, by the entry-invoice item and instalment number.
void generateMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                    const QVariant &numeroParcelas, const QVariant &valorCredito);
void insertMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                  const QVariant &numeroParcela, const QVariant &valor);
void updateMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                  const QVariant &numeroParcela, const QVariant &valor);
void deleteMirror(kavro::Connection &connection, const QVariant &sequencialItemEntrada,
                  const QVariant &numeroParcela);

} // namespace CiapLedger
