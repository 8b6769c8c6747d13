#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kavro {

// The module's own locale (pt-BR). It shows and parses with it and never touches the
// process-wide default, which belongs to the host.
const QLocale &moduleLocale();

// "dd/mm/yyyy", the short date format of everything the module shows or parses.
inline constexpr QStringView shortDateFormat = u"dd/MM/yyyy";

QString formatDate(const QDate &date);
// The date, and the time when it is not midnight.
QString formatDateTime(const QDateTime &value);
// A number as text the way the module shows a value without a display format:
// decimal comma, no group separators, as many decimals as it needs, never an exponent.
QString formatNumber(double value);
// A count as a Brazilian reads it: 40.000.
QString formatCount(qint64 value);
// Reads a number typed in the module's locale.
double parseNumber(const QString &text, bool *ok);

} // namespace kavro
