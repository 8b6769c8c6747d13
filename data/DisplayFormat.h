#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kavro {

// Number formats in the module's style, shown with Brazilian separators (thousands ".",
// decimals ","). A format has up to three sections "positive;negative;zero"; in a section
// '0' is a digit always shown, '#' a digit shown when significant, the first '.' the
// decimal point, any ',' before it asks for thousands grouping, and other text (plain or
// in quotes) is copied: "##,###,##0.00", ",0.000", "Total: ,0", "##0.00", ",0.##", "09".
// Values are rounded half away from zero on their shortest decimal text.
namespace DisplayFormat {

QString formatNumber(const QString &format, double value);
QString formatNumber(const QString &format, qint64 value);
// Numbers by format (or, without one, shortest text with a decimal comma); dates as
// "dd/MM/yyyy" plus " hh:mm:ss" when the time is not midnight; text as is; null → "".
QString formatValue(const QString &format, const QVariant &value);
// "dd/MM/yyyy".
QString formatDate(const QDateTime &value);

} // namespace DisplayFormat

// Decimal helpers done on the value's shortest text form, never on the binary double.
namespace Decimal {

// Shortest text that reads back as the same double, plain notation, "." as decimal point.
QString shortestText(double value);
// Rounds to `decimals` places, halves to the even digit (2.675 → 2.68, 2.665 → 2.66).
double roundHalfEven(double value, int decimals);
// Rounds to `decimals` places, halves away from zero (2.665 → 2.67).
double roundHalfAwayFromZero(double value, int decimals);

// The whole number of units of 10^-decimals that a decimal text rounds to, halves to the
// even digit ("100.0065" at 3 decimals → 100006); "." or "," as the point. Beyond ±10^18
// units it saturates.
qint64 roundedUnits(QStringView decimalText, int decimals);
// The same for a field's or parameter's value: a double through its shortest text, an
// integer as it is, a text as written; null counts as 0.
qint64 roundedUnits(const QVariant &value, int decimals);
// a + b and a − b worked in decimal on the values' shortest texts, so that amounts with
// cents come out exact (0.3 − 0.1 = 0.2); the binary result only beyond 18 digits.
double exactSum(double a, double b);
double exactDifference(double a, double b);

} // namespace Decimal

} // namespace kavro
