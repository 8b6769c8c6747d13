/*
 * Holds the table-side knowledge the provider needs to write changes back: how a table name is
 * spelled in SQL, which table to write, and what the catalog says about that table's columns.
 * tableInfo queries pg_catalog once per name and caches the answer in m_tables, returning a
 * reference into that cache. quoteTableName and quoteIdentifier turn names given in dotted,
 * upper-case form into quoted identifiers. On-demand blob fetching is a BlobsOnDemand object the
 * provider owns, and whether it exists decides what fetchStatement returns.
 */
#include "data/Provider.h"

#include "data/BlobsOnDemand.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Query.h"

namespace kavro {

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString quoteTableName(const QString &name)
{
    // Split on dots outside double quotes; fold unquoted parts as the server would.
    QStringList parts;
    QString current;
    bool quoted = false, wasQuoted = false;
    auto finish = [&] {
        // Quoted parts keep their case and spaces; unquoted ones are trimmed and lowered:
        // KAVRO_FIS.BEM gives "kavro_fis"."bem".
        parts.append(quoteIdentifier(wasQuoted ? current : current.trimmed().toLower()));
        current.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one literal quote character.
                if (i + 1 < name.size() && name[i + 1] == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == u'"') {
            // wasQuoted marks the whole part, so in abc"Def" the unquoted abc is not lowered
            // either: the part becomes "abcDef".
            quoted = wasQuoted = true;
        } else if (c == u'.') {
            finish();
        } else {
            current += c;
        }
    }
    // The last part has no dot after it, so it is closed here; an empty name yields "".
    finish();
    return parts.join(u'.');
}

Provider::Provider(Query *query, QObject *parent) : QObject(parent), m_query(query) {}

Provider::~Provider() = default;

void Provider::setFetchBlobsOnDemand(bool onDemand)
{
    // Turning it on twice keeps the existing object; turning it off destroys it along with
    // whatever it held.
    if (onDemand && !m_blobs)
        m_blobs = std::make_unique<BlobsOnDemand>(*this);
    else if (!onDemand)
        m_blobs.reset();
}

QString Provider::fetchStatement() const
{
    if (!m_query)
        return {};
    return m_blobs ? m_blobs->listStatement() : m_query->sql();
}

Connection *Provider::connection() const
{
    return m_query ? m_query->connection() : nullptr;
}

QString Provider::updateTableName() const
{
    // Each source is trimmed, and a blank answer falls through to the next: callback, then fixed
    // name, then the source table's OID.
    if (m_tableName) {
        const QString name = m_tableName();
        if (!name.trimmed().isEmpty())
            return name.trimmed();
    }
    if (!m_fixedTable.trimmed().isEmpty())
        return m_fixedTable.trimmed();
    if (m_sourceTable != 0)
        return QString::number(m_sourceTable);
    return {};
}

int Provider::TableInfo::indexOf(const QString &column) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column)
            return int(i);
    }
    return -1;
}

QStringList Provider::TableInfo::primaryKey() const
{
    QStringList key;
    for (const TableColumn &c : columns) {
        if (c.inPrimaryKey)
            key.append(c.name);
    }
    return key;
}

const Provider::TableInfo &Provider::tableInfo(const QString &table)
{
    // The cache is keyed by the text as given, so KAVRO_FIS.BEM and kavro_fis.bem are looked up
    // and stored separately.
    auto found = m_tables.constFind(table);
    if (found != m_tables.constEnd())
        return *found;
    Connection *c = connection();
    if (!c)
        throw DatabaseError(QStringLiteral("%1: provedor sem consulta ou conexão").arg(objectName()));

    bool isOid = false;
    // A name that parses as an unsigned number is taken as an OID and cast to oid; any other name
    // is quoted and resolved with to_regclass. The query marks a column as required only when it
    // is NOT NULL, has no default and is neither identity nor generated.
    table.toUInt(&isOid);
    // The name goes in as a value, never into the statement's text.
    const Result r = c->exec(
        QStringLiteral(
            "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) AS qualified,"
            "       a.attname, a.attnum,"
            "       a.attnotnull AND NOT a.atthasdef AND a.attidentity = '' AND a.attgenerated = ''"
            "         AS required,"
            "       COALESCE(a.attnum = ANY (i.indkey::int2[]), false) AS in_pk,"
            "       pg_catalog.format_type(a.atttypid, a.atttypmod) AS type"
            "  FROM pg_catalog.pg_class c"
            "  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            "  JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0"
            "       AND NOT a.attisdropped"
            "  LEFT JOIN pg_catalog.pg_index i ON i.indrelid = c.oid AND i.indisprimary"
            " WHERE c.oid = %1"
            " ORDER BY a.attnum")
            .arg(isOid ? QStringLiteral("CAST(:TABLE AS oid)") : QStringLiteral("to_regclass(:TABLE)")),
        {{QStringLiteral("TABLE"), QVariant(isOid ? table : quoteTableName(table))}});
    TableInfo info;
    // Each row repeats the qualified name, so the last one assigned stands; the boolean columns
    // arrive as the text t or f, so their first character decides.
    for (int row = 0; row < r.rowCount(); ++row) {
        info.qualifiedName = r.stringAt(row, 0);
        info.columns.push_back({r.stringAt(row, 1), int(r.int64At(row, 2)),
                                r.textAt(row, 3)[0] == 't', r.textAt(row, 4)[0] == 't',
                                r.stringAt(row, 5)});
    }
    // No rows means the name or OID resolved to no table, or the table has no live columns.
    if (info.columns.empty())
        throw DatabaseError(QStringLiteral("Tabela de atualização '%1' não encontrada").arg(table),
                            QStringLiteral("42P01"));
    // Only a successful lookup is cached, so an unknown table is queried again on the next call.
    return *m_tables.insert(table, std::move(info));
}

} // namespace kavro
