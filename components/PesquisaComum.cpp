/*
 * Shared tools of the lookup search. They split a lookup statement into its double-quoted column
 * titles and the statement without them, and turn an operator and a typed word into a server
 * predicate and column expression. They check a typed word against the column's type, and keep the
 * search statement as lines that setCondition and setOrder rewrite under their marker lines.
 * LikePattern and MemoryMatcher test values in memory with the same operators and LIKE values.
 */
#include "components/PesquisaComum.h"

#include "data/Provider.h"
#include "module/ModuleLocale.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace kavro::pesquisa {

QStringList operatorCaptions()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

// Each double-quoted span is a title, collected once in the order met, and every occurrence of it
// with its quotes is cut from select: SELECT a "Code", b "Name" FROM t gives Code, Name and SELECT
// a , b  FROM t.
Titles extractTitles(const QString &statement)
{
    Titles t;
    t.select = statement;
    QString taken; // every title so far, each followed by a line break
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        if (statement[i] != u'"') {
            ++i;
            continue;
        }
        qsizetype close = statement.indexOf(u'"', i + 1);
        // An unclosed title runs to the text's end, its last character excluded.
        const qsizetype end = close < 0 ? n - 1 : close;
        const QString title = end > i + 1 ? statement.mid(i + 1, end - i - 1) : QString();
        if (!taken.contains(title)) {
            t.campos.append(title);
            taken += title + u'\n';
        }
        if (close >= 0)
            t.select.remove(u'"' + title + u'"');
        i = close < 0 ? n : close + 1;
    }
    return t;
}

// Strips every character whose code is 0x20 or less, spaces and control characters included, from
// both ends; an all-blank word becomes empty.
QString trimWord(const QString &word)
{
    qsizetype b = 0, e = word.size();
    while (b < e && word[b].unicode() <= 0x20)
        ++b;
    while (e > b && word[e - 1].unicode() <= 0x20)
        --e;
    return word.mid(b, e - b);
}

// Only a to z change, by the fixed ASCII offset of 32; accented and non-Latin letters stay as
// typed.
QString upperAscii(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return text;
}

QString lowerAscii(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text;
}

QString applyCase(const QString &word, LetterCase letterCase)
{
    switch (letterCase) {
    case LetterCase::Upper:
        return upperAscii(word);
    case LetterCase::Lower:
        return lowerAscii(word);
    case LetterCase::Identical:
        break;
    }
    return word;
}

bool isLikeOperator(int op) { return op == Iniciado || op == Finalizado || op == Contendo; }

// Gives the text that follows the column expression, bound to the wordParam placeholder, and the
// value to bind: Contendo with ab binds %ab% and Finalizado binds %ab. Any op not listed, Igual
// included, becomes an equality.
Predicate predicate(int op, const QString &word)
{
    const QString param = u':' + wordParam.toString();
    // No escape character: '%' and '_' typed by the user stay wildcards, a backslash is
    // a plain character (a trailing one must not make the pattern invalid).
    const QString like = QStringLiteral("LIKE %1 ESCAPE ''").arg(param);
    switch (op) {
    case Iniciado:
        return {like, word + u'%'};
    case Finalizado:
        return {like, u'%' + word};
    case Contendo:
        return {like, u'%' + word + u'%'};
    case Menor:
        return {QStringLiteral("< ") + param, word};
    case MenorIgual:
        return {QStringLiteral("<= ") + param, word};
    case Maior:
        return {QStringLiteral("> ") + param, word};
    case MaiorIgual:
        return {QStringLiteral(">= ") + param, word};
    case Diferente:
        return {QStringLiteral("<> ") + param, word};
    default:
        return {QStringLiteral("= ") + param, word};
    }
}

// Non-text columns are wrapped in kavro.txt when a case function or a LIKE needs text: an Int32
// column under Contendo with Upper gives Upper(kavro.txt(<quoted name>)).
QString columnExpression(const QString &serverName, FieldType type, LetterCase letterCase, int op)
{
    QString expr = quoteIdentifier(serverName);
    const bool text = type == FieldType::String;
    if (!text && (letterCase != LetterCase::Identical || isLikeOperator(op)))
        expr = QStringLiteral("kavro.txt(%1)").arg(expr);
    if (letterCase == LetterCase::Upper)
        return QStringLiteral("Upper(%1)").arg(expr);
    if (letterCase == LetterCase::Lower)
        return QStringLiteral("Lower(%1)").arg(expr);
    return expr;
}

bool isNumberType(FieldType type)
{
    return type == FieldType::Int8 || type == FieldType::Int16 || type == FieldType::Int32
           || type == FieldType::Int64 || type == FieldType::Double || type == FieldType::Decimal;
}

