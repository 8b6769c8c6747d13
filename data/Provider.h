#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kavro {

class BlobsOnDemand;
class Connection;
class Query;

// How the provider finds a row it writes back.
enum class UpdateMode {
    WhereAll,     // every in-where column compared with its original value (IS NULL for nulls)
    WhereKeyOnly, // the in-key columns only
};

// The writer between a Query and a ClientDataSet: the client data set reads its rows
// through it and hands its change log back to it. It writes to one update table, given by
// the table-name callback (the screens' GetTableName) or set directly; it reads that
// table's columns from the catalog once and writes only in-update fields that are
// columns of it.
class Provider : public QObject
{
    Q_OBJECT
public:
    using TableNameHandler = std::function<QString()>;

    explicit Provider(Query *query = nullptr, QObject *parent = nullptr);
    ~Provider() override;

    void setQuery(Query *query) { m_query = query; }
    Query *query() const { return m_query; }
    Connection *connection() const;

    void setUpdateMode(UpdateMode mode) { m_mode = mode; }
    UpdateMode updateMode() const { return m_mode; }

    // The table-name callback, asked at each apply ("KAVRO_FIS.BEM").
    void setTableNameHandler(TableNameHandler handler) { m_tableName = std::move(handler); }
    // A fixed update table, when there is no callback.
    void setUpdateTableName(const QString &name) { m_fixedTable = name; }
    // The callback's answer, else the fixed name, else the OID (decimal) of the one table
    // that every table column of the query comes from; empty when none can be told.
    QString updateTableName() const;

    // A table as the catalog describes it (read once per table for the provider's life).
    struct TableColumn
    {
        QString name;          // attname
        int number = 0;        // attnum
        bool required = false; // NOT NULL without a default
        bool inPrimaryKey = false;
        QString type;          // as declared ("numeric(15,2)"), ready for a CAST
    };
    struct TableInfo
    {
        QString qualifiedName; // quoted, ready for SQL
        std::vector<TableColumn> columns;
        int indexOf(const QString &column) const; // -1 when the table has no such column
        QStringList primaryKey() const;
    };
    // By name ("KAVRO_FIS.BEM") or by OID in decimal; throws DatabaseError when unknown.
    const TableInfo &tableInfo(const QString &table);

    // The table all of the last fetch's table columns come from (0: none or several).
    void setSourceTable(unsigned oid) { m_sourceTable = oid; }
    unsigned sourceTable() const { return m_sourceTable; }

    // Blob columns fetched on demand: the list comes without their bytes, and a row's
    // value is read by key when it is first asked for (see BlobsOnDemand).
    void setFetchBlobsOnDemand(bool onDemand);
    bool fetchBlobsOnDemand() const { return bool(m_blobs); }
    BlobsOnDemand *blobsOnDemand() const { return m_blobs.get(); }
    // The statement a client data set fetches: the query's own, or its on-demand form.
    QString fetchStatement() const;

private:
    Query *m_query = nullptr;
    UpdateMode m_mode = UpdateMode::WhereAll;
    TableNameHandler m_tableName;
    QString m_fixedTable;
    unsigned m_sourceTable = 0;
    QHash<QString, TableInfo> m_tables;
    std::unique_ptr<BlobsOnDemand> m_blobs;
};

// SQL spelling of an update table name given the Oracle way ("KAVRO_FIS.BEM"): unquoted
// parts fold to lower case, quoted parts keep their case, each part is quoted.
QString quoteTableName(const QString &name);
// A column name quoted for SQL.
QString quoteIdentifier(const QString &name);

} // namespace kavro
