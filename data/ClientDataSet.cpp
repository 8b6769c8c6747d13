/*
 * Holds rows fetched through a provider's query in memory, lets them be browsed, filtered, sorted,
 * located and edited, and writes the pending changes back to one PostgreSQL table. Every row is a
 * RowData in a stable arena: a fetched row reads its values from the libpq result it arrived in
 * until it is edited, merged or accepted, and only then gets value vectors of its own. Private
 * keeps three lists over the arena: `all` in storage order, `view` as users see it after filter
 * and index order, and `log` with pending changes in order of first change. Editing runs edit or
 * insert, then setFieldValue, then post or cancel; post adds the row to the log, and applyUpdates
 * turns the log into pipelined SQL with one savepoint per row, accepts what was written and hands
 * refused rows to the reconcile callback. Locate caches hash look-ups over the view, so every step
 * that changes the view's order, membership or values must drop the look-ups it makes stale.
 */
#include "data/ClientDataSet.h"

#include "data/BlobsOnDemand.h"
#include "data/Pipeline.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/ParameterBinding.h"
#include "data/Provider.h"
#include "data/Query.h"

#include <libpq-fe.h>

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace kavro {

namespace {

// Order of an index: nulls first, then the values' own order; 0 when equal or unordered.
// Text goes in Brazilian order, as the server sorts it: "água" next to "Agulha", not
// after "Zebra".
int compareIndexValues(const QVariant &x, const QVariant &y)
{
    // Null against non-null: when x is null and y is not, the result is 0 - 1 = -1, so x sorts
    // first; two nulls give 0.
    if (x.isNull() || y.isNull())
        return int(y.isNull()) - int(x.isNull());
    if (x.metaType().id() == QMetaType::QString && y.metaType().id() == QMetaType::QString) {
        // Built once and shared by every call; comparing through it puts accented and plain
        // letters next to each other instead of in code-point order.
        static const QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const int c = collator.compare(x.toString(), y.toString());
        // Collapses the collator's result, whatever its size, to -1, 0 or 1.
        return int(c > 0) - int(c < 0);
    }
    // Other types use QVariant's partial order; Equivalent and Unordered (for example two values
    // of types that do not compare) both come back as 0.
    const auto c = QVariant::compare(x, y);
    if (c == QPartialOrdering::Less)
        return -1;
    if (c == QPartialOrdering::Greater)
        return 1;
    return 0;
}

// One field of an index and its direction.
struct IndexKey
{
    int field;
    bool descending;
};

// "A;B DESC": the fields of an index, each ascending unless followed by DESC (or ASC). A
// name that is a field as written stays a name, even when it ends in one of those words.
// Unknown names throw when strict and are left out otherwise.
std::vector<IndexKey> parseIndex(const DataSet &dataSet, const QString &names, bool strict)
{
    // Empty parts from doubled or trailing separators are skipped, so "A;;B;" gives two keys.
    std::vector<IndexKey> keys;
    for (const QString &part : names.split(u';', Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        bool descending = false;
        // A direction suffix is only looked for when the whole trimmed part is not a field name.
        // "Price DESC": the last blank is at 5, the suffix "DESC" has size 4 and makes the key
        // descending; "Price ASC" has size 3 and stays ascending.
        if (!dataSet.findField(name)) {
            const qsizetype blank = name.lastIndexOf(u' ');
            const QStringView order = QStringView(name).mid(blank + 1);
            // blank > 0 also rejects a part with no blank at all: lastIndexOf gives -1, the suffix
            // is then the whole name, and the test fails.
            if (blank > 0 && (order.compare(u"DESC", Qt::CaseInsensitive) == 0
                              || order.compare(u"ASC", Qt::CaseInsensitive) == 0)) {
                descending = order.size() == 4;
                name = name.left(blank).trimmed();
            }
        }
        // The strict lookup throws for an unknown name; the lenient one returns null and that part
        // is dropped.
        const Field *f = strict ? &dataSet.fieldByName(name) : dataSet.findField(name);
        if (f)
            keys.push_back({f->index(), descending});
    }
    return keys;
}

using Values = std::vector<QVariant>;

// Error text given to a row whose UPDATE or DELETE affected no rows.
const QString notFoundText = QStringLiteral("Registro não encontrado ou alterado por outro usuário");

// Only the four integer types qualify; locate's integer path and the key index of open rely on
// this test.
bool isIntegerType(FieldType t)
{
    return t == FieldType::Int8 || t == FieldType::Int16 || t == FieldType::Int32
           || t == FieldType::Int64;
}

// Two nulls are equal whatever their types, a null never equals a non-null, and otherwise
// QVariant's == decides.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// A row's stored value for a blob its list left on the server. It takes part in the
// change log like any value (equal to itself: an untouched blob is no change and is never
// sent); whoever reads the row gets the bytes instead (Private::shown).
struct BlobOnServer
{
    // Every marker equals every other, so sameValue treats a blob left on the server as unchanged
    // when it is compared with its original.
    bool operator==(const BlobOnServer &) const { return true; }
};

QVariant blobOnServer() { return QVariant::fromValue(BlobOnServer()); }

// Told apart from real values only by its meta type, never by content.
bool isBlobOnServer(const QVariant &v) { return v.metaType() == QMetaType::fromType<BlobOnServer>(); }

} // namespace

// One row. Fetched rows read their values from the libpq result they came in until they
// change; only changed rows hold values of their own.
struct RowData
{
    // The batch the row was fetched in, owned by Private::batches; null for rows made by
    // insertRow.
    const Result *base = nullptr;
    // The row's number inside base.
    int baseRow = -1;
    std::unique_ptr<Values> original; // replaces base after an apply, refresh or merge
    std::unique_ptr<Values> current;  // pending values; null: same as the original
    // Unmodified, Modified, Inserted or Deleted; post, deleteRecord, accept and revert are what
    // move it.
    UpdateStatus status = UpdateStatus::Unmodified;
    // Keeps a row from entering Private::log twice; accept clears it without taking the row out of
    // the log vector, and callers clear or compact the log afterwards.
    bool inLog = false;
    bool removed = false; // gone for good (an insert cancelled, a delete applied)
    bool kept = false;    // pending after an apply that refused it
};

// All state of an open data set; open, close and createDataSet replace it whole, and each new
// instance needs q set before use.
struct ClientDataSet::Private
{
    // A deque, so the address of a stored Result stays valid while later batches are pushed;
    // RowData::base points into it.
    std::deque<Result> batches;
    // Rows are never erased from the arena, only flagged removed, so the pointers in all, view,
    // log, keptRows and bookmarks never dangle while this Private lives.
    std::deque<RowData> arena;  // stable addresses
    std::vector<RowData *> all; // storage order, deleted rows included
    // Visible rows: live, not deleted, passed by the filter, and sorted by indexFields; its
    // positions are the data set's row numbers.
    std::vector<RowData *> view;
    std::vector<RowData *> log; // in order of first change

    // Editing.
    RowData *editRow = nullptr;
    std::unique_ptr<Values> saved; // the row's pending values before edit() (null: none)
    // Set by setFieldValue; insertRow clears it again after the after-insert event, and
    // checkBrowseMode uses it to choose between post and cancel.
    bool modified = false;

    // Predicate filter, used only while filtering is on and filterByRows is false.
    std::function<bool(const Record &)> filter;
    // A filter by list: the rows it keeps, in storage order.
    bool filterByRows = false;
    // Opaque row handles as setFilterRows got them; rebuildViewQuietly skips the ones removed or
    // deleted since.
    std::vector<const void *> keptRows;
    // Parsed index: field numbers and directions, applied by rebuildViewQuietly and placeByIndex.
    std::vector<IndexKey> indexFields;

    // Locate: field list → key → first row in present order.
    std::unordered_map<std::string, QHash<QByteArray, int>> lookups;
    // Field number → key value → view row of the first row holding it; null keys are never
    // entered.
    std::unordered_map<int, std::unordered_map<qint64, int>> integerLookups; // one integer field
    // Needed after any change to the view's order or membership, since the stored row numbers then
    // point at other rows.
    void dropLookups()
    {
        lookups.clear();
        integerLookups.clear();
    }
    // A value of one field changed: only the look-ups over that field go stale.
    void dropLookupsFor(int field)
    {
        // Look-up ids are field numbers each followed by a comma, such as "15,5,". For field 5 the
        // mark "5," does not start that id, but ",5," is found inside it, so it is dropped; the id
        // "15," alone is kept.
        integerLookups.erase(field);
        const std::string mark = std::to_string(field) + ',';
        for (auto it = lookups.begin(); it != lookups.end();) {
            const std::string &id = it->first;
            const bool uses = id.rfind(mark, 0) == 0 || id.find(',' + mark) != std::string::npos;
            it = uses ? lookups.erase(it) : std::next(it);
        }
    }

    // The view rows each row of `fresh` replaces, with that row's number, when they pair
    // one for one by key: every changed key is listed once and came back once (a save
    // rewrote the rows, none came or left). Empty when the change needs the full merge.
    std::vector<std::pair<int, int>> oneForOne(int keyField, const Result &fresh,
                                               const std::unordered_set<qint64> &changed) const
    {
        // Pairing in place is only valid when view rows are storage rows (no filter, no index) and
        // the key look-up exists; fresh must hold exactly as many rows as there are changed keys.
        // Example: keys {7, 9} changed and fresh returns 9 then 7 gives (row of 9, 0) and (row of
        // 7, 1); a null key, a key not in the view or not in changed, or a key seen twice returns
        // empty.
        const auto lookup = integerLookups.find(keyField);
        // A look-up as large as the view proves every listed key unique and not null.
        if (filter || filterByRows || !indexFields.empty() || lookup == integerLookups.end()
            || lookup->second.size() != view.size() || size_t(fresh.rowCount()) != changed.size())
            return {};
        std::vector<std::pair<int, int>> rows;
        std::unordered_set<qint64> seen;
        for (int i = 0; i < fresh.rowCount(); ++i) {
            if (fresh.isNull(i, keyField))
                return {};
            const qint64 key = fresh.int64At(i, keyField);
            const auto at = lookup->second.find(key);
            if (at == lookup->second.end() || !changed.count(key) || !seen.insert(key).second)
                return {};
            rows.emplace_back(at->second, i);
        }
        return rows;
    }

    // Rows accepted by applies inside a caller's transaction.
    struct Accepted
    {
        // A snapshot taken just before accept, so a rollback of the caller's transaction can put
        // back the status and both value vectors.
        RowData *row;
        UpdateStatus status;
        std::unique_ptr<Values> original;
        std::unique_ptr<Values> current;
    };
    // True between beginTransactionalApply and endTransactionalApply; only then does applyRows
    // record snapshots.
    bool transactional = false;
    std::vector<Accepted> accepted;

    // Blob fields whose fetched rows left their values on the server (empty: none), and
    // the values read since.
    std::vector<bool> blobsOnServer;
    // Cache keyed by row address and field; an entry that is still an invalid QVariant means the
    // blob has not been read yet, and operator[] creates such an entry on first lookup.
    mutable std::map<std::pair<const RowData *, int>, QVariant> blobsRead;

    // Back pointer for fields and provider; must be set after every construction of Private.
    const ClientDataSet *q = nullptr;

    // Original values come, in this order, from the row's own vector, then from the fetched cell
    // (or a blob marker), then as a typed null for inserted rows that have neither.
    QVariant originalOf(const RowData &r, int f) const
    {
        if (r.original)
            return (*r.original)[size_t(f)];
        if (r.base) {
            // An empty blobsOnServer means no field is on demand; a null cell stays null and is
            // never read from the server.
            if (!blobsOnServer.empty() && blobsOnServer[size_t(f)] && !r.base->isNull(r.baseRow, f))
                return blobOnServer();
            return resultValue(*r.base, r.baseRow, f);
        }
        return QVariant(metaTypeFor(q->field(f)->type()));
    }
    // A value as the data set's users see it: a blob left on the server is read once, by
    // the row's key as the database has it.
    QVariant shown(const RowData &r, int f, const QVariant &v) const
    {
        // Only blob markers cost a server read; every other value is passed through as is.
        if (!isBlobOnServer(v))
            return v;
        auto &read = blobsRead[{&r, f}];
        if (!read.isValid()) {
            // Throws when the data set has no provider or the provider no longer offers blob
            // reads; the failed lookup leaves an invalid cache entry, so a later call tries again.
            BlobsOnDemand *blobs = q->provider() ? q->provider()->blobsOnDemand() : nullptr;
            if (!blobs)
                throw DatabaseError(QStringLiteral("%1: o provedor não lê mais o campo %2")
                                        .arg(q->objectName(), q->field(f)->name()));
            std::vector<std::pair<int, QVariant>> key;
            // Keys come from original values because a pending key edit has not reached the
            // database yet.
            for (const Field *kf : q->fields()) {
                if (kf->providerFlags().testFlag(ProviderFlag::InKey))
                    key.emplace_back(kf->index(), originalOf(r, kf->index()));
            }
            read = blobs->read(f, key);
        }
        return read;
    }
    // Pending values win over originals, so users and locate see the edit in progress.
    QVariant valueOf(const RowData &r, int f) const
    {
        if (r.current)
            return (*r.current)[size_t(f)];
        return originalOf(r, f);
    }
    // A full copy: the row's own originals, or one value per field assembled from the fetched
    // cell, with blob markers for blobs left on the server.
    Values originalValues(const RowData &r) const
    {
        if (r.original)
            return *r.original;
        Values v(size_t(q->fieldCount()));
        for (int f = 0; f < q->fieldCount(); ++f)
            v[size_t(f)] = originalOf(r, f);
        return v;
    }
    // The pending vector starts as a full copy of the originals, so setFieldValue can write into
    // any field.
    void ensureCurrent(RowData &r) const
    {
        if (!r.current)
            r.current = std::make_unique<Values>(originalValues(r));
    }
    // A row without pending values has no changed field.
    bool changed(const RowData &r, int f) const
    {
        return r.current && !sameValue((*r.current)[size_t(f)], originalOf(r, f));
    }
    void addToLog(RowData *r)
    {
        // A row already in the log keeps its place, so the log stays in order of first change.
        if (!r->inLog) {
            r->inLog = true;
            log.push_back(r);
        }
    }
    void removeFromLog(RowData *r)
    {
        if (r->inLog) {
            r->inLog = false;
            // Linear in the log's length.
            log.erase(std::remove(log.begin(), log.end(), r), log.end());
        }
    }
    // The row's pending change is accepted as its original values.
    void accept(RowData *r)
    {
        // An applied deletion removes the row for good; any other accepted change makes the
        // pending vector the new originals, and a row with none keeps its originals.
        if (r->status == UpdateStatus::Deleted) {
            r->removed = true;
        } else if (r->current) {
            r->original = std::move(r->current);
        }
        r->current.reset();
        r->status = UpdateStatus::Unmodified;
        r->inLog = false;
        r->kept = false;
    }
    // Drops the row's pending change.
    void revert(RowData *r)
    {
        // A pending insert vanishes; any other row falls back to its originals and leaves the log.
        if (r->status == UpdateStatus::Inserted)
            r->removed = true;
        r->current.reset();
        r->status = UpdateStatus::Unmodified;
        r->kept = false;
        removeFromLog(r);
    }
    // Linear search of the view by address; -1 when the row is not shown.
    int viewIndexOf(const RowData *r) const
    {
        const auto it = std::find(view.begin(), view.end(), r);
        return it == view.end() ? -1 : int(it - view.begin());
    }
    // Takes removed rows out of storage order; their arena entries stay where they are.
    void compactAll()
    {
        all.erase(std::remove_if(all.begin(), all.end(), [](RowData *r) { return r->removed; }),
                  all.end());
    }
};

bool ReconcileError::hasConflict() const
{
    for (const ReconcileField &f : fields) {
        if (f.curValue)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Record

QVariant Record::value(int field) const
{
    // m_row is the RowData the record was made for.
    const RowData &r = *static_cast<const RowData *>(m_row);
    // The same path as valueAt: pending value or original, with blobs on the server read on
    // demand.
    return m_dataSet.d->shown(r, field, m_dataSet.d->valueOf(r, field));
}

QVariant Record::value(QStringView fieldName) const
{
    return value(m_dataSet.fieldByName(fieldName).index());
}

UpdateStatus Record::updateStatus() const
{
    return static_cast<const RowData *>(m_row)->status;
}

// ---------------------------------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject *parent) : DataSet(parent), d(std::make_unique<Private>())
{
    // Private needs its owner for fields, provider and object name.
    d->q = this;
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::open()
{
    // Opening an open data set changes nothing; close first to fetch again.
    if (isActive())
        return;
    if (!m_provider || !m_provider->query())
        throw DatabaseError(QStringLiteral("%1: conjunto de dados sem provedor").arg(objectName()));
    fire(events.beforeOpen);

    // Everything is fetched into a separate Private and swapped in only afterwards, so a failing
    // fetch throws before the rows, view and log shown so far are touched.
    auto fresh = std::make_unique<Private>();
    fresh->q = this;
    Query &query = *m_provider->query();
    Provider &provider = *m_provider;
    qint64 fetched = 0;

    // Runs on the first result: PQftable names the source table of each column, and InvalidOid
    // marks a computed column, which is skipped.
    auto prepared = [&](const Result &first) {
        // The one table every table column comes from: update table and required fields.
        PGresult *res = first.handle();
        unsigned table = 0;
        bool single = true;
        for (int c = 0; res && c < first.columnCount(); ++c) {
            const Oid t = PQftable(res, c);
            if (t == InvalidOid)
                continue;
            if (table == 0)
                table = t;
            else if (t != table)
                single = false;
        }
        // Columns from two different tables give no source table (0); all-computed columns leave
        // table at 0 and stop here.
        provider.setSourceTable(single ? table : 0);
        if (table == 0)
            return;
        // Required: NOT NULL columns without a default, as the catalog tells (read once).
        QHash<unsigned, const Provider::TableInfo *> infos;
        // Required flags are still set for each table column, even when the columns come from
        // several tables.
        for (int c = 0; c < first.columnCount(); ++c) {
            const Oid t = PQftable(res, c);
            if (t == InvalidOid)
                continue;
            const Provider::TableInfo *info = infos.value(t);
            if (!info) {
                // Catalog information is asked for by the table's OID as text, and only once per
                // table in this open.
                info = &provider.tableInfo(QString::number(t));
                infos.insert(t, info);
            }
            // PQftablecol gives the column's number inside its table, matched against the
            // catalog's column numbers.
            const int number = PQftablecol(res, c);
            for (const auto &col : info->columns) {
                if (col.number == number) {
                    // The flag is set on the query's field; described copies the query's flags
                    // into this data set's fields.
                    query.field(c)->setRequired(col.required);
                    break;
                }
            }
        }
    };
    // A single integer key (SetFlagKey) is indexed while its batch is still in the cache:
    // the screens locate by it right after every reopen.
    int keyField = -1;
    // Key value → arena position of the first row with it, filled batch by batch while each result
    // is at hand.
    std::unordered_map<qint64, int> keyIndex;
    // Fields get InUpdate and InWhere by default, then take the provider flags, required flag and
    // display format from the query's field at the same position.
    auto described = [&](const Result &first) {
        buildFields(first.columns(), ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere);
        int keys = 0;
        for (int i = 0; i < fieldCount() && i < query.fieldCount(); ++i) {
            Field *mine = field(i);
            const Field *theirs = query.field(i);
            mine->setProviderFlags(theirs->providerFlags());
            mine->setRequired(theirs->isRequired());
            if (!theirs->displayFormat().isEmpty())
                mine->setDisplayFormat(theirs->displayFormat());
            if (mine->providerFlags().testFlag(ProviderFlag::InKey)) {
                ++keys;
                keyField = i;
            }
        }
        // keys != 1 is tested first, so field(-1) is never reached. A second InKey field, a
        // non-integer key, a filter or an index order all turn the key index off; with any of
        // them, arena positions are not view rows.
        if (keys != 1 || !isIntegerType(field(keyField)->type()) || filtering()
            || !m_indexFields.isEmpty())
            keyField = -1;
    };
    // Each batch is stored before its rows are made, so every row points into the deque, not into
    // the short-lived argument.
    auto batch = [&](const Result &part) {
        fresh->batches.push_back(part);
        const Result *stored = &fresh->batches.back();
        const int rows = part.rowCount();
        // Arena position of the batch's first row; with no filter and no index it is also the view
        // row, so offset + i is stored.
        const int offset = int(fresh->arena.size());
        for (int i = 0; i < rows; ++i) {
            RowData &r = fresh->arena.emplace_back();
            r.base = stored;
            r.baseRow = i;
        }
        if (keyField >= 0) {
            for (int i = 0; i < rows; ++i) {
                if (!part.isNull(i, keyField))
                    keyIndex.emplace(pgtext::toInt64(part.textAt(i, keyField), part.lengthAt(i, keyField)),
                                     offset + i);
            }
        }
        fetched += rows;
        // The callback receives the running total of rows fetched, not the batch size.
        if (m_progress)
            m_progress(fetched);
    };

    query.fetch(provider.fetchStatement(), m_batchSize, prepared, described, batch);
    // Blob flags are set on the new Private, before it replaces the old one.
    markBlobsOnServer(*fresh);

    // Listeners hear of the reset only once the fetch has succeeded.
    emit aboutToReset();
    d = std::move(fresh);
    d->all.reserve(d->arena.size());
    for (RowData &r : d->arena)
        d->all.push_back(&r);
    // Unknown index names are dropped silently here, whereas setIndexFieldNames throws for them.
    d->indexFields = parseIndex(*this, m_indexFields, false);
    rebuildViewQuietly();
    // The key index is adopted only when the view is the whole arena in order; otherwise its
    // positions would point at other rows.
    if (keyField >= 0 && d->view.size() == d->arena.size())
        d->integerLookups.emplace(keyField, std::move(keyIndex));
    // An empty view puts the cursor at -1 with both ends flagged.
    setCursor(d->view.empty() ? -1 : 0, d->view.empty(), true);
    setState(DataSetState::Browse);
    emit reset();
    emit scrolled();
    fire(events.afterOpen);
    fire(events.afterScroll);
}

void ClientDataSet::markBlobsOnServer(Private &fetched) const
{
    // Without blob reads on demand the flag vector stays empty, which originalOf reads as no field
    // on demand.
    const BlobsOnDemand *blobs = m_provider->blobsOnDemand();
    if (!blobs)
        return;
    fetched.blobsOnServer.resize(size_t(fieldCount()));
    for (int f = 0; f < fieldCount(); ++f)
        fetched.blobsOnServer[size_t(f)] = blobs->isOnDemand(f);
}

void ClientDataSet::createDataSet(const std::vector<Column> &columns)
{
    // An empty data set with the given columns and no provider needed; earlier rows and pending
    // changes are discarded.
    close();
    emit aboutToReset();
    d = std::make_unique<Private>();
    d->q = this;
    buildFields(columns, ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere);
    setCursor(-1, true, true);
    setState(DataSetState::Browse);
    emit reset();
}

void ClientDataSet::close()
{
    // Rows and pending changes are dropped without being applied.
    if (!isActive())
        return;
    fire(events.beforeClose);
    emit aboutToReset();
    d = std::make_unique<Private>();
    d->q = this;
    setCursor(-1, true, true);
    setState(DataSetState::Inactive);
    emit reset();
    fire(events.afterClose);
}

// ---------------------------------------------------------------------------------------
// Rows, order, filter

int ClientDataSet::recordCount() const { return int(d->view.size()); }

QVariant ClientDataSet::valueAt(int row, int field) const
{
    // Out-of-range row or field gives an invalid QVariant, not a typed null.
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    const RowData &r = *d->view[size_t(row)];
    return d->shown(r, field, d->valueOf(r, field));
}

QVariant ClientDataSet::fieldValue(int field) const
{
    const int row = currentRow();
    // With no current row the answer is a null of the field's type, unlike valueAt.
    if (row < 0 || row >= recordCount())
        return QVariant(metaTypeFor(this->field(field)->type()));
    return valueAt(row, field);
}

QVariant ClientDataSet::fieldOldValue(int field) const
{
    const int row = currentRow();
    if (row < 0 || row >= recordCount())
        return QVariant(metaTypeFor(this->field(field)->type()));
    // The original value, ignoring any pending edit of the row.
    const RowData &r = *d->view[size_t(row)];
    return d->shown(r, field, d->originalOf(r, field));
}

UpdateStatus ClientDataSet::updateStatus() const
{
    const int row = currentRow();
    // Status of the row under the cursor; Unmodified when there is none.
    return row < 0 ? UpdateStatus::Unmodified : d->view[size_t(row)]->status;
}

UpdateStatus ClientDataSet::updateStatusAt(int row) const
{
    return row < 0 || row >= recordCount() ? UpdateStatus::Unmodified : d->view[size_t(row)]->status;
}

// Pending inserts, modifications and deletions alike count one each.
int ClientDataSet::changeCount() const { return int(d->log.size()); }

void ClientDataSet::rebuildViewQuietly()
{
    // No signals are sent here; rebuildView and open add them.
    d->dropLookups();
    d->view.clear();
    d->view.reserve(d->all.size());
    // A row-list filter keeps the order of that list, not the current storage order.
    if (m_filtered && d->filterByRows) {
        for (const void *kept : d->keptRows) {
            auto *r = const_cast<RowData *>(static_cast<const RowData *>(kept));
            if (!r->removed && r->status != UpdateStatus::Deleted)
                d->view.push_back(r);
        }
    } else {
        // The predicate is only called while filtering is on; it gets a Record over each live,
        // undeleted row.
        const bool useFilter = m_filtered && d->filter;
        for (RowData *r : d->all) {
            if (r->removed || r->status == UpdateStatus::Deleted)
                continue;
            if (useFilter && !d->filter(Record(*this, r)))
                continue;
            d->view.push_back(r);
        }
    }
    // Index keys are read once into a flat table; for k = 2 fields, view row 3's second key sits
    // at keys[3 * 2 + 1] = keys[7].
    if (!d->indexFields.empty()) {
        // Keys read once; the sort compares them.
        const size_t n = d->view.size();
        const size_t k = d->indexFields.size();
        std::vector<QVariant> keys(n * k);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < k; ++j)
                keys[i * k + j] = d->valueOf(*d->view[i], d->indexFields[j].field);
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        // A stable sort leaves rows with equal keys in storage order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (size_t j = 0; j < k; ++j) {
                if (const int c = compareIndexValues(keys[a * k + j], keys[b * k + j]))
                    return d->indexFields[j].descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<RowData *> sorted(n);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = d->view[order[i]];
        d->view.swap(sorted);
    }
}

void ClientDataSet::rebuildView(const void *keep)
{
    // Views listening for signals hear one reset for the whole rebuild.
    if (notifying())
        emit aboutToReset();
    rebuildViewQuietly();
    // The cursor stays on the kept row if it is still shown. Otherwise it is clamped: current row
    // 10 in a view now 4 rows long goes to 3; an empty view gives -1.
    int row = keep ? d->viewIndexOf(static_cast<const RowData *>(keep)) : -1;
    if (row < 0)
        row = std::min(currentRow(), recordCount() - 1);
    if (row < 0 && recordCount() > 0)
        row = 0;
    setCursor(row, recordCount() == 0, recordCount() == 0);
    if (notifying()) {
        emit reset();
        emit scrolled();
    }
}

void ClientDataSet::setFilter(std::function<bool(const Record &)> filter)
{
    // A pending edit is posted or cancelled first, so no row is being edited while the view
    // changes under it.
    checkBrowseMode();
    d->filter = std::move(filter);
    d->filterByRows = false;
    // While filtering is off the predicate is only stored, for a later setFiltered(true).
    if (isActive() && m_filtered)
        rebuildView(bookmark());
}

std::vector<const void *> ClientDataSet::unfilteredRows() const
{
    std::vector<const void *> rows;
    rows.reserve(d->all.size());
    // Handles to live, undeleted rows in storage order, in the form setFilterRows accepts.
    for (const RowData *r : d->all) {
        if (!r->removed && r->status != UpdateStatus::Deleted)
            rows.push_back(r);
    }
    return rows;
}

void ClientDataSet::setFilterRows(const std::vector<const void *> &rows)
{
    checkBrowseMode();
    // A row list replaces the predicate; setFilter does the reverse.
    d->filter = {};
    d->filterByRows = true;
    d->keptRows.assign(rows.begin(), rows.end());
    if (isActive() && m_filtered)
        rebuildView(bookmark());
}

// True only when filtering is on and a predicate or a row list exists.
bool ClientDataSet::filtering() const { return m_filtered && (d->filter || d->filterByRows); }

void ClientDataSet::setFiltered(bool filtered)
{
    // Setting the same value again neither rebuilds nor posts a pending edit.
    if (filtered == m_filtered)
        return;
    checkBrowseMode();
    m_filtered = filtered;
    if (isActive())
        rebuildView(bookmark());
}

void ClientDataSet::setIndexFieldNames(const QString &names)
{
    checkBrowseMode();
    // Names are stored even while closed; open parses them leniently.
    m_indexFields = names;
    d->indexFields.clear();
    if (!isActive())
        return;
    // Unknown names throw here, before the view is rebuilt.
    d->indexFields = parseIndex(*this, names, true);
    rebuildView(bookmark());
}

ClientDataSet::Bookmark ClientDataSet::bookmark() const
{
    const int row = currentRow();
    // The bookmark is the row's arena address; null with no current row.
    return row < 0 || row >= recordCount() ? nullptr : d->view[size_t(row)];
}

bool ClientDataSet::gotoBookmark(Bookmark bookmark)
{
    if (!bookmark)
        return false;
    // The address is looked for in the view, so a bookmark to a row filtered out, deleted or
    // replaced returns false.
    const int row = d->viewIndexOf(static_cast<const RowData *>(bookmark));
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

// ---------------------------------------------------------------------------------------
// Merging rows read again

bool ClientDataSet::sameColumns(const Result &fresh) const
{
    // Columns must match the fields one for one, by name (ignoring case) and type, for fresh rows
    // to read like fetched ones.
    if (fresh.columnCount() != fieldCount())
        return false;
    for (int f = 0; f < fieldCount(); ++f) {
        if (fresh.column(f).name.compare(field(f)->name(), Qt::CaseInsensitive) != 0
            || fresh.column(f).type != field(f)->type())
            return false;
    }
    return true;
}

bool ClientDataSet::mergeRows(int keyField, const QList<qint64> &keys, const Result &fresh)
{
    // Merging needs Browse, an empty change log and identical columns; otherwise it returns false
    // and changes nothing.
    if (!isActive() || state() != DataSetState::Browse || !d->log.empty() || !sameColumns(fresh))
        return false;
    const std::unordered_set<qint64> changed(keys.begin(), keys.end());
    // When every changed key came back once, rows are swapped in place; otherwise the full merge
    // below runs.
    if (const auto inPlace = d->oneForOne(keyField, fresh, changed); !inPlace.empty()) {
        replaceRows(keyField, inPlace, fresh);
        return true;
    }
    // Fresh rows join the arena and point into the stored copy of the result.
    d->batches.push_back(fresh);
    const Result *stored = &d->batches.back();
    std::vector<std::pair<qint64, RowData *>> arriving;
    arriving.reserve(size_t(fresh.rowCount()));
    bool hasNullKey = false;
    for (int i = 0; i < fresh.rowCount(); ++i) {
        RowData &r = d->arena.emplace_back();
        r.base = stored;
        r.baseRow = i;
        arriving.emplace_back(fresh.int64At(i, keyField), &r);
        hasNullKey = hasNullKey || fresh.isNull(i, keyField);
    }
    // Sorted by key; a stable sort keeps equal keys in result order.
    std::stable_sort(arriving.begin(), arriving.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    // One pass in storage order: a changed key's old rows leave, its new rows go in
    // before the first row of a greater key.
    const auto *current = static_cast<const RowData *>(bookmark());
    qint64 currentKey = 0;
    const RowData *keep = current;
    std::vector<RowData *> merged;
    std::vector<qint64> mergedKeys;
    merged.reserve(d->all.size() + arriving.size());
    mergedKeys.reserve(merged.capacity());
    auto next = arriving.begin();
    for (RowData *r : d->all) {
        if (r->removed)
            continue;
        // Straight from the fetched text where the row never changed: this runs over
        // every row of the list.
        const bool fetched = r->base && !r->original;
        if (fetched ? r->base->isNull(r->baseRow, keyField) : d->originalOf(*r, keyField).isNull())
            hasNullKey = true;
        const qint64 key = fetched ? r->base->int64At(r->baseRow, keyField)
                                   : d->originalOf(*r, keyField).toLongLong();
        for (; next != arriving.end() && next->first < key; ++next) {
            merged.push_back(next->second);
            mergedKeys.push_back(next->first);
        }
        if (!changed.count(key)) {
            merged.push_back(r);
            mergedKeys.push_back(key);
            continue;
        }
        r->removed = true;
        // The cursor's row was replaced: the cursor moves to the first arriving row with its key,
        // or falls back to clamping if none came.
        if (r == current) {
            currentKey = key;
            keep = nullptr;
        }
    }
    for (; next != arriving.end(); ++next) {
        merged.push_back(next->second);
        mergedKeys.push_back(next->first);
    }
    if (!keep && current) {
        const auto it = std::find_if(arriving.begin(), arriving.end(),
                                     [&](const auto &a) { return a.first == currentKey; });
        keep = it == arriving.end() ? nullptr : it->second;
    }
    d->all.swap(merged);
    rebuildView(keep);
    // The screens locate by the key right after a refresh: its look-up is built from the
    // keys read above when the view holds every row in storage order.
    if (!hasNullKey && !filtering() && d->indexFields.empty()
        && d->view.size() == mergedKeys.size()) {
        std::unordered_map<qint64, int> index;
        index.reserve(mergedKeys.size());
        for (size_t i = 0; i < mergedKeys.size(); ++i)
            index.emplace(mergedKeys[i], int(i));
        d->integerLookups[keyField] = std::move(index);
    }
    return true;
}

void ClientDataSet::replaceRows(int keyField, const std::vector<std::pair<int, int>> &rows, const Result &fresh)
{
    // The result is stored once for all replaced rows.
    d->batches.push_back(fresh);
    const Result *stored = &d->batches.back();
    // Keys and places stay, so only the look-ups over other fields go stale.
    auto keyLookup = std::move(d->integerLookups[keyField]);
    d->dropLookups();
    d->integerLookups.emplace(keyField, std::move(keyLookup));
    bool currentReplaced = false;
    for (const auto &[viewRow, freshRow] : rows) {
        RowData &r = d->arena.emplace_back();
        r.base = stored;
        r.baseRow = freshRow;
        RowData *old = d->view[size_t(viewRow)];
        old->removed = true;
        *std::find(d->all.begin(), d->all.end(), old) = &r;
        d->view[size_t(viewRow)] = &r;
        // Detects whether the cursor's row is among the replaced ones.
        currentReplaced = currentReplaced || viewRow == currentRow();
    }
    if (notifying()) {
        for (const auto &[viewRow, freshRow] : rows)
            emit rowChanged(viewRow);
    }
    // The row under the cursor is a new row: what follows the cursor looks again.
    if (currentReplaced) {
        if (notifying()) {
            emit scrolled();
            emit fieldChanged(nullptr);
        }
        fire(events.afterScroll);
    }
}

// ---------------------------------------------------------------------------------------
// Editing

void ClientDataSet::requireActive() const
{
    // Guards every editing entry point.
    if (!isActive())
        throw DatabaseError(QStringLiteral("%1: o conjunto de dados está fechado").arg(objectName()));
}

bool ClientDataSet::isModified() const { return isEditing() && d->modified; }

void ClientDataSet::setFieldValue(int field, const QVariant &value)
{
    // Only valid between edit or insert and post or cancel.
    if (!isEditing())
        throw DatabaseError(QStringLiteral("%1: o conjunto de dados não está em edição ou inclusão")
                                .arg(objectName()));
    Field *f = this->field(field);
    bool ok = true;
    // Values are converted to the field's type first; a value that does not convert throws and
    // leaves the row unchanged.
    const QVariant converted = convertToFieldType(value, f->type(), &ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' não é um valor válido para o campo '%2'")
                                .arg(value.toString(), f->name()));
    if (converted.metaType().id() == QMetaType::QString)
        refuseNulCharacter(converted.toString());
    // edit and insertRow always create the pending vector this slot is in.
    QVariant &slot = (*d->editRow->current)[size_t(field)];
    // sameValue takes two nulls as equal whatever their types; the meta type test makes a change
    // of type still count as a write.
    if (sameValue(slot, converted) && slot.metaType() == converted.metaType())
        return;
    slot = converted;
    d->modified = true;
    // Only look-ups over this field go stale; the row's place in the view is settled by post.
    d->dropLookupsFor(field);
    if (notifying()) {
        emit fieldChanged(f);
        emit rowChanged(currentRow());
    }
}

void ClientDataSet::insertRow(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    fire(events.beforeInsert);
    fire(events.beforeScroll);

    const int previousRow = currentRow();
    const bool previousEof = eof(), previousBof = bof();
    // A new row has no fetched result; its values are nulls typed after the fields.
    RowData &r = d->arena.emplace_back();
    r.current = std::make_unique<Values>();
    r.current->reserve(size_t(fieldCount()));
    for (int f = 0; f < fieldCount(); ++f)
        r.current->push_back(QVariant(metaTypeFor(field(f)->type())));

    // An append, or an empty view with no current row, puts the row at the end of the view.
    int pos = atEnd || currentRow() < 0 ? recordCount() : currentRow();
    // Storage order: before the row it is inserted in front of, else at the end.
    if (pos < recordCount()) {
        const auto it = std::find(d->all.begin(), d->all.end(), d->view[size_t(pos)]);
        d->all.insert(it, &r);
    } else {
        d->all.push_back(&r);
    }
    if (notifying())
        emit aboutToInsertRow(pos);
    d->view.insert(d->view.begin() + pos, &r);
    d->dropLookups();
    setCursor(pos);
    d->editRow = &r;
    d->saved.reset();
    d->modified = false;
    if (notifying()) {
        emit rowInserted(pos);
        emit scrolled();
    }
    setState(DataSetState::Insert);
    if (notifying())
        emit fieldChanged(nullptr);
    // The after-insert handler may throw, for example while filling defaults.
    try {
        fire(events.afterInsert);
        // Defaults of the after-insert event (keys, parent codes) are no change of the
        // user's: a row nobody touched after them is dropped, not posted, on leaving it.
        d->modified = false;
        fire(events.afterScroll);
    } catch (...) {
        // A half-made row must not stay behind to be edited and saved later.
        d->editRow = nullptr;
        d->modified = false;
        r.removed = true;
        const int at = d->viewIndexOf(&r);
        if (at >= 0) {
            if (notifying())
                emit aboutToRemoveRow(at);
            d->view.erase(d->view.begin() + at);
            d->compactAll();
            d->dropLookups();
            if (notifying())
                emit rowRemoved(at);
        }
        // Cursor, ends and state go back to what they were before the insert started.
        setCursor(previousRow, previousEof, previousBof);
        setState(DataSetState::Browse);
        if (notifying()) {
            emit scrolled();
            emit fieldChanged(nullptr);
        }
        throw;
    }
}

void ClientDataSet::insert() { insertRow(false); }

void ClientDataSet::append() { insertRow(true); }

void ClientDataSet::edit()
{
    requireActive();
    if (isEditing())
        return;
    // Editing an empty data set starts an append instead.
    if (isEmpty()) {
        append();
        return;
    }
    fire(events.beforeEdit);
    RowData *r = d->view[size_t(currentRow())];
    // A row already holding pending values keeps a copy of them, so cancel restores that earlier
    // change; null means the row had none.
    d->saved = r->current ? std::make_unique<Values>(*r->current) : nullptr;
    d->ensureCurrent(*r);
    d->editRow = r;
    d->modified = false;
    setState(DataSetState::Edit);
    fire(events.afterEdit);
}

void ClientDataSet::post()
{
    if (!isEditing())
        return;
    // fire(events.beforePost) comes after updateRecord, and the required check after both; a
    // missing required value throws and leaves the row in edit.
    updateRecord();
    fire(events.beforePost);
    RowData *r = d->editRow;
    for (int f = 0; f < fieldCount(); ++f) {
        const Field *fd = field(f);
        if (fd->isRequired() && (*r->current)[size_t(f)].isNull())
            throw DatabaseError(QStringLiteral("Campo '%1' deve ter um valor").arg(fd->displayLabel()));
    }
    // A new row enters the log as Inserted even if nothing was typed into it.
    if (state() == DataSetState::Insert) {
        r->status = UpdateStatus::Inserted;
        d->addToLog(r);
    } else {
        bool differs = false;
        for (int f = 0; f < fieldCount() && !differs; ++f) {
            // Compared with the values at edit() (saved) or, without saved, with the originals, so
            // only this edit session counts.
            const QVariant before = d->saved ? (*d->saved)[size_t(f)] : d->originalOf(*r, f);
            differs = !sameValue((*r->current)[size_t(f)], before);
        }
        if (differs) {
            r->kept = false; // changed again: this save is the user's own
            if (r->status == UpdateStatus::Unmodified)
                r->status = UpdateStatus::Modified;
            d->addToLog(r);
        } else {
            // Nothing changed in this session: the pending values go back to what they were, null
            // for a row that had none.
            r->current = std::move(d->saved);
        }
        // A row whose every value is back to its original holds no change.
        if (r->status == UpdateStatus::Modified) {
            // A row edited back: A changed 5 → 6 earlier and now back to 5 differs from saved (6),
            // yet no field differs from the original, so the row returns to Unmodified and leaves
            // the log.
            bool any = false;
            for (int f = 0; f < fieldCount() && !any; ++f)
                any = d->changed(*r, f);
            if (!any) {
                r->current.reset();
                r->status = UpdateStatus::Unmodified;
                d->removeFromLog(r);
            }
        }
    }
    d->editRow = nullptr;
    d->saved.reset();
    d->modified = false;
    setState(DataSetState::Browse);
    if (notifying())
        emit rowChanged(currentRow());
    // Moves the row to its index position after the change notice.
    placeByIndex(r);
    fire(events.afterPost);
}

void ClientDataSet::placeByIndex(void *row)
{
    // With an index the posted row moves to its place in the order; the cursor follows it.
    if (d->indexFields.empty())
        return;
    // upper_bound over the view without the row places it after rows with equal keys. Keys [1, 3,
    // 3, 7] with row 0 now keyed 3: rest is [3, 3, 7], so to = 2.
    RowData *r = static_cast<RowData *>(row);
    const int from = d->viewIndexOf(r);
    if (from < 0)
        return;
    auto less = [&](const RowData *a, const RowData *b) {
        for (const IndexKey &key : d->indexFields) {
            if (const int c = compareIndexValues(d->valueOf(*a, key.field), d->valueOf(*b, key.field)))
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::vector<RowData *> rest(d->view);
    rest.erase(rest.begin() + from);
    const int to = int(std::upper_bound(rest.begin(), rest.end(), r, less) - rest.begin());
    if (to == from)
        return;
    if (notifying())
        emit aboutToRemoveRow(from);
    d->view.erase(d->view.begin() + from);
    // The cursor is clamped between removal and insertion so it never points past the shortened
    // view.
    setCursor(std::min(from, recordCount() - 1));
    if (notifying()) {
        emit rowRemoved(from);
        emit aboutToInsertRow(to);
    }
    d->view.insert(d->view.begin() + to, r);
    // Positions changed, so every look-up is stale.
    d->dropLookups();
    setCursor(to);
    if (notifying()) {
        emit rowInserted(to);
        emit scrolled();
    }
}

void ClientDataSet::cancel()
{
    if (!isEditing())
        return;
    // The handler may throw and keep the edit going.
    fire(events.beforeCancel);
    RowData *r = d->editRow;
    const bool inserting = state() == DataSetState::Insert;
    d->editRow = nullptr;
    // An insert shifted view rows, and setFieldValue dropped only some look-ups; both need the
    // rest dropped.
    if (inserting || d->modified)
        d->dropLookups();
    d->modified = false;
    if (inserting) {
        d->saved.reset();
        r->removed = true;
        const int pos = d->viewIndexOf(r);
        if (pos >= 0) {
            if (notifying())
                emit aboutToRemoveRow(pos);
            d->view.erase(d->view.begin() + pos);
            d->compactAll();
            const int row = std::min(pos, recordCount() - 1);
            setCursor(row, recordCount() == 0, recordCount() == 0);
            if (notifying())
                emit rowRemoved(pos);
        }
        setState(DataSetState::Browse);
        if (notifying()) {
            emit scrolled();
            emit fieldChanged(nullptr);
        }
    } else {
        // The pending values at edit() come back, or none for a row that had none.
        r->current = std::move(d->saved);
        setState(DataSetState::Browse);
        if (notifying()) {
            emit rowChanged(currentRow());
            emit fieldChanged(nullptr);
        }
    }
    fire(events.afterCancel);
}

void ClientDataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    // A touched row is posted, which may throw for missing required values; an untouched one is
    // cancelled, so an untouched new row disappears.
    updateRecord();
    if (d->modified)
        post();
    else
        cancel();
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    // Deleting the row being inserted just cancels it.
    if (state() == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DatabaseError(QStringLiteral("%1: não há registro para excluir").arg(objectName()));
    fire(events.beforeDelete);
    if (state() == DataSetState::Edit) {
        // An edit in progress is undone first, so the deletion starts from the row's state at
        // edit().
        d->editRow->current = std::move(d->saved);
        d->editRow = nullptr;
        d->modified = false;
        setState(DataSetState::Browse);
    }
    const int pos = currentRow();
    RowData *r = d->view[size_t(pos)];
    // A pending insert never reached the database: it vanishes with no log entry.
    if (r->status == UpdateStatus::Inserted) {
        d->removeFromLog(r);
        r->removed = true;
        d->compactAll();
    } else {
        // Pending values are dropped so the DELETE's WHERE uses the originals.
        r->current.reset();
        r->status = UpdateStatus::Deleted;
        r->kept = false;
        d->addToLog(r);
    }
    if (notifying())
        emit aboutToRemoveRow(pos);
    d->view.erase(d->view.begin() + pos);
    d->dropLookups();
    const int row = std::min(pos, recordCount() - 1);
    setCursor(row, recordCount() == 0, recordCount() == 0);
    if (notifying()) {
        emit rowRemoved(pos);
        emit scrolled();
    }
    fire(events.afterDelete);
    fire(events.afterScroll);
}

// ---------------------------------------------------------------------------------------
// Change log

void ClientDataSet::cancelUpdates()
{
    requireActive();
    if (isEditing())
        cancel();
    if (d->log.empty())
        return;
    // The view is rebuilt once after all reverts, keeping the cursor's row if it survives.
    const Bookmark keep = bookmark();
    // A copy is walked because revert removes each row from the log.
    for (RowData *r : std::vector<RowData *>(d->log))
        d->revert(r);
    d->compactAll();
    rebuildView(keep);
}

void ClientDataSet::revertRecord()
{
    requireActive();
    if (isEditing())
        cancel();
    // The bookmark is the row itself; const is cast away to revert it.
    RowData *r = static_cast<RowData *>(const_cast<void *>(bookmark()));
    if (!r || r->status == UpdateStatus::Unmodified)
        return;
    const int pos = currentRow();
    if (r->status == UpdateStatus::Inserted) {
        d->revert(r);
        if (notifying())
            emit aboutToRemoveRow(pos);
        d->view.erase(d->view.begin() + pos);
        d->compactAll();
        d->dropLookups();
        const int row = std::min(pos, recordCount() - 1);
        setCursor(row, recordCount() == 0, recordCount() == 0);
        if (notifying()) {
            emit rowRemoved(pos);
            emit scrolled();
        }
        return;
    }
    // Modified or Deleted rows fall back to their originals; a deleted row stays out of the view.
    d->revert(r);
    d->dropLookups();
    if (notifying()) {
        emit rowChanged(pos);
        emit fieldChanged(nullptr);
    }
}

void ClientDataSet::mergeChangeLog()
{
    requireActive();
    // Pending values become originals without anything being written to the database.
    checkBrowseMode();
    for (RowData *r : d->log)
        d->accept(r);
    d->log.clear();
    d->compactAll();
}

void ClientDataSet::beginTransactionalApply()
{
    // Snapshots from earlier applies are dropped; the new transaction starts with none.
    d->transactional = true;
    d->accepted.clear();
}

void ClientDataSet::endTransactionalApply(bool committed)
{
    d->transactional = false;
    if (committed) {
        d->accepted.clear();
        return;
    }
    // The caller's rollback undid what the applies wrote: those changes are pending again.
    std::vector<Private::Accepted> accepted;
    accepted.swap(d->accepted);
    bool any = false;
    // A row accepted by several applies has several snapshots; walking backwards restores the
    // earliest last, so the row ends as it was before the first apply.
    for (auto it = accepted.rbegin(); it != accepted.rend(); ++it) {
        RowData *r = it->row;
        // An accepted deletion took the row out of storage order; it goes back at the end.
        if (r->removed && it->status == UpdateStatus::Deleted) {
            r->removed = false;
            if (std::find(d->all.begin(), d->all.end(), r) == d->all.end())
                d->all.push_back(r);
        }
        r->status = it->status;
        r->original = std::move(it->original);
        r->current = std::move(it->current);
        d->addToLog(r);
        any = true;
    }
    // Restored rows are pending again, and restored deletions hide their rows, so the view is
    // rebuilt.
    if (any && isActive())
        rebuildView(bookmark());
}

// ---------------------------------------------------------------------------------------
// Locate

namespace {

void appendKey(QByteArray &key, const QVariant &v)
{
    // Each value becomes canonical text followed by a separator byte, and null has a marker of its
    // own; a key over (42, null) is "42", separator, null marker, separator.
    if (v.isNull()) {
        key += '\x01';
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            key += QByteArray::number(v.toLongLong());
            break;
        case QMetaType::Double: {
            char buffer[32];
            // to_chars writes the shortest text that reads back as the same double, so equal
            // doubles give equal keys.
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.toDouble());
            key.append(buffer, r.ptr - buffer);
            break;
        }
        case QMetaType::QDateTime:
            key += QByteArray::number(v.toDateTime().toMSecsSinceEpoch());
            break;
        case QMetaType::Bool:
            key += v.toBool() ? '1' : '0';
            break;
        case QMetaType::QByteArray:
            key += v.toByteArray();
            break;
        default:
            key += v.toString().toUtf8();
            break;
        }
    }
    key += '\x1f';
}

} // namespace

bool ClientDataSet::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    // A one-field locate with the same rules as the list form.
    return locate(QStringList{fieldName}, QVariantList{value}, options);
}

bool ClientDataSet::locate(const QStringList &fieldNames, const QVariantList &values,
                           LocateOptions options)
{
    // A pending edit is posted or cancelled first, so the search sees settled values.
    requireActive();
    checkBrowseMode();
    if (fieldNames.isEmpty() || fieldNames.size() != values.size())
        return false;
    std::vector<int> fields;
    for (const QString &name : fieldNames)
        fields.push_back(fieldByName(name.trimmed()).index());

    int found = -1;
    // No options, one integer field: hashed by integer value rather than by text key.
    if (!options && fields.size() == 1 && isIntegerType(field(fields[0])->type())) {
        // The common case, a numeric key: a hash of integers read straight from the results.
        bool ok = true;
        const QVariant v = convertToFieldType(values[0], field(fields[0])->type(), &ok);
        // A value that does not convert to the field's type finds nothing.
        if (!ok)
            return false;
        const int f = fields[0];
        auto it = d->integerLookups.find(f);
        if (it == d->integerLookups.end()) {
            std::unordered_map<qint64, int> index;
            index.reserve(d->view.size());
            for (size_t i = 0; i < d->view.size(); ++i) {
                const RowData &r = *d->view[i];
                qint64 key = 0;
                // An untouched fetched cell is parsed from its text directly, without building a
                // QVariant.
                if (!r.current && !r.original && r.base) {
                    if (r.base->isNull(r.baseRow, f))
                        continue;
                    key = pgtext::toInt64(r.base->textAt(r.baseRow, f), r.base->lengthAt(r.baseRow, f));
                } else {
                    const QVariant have = d->valueOf(r, f);
                    if (have.isNull())
                        continue;
                    key = have.toLongLong();
                }
                index.emplace(key, int(i)); // the first row in present order wins
            }
            it = d->integerLookups.emplace(f, std::move(index)).first;
        }
        // Null keys are never in the look-up, so a null is searched row by row.
        if (v.isNull()) {
            for (size_t i = 0; i < d->view.size() && found < 0; ++i) {
                if (d->valueOf(*d->view[i], f).isNull())
                    found = int(i);
            }
        } else {
            const auto hit = it->second.find(v.toLongLong());
            found = hit == it->second.end() ? -1 : hit->second;
        }
    } else if (!options) {
        QByteArray wanted;
        // The wanted key is built by appendKey from converted values, matching how row keys are
        // built below.
        for (size_t j = 0; j < fields.size(); ++j) {
            bool ok = true;
            const QVariant v = convertToFieldType(values[qsizetype(j)], field(fields[j])->type(), &ok);
            if (!ok)
                return false;
            appendKey(wanted, v);
        }
        std::string id;
        // Id like "2,5,", the format dropLookupsFor searches for.
        for (int f : fields)
            id += std::to_string(f) + ',';
        auto it = d->lookups.find(id);
        if (it == d->lookups.end()) {
            QHash<QByteArray, int> index;
            index.reserve(qsizetype(d->view.size()));
            QByteArray key;
            for (size_t i = 0; i < d->view.size(); ++i) {
                const RowData &r = *d->view[i];
                key.clear();
                for (int f : fields) {
                    // An unchanged integer cell's text is already its canonical key.
                    if (!r.current && !r.original && r.base && isIntegerType(field(f)->type())
                        && !r.base->isNull(r.baseRow, f)) {
                        key.append(r.base->textAt(r.baseRow, f), r.base->lengthAt(r.baseRow, f));
                        key += '\x1f';
                    } else {
                        appendKey(key, d->valueOf(r, f));
                    }
                }
                if (index.find(key) == index.end()) // the first row in present order wins
                    index.insert(key, int(i));
            }
            it = d->lookups.emplace(id, std::move(index)).first;
        }
        // A key not in the look-up gives -1, which locate reports as not found.
        found = it->second.value(wanted, -1);
    } else {
        // With options every row is compared in view order; no look-up is built.
        const bool partial = options.testFlag(LocateOption::PartialKey);
        const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive)
                                           ? Qt::CaseInsensitive
                                           : Qt::CaseSensitive;
        std::vector<QVariant> wanted;
        for (size_t j = 0; j < fields.size(); ++j) {
            const FieldType t = field(fields[j])->type();
            // Text and decimal fields compare as text, so their wanted values are not converted.
            if (t == FieldType::String || t == FieldType::Decimal) {
                wanted.push_back(values[qsizetype(j)]);
            } else {
                bool ok = true;
                wanted.push_back(convertToFieldType(values[qsizetype(j)], t, &ok));
                if (!ok)
                    return false;
            }
        }
        for (size_t i = 0; i < d->view.size() && found < 0; ++i) {
            bool match = true;
            for (size_t j = 0; j < fields.size() && match; ++j) {
                const QVariant v = d->valueOf(*d->view[i], fields[j]);
                const FieldType t = field(fields[j])->type();
                if (t == FieldType::String || t == FieldType::Decimal) {
                    const QString have = v.toString();
                    const QString want = wanted[j].toString();
                    // An empty or null wanted text matches only null cells, with or without
                    // PartialKey.
                    if (wanted[j].isNull() || want.isEmpty())
                        match = v.isNull();
                    else
                        match = partial ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
                } else {
                    // Other types need exact equality, with null matching only null.
                    match = sameValue(v, wanted[j]);
                }
            }
            if (match)
                found = int(i);
        }
    }
    if (found < 0)
        return false;
    setCurrentRow(found);
    return true;
}

} // namespace kavro

// ---------------------------------------------------------------------------------------
// Applying changes

namespace kavro {

namespace {

// The module's wire form, left untyped (bytea aside) so the server takes each value as the
// type of the column it is written to or compared with.
void bind(PipelineCommand &cmd, const QVariant &v)
{
    // Only bytea keeps its type OID; other values go with OID 0, so the server infers each
    // parameter's type.
    WireParameter p = wireParameter(v);
    cmd.add(std::move(p.value), p.type == pgtype::Bytea ? p.type : 0, p.format);
}

// A command without parameters.
PipelineCommand plain(const char *sql)
{
    PipelineCommand c;
    c.sql = sql;
    return c;
}

} // namespace

int ClientDataSet::applyUpdates(int maxErrors)
{
    requireActive();
    checkBrowseMode();
    // Stats describe this call only.
    m_stats = ApplyStats();
    std::vector<RowData *> rows = d->log;
    const auto isKept = [](const RowData *r) { return r->kept; };
    // kept rows were refused by an earlier apply and not changed since; m_keptChanges gets their
    // count, and a false answer leaves them out of this apply, still pending.
    const auto kept = std::count_if(rows.begin(), rows.end(), isKept);
    if (kept > 0 && m_keptChanges && !m_keptChanges(int(kept)))
        rows.erase(std::remove_if(rows.begin(), rows.end(), isKept), rows.end());
    if (rows.empty())
        return 0;
    try {
        // Returns the number of refused rows.
        return applyRows(rows, maxErrors);
    } catch (...) {
        // A deletion that did not happen shows its row again rather than waiting, unseen,
        // to be sent along with some later save.
        bool any = false;
        // Only rows of this apply are reverted; applyRows has already accepted or reverted
        // whatever it finished.
        for (RowData *r : rows) {
            if (r->status == UpdateStatus::Deleted && !r->removed) {
                d->revert(r);
                any = true;
            }
        }
        if (any)
            rebuildView(bookmark());
        throw;
    }
}

int ClientDataSet::applyRows(const std::vector<RowData *> &rows, int maxErrors)
{
    if (!m_provider || !m_provider->connection())
        throw DatabaseError(QStringLiteral("%1: conjunto de dados sem provedor").arg(objectName()));
    Provider &provider = *m_provider;
    Connection &conn = *provider.connection();
    const QString tableName = provider.updateTableName();
    if (tableName.isEmpty())
        throw DatabaseError(QStringLiteral("%1: tabela de atualização não informada").arg(objectName()));
    const Provider::TableInfo &table = provider.tableInfo(tableName);
    const QByteArray tableSql = table.qualifiedName.toUtf8();

    const int nf = fieldCount();
    // A field belongs to the update table when its server name is one of the table's columns;
    // other fields are never written or compared.
    std::vector<bool> inTable(size_t(nf), false);
    for (int f = 0; f < nf; ++f)
        inTable[size_t(f)] = table.indexOf(field(f)->serverName()) >= 0;
    // WhereAll compares every InWhere column that is neither blob nor memo; otherwise only the key
    // columns.
    const bool whereAll = provider.updateMode() == UpdateMode::WhereAll;
    auto whereField = [&](int f) {
        const Field *fd = field(f);
        if (!inTable[size_t(f)])
            return false;
        if (whereAll)
            return fd->providerFlags().testFlag(ProviderFlag::InWhere) && !fd->isBlob() && !fd->isMemo();
        return fd->providerFlags().testFlag(ProviderFlag::InKey);
    };
    auto writable = [&](int f) {
        return inTable[size_t(f)] && field(f)->providerFlags().testFlag(ProviderFlag::InUpdate);
    };

    struct Plan
    {
        RowData *row = nullptr;
        UpdateKind kind = UpdateKind::Modification;
        bool hasStatement = false;
        // Index in steps of this row's RELEASE; after a refusal the send resumes just past it.
        size_t releaseStep = 0;
        bool refused = false;
        DatabaseError error;
        bool notFound = false;
        std::optional<Result> current; // the row read back after a not-found refusal
        std::vector<int> currentColumn;
    };
    // Control and Final wrap the whole apply; the three Row roles wrap each row's statement in its
    // own savepoint.
    enum class Role { Control, Final, RowSavepoint, RowStatement, RowRelease };
    struct Step
    {
        PipelineCommand cmd;
        Role role = Role::Control;
        int plan = -1;
    };

    std::vector<Plan> plans;
    plans.reserve(rows.size());
    std::vector<Step> steps;
    // Inside a caller's transaction, a savepoint stands in for BEGIN and its release for COMMIT.
    const bool ownTransaction = !conn.inTransaction();
    steps.push_back({plain(ownTransaction ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                                          : "SAVEPOINT kavro_apply"),
                     Role::Control, -1});

    for (RowData *r : rows) {
        Plan plan;
        plan.row = r;
        plan.kind = r->status == UpdateStatus::Inserted  ? UpdateKind::Insertion
                    : r->status == UpdateStatus::Deleted ? UpdateKind::Deletion
                                                         : UpdateKind::Modification;
        PipelineCommand cmd;
        QByteArray where;
        int n = 0;
        // Parameters continue the numbering of the SET list: UPDATE t SET "a" = $1, "b" = $2 WHERE
        // "id" = CAST($3 AS integer).
        auto compare = [&](int f) {
            const QByteArray column = quoteIdentifier(field(f)->serverName()).toUtf8();
            if (!where.isEmpty())
                where += " AND ";
            const QVariant old = d->originalOf(*r, f);
            // An empty original string is compared as IS NULL, the same as a null.
            if (old.isNull() || (old.metaType().id() == QMetaType::QString && old.toString().isEmpty())) {
                where += column + " IS NULL";
            } else {
                // In the column's own type, so a value held as a double or typed with more
                // digits than the column keeps (0.1, 10:30:00.600) meets the stored one.
                const QString &type = table.columns[size_t(table.indexOf(field(f)->serverName()))].type;
                where += column + " = CAST($" + QByteArray::number(++n) + " AS " + type.toUtf8() + ")";
                bind(cmd, old);
            }
        };
        // False when no column can find the row; the row is then refused without being sent.
        auto addWhere = [&]() {
            for (int f = 0; f < nf; ++f) {
                if (whereField(f))
                    compare(f);
            }
            if (where.isEmpty())
                return false;
            // The columns an update changes must still hold what was read, or a concurrent
            // change of the same column would be overwritten unseen.
            if (plan.kind == UpdateKind::Modification) {
                for (int f = 0; f < nf; ++f) {
                    if (!whereField(f) && writable(f) && !field(f)->isBlob() && d->changed(*r, f))
                        compare(f);
                }
            }
            return true;
        };
        if (plan.kind == UpdateKind::Insertion) {
            QByteArray columns, params;
            for (int f = 0; f < nf; ++f) {
                const QVariant v = d->valueOf(*r, f);
                // Null and non-writable values are left out, so column defaults apply; a row with
                // no value at all becomes DEFAULT VALUES.
                if (!writable(f) || v.isNull())
                    continue;
                if (!columns.isEmpty()) {
                    columns += ", ";
                    params += ", ";
                }
                columns += quoteIdentifier(field(f)->serverName()).toUtf8();
                params += "$" + QByteArray::number(++n);
                bind(cmd, v);
            }
            cmd.sql = columns.isEmpty()
                          ? "INSERT INTO " + tableSql + " DEFAULT VALUES"
                          : "INSERT INTO " + tableSql + " (" + columns + ") VALUES (" + params + ")";
            plan.hasStatement = true;
        } else if (plan.kind == UpdateKind::Modification) {
            QByteArray sets;
            for (int f = 0; f < nf; ++f) {
                if (!writable(f) || !d->changed(*r, f))
                    continue;
                if (!sets.isEmpty())
                    sets += ", ";
                sets += quoteIdentifier(field(f)->serverName()).toUtf8() + " = $" + QByteArray::number(++n);
                bind(cmd, d->valueOf(*r, f));
            }
            // A modification that changed no writable column sends nothing and is accepted as is.
            if (!sets.isEmpty()) {
                if (!addWhere()) {
                    plan.refused = true;
                    plan.error = DatabaseError(
                        QStringLiteral("Não há campos para localizar o registro em %1").arg(table.qualifiedName));
                } else {
                    cmd.sql = "UPDATE " + tableSql + " SET " + sets + " WHERE " + where;
                    plan.hasStatement = true;
                }
            }
        } else {
            if (!addWhere()) {
                plan.refused = true;
                plan.error = DatabaseError(
                    QStringLiteral("Não há campos para localizar o registro em %1").arg(table.qualifiedName));
            } else {
                cmd.sql = "DELETE FROM " + tableSql + " WHERE " + where;
                plan.hasStatement = true;
            }
        }
        const int index = int(plans.size());
        // Only rows with a statement get steps; refused-before-sending rows and empty
        // modifications have none.
        if (plan.hasStatement) {
            steps.push_back({plain("SAVEPOINT kavro_row"), Role::RowSavepoint, index});
            steps.push_back({std::move(cmd), Role::RowStatement, index});
            steps.push_back({plain("RELEASE SAVEPOINT kavro_row"), Role::RowRelease, index});
            plan.releaseStep = steps.size() - 1;
        }
        plans.push_back(std::move(plan));
    }
    // A negative maxErrors puts the commit in the last pipeline, so it commits whatever the number
    // of refusals.
    const bool finalInPipeline = maxErrors < 0;
    if (finalInPipeline)
        steps.push_back({plain(ownTransaction ? "COMMIT" : "RELEASE SAVEPOINT kavro_apply"), Role::Final, -1});

    // Undoes the whole apply: ROLLBACK, or back to the outer savepoint and release it.
    auto rollbackAll = [&]() {
        std::vector<PipelineCommand> undo;
        if (ownTransaction) {
            undo.push_back(plain("ROLLBACK"));
        } else {
            undo.push_back(plain("ROLLBACK TO SAVEPOINT kavro_apply"));
            undo.push_back(plain("RELEASE SAVEPOINT kavro_apply"));
        }
        ++m_stats.roundTrips;
        m_stats.statements += int(undo.size());
        runPipeline(conn, undo, 0, undo.size());
    };
    // Always throws the given error; errors while cleaning up are swallowed.
    auto fatal = [&](const DatabaseError &error) {
        try {
            if (!conn.isOpen()) {
                // The session took the apply's own transaction with it: nothing is left to
                // undo, and the next statement may start afresh.
                if (ownTransaction)
                    conn.rollback();
            } else if (conn.inTransaction()) {
                rollbackAll();
            }
        } catch (const DatabaseError &) {
            // The first error is the one to report.
        }
        throw error;
    };

    // Send everything; after a refused row, roll back to its savepoint and go on. The server
    // skips the rest of a pipeline after a failure, so after one the next pipelines carry
    // fewer rows (and grow again while rows go through): many refusals cost round trips,
    // never a quadratic resend.
    size_t pos = 0;
    std::vector<PipelineCommand> batch;
    std::vector<size_t> origin; // batch index → step index (npos: recovery)
    bool recover = false;
    // size_t(-1) means no limit: every remaining step goes in one pipeline.
    size_t window = size_t(-1); // rows per pipeline
    while (pos < steps.size() || recover) {
        batch.clear();
        origin.clear();
        if (recover) {
            batch.push_back(plain("ROLLBACK TO SAVEPOINT kavro_row"));
            batch.push_back(plain("RELEASE SAVEPOINT kavro_row"));
            origin.push_back(size_t(-1));
            origin.push_back(size_t(-1));
            recover = false;
        }
        size_t rowsInBatch = 0;
        size_t next = pos;
        for (; next < steps.size(); ++next) {
            // With window 8, eight rows go in and the ninth row's SAVEPOINT ends the batch.
            if (steps[next].role == Role::RowSavepoint && rowsInBatch++ == window)
                break;
            batch.push_back(steps[next].cmd);
            origin.push_back(next);
        }
        std::vector<PipelineOutcome> outcomes;
        try {
            ++m_stats.roundTrips;
            m_stats.statements += int(batch.size());
            outcomes = runPipeline(conn, batch, 0, batch.size());
        } catch (const DatabaseError &e) {
            fatal(e);
        }
        pos = next;
        bool failed = false;
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const PipelineOutcome &o = outcomes[i];
            // A recovery command that fails leaves the transaction unusable, so it ends the apply.
            if (origin[i] == size_t(-1)) {
                if (o.kind != PipelineOutcome::Ok)
                    fatal(o.error);
                continue;
            }
            const Step &step = steps[origin[i]];
            if (o.kind == PipelineOutcome::Ok) {
                // An UPDATE or DELETE that matched nothing is refused as not found; the statement
                // succeeded, so no rollback is needed.
                if (step.role == Role::RowStatement && plans[size_t(step.plan)].kind != UpdateKind::Insertion
                    && o.affectedRows == 0) {
                    Plan &p = plans[size_t(step.plan)];
                    p.refused = p.notFound = true;
                    p.error = DatabaseError(notFoundText, QString(), QString::fromUtf8(step.cmd.sql));
                }
                continue;
            }
            // The server skipped the rest of this pipeline: the next one starts by rolling back to
            // the row's savepoint and resumes after its release step.
            if (o.kind == PipelineOutcome::Failed && step.plan >= 0) {
                Plan &p = plans[size_t(step.plan)];
                p.refused = true;
                p.error = o.error;
                recover = true;
                failed = true;
                pos = p.releaseStep + 1;
                break;
            }
            // Any other failure, or a command the server skipped without a row failure before it,
            // ends the whole apply.
            fatal(o.kind == PipelineOutcome::Failed
                      ? o.error
                      : DatabaseError(QStringLiteral("Comando não executado"), QString(),
                                      QString::fromUtf8(step.cmd.sql)));
        }
        // The first refusal limits pipelines to 8 rows, later ones halve it down to 1 (8, 4, 2,
        // 1); each clean pipeline doubles it, back to unlimited past a quarter of the range.
        if (failed)
            window = window == size_t(-1) ? 8 : std::max<size_t>(1, window / 2);
        else if (window != size_t(-1))
            window = window > (size_t(-1) >> 2) ? size_t(-1) : window * 2;
    }

    int refused = 0;
    for (const Plan &p : plans)
        refused += p.refused ? 1 : 0;
    m_stats.rows = int(plans.size());
    m_stats.refused = refused;
    bool committed = true;
    if (!finalInPipeline) {
        // With maxErrors >= 0, too many refusals undo everything, and no row is accepted below.
        if (refused > maxErrors) {
            committed = false;
            try {
                rollbackAll();
            } catch (const DatabaseError &e) {
                throw;
            }
        } else {
            std::vector<PipelineCommand> end;
            end.push_back(plain(ownTransaction ? "COMMIT" : "RELEASE SAVEPOINT kavro_apply"));
            ++m_stats.roundTrips;
            ++m_stats.statements;
            std::vector<PipelineOutcome> o;
            try {
                o = runPipeline(conn, end, 0, 1);
            } catch (const DatabaseError &e) {
                fatal(e);
            }
            // A failed commit ends the apply like any other fatal error.
            if (o[0].kind != PipelineOutcome::Ok)
                fatal(o[0].error);
        }
    }
    m_stats.rolledBack = !committed;

    // Read back, by key, the rows that were not found as they had been read.
    std::vector<int> keyFields;
    // Read-back keys are the InKey fields in the table, else the table's primary key when every
    // one of its columns is a field.
    for (int f = 0; f < nf; ++f) {
        if (inTable[size_t(f)] && field(f)->providerFlags().testFlag(ProviderFlag::InKey))
            keyFields.push_back(f);
    }
    if (keyFields.empty()) {
        for (const QString &column : table.primaryKey()) {
            int found = -1;
            for (int f = 0; f < nf && found < 0; ++f) {
                if (field(f)->serverName() == column)
                    found = f;
            }
            if (found < 0) {
                keyFields.clear();
                break;
            }
            keyFields.push_back(found);
        }
    }
    std::vector<PipelineCommand> reads;
    std::vector<size_t> readPlan;
    QByteArray columnList;
    // Field → position in the SELECT list, -1 for fields outside the table.
    std::vector<int> columnOf(size_t(nf), -1);
    {
        int c = 0;
        for (int f = 0; f < nf; ++f) {
            if (!inTable[size_t(f)])
                continue;
            if (!columnList.isEmpty())
                columnList += ", ";
            columnList += quoteIdentifier(field(f)->serverName()).toUtf8();
            columnOf[size_t(f)] = c++;
        }
    }
    if (!keyFields.empty() && !columnList.isEmpty()) {
        for (size_t i = 0; i < plans.size(); ++i) {
            if (!plans[i].notFound)
                continue;
            PipelineCommand cmd;
            QByteArray where;
            int n = 0;
            bool usable = true;
            for (int f : keyFields) {
                const QVariant key = d->originalOf(*plans[i].row, f);
                // A row with a null original key cannot be found again and gets no read-back.
                if (key.isNull()) {
                    usable = false;
                    break;
                }
                if (!where.isEmpty())
                    where += " AND ";
                where += quoteIdentifier(field(f)->serverName()).toUtf8() + " = $" + QByteArray::number(++n);
                bind(cmd, key);
            }
            if (!usable)
                continue;
            cmd.sql = "SELECT " + columnList + " FROM " + tableSql + " WHERE " + where;
            reads.push_back(std::move(cmd));
            readPlan.push_back(i);
        }
    }
    if (!reads.empty()) {
        ++m_stats.roundTrips;
        m_stats.statements += int(reads.size());
        const std::vector<PipelineOutcome> got = runPipeline(conn, reads, 0, reads.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // A read-back that finds no row leaves current empty, which Refresh reads as the row
            // being gone.
            if (got[i].kind == PipelineOutcome::Ok && got[i].rows.rowCount() > 0)
                plans[readPlan[i]].current = got[i].rows;
        }
    }

    // The transaction is over: accept what was written, then settle the refused rows.
    const Bookmark keep = bookmark();
    // Nothing is accepted after a rollback; every row stays pending.
    if (committed) {
        for (const Plan &p : plans) {
            if (p.refused)
                continue;
            RowData *r = p.row;
            if (d->transactional) {
                d->accepted.push_back({r, r->status,
                                       r->original ? std::make_unique<Values>(*r->original) : nullptr,
                                       r->current ? std::make_unique<Values>(*r->current) : nullptr});
            }
            d->accept(r);
        }
        // accept cleared inLog; this takes the accepted rows out of the log vector.
        d->log.erase(std::remove_if(d->log.begin(), d->log.end(), [](RowData *r) { return !r->inLog; }),
                     d->log.end());
    }

    // Empty when the row was not read back or the field is not a table column; a failed conversion
    // still returns the converted value.
    auto currentOf = [&](const Plan &p, int f) -> std::optional<QVariant> {
        if (!p.current || columnOf[size_t(f)] < 0)
            return std::nullopt;
        QVariant v = resultValue(*p.current, 0, columnOf[size_t(f)]);
        bool ok = true;
        v = convertToFieldType(v, field(f)->type(), &ok);
        return v;
    };
    auto databaseRow = [&](const Plan &p) {
        // The row's originals, overwritten by every column the read-back returned.
        Values v = d->originalValues(*p.row);
        for (int f = 0; f < nf; ++f) {
            if (auto cur = currentOf(p, f))
                v[size_t(f)] = *cur;
        }
        return v;
    };

    // Rows that appear or disappear need the views rebuilt; changed values a reset; an apply
    // that went through changes nothing anyone sees.
    bool structural = false, valuesChanged = false;
    try {
        bool stop = false;
        for (Plan &p : plans) {
            // Without a reconcile callback, and after an Abort, refused rows are left as they are.
            if (!p.refused || stop || !m_reconcile)
                continue;
            RowData *r = p.row;
            ReconcileError e;
            e.dataSet = this;
            e.kind = p.kind;
            e.error = p.error;
            for (int f = 0; f < nf; ++f) {
                ReconcileField rf;
                rf.field = field(f);
                // newValue only for inserts and for fields a modification changed; oldValue for
                // everything but inserts, with blobs read.
                if (p.kind == UpdateKind::Insertion)
                    rf.newValue = d->valueOf(*r, f);
                else if (p.kind == UpdateKind::Modification && d->changed(*r, f))
                    rf.newValue = d->valueOf(*r, f);
                if (p.kind != UpdateKind::Insertion)
                    rf.oldValue = d->shown(*r, f, d->originalOf(*r, f));
                rf.curValue = currentOf(p, f);
                e.fields.push_back(std::move(rf));
            }
            const ReconcileResult answer = m_reconcile(e);
            switch (answer.action) {
            case ReconcileAction::Skip:
                break;
            case ReconcileAction::Abort:
                stop = true;
                break;
            case ReconcileAction::Cancel:
                (p.kind == UpdateKind::Modification ? valuesChanged : structural) = true;
                d->revert(r);
                break;
            case ReconcileAction::Correct:
                // Corrections are ignored for deletions; out-of-range field numbers are skipped,
                // and the row stays pending with its corrected values.
                if (p.kind != UpdateKind::Deletion) {
                    valuesChanged = true;
                    d->ensureCurrent(*r);
                    for (auto it = answer.corrections.constBegin(); it != answer.corrections.constEnd(); ++it) {
                        if (it.key() < 0 || it.key() >= nf)
                            continue;
                        bool ok = true;
                        const QVariant v = convertToFieldType(it.value(), field(it.key())->type(), &ok);
                        if (!ok)
                            throw DatabaseError(QStringLiteral("'%1' não é um valor válido para o campo '%2'")
                                                    .arg(it.value().toString(), field(it.key())->name()));
                        (*r->current)[size_t(it.key())] = v;
                    }
                }
                break;
            case ReconcileAction::Refresh:
                (p.current && p.kind == UpdateKind::Modification ? valuesChanged : structural) = true;
                // The database's current row becomes the original and the pending change is
                // dropped.
                if (p.current) {
                    r->original = std::make_unique<Values>(databaseRow(p));
                    r->current.reset();
                    r->status = UpdateStatus::Unmodified;
                    d->removeFromLog(r);
                } else {
                    // The database has no such row (any more): neither has the data set.
                    d->removeFromLog(r);
                    r->current.reset();
                    r->status = UpdateStatus::Unmodified;
                    r->removed = true;
                }
                break;
            case ReconcileAction::Merge:
                if (p.current) {
                    valuesChanged = true;
                    Values base = databaseRow(p);
                    if (r->current) {
                        for (int f = 0; f < nf; ++f) {
                            // changed() compares with the old originals, so it must run before
                            // they are replaced: fields the user changed keep the user's value,
                            // the rest take the database's. The row stays pending against the new
                            // originals.
                            if (!d->changed(*r, f))
                                (*r->current)[size_t(f)] = base[size_t(f)];
                        }
                    }
                    r->original = std::make_unique<Values>(std::move(base));
                }
                break;
            }
        }
    } catch (...) {
        // A throwing callback or correction still leaves storage and view consistent before the
        // error goes on.
        d->compactAll();
        rebuildView(keep);
        throw;
    }
    for (const Plan &p : plans) {
        RowData *r = p.row;
        // A deletion still pending at this point was not carried out; the row returns to the view.
        if (p.kind == UpdateKind::Deletion && r->status == UpdateStatus::Deleted) {
            // Whatever was answered, a deletion that did not happen brings its row back.
            d->revert(r);
            structural = true;
        } else if (r->inLog) {
            // Still pending after this apply: the next applyUpdates asks about it through
            // m_keptChanges.
            r->kept = true;
        }
    }
    d->compactAll();
    // Rows came or went: full rebuild; values only: a reset notice without rebuilding the view.
    if (structural) {
        rebuildView(keep);
    } else if (valuesChanged) {
        d->dropLookups();
        if (notifying()) {
            emit aboutToReset();
            emit reset();
            emit fieldChanged(nullptr);
        }
    }
    // Counts every refusal, including rows the callback later cancelled, refreshed or merged.
    return refused;
}

} // namespace kavro