namespace {

// A number typed by the user (decimal comma or point) in C-locale text; empty if none.
QString numberText(const QString &word)
{
    // Optional sign, digits with an optional separator and fraction or a fraction alone, then an
    // optional exponent: 1,5 becomes 1.5 and ,5 becomes .5, while 1.234,5 is refused.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    const QString w = word.trimmed();
    if (w.size() > 400 || !re.match(w).hasMatch())
        return {};
    QString c = w;
    c.replace(u',', u'.');
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return {}; // beyond any column's range
    return c;
}

QDateTime dateOf(const QString &word)
{
    const QString w = word.trimmed();
    // Formats are tried longest first, and fromString needs the whole text to fit, so a date with
    // hours and minutes but no seconds fails the first format and passes the second.
    for (const char *format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(w, QString::fromLatin1(format));
        // The parsed fields are kept and labelled UTC, so no local time zone offset shifts the
        // instant.
        if (d.isValid())
            return QDateTime(d.date(), d.time(), Qt::UTC);
    }
    return {};
}

} // namespace

// Sets *valid to whether the word fits the column and returns what to bind: an empty value for
// String, the normalized number text, or the parsed UTC date. Any other type is invalid.
QVariant comparisonValue(const QString &word, FieldType type, unsigned oid, bool *valid)
{
    *valid = true;
    if (type == FieldType::String)
        return {};
    if (isNumberType(type)) {
        const QString c = numberText(word);
        if (c.isEmpty()) {
            *valid = false;
            return {};
        }
        // Integer columns need an integer inside the oid's range: 1.5 and 1e3 fail toLongLong, and
        // 40000 is outside Int2's -32768 to 32767.
        if (oid == pgtype::Int2 || oid == pgtype::Int4 || oid == pgtype::Int8) {
            bool ok = false;
            const qlonglong v = c.toLongLong(&ok);
            const qlonglong lo = oid == pgtype::Int2   ? std::numeric_limits<qint16>::min()
                                 : oid == pgtype::Int4 ? std::numeric_limits<qint32>::min()
                                                       : std::numeric_limits<qint64>::min();
            const qlonglong hi = oid == pgtype::Int2   ? std::numeric_limits<qint16>::max()
                                 : oid == pgtype::Int4 ? std::numeric_limits<qint32>::max()
                                                       : std::numeric_limits<qint64>::max();
            *valid = ok && v >= lo && v <= hi;
        } else if (oid == pgtype::Float4 || oid == pgtype::Float8) {
            bool ok = false;
            c.toDouble(&ok);
            *valid = ok;
        }
        return *valid ? QVariant(c) : QVariant();
    }
    if (type == FieldType::DateTime) {
        const QDateTime d = dateOf(word);
        *valid = d.isValid();
        return d;
    }
    *valid = false;
    return {};
}

// ---------------------------------------------------------------------------------------

void SearchStatement::reset(const QString &lookupStatement, const QString &orderLine)
{
    // The lookup becomes a subquery aliased Q, followed by a where marker line and an order marker
    // line after which setCondition and setOrder put their lines.
    m_lines = {QStringLiteral("SELECT * FROM ("), lookupStatement, QStringLiteral(") Q"),
               whereMarker.toString(), orderMarker.toString()};
    if (!orderLine.isEmpty())
        m_lines.append(orderLine);
}

// The markers that reset appends come after the lookup statement, so searching from the end finds
// them before any earlier line that merely contains the marker text.
static qsizetype lastLineWith(const QStringList &lines, QStringView marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].contains(marker))
            return i;
    }
    return -1;
}

void SearchStatement::setCondition(const QString &line)
{
    qsizetype w = lastLineWith(m_lines, whereMarker);
    const qsizetype o = lastLineWith(m_lines, orderMarker);
    // Removing from the where marker up to the order marker drops the old marker and condition, so
    // each call replaces the last: W, old, O, order becomes W, line, O, order.
    if (w < 0)
        w = o < 0 ? m_lines.size() : o;
    else if (o > w)
        m_lines.remove(w, o - w);
    m_lines.insert(w, whereMarker.toString());
    m_lines.insert(w + 1, line);
}

void SearchStatement::setOrder(const QString &line)
{
    // Everything from the last order marker on is dropped and the marker is re-added at the end,
    // so a new order line replaces the old one; an empty line leaves only the marker.
    const qsizetype o = lastLineWith(m_lines, orderMarker);
    if (o >= 0)
        m_lines.remove(o, m_lines.size() - o);
    m_lines.append(orderMarker.toString());
    if (!line.isEmpty())
        m_lines.append(line);
}

// ---------------------------------------------------------------------------------------

