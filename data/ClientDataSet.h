#pragma once

#include "data/DataSet.h"
#include "data/Reconcile.h"

#include <QFlags>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kavro {

class Provider;
class ClientDataSet;
class Result;
struct RowData;

// State of a row in the change log.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

enum class LocateOption : unsigned { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Read access to one row without moving the cursor (filters, grid painting).
class Record
{
public:
    Record(const ClientDataSet &dataSet, const void *row) : m_dataSet(dataSet), m_row(row) {}
    QVariant value(int field) const;
    QVariant value(QStringView fieldName) const; // throws when the field is absent
    UpdateStatus updateStatus() const;

private:
    const ClientDataSet &m_dataSet;
    const void *m_row;
};

// Figures of the last applyUpdates.
struct ApplyStats
{
    int rows = 0;       // changed rows sent
    int statements = 0; // statements sent, savepoints included
    int roundTrips = 0; // waits for the server
    int refused = 0;    // rows the database refused
    bool rolledBack = false;
};

// An in-memory data set: all rows of its provider's query, held compactly (the fetched
// rows stay in libpq's results; only changed rows hold values of their own), edited in
// browse/edit/insert states with a change log of original values, written back by
// applyUpdates in one transaction.
class ClientDataSet : public DataSet
{
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    void setProvider(Provider *provider) { m_provider = provider; }
    Provider *provider() const { return m_provider; }

    // Fetches every row through the provider (before/after open; the query's after-open
    // runs first, so the fields take the flags it set). The current row is the first.
    void open() override;
    // Drops rows and pending changes.
    void close() override;
    // An empty, open data set with these fields and no provider (lists built in code).
    void createDataSet(const std::vector<Column> &columns);

    // Rows per fetched batch (10000 unless set).
    void setFetchBatchSize(int rows) { m_batchSize = rows > 0 ? rows : 10000; }
    int fetchBatchSize() const { return m_batchSize; }
    // Called after each batch with the rows fetched so far; throwing Abort stops the read
    // (the data set stays closed).
    void setFetchProgress(std::function<void(qint64)> progress) { m_progress = std::move(progress); }

    // Editing. insert() adds a row before the current one, append() at the end; both post
    // a pending row first. When the after-insert or after-scroll event throws, the new row
    // goes again and the data set is left as it was before. post() checks required fields
    // after the before-post event.
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // The edit buffer differs from the row as it was when editing began; for a new row,
    // as the after-insert event left it (its defaults are no change), so leaving a new row
    // nobody touched drops it while an explicit post() still posts it.
    bool isModified() const;

    // Change log.
    int changeCount() const;
    bool hasChanges() const { return changeCount() > 0; }
    UpdateStatus updateStatus() const; // of the current row
    UpdateStatus updateStatusAt(int row) const;
    // Writes the change log; returns the number of refused rows. maxErrors -1: no limit;
    // more refusals than maxErrors roll everything back. An update also compares the
    // original values of the columns it changes, so a concurrent change of the same column
    // is a refusal. A deletion that did not happen (refused, or the apply failed) leaves
    // its row shown again and nothing pending for it.
    int applyUpdates(int maxErrors);
    const ApplyStats &lastApplyStats() const { return m_stats; }
    // Handler for refused rows, run row by row after the transaction has ended; without
    // one, a refused change stays pending (as Skip).
    void setReconcileHandler(ReconcileHandler handler) { m_reconcile = std::move(handler); }
    // Asked before an apply that would carry changes an earlier apply left pending (refused
    // rows the reconcile handler kept), with their number: true sends them too, false keeps
    // them pending and sends the rest. Without one they are sent.
    using KeptChangesHandler = std::function<bool(int rows)>;
    void setKeptChangesHandler(KeptChangesHandler handler) { m_keptChanges = std::move(handler); }
    // Drops every pending change (deleted rows come back, inserted rows go).
    void cancelUpdates();
    // Drops the pending change of the current row.
    void revertRecord();
    // Accepts every pending change as the original values, without writing anything.
    void mergeChangeLog();
    // For applies inside a transaction the caller holds (the data-control delete): after
    // begin, the data set remembers what each apply accepted; end(false), after the
    // caller's rollback, makes those changes pending again (then cancelUpdates restores
    // the rows as the database has them); end(true) forgets them.
    void beginTransactionalApply();
    void endTransactionalApply(bool committed);

    // Moves to the first row (present order) whose fields equal the values; false and no
    // move when there is none. Exact searches use a hash kept per field list.
    bool locate(const QStringList &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});

    // A row filter; rows it refuses are hidden while filtered() is true.
    void setFilter(std::function<bool(const Record &)> filter);
    // Every row an unfiltered data set shows, in storage order (no index order): the rows
    // a filter is offered. A caller that keeps values of its own reads them by
    // Record(dataSet, row) and filters with setFilterRows.
    std::vector<const void *> unfilteredRows() const;
    // A filter given as the rows it keeps, in the order unfilteredRows() gave them, in
    // place of a filter function (either replaces the other); a row not listed, one added
    // later included, is hidden while filtered() is true. The list is copied into room
    // the data set keeps until it closes, so a caller that filters again and again
    // allocates nothing after the first time.
    void setFilterRows(const std::vector<const void *> &rows);
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // Orders the rows by these fields, "A;B DESC": each ascending unless followed by DESC
    // (ASC may be written too); a posted row moves to its place. Empty keeps the fetch
    // order. An unknown field throws.
    void setIndexFieldNames(const QString &names);
    const QString &indexFieldNames() const { return m_indexFields; }

    // Replaces every row whose integer key (field keyField) is one of `keys` with the
    // rows of `fresh` carrying that key; a key `fresh` lacks loses its rows, a key new to
    // the data set gains them. Rows keep the key's order, as a statement ordered by the key
    // reads them, and the current row stays (or moves to its key's new row). `fresh` has
    // the data set's columns. False, and nothing changed, while rows are being edited or
    // changes are pending, or when the columns differ: the caller reads everything again.
    // Rows that come back one for one (a save rewrote them) are replaced where they stand,
    // each signalled as changed, at a cost that follows the change, not the data set.
    bool mergeRows(int keyField, const QList<qint64> &keys, const Result &fresh);

    // Opaque position of the current row, valid until close.
    using Bookmark = const void *;
    Bookmark bookmark() const;
    // Moves to a bookmarked row; false when it is no longer shown.
    bool gotoBookmark(Bookmark bookmark);

    int recordCount() const override;
    QVariant valueAt(int row, int field) const override;
    QVariant fieldValue(int field) const override;
    void setFieldValue(int field, const QVariant &value) override;
    QVariant fieldOldValue(int field) const override;
    void checkBrowseMode() override;

    struct Private;

private:
    friend class Record;
    void requireActive() const;
    void markBlobsOnServer(Private &fetched) const;
    void insertRow(bool atEnd);
    bool filtering() const;
    void rebuildViewQuietly();
    void rebuildView(const void *keep);
    void placeByIndex(void *row);
    int applyRows(const std::vector<RowData *> &rows, int maxErrors);
    bool sameColumns(const Result &fresh) const;
    // mergeRows when each fresh row takes the place of one view row (view row, fresh row).
    void replaceRows(int keyField, const std::vector<std::pair<int, int>> &rows, const Result &fresh);

    std::unique_ptr<Private> d;
    Provider *m_provider = nullptr;
    int m_batchSize = 10000;
    std::function<void(qint64)> m_progress;
    ReconcileHandler m_reconcile;
    KeptChangesHandler m_keptChanges;
    ApplyStats m_stats;
    bool m_filtered = false;
    QString m_indexFields;
};

} // namespace kavro
