/*
 * Formats numbers, dates and other values for display, and does decimal rounding and addition on
 * the digits of a value's shortest text rather than on the binary double. A value becomes a
 * DecimalText: unsigned digit strings for the whole and fraction parts, with the sign kept apart.
 * roundDecimal and incrementLast round that text. formatDecimal splits a format into its positive,
 * negative and zero sections, parseSection turns the chosen one into a Section, and render writes
 * the digits with '.' grouping and ',' decimals. The Decimal helpers reuse the same rounding and
 * turn results back into doubles or whole counts of units.
 */
#include "data/DisplayFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kavro {

namespace {

// A non-negative decimal number as text: integer digits and fraction digits.
struct DecimalText
{
    // Every decimalOf overload leaves at least one whole digit, which roundDecimal's tie rule
    // relies on when it reads whole.back().
    std::string whole = "0";
    std::string fraction;
};

// With chars_format::fixed and no precision, to_chars writes the shortest digits that read back as
// the same double, in plain notation, so 0.1 splits into "0" and "1" rather than its binary
// expansion.
DecimalText decimalOf(double magnitude)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    const std::string text(buffer, r.ptr);
    DecimalText d;
    const auto point = text.find('.');
    d.whole = text.substr(0, point);
    if (point != std::string::npos)
        d.fraction = text.substr(point + 1);
    return d;
}

// Only the magnitude is kept; negating through quint64 keeps the most negative qint64 exact
// (9223372036854775808) instead of overflowing.
DecimalText decimalOf(qint64 value)
{
    DecimalText d;
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    d.whole = std::to_string(magnitude);
    return d;
}