LikePattern::LikePattern(const QString &pattern)
{
    // Each non-empty piece between '%' signs is a segment, flagged when it holds '_': ab%c_ gives
    // ab and c_, anchored at both ends, with minimum length 4.
    const QStringList parts = pattern.split(u'%');
    m_leadingAny = pattern.startsWith(u'%');
    m_trailingAny = pattern.endsWith(u'%');
    for (const QString &p : parts) {
        if (p.isEmpty())
            continue;
        m_segments.push_back({p, p.contains(u'_')});
        m_minLength += p.size();
    }
    if (m_segments.empty())
        m_leadingAny = m_trailingAny = pattern.contains(u'%');
}

// Positions outside the text fail instead of reading past it; '_' matches any one character and
// the rest compare exactly, case included.
bool LikePattern::segmentAt(QStringView text, qsizetype pos, const Segment &s)
{
    if (pos < 0 || pos + s.text.size() > text.size())
        return false;
    if (!s.hasAny)
        return text.mid(pos, s.text.size()) == QStringView(s.text);
    for (qsizetype k = 0; k < s.text.size(); ++k) {
        if (s.text[k] != u'_' && s.text[k] != text[pos + k])
            return false;
    }
    return true;
}

// Greedy left-to-right: each segment at its first place after the previous one; the
// first is anchored unless the pattern starts with '%', the last unless it ends with it.
bool LikePattern::matches(QStringView text) const
{
    if (text.size() < m_minLength)
        return false;
    if (m_segments.empty())
        return m_leadingAny || text.isEmpty();
    const size_t count = m_segments.size();
    if (count == 1 && !m_leadingAny && !m_trailingAny)
        return text.size() == m_segments[0].text.size() && segmentAt(text, 0, m_segments[0]);
    qsizetype pos = 0;
    qsizetype end = text.size();
    size_t first = 0, last = count;
    if (!m_leadingAny) {
        if (!segmentAt(text, 0, m_segments[0]))
            return false;
        pos = m_segments[0].text.size();
        first = 1;
    }
    if (!m_trailingAny) {
        const Segment &s = m_segments[count - 1];
        if (last <= first || !segmentAt(text, end - s.text.size(), s))
            return false;
        end -= s.text.size();
        last = count - 1;
        if (end < pos)
            return false;
    }
    // Middle segments are searched only between the anchored ends: %a%b% on xaxb finds a at 1, so
    // pos is 2, then b at 1 in the window xb, so pos ends at 4.
    for (size_t i = first; i < last; ++i) {
        const Segment &s = m_segments[i];
        const QStringView window = text.mid(pos, end - pos);
        qsizetype at = -1;
        if (!s.hasAny) {
            at = window.indexOf(QStringView(s.text));
        } else {
            // indexOf cannot treat '_' as a wildcard, so such a segment is tried at each offset in
            // turn.
            for (qsizetype k = 0; k + s.text.size() <= window.size(); ++k) {
                if (segmentAt(window, k, s)) {
                    at = k;
                    break;
                }
            }
        }
        if (at < 0)
            return false;
        pos += at + s.text.size();
    }
    return true;
}

// ---------------------------------------------------------------------------------------

MemoryMatcher::MemoryMatcher(int op, const QString &word, FieldType type)
    : m_op(op), m_word(word), m_type(type)
{
    // The pattern is built from the value that predicate gives the server, so Contendo ab tests
    // %ab% here too.
    if (isLikeOperator(op))
        m_pattern = LikePattern(predicate(op, word).value);
    if (isNumberType(type)) {
        const QString c = numberText(word);
        m_numberWord = !c.isEmpty();
        if (m_numberWord)
            m_number = c.toDouble(&m_numberWord);
    } else if (type == FieldType::DateTime && !isLikeOperator(op)) {
        m_date = dateOf(word);
    }
}

bool MemoryMatcher::matches(const QVariant &value) const
{
    if (value.isNull())
        return false; // as in SQL: a null column satisfies no predicate
    if (isNumberType(m_type)) {
        // "Iniciado", "Finalizado" and "Contendo" on a number find only equal values.
        if (!m_numberWord)
            return false;
        const int op = isLikeOperator(m_op) ? int(Igual) : m_op;
        return compares(op, value.toDouble(), m_number);
    }
    // Under a LIKE operator a date is matched on its formatDateTime text rather than on its
    // instant.
    if (m_type == FieldType::DateTime) {
        if (isLikeOperator(m_op))
            return m_pattern.matches(formatDateTime(value.toDateTime()));
        return m_date.isValid() && compares(m_op, value.toDateTime(), m_date);
    }
    if (m_type == FieldType::String) {
        const QString text = value.toString();
        if (isLikeOperator(m_op))
            return m_pattern.matches(text);
        // QString::compare is case-sensitive and orders by UTF-16 code, so B sorts before a.
        return compares(m_op, QString::compare(text, m_word), 0);
    }
    const QString text = value.toString();
    if (isLikeOperator(m_op))
        return m_pattern.matches(text);
    return compares(m_op, QString::compare(text, m_word), 0);
}

} // namespace kavro::pesquisa
