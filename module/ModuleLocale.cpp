/*
 * Formats and parses dates, times and numbers for the module in a pt-BR locale kept apart from the
 * process default.
 */
#include "module/ModuleLocale.h"

#include "data/DisplayFormat.h"

namespace kavro {

const QLocale &moduleLocale()
{
    // Built once on first call; OmitGroupSeparator writes 40000 without a dot and
    // RejectGroupSeparator makes parseNumber refuse "40.000".
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return locale;
}

QString formatDate(const QDate &date)
{
    return date.toString(shortDateFormat);
}

QString formatDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    // A value at exactly 00:00:00 prints as the date alone.
    if (value.time() == QTime(0, 0))
        return formatDate(value.date());
    return formatDate(value.date()) + u' ' + value.time().toString(u"HH:mm:ss");
}

QString formatNumber(double value)
{
    // Never in scientific notation (a user reads 1e+16 or 5e-05 as text, not a number).
    return Decimal::shortestText(value).replace(u'.', moduleLocale().decimalPoint());
}

QString formatCount(qint64 value)
{
    // A fresh locale without the module's options, so group separators appear: 40000 becomes
    // "40.000".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value);
}

double parseNumber(const QString &text, bool *ok)
{
    // Surrounding spaces are dropped before the locale parses the text.
    return moduleLocale().toDouble(text.trimmed(), ok);
}

} // namespace kavro