// Adds one unit in the last place: a run of nines turns to zeros and carries left, so "9.99"
// becomes "10.00", with the '1' inserted when the carry leaves the whole part.
void incrementLast(DecimalText &d)
{
    // Add one unit in the last place, carrying into the whole part.
    for (auto it = d.fraction.rbegin(); it != d.fraction.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    for (auto it = d.whole.rbegin(); it != d.whole.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    d.whole.insert(d.whole.begin(), '1');
}

// Rounds to `decimals` fraction digits; halfEven chooses the tie rule.
void roundDecimal(DecimalText &d, int decimals, bool halfEven)
{
    if (decimals < 0)
        decimals = 0;
    // Text already within `decimals` places is left as is, neither padded nor changed.
    if (int(d.fraction.size()) <= decimals)
        return;
    // Only the first dropped digit, and whether any later dropped digit is nonzero, decide the
    // rounding: "2.6651" to 2 places has next '5' and a nonzero rest, so it goes up even under
    // halfEven.
    const char next = d.fraction[size_t(decimals)];
    const bool restNonZero =
        d.fraction.find_first_not_of('0', size_t(decimals) + 1) != std::string::npos;
    d.fraction.resize(size_t(decimals));
    bool up = false;
    if (next > '5')
        up = true;
    else if (next == '5') {
        if (!halfEven || restNonZero)
            up = true;
        else {
            // A true tie under halfEven looks at the last kept digit, or at the last whole digit
            // when no fraction is kept: "2.665" keeps "2.66", whose '6' is even, so it stays;
            // "2.675" keeps "2.67" and goes up to "2.68".
            const char last = decimals > 0 ? d.fraction.back() : d.whole.back();
            up = (last - '0') % 2 == 1;
        }
    }
    if (up)
        incrementLast(d);
}

// A decimal text as the database or a user writes it: sign, digits, "." or "," and digits;
// reading stops at anything else.
DecimalText decimalOf(QStringView text, bool &negative)
{
    text = text.trimmed();
    negative = false;
    // Only one leading sign is read, and it is returned apart so the digits stay unsigned like the
    // other DecimalText sources.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    DecimalText d;
    std::string whole;
    bool inFraction = false;
    for (const QChar c : text) {
        // The first '.' or ',' starts the fraction and a second one ends reading, so "1.234,56"
        // reads as 1.234.
        if (c == u'.' || c == u',') {
            if (inFraction)
                break;
            inFraction = true;
            continue;
        }
        if (!c.isDigit())
            break;
        (inFraction ? d.fraction : whole).push_back(char('0' + c.digitValue()));
    }
    // Text with no whole digits, such as ",5" or "", keeps the default "0" whole part.
    if (!whole.empty())
        d.whole = std::move(whole);
    return d;
}

constexpr qint64 maxUnits = 1'000'000'000'000'000'000LL; // 10^18

// The digits of d, already rounded to at most `decimals` places, as units of 10^-decimals.
qint64 unitsOf(const DecimalText &d, int decimals)
{
    qint64 units = 0;
    const auto append = [&units](char digit) {
        // Once units reaches 10^17, the next digit pins it at maxUnits (10^18), so any longer
        // number reads as exactly maxUnits and never overflows qint64.
        units = units >= maxUnits / 10 ? maxUnits : units * 10 + (digit - '0');
    };
    for (const char c : d.whole)
        append(c);
    // Missing fraction digits count as zeros, so "1.5" at 3 decimals gives 1500; digits past
    // `decimals` are ignored, which is why d must be rounded first.
    for (int i = 0; i < decimals; ++i)
        append(size_t(i) < d.fraction.size() ? d.fraction[size_t(i)] : '0');
    return units;
}

int fractionDigits(const QString &text)
{
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : int(text.size() - point - 1);
}

// Works on the shortest texts at the larger of their two scales. For 0.3 − 0.1 the texts are "0.3"
// and "0.1", the scale is 1, the units are 3 and 1, and the difference is 2, written "02" and then
// "0.2".
double exactCombine(double a, double b, bool subtract)
{
    const double binary = subtract ? a - b : a + b;
    // Infinities and NaN have no decimal text to work on, so the binary result stands.
    if (!std::isfinite(a) || !std::isfinite(b))
        return binary;
    const QString ta = Decimal::shortestText(a);
    const QString tb = Decimal::shortestText(b);
    const int scale = std::max(fractionDigits(ta), fractionDigits(tb));
    const qint64 x = Decimal::roundedUnits(QStringView(ta), scale);
    const qint64 y = Decimal::roundedUnits(QStringView(tb), scale);
    // Saturated units no longer hold the value, so the binary result is returned; within the
    // limit, x ± y stays below 2·10^18 and fits in qint64.
    if (x >= maxUnits || x <= -maxUnits || y >= maxUnits || y <= -maxUnits)
        return binary;
    const qint64 r = subtract ? x - y : x + y;
    // Padding to scale + 1 digits keeps a digit before the point: 5 at scale 2 becomes "005", then
    // "0.05".
    QString text = QString::number(r < 0 ? -r : r).rightJustified(scale + 1, u'0');
    if (scale > 0)
        text.insert(text.size() - scale, u'.');
    if (r < 0)
        text.prepend(u'-');
    return text.toDouble(); // the double nearest to the exact decimal
}

bool isZero(const DecimalText &d)
{
    return d.whole.find_first_not_of('0') == std::string::npos
           && d.fraction.find_first_not_of('0') == std::string::npos;
}

double toDouble(bool negative, const DecimalText &d)
{
    std::string text = d.whole;
    if (!d.fraction.empty())
        text += '.' + d.fraction;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative ? -value : value;
}

struct Section
{
    QString prefix;
    QString suffix;
    int minWhole = 0;    // digits always shown before the decimal point
    int minFraction = 0; // '0's after the point
    int maxFraction = 0; // '0's and '#'s after the point
    bool grouping = false;
    bool hasPattern = false; // a section of plain text shows just that text
};

// '9' acts like '#': it adds a place but never forces a digit.
bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'9'; }

// Scans once. Text before the first pattern character goes to the prefix, the pattern sets the
// digit counts, and everything after the pattern ends goes to the suffix, including a second '.'.
// For "##,###,##0.00", eight whole places with the first '0' at index 7 give minWhole 1, and two
// fraction '0's give minFraction and maxFraction 2.
Section parseSection(const QString &text)
{
    Section s;
    bool inPattern = false, afterPattern = false, afterPoint = false;
    int wholePlaces = 0;     // placeholders before the point
    int firstZero = -1;      // index among them of the first '0'
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quoted text is copied without its quotes and never counts as pattern; a quote inside the
        // pattern ends the pattern.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (inPattern || afterPattern ? s.suffix : s.prefix).append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (inPattern) {
                inPattern = false;
                afterPattern = true;
            }
            continue;
        }
        const bool patternChar = isPlaceholder(c) || c == u',' || (c == u'.' && !afterPoint);
        if (patternChar && !afterPattern) {
            inPattern = true;
            s.hasPattern = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint)
                    s.grouping = true;
            } else if (!afterPoint) {
                if (c == u'0' && firstZero < 0)
                    firstZero = wholePlaces;
                ++wholePlaces;
            } else {
                ++s.maxFraction;
                // minFraction follows the last '0', so in "0.#0" the '#' before it is always shown
                // too.
                if (c == u'0')
                    s.minFraction = s.maxFraction;
            }
            continue;
        }
        if (inPattern) {
            inPattern = false;
            afterPattern = true;
        }
        (afterPattern ? s.suffix : s.prefix).append(c);
    }
    // Every whole place from the first '0' on is forced: "09" gives 2, "#,##0" gives 1, "#" gives
    // 0.
    s.minWhole = firstZero < 0 ? 0 : wholePlaces - firstZero;
    return s;
}

