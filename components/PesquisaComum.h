#pragma once

#include "data/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

// What both search dialogs share: title extraction, the search predicate, the case rules
// of the search word, the statement with its marker lines, and the in-memory match.
namespace kavro::pesquisa {

// Operator numbers 1 to 9, as the operator list shows them.
enum Operador { Iniciado = 1, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };
QStringList operatorCaptions();

enum class LetterCase { Upper, Lower, Identical };

// The bound name of the search word in every search condition.
inline constexpr QStringView wordParam = u"KX_PALAVRA";

inline constexpr QStringView whereMarker = u"/* Clausula WHERE */";
inline constexpr QStringView orderMarker = u"/* Clausula ORDER BY */";

// Titles of a lookup statement ("Código", "Cor"): each double-quoted run, in order,
// except one already contained in the titles taken before it; and the statement with
// every quoted title removed.
struct Titles
{
    QStringList campos;
    QString select;
};
Titles extractTitles(const QString &statement);

// Trims blanks and control characters at both ends.
QString trimWord(const QString &word);
// Case change of the letters A to Z only; accented letters keep their case.
QString upperAscii(QString text);
QString lowerAscii(QString text);
QString applyCase(const QString &word, LetterCase letterCase);

// The predicate of an operator on a bound value: the SQL after the column expression
// and the value to bind as wordParam. The word is already trimmed and cased.
struct Predicate
{
    QString sql;   // "LIKE :KX_PALAVRA ESCAPE ''", "= :KX_PALAVRA" …
    QString value; // "%word%", "word" …
};
Predicate predicate(int op, const QString &word);
bool isLikeOperator(int op);

// The column expression of a server search: the quoted name inside Upper/Lower, and a
// column that is not text rendered by kavro.txt for case functions and LIKE.
QString columnExpression(const QString &serverName, FieldType type, LetterCase letterCase, int op);

// The word as a value of a non-text column under a comparison: null when the column is
// text (bind the word as it is); invalid when the word is no value of that column.
QVariant comparisonValue(const QString &word, FieldType type, unsigned oid, bool *valid);

// The server statement as its list of lines: "SELECT * FROM (", the lookup statement,
// ") Q", the WHERE marker, [condition], the ORDER BY marker, [order line].
class SearchStatement
{
public:
    void reset(const QString &lookupStatement, const QString &orderLine = QString());
    // Replaces the condition (consecutive searches never pile up).
    void setCondition(const QString &line);
    // Replaces the order marker and what follows it; an empty line leaves only the marker.
    void setOrder(const QString &line);
    const QStringList &lines() const { return m_lines; }
    QString text() const { return m_lines.join(u'\n'); }

private:
    QStringList m_lines;
};

// A LIKE pattern: '%' any run, '_' one character, everything else literal (no escape).
class LikePattern
{
public:
    explicit LikePattern(const QString &pattern = QString());
    bool matches(QStringView text) const;

private:
    struct Segment
    {
        QString text;
        bool hasAny = false; // holds '_'
    };
    static bool segmentAt(QStringView text, qsizetype pos, const Segment &s);
    std::vector<Segment> m_segments; // split at '%'
    bool m_leadingAny = false;
    bool m_trailingAny = false;
    qsizetype m_minLength = 0;
};

// Integer, floating-point and decimal columns: what the memory search compares as numbers.
bool isNumberType(FieldType type);

// A comparison operator (Igual to Diferente) applied to two values of one kind.
template <class T>
bool compares(int op, const T &a, const T &b)
{
    switch (op) {
    case Menor:
        return a < b;
    case MenorIgual:
        return a <= b;
    case Maior:
        return a > b;
    case MaiorIgual:
        return a >= b;
    case Diferente:
        return a != b;
    default:
        return a == b;
    }
}

// The in-memory match of one value, compared as it is stored (no case function on it).
class MemoryMatcher
{
public:
    MemoryMatcher(int op, const QString &word, FieldType type);
    bool matches(const QVariant &value) const;

    // What the rule compares with, read once for loops over many values.
    int op() const { return m_op; }
    const QString &word() const { return m_word; }
    const LikePattern &pattern() const { return m_pattern; }
    // The word as a number (number columns); nothing when it is none.
    std::optional<double> number() const { return m_numberWord ? std::optional(m_number) : std::nullopt; }
    // The word as a date (date columns under a comparison); invalid when it is none.
    const QDateTime &date() const { return m_date; }

private:
    int m_op;
    QString m_word;
    FieldType m_type;
    LikePattern m_pattern;
    bool m_numberWord = false;
    double m_number = 0;
    QDateTime m_date;
};

} // namespace kavro::pesquisa
