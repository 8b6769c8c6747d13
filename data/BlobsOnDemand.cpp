/*
 * Rewrites a provider's list query so that bytea columns coming from a table return only a
 * null-or-empty marker, and reads one row's real bytes later by its key. listStatement describes
 * the statement once per text with a LIMIT 0 run and records each column's table oid and attribute
 * number as libpq reports them. isOnDemand and read use that record, so listStatement must have
 * run for the current text first.
 */
#include "data/BlobsOnDemand.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/FieldType.h"
#include "data/Provider.h"
#include "data/Query.h"

#include <libpq-fe.h>

namespace kavro {

BlobsOnDemand::BlobsOnDemand(Provider &provider) : m_provider(provider) {}

QString BlobsOnDemand::listStatement()
{
    Query &query = *m_provider.query();
    const QString sql = query.sql();
    // Cached per exact text; an empty text is never treated as cached.
    if (sql == m_describedSql && !m_describedSql.isEmpty())
        return m_listSql;
    m_describedSql.clear();
    m_columns.clear();
    m_listSql = sql;
    // Returned unchanged with nothing recorded, so isOnDemand is false for every column.
    if (!isPlainQuery(sql) || !query.connection())
        return sql;

    // The line break keeps a closing "--" comment of the statement off the parenthesis.
    const QString inner = QStringLiteral("(") + withoutTrailingSemicolon(sql) + QStringLiteral("\n)");
    const Result described =
        query.connection()->exec(QStringLiteral("SELECT * FROM ") + inner + QStringLiteral(" kavro_list LIMIT 0"),
                                 query.params());
    bool any = false;
    QStringList columns, aliases;
    for (int c = 0; c < described.columnCount(); ++c) {
        Origin origin;
        // PQftable gives the table's oid, 0 for a computed column, and PQftablecol its attribute
        // number.
        origin.table = PQftable(described.handle(), c);
        origin.number = PQftablecol(described.handle(), c);
        // A computed bytea stays in the list because it has no table row to read it back from.
        origin.onDemand = described.column(c).oid == pgtype::Bytea && origin.table != 0;
        any = any || origin.onDemand;
        m_columns.push_back(origin);
        // Positional aliases: the statement may return two columns of one name.
        const QString alias = QStringLiteral("kavro_list.c%1").arg(c + 1);
        aliases.append(QStringLiteral("c%1").arg(c + 1));
        // Empty bytes for a stored value, NULL for none: the field keeps its type and
        // tells an empty photo from a missing one without the bytes.
        columns.append((origin.onDemand ? QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE ''::bytea END").arg(alias)
                                        : alias)
                       + QStringLiteral(" AS ") + quoteIdentifier(described.column(c).serverName));
    }
    m_describedSql = sql;
    if (any) {
        // Rewritten only when some column is on demand; for columns id and foto (bytea), it
        // selects kavro_list.c1 AS id and a CASE on kavro_list.c2 AS foto, FROM the statement as
        // kavro_list(c1, c2).
        m_listSql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + inner
                    + QStringLiteral(" kavro_list(") + aliases.join(QStringLiteral(", ")) + u')';
    }
    return m_listSql;
}

bool BlobsOnDemand::isOnDemand(int column) const
{
    return column >= 0 && size_t(column) < m_columns.size() && m_columns[size_t(column)].onDemand;
}

QString BlobsOnDemand::columnName(const Origin &origin)
{
    // The attribute number is turned into a name through the provider's table info for that oid; a
    // number not listed there throws.
    for (const Provider::TableColumn &c : m_provider.tableInfo(QString::number(origin.table)).columns) {
        if (c.number == origin.number)
            return quoteIdentifier(c.name);
    }
    throw DatabaseError(QStringLiteral("Coluna %1 da tabela %2 não encontrada").arg(origin.number).arg(origin.table));
}

QVariant BlobsOnDemand::read(int column, const std::vector<std::pair<int, QVariant>> &key)
{
    const Origin &blob = m_columns.at(size_t(column));
    const Provider::TableInfo &table = m_provider.tableInfo(QString::number(blob.table));
    QString where;
    Params params;
    for (const auto &[keyColumn, value] : key) {
        const Origin &origin = m_columns.at(size_t(keyColumn));
        // A key column from another table, or a null key value, empties the condition and so ends
        // in the error below; a partial key is never used.
        if (origin.table != blob.table || value.isNull()) {
            where.clear();
            break;
        }
        if (!where.isEmpty())
            where += QStringLiteral(" AND ");
        where += columnName(origin) + QStringLiteral(" = $%1").arg(params.size() + 1);
        params.push_back({QString(), value});
    }
    if (where.isEmpty())
        throw DatabaseError(QStringLiteral("Não há campos para localizar o registro em %1").arg(table.qualifiedName));
    Connection &connection = *m_provider.connection();
    // Read in binary form, so the bytes arrive without text decoding.
    const Result r = connection.execBinary(QStringLiteral("SELECT ") + columnName(blob) + QStringLiteral(" FROM ")
                                               + table.qualifiedName + QStringLiteral(" WHERE ") + where,
                                           params);
    // No row: the key values no longer match a stored row; the error carries the table name.
    if (r.rowCount() == 0)
        throw DatabaseError(QStringLiteral("Registro não encontrado ou alterado por outro usuário"), QString(),
                            table.qualifiedName);
    return r.value(0, 0);
}

} // namespace kavro