// Splits on ';' outside quotes and keeps the quote characters in the section text, because
// parseSection needs them; a format with no ';' gives one section.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

QString render(const Section &s, bool negative, DecimalText d)
{
    // A section with no placeholders, such as a zero section of plain words, shows only its text.
    if (!s.hasPattern)
        return s.prefix + s.suffix;
    // Display rounding is always half away from zero on the shortest digits, so 2.665 under "0.00"
    // shows "2,67".
    roundDecimal(d, s.maxFraction, false);
    // Trailing zeros beyond minFraction are dropped, then the fraction is padded up to
    // minFraction: under ",0.0##", 1.5 shows "1,5" and 1.25 shows "1,25".
    while (int(d.fraction.size()) > s.minFraction && !d.fraction.empty() && d.fraction.back() == '0')
        d.fraction.pop_back();
    while (int(d.fraction.size()) < s.minFraction)
        d.fraction.push_back('0');
    // A value that rounds to zero drops its minus sign, so -0.001 under "0.00" shows "0,00".
    if (isZero(d))
        negative = false;
    std::string whole = d.whole;
    const auto firstNonZero = whole.find_first_not_of('0');
    // Leading zeros are removed and only minWhole are put back, so 0.5 shows ",50" under "#.00"
    // and "0,50" under "0.00".
    whole = firstNonZero == std::string::npos ? std::string() : whole.substr(firstNonZero);
    while (int(whole.size()) < s.minWhole)
        whole.insert(whole.begin(), '0');
    QString out = s.prefix;
    if (negative)
        out += u'-';
    const int n = int(whole.size());
    for (int i = 0; i < n; ++i) {
        // A '.' goes before each digit that starts a group of three counted from the right:
        // 1234567 has n = 7 and gets dots before i = 1 and i = 4, giving "1.234.567".
        if (s.grouping && i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += QLatin1Char(whole[size_t(i)]);
    }
    if (!d.fraction.empty()) {
        out += u',';
        out += QLatin1String(d.fraction.data(), qsizetype(d.fraction.size()));
    }
    // With no digits left at all (zero under "#"), a single "0" is shown.
    if (whole.empty() && d.fraction.empty())
        out += u'0';
    return out + s.suffix;
}

// Picks the zero (third) section when the value rounds to zero at the first section's places,
// otherwise the negative (second) section for a negative value, otherwise the first; an empty
// section falls through to the next choice.
QString formatDecimal(const QString &format, bool negative, const DecimalText &d)
{
    const QStringList sections = splitSections(format);
    // The zero section applies to a value that shows as zero in the first section.
    if (sections.size() >= 3 && !sections[2].isEmpty()) {
        DecimalText rounded = d;
        roundDecimal(rounded, parseSection(sections[0]).maxFraction, false);
        if (isZero(rounded))
            return render(parseSection(sections[2]), false, DecimalText());
    }
    // The negative section is rendered without a minus sign, so its own text must show the sign,
    // as in "0.00;(0.00)".
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        return render(parseSection(sections[1]), false, d);
    return render(parseSection(sections[0]), negative, d);
}

} // namespace

