/*
 * Brings a ClientDataSet up to date by rereading only the rows whose keys changed, instead of the
 * whole query. After a full read, noteFullRead records the server's current snapshot along with
 * the query's SQL and parameters. refresh then works only while the data set is open, has no
 * pending changes and runs the same read as noted. It asks m_changedKeysSql (which reads
 * :SNAPSHOT) for keys, rereads those rows by key and merges them. A false return leaves the caller
 * to read everything.
 */
#include "data/DeltaRefresh.h"

#include "data/ClientDataSet.h"
#include "data/DatabaseError.h"
#include "data/Query.h"

#include <QStringList>

namespace kavro {

namespace {

const QString kSnapshotSql = QStringLiteral("SELECT CAST(pg_current_snapshot() AS text)");

bool sameParams(const Params &a, const Params &b)
{
    // Parameters must match pairwise in order; names ignore case, and nullness is checked apart
    // from the value.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].value.isNull() != b[i].value.isNull()
            || a[i].value != b[i].value)
            return false;
    }
    return true;
}

} // namespace

DeltaRefresh::DeltaRefresh(ClientDataSet &dataSet, Query &query, QString keyField, QString changedKeysSql)
    : m_dataSet(dataSet), m_query(query), m_keyField(std::move(keyField)), m_changedKeysSql(std::move(changedKeysSql))
{
}

void DeltaRefresh::noteFullRead()
{
    // A failed note leaves none: the next refresh reads everything.
    m_snapshot.clear();
    m_snapshot = m_query.connection()->exec(kSnapshotSql).value(0, 0).toString();
    m_readSql = m_query.sql();
    m_readParams = m_query.params();
}

bool DeltaRefresh::sameReadAsBefore() const
{
    // An empty snapshot means no full read was noted, so no delta is possible.
    return !m_snapshot.isEmpty() && m_readSql == m_query.sql() && sameParams(m_readParams, m_query.params());
}

bool DeltaRefresh::refresh()
{
    if (!m_dataSet.isActive() || m_dataSet.hasChanges() || !sameReadAsBefore())
        return false;
    Connection &connection = *m_query.connection();
    // The new snapshot and the keys it sees written since the old one come from one
    // statement: a write committed after it is left for the next refresh, never lost.
    Result changes;
    try {
        // The LEFT JOIN against one row yields a row even when no key changed (key null), so the
        // new snapshot and the xmax comparison are always readable. LIMIT maxRows+1 shows whether
        // there are too many keys.
        changes = connection.exec(
            QStringLiteral("SELECT CAST(pg_current_snapshot() AS text),\n"
                           "       pg_snapshot_xmax(pg_current_snapshot())\n"
                           "         >= pg_snapshot_xmax(CAST(:SNAPSHOT AS pg_snapshot)),\n"
                           "       CAST(K.CHAVE AS text)\n"
                           "  FROM (SELECT 1) ONE\n"
                           "  LEFT JOIN (%1\n"
                           "             LIMIT %2) K (CHAVE) ON TRUE")
                .arg(withoutTrailingSemicolon(m_changedKeysSql))
                .arg(m_maxRows + 1),
            {{QStringLiteral("SNAPSHOT"), m_snapshot}});
    } catch (const DatabaseError &e) {
        // A database whose schema predates the change record is read whole, as before.
        if (e.sqlState() == QLatin1String("42P01") || e.sqlState() == QLatin1String("42883"))
            return false;
        throw;
    }
    // When the current xmax is behind the saved one, a full read follows. Too many keys also force
    // one: with m_maxRows 500, 501 rows means a full read.
    if (!changes.value(0, 1).toBool() || changes.rowCount() > m_maxRows)
        return false;
    QList<qint64> keys;
    QStringList keyTexts;
    for (int i = 0; i < changes.rowCount(); ++i) {
        // The null key of the joined row when nothing changed.
        if (changes.isNull(i, 2))
            continue;
        keys.append(changes.int64At(i, 2));
        keyTexts.append(QString::fromLatin1(changes.textAt(i, 2)));
    }
    if (!keys.isEmpty()) {
        Params params = m_query.params();
        // Keys become an array literal such as "{3,17}", cast to numeric[] in the filter.
        params.push_back({QStringLiteral("DELTA_CHAVES"), QStringLiteral("{%1}").arg(keyTexts.join(u','))});
        const Result fresh = connection.exec(
            QStringLiteral("SELECT * FROM (\n%1\n) DELTA\n WHERE DELTA.%2 = ANY (CAST(:DELTA_CHAVES AS numeric[]))")
                .arg(withoutTrailingSemicolon(m_query.sql()), m_keyField),
            params);
        // A failed merge leaves the old snapshot, so the caller's full read starts over.
        if (!m_dataSet.mergeRows(m_dataSet.fieldByName(m_keyField).index(), keys, fresh))
            return false;
    }
    // Advanced only after the merge; a throw above keeps the old snapshot, so the same range is
    // read again next time.
    m_snapshot = changes.value(0, 0).toString();
    m_lastChanged = int(keys.size());
    return true;
}

} // namespace kavro
