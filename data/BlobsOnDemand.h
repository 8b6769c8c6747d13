#pragma once

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace kavro {

class Provider;

// The blob columns of a provider's list that stay on the server until a row's value is
// asked for: the list statement brings, for each blob column read from a table, only
// whether the row holds a value, and one row's bytes are read later by its key, in
// binary form. A list of twenty photos then opens without moving forty megabytes.
class BlobsOnDemand
{
public:
    explicit BlobsOnDemand(Provider &provider);

    // The statement the list runs in place of the query's own: the same columns under the
    // same names and parameters. The query is described once per text (one round trip
    // with no rows); a statement that is not a plain query, or has no blob column of a
    // table, is run as it stands.
    QString listStatement();
    // Whether listStatement leaves the values of this column on the server.
    bool isOnDemand(int column) const;
    // The stored value of a blob column (bytes, or null) in the row whose key columns
    // hold these values (column index, value). Throws DatabaseError when the key does
    // not name columns of the blob's table or no such row exists any more.
    QVariant read(int column, const std::vector<std::pair<int, QVariant>> &key);

private:
    struct Origin
    {
        unsigned table = 0; // 0: not a column of a table
        int number = 0;     // attnum
        bool onDemand = false;
    };
    QString columnName(const Origin &origin);

    Provider &m_provider;
    QString m_describedSql;
    QString m_listSql;
    std::vector<Origin> m_columns;
};

} // namespace kavro
