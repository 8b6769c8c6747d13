#pragma once

#include "data/Connection.h"

#include <QString>

namespace kavro {

class ClientDataSet;
class Query;

// Brings a client data set up to what reading it again would show, reading again only the
// rows written since it was last read. The database keeps which keys were written by which
// transaction; a statement given here answers, for a snapshot (:SNAPSHOT, the text of
// pg_current_snapshot()), the keys written by transactions that snapshot did not see. The
// rows of those keys are read with the data set's own statement and parameters, restricted
// to the keys, and merged in place (ClientDataSet::mergeRows).
class DeltaRefresh
{
public:
    DeltaRefresh(ClientDataSet &dataSet, Query &query, QString keyField, QString changedKeysSql);

    // Before every full read of the data set: what it reads is at least as new as this.
    void noteFullRead();

    // True when the data set now shows what a full read would. False, with the data set
    // untouched, when a delta cannot be trusted: no full read yet, another statement or
    // other parameters since, the server's snapshots going backwards (another database),
    // more than maxRows() keys changed, or pending edits. The caller then reads everything.
    bool refresh();

    // Beyond this many changed keys a full read is cheaper than the restricted one.
    int maxRows() const { return m_maxRows; }
    void setMaxRows(int rows) { m_maxRows = rows; }
    // Keys the last successful refresh read again.
    int lastChangedKeys() const { return m_lastChanged; }

private:
    bool sameReadAsBefore() const;

    ClientDataSet &m_dataSet;
    Query &m_query;
    QString m_keyField;
    QString m_changedKeysSql;
    int m_maxRows = 2000;
    int m_lastChanged = 0;
    QString m_snapshot; // empty: no full read noted
    QString m_readSql;
    Params m_readParams;
};

} // namespace kavro