namespace DisplayFormat {

QString formatNumber(const QString &format, double value)
{
    // NaN and infinities bypass formats and show as Qt writes them; with no format, the shortest
    // text only swaps '.' for ','.
    if (!std::isfinite(value))
        return QString::number(value);
    if (format.isEmpty())
        return Decimal::shortestText(value).replace(u'.', u',');
    return formatDecimal(format, std::signbit(value), decimalOf(std::abs(value)));
}

// Integers skip the double path, so values beyond 2^53 keep every digit.
QString formatNumber(const QString &format, qint64 value)
{
    if (format.isEmpty())
        return QString::number(value);
    return formatDecimal(format, value < 0, decimalOf(value));
}

QString formatDate(const QDateTime &value)
{
    return value.isValid() ? value.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Dispatches on the stored type: each integer type goes through the qint64 formatter (unsigned
// 32-bit values fit) and floating types through the double one.
QString formatValue(const QString &format, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return formatNumber(format, qint64(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(format, value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return {};
        // A format containing 'd' or 'D' is passed to QDateTime::toString as a date pattern;
        // otherwise a midnight time shows the date alone.
        if (!format.isEmpty() && format.contains(u'd', Qt::CaseInsensitive))
            return dt.toString(format);
        if (dt.time() == QTime(0, 0))
            return formatDate(dt);
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    // Other types, including the QString a Decimal field holds, show as text; with a format, text
    // that reads as a C-locale number is formatted as one, so "1234.5" under ",0.00" shows
    // "1.234,50".
    const QString text = value.toString();
    if (!format.isEmpty()) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok)
            return formatNumber(format, d);
    }
    return text;
}

} // namespace DisplayFormat

namespace Decimal {

QString shortestText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[400];
    // Finite values get fixed, shortest round-trip digits, so 1e21 comes out as
    // "1000000000000000000000" rather than in exponent form.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Rounds the magnitude's digits and restores the sign afterwards, so -2.665 rounds exactly
    // like 2.665.
    DecimalText d = decimalOf(std::abs(value));
    roundDecimal(d, decimals, true);
    return toDouble(std::signbit(value), d);
}

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    DecimalText d = decimalOf(std::abs(value));
    roundDecimal(d, decimals, false);
    return toDouble(std::signbit(value), d);
}

// Example: "100.0065" at 3 decimals drops a '5' with nothing after it, the last kept '6' is even,
// so the text stays "100.006" and gives 100006 units; a negative count of decimals acts as 0.
qint64 roundedUnits(QStringView decimalText, int decimals)
{
    bool negative = false;
    DecimalText d = decimalOf(decimalText, negative);
    roundDecimal(d, decimals, true);
    const qint64 units = unitsOf(d, std::max(decimals, 0));
    return negative ? -units : units;
}

// Doubles go through shortestText, so 2.675 is rounded as "2.675" and not as its binary value;
// non-text, non-floating types are read as integers through toLongLong.
qint64 roundedUnits(const QVariant &value, int decimals)
{
    if (value.isNull() || !value.isValid())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return roundedUnits(QStringView(shortestText(value.toDouble())), decimals);
    case QMetaType::QString:
        return roundedUnits(QStringView(value.toString()), decimals);
    default:
        return roundedUnits(QStringView(QString::number(value.toLongLong())), decimals);
    }
}

double exactSum(double a, double b)
{
    return exactCombine(a, b, false);
}

double exactDifference(double a, double b)
{
    return exactCombine(a, b, true);
}

} // namespace Decimal

} // namespace kavro
