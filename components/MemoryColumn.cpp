#include "components/MemoryColumn.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "module/ModuleLocale.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavro::pesquisa {

namespace {

// An invalid date orders before every valid one, as QDateTime orders them.
constexpr qint64 invalidInstant = std::numeric_limits<qint64>::min();

bool hasWildcard(QStringView word) { return word.contains(u'%') || word.contains(u'_'); }

// The first place at or after `from` where `word` (not empty) stands in `text`, or -1.
// Candidates are the places whose first and last characters both fit, eight at a time
// where the processor compares eight characters at once; only those are compared whole.
// Over a long text this beats a general search, which pays for every character.
qsizetype findWord(QStringView text, qsizetype from, QStringView word)
{
    const char16_t *t = text.utf16();
    const char16_t *w = word.utf16();
    const qsizetype n = text.size();
    const qsizetype m = word.size();
    const char16_t first = w[0];
    const char16_t last = w[m - 1];
    const auto whole = [&](qsizetype at) { return m <= 2 || std::equal(w + 1, w + m - 1, t + at + 1); };
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i + m - 1));
        // Two mask bits per character.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, firsts), _mm_cmpeq_epi16(b, lasts))));
        while (mask) {
            const int bit = std::countr_zero(mask);
            if (whole(i + bit / 2))
                return i + bit / 2;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (t[i] == first && t[i + m - 1] == last && whole(i))
            return i;
    }
    return -1;
}

} // namespace

MemoryColumn::MemoryColumn(const ClientDataSet &dataSet, int column)
    : m_column(column), m_type(dataSet.field(column)->type()), m_rows(dataSet.unfilteredRows())
{
    const size_t rows = m_rows.size();
    m_null.reserve(rows);
    const bool number = isNumberType(m_type);
    const bool date = m_type == FieldType::DateTime;
    if (number)
        m_numbers.reserve(rows);
    else
        m_textEnd.reserve(rows);
    if (date)
        m_instants.reserve(rows);
    for (const void *row : m_rows) {
        const QVariant value = Record(dataSet, row).value(column);
        const bool null = value.isNull();
        m_null.push_back(null);
        if (number) {
            m_numbers.push_back(null ? 0 : value.toDouble());
            continue;
        }
        if (date) {
            const QDateTime d = value.toDateTime();
            m_instants.push_back(d.isValid() ? d.toMSecsSinceEpoch() : invalidInstant);
            if (!null)
                m_text += formatDateTime(d);
        } else if (!null) {
            m_text += value.toString();
        }
        m_textEnd.push_back(m_text.size());
    }
    // The text grew by reallocation, which leaves unused room and may have the system move
    // its pages, making the first pass over them slow: a copy of exact size is neither.
    m_text = QStringView(m_text).toString();
    m_kept.resize(rows); // written, so that its memory is really there
    m_kept.clear();
}

QStringView MemoryColumn::textAt(size_t row) const
{
    const qsizetype begin = row == 0 ? 0 : m_textEnd[row - 1];
    return QStringView(m_text).mid(begin, m_textEnd[row] - begin);
}

template <class Test>
void MemoryColumn::keepWhere(Test test)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // As in SQL: a null column satisfies no predicate.
        if (!m_null[i] && test(i))
            m_kept.push_back(m_rows[i]);
    }
}

// One search through the whole buffer rather than one per row: most rows hold no match,
// and a match that runs past its row's end is none.
void MemoryColumn::keepContaining(QStringView word)
{
    const QStringView all(m_text);
    size_t row = 0;
    qsizetype from = 0;
    while (row < m_rows.size()) {
        const qsizetype at = findWord(all, from, word);
        if (at < 0)
            break;
        // The row the match starts in: the first one ending after it (never a null or
        // empty one, which takes no room).
        if (m_textEnd[row] <= at)
            row = size_t(std::upper_bound(m_textEnd.begin() + qsizetype(row), m_textEnd.end(), at) - m_textEnd.begin());
        if (at + word.size() <= m_textEnd[row])
            m_kept.push_back(m_rows[row]);
        from = m_textEnd[row];
        ++row;
    }
}

const std::vector<const void *> &MemoryColumn::matching(const MemoryMatcher &rule)
{
    m_kept.clear();
    const int op = rule.op();
    const QStringView word(rule.word());
    if (isNumberType(m_type)) {
        // "Iniciado", "Finalizado" and "Contendo" on a number find only equal values.
        if (const std::optional<double> number = rule.number()) {
            const int comparison = isLikeOperator(op) ? int(Igual) : op;
            keepWhere([&](size_t i) { return compares(comparison, m_numbers[i], *number); });
        }
    } else if (m_type == FieldType::DateTime && !isLikeOperator(op)) {
        if (rule.date().isValid()) {
            const qint64 instant = rule.date().toMSecsSinceEpoch();
            keepWhere([&](size_t i) { return compares(op, m_instants[i], instant); });
        }
    } else if (!isLikeOperator(op)) {
        keepWhere([&](size_t i) { return compares(op, textAt(i).compare(word), 0); });
    } else if (word.isEmpty() || hasWildcard(word)) {
        keepWhere([&](size_t i) { return rule.pattern().matches(textAt(i)); });
    } else if (op == Contendo) {
        keepContaining(word);
    } else if (op == Iniciado) {
        keepWhere([&](size_t i) { return textAt(i).startsWith(word); });
    } else {
        keepWhere([&](size_t i) { return textAt(i).endsWith(word); });
    }
    return m_kept;
}

} // namespace kavro::pesquisa
