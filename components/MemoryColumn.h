#pragma once

#include "components/PesquisaComum.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kavro {
class ClientDataSet;
}

namespace kavro::pesquisa {

// The searched column of a memory search, read from every row once, in the form its rule
// compares: numbers as numbers, dates as instants and as the text a "Contendo" reads,
// anything else as its text, all rows' texts one after another in one buffer. A keystroke
// is then one tight loop over it that yields the rows kept, for the data set's filter by
// list. The rows are the data set's as it was read: rebuild after the data set reopens.
class MemoryColumn
{
public:
    MemoryColumn(const kavro::ClientDataSet &dataSet, int column);

    int column() const { return m_column; }
    // The rows whose value the rule accepts, in storage order (what setFilterRows takes);
    // the list stays until the next call.
    const std::vector<const void *> &matching(const MemoryMatcher &rule);

private:
    template <class Test>
    void keepWhere(Test test);
    void keepContaining(QStringView word);
    QStringView textAt(size_t row) const;

    int m_column;
    FieldType m_type;
    std::vector<const void *> m_rows;
    std::vector<std::uint8_t> m_null;
    QString m_text;
    std::vector<qsizetype> m_textEnd; // where each row's text ends in m_text
    std::vector<double> m_numbers;
    std::vector<qint64> m_instants;   // milliseconds since the epoch
    // The rows a search keeps, with room for every row made when the column is read: a
    // keystroke then neither allocates nor touches new memory.
    std::vector<const void *> m_kept;
};

} // namespace kavro::pesquisa
