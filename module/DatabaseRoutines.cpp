/*
 * Runs single-statement queries on a connection, by default the module's main one, and turns the
 * first cell into a Qt value. CurrentUser, CurrentCompany and ServerDateTime call requireRow, so
 * an empty result throws a DatabaseError naming the column and carrying the SQL. LookupValue,
 * ReadConfigValue and EntityIsActive give null or 0 instead. LookupValue renders its cell through
 * cellAsText, which formats each field type in the module's locale. ReadConfigValue only accepts a
 * column name that passes isPlainIdentifier.
 */
#include "module/DatabaseRoutines.h"

#include "data/DatabaseError.h"
#include "module/ModuleLocale.h"
#include "module/U_Global_Library.h"

#include <stdexcept>

using kavro::Connection;
using kavro::DatabaseError;
using kavro::Result;

namespace kavro {

// Every default connection argument in the header comes from here, so calling a routine without a
// connection before the module is loaded throws std::logic_error.
Connection &MainConnection()
{
    if (!Global_Library)
        throw std::logic_error("O módulo de bens não foi carregado");
    return Global_Library->DBXConnection;
}

QVariant cellAsText(const Result &result, int row, int column)
{
    // SQL NULL becomes an invalid QVariant before any type is read.
    if (result.isNull(row, column))
        return {};
    QString text;
    // Integers of any width are read as 64-bit, so no Int8 or Int16 value is cut; 7 reads as "7".
    switch (result.column(column).type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
        text = QString::number(result.int64At(row, column));
        break;
    case FieldType::Double:
        text = formatNumber(result.doubleAt(row, column));
        break;
    case FieldType::Decimal:
        // Decimals keep the server's exact digits and only swap the point, so 12.50 shows as
        // "12,50".
        text = result.stringAt(row, column).replace(u'.', u',');
        break;
    case FieldType::DateTime:
        text = formatDateTime(result.dateTimeAt(row, column));
        break;
    case FieldType::Bool:
        // Booleans stay the untranslated words True and False.
        text = result.boolAt(row, column) ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case FieldType::String:
    case FieldType::Blob:
        text = result.stringAt(row, column);
        break;
    }
    // An empty string, as from an empty text column, reads as null just like SQL NULL.
    if (text.isEmpty())
        return {};
    return text;
}

} // namespace kavro

namespace {

// Reading a field of an empty result is the data layer's error, as for any empty field.
void requireRow(const Result &result, const char *column, const QString &sql)
{
    // Only the row count is checked; a NULL in the first row goes on to the caller's read.
    if (result.rowCount() == 0)
        throw DatabaseError(QStringLiteral("O campo %1 não tem valor: a consulta não retornou linhas")
                                .arg(QLatin1String(column)),
                            QString(), sql);
}

bool isPlainIdentifier(const QString &name)
{
    // Only an ASCII letter or underscore may come first, then ASCII letters, digits and
    // underscores: "dias_prazo" passes, while "1x", "a.b" and "ação" fail, so a schema-qualified
    // name is refused too.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (QChar c : name) {
        // isLetterOrNumber alone would admit accented letters; the 0x7f test keeps the name ASCII.
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

QString CurrentUser(Connection &connection)
{
    // The quoted alias keeps the column label in upper case, the name requireRow reports.
    const QString sql = QStringLiteral("select session_user \"USER\"");
    const Result r = connection.exec(sql);
    requireRow(r, "USER", sql);
    return r.stringAt(0, 0);
}

QVariant CurrentCompany(Connection &connection)
{
    const QString sql = QStringLiteral("select kavro.pkg_kavro_get_empresa() \"EMPRESA\"");
    const Result r = connection.exec(sql);
    requireRow(r, "EMPRESA", sql);
    // The 64-bit value is narrowed to int before it is wrapped.
    return QVariant(int(r.int64At(0, 0)));
}

QDateTime ServerDateTime(Connection &connection)
{
    // localtimestamp carries no zone and date_trunc drops the fraction, so 10:15:42.9 arrives as
    // 10:15:42.
    const QString sql = QStringLiteral("SELECT date_trunc('second', localtimestamp) \"Data\"");
    const Result r = connection.exec(sql);
    requireRow(r, "Data", sql);
    return r.dateTimeAt(0, 0);
}

double NextSequenceValue(const QString &sequenceName, Connection &connection)
{
    const QString name = sequenceName.trimmed();
    try {
        // The trimmed name goes in as the bound value of $1, so nextval resolves it as data rather
        // than as spliced SQL.
        const Result r = connection.exec(QStringLiteral("select nextval($1) \"SEQUENCIAL\""),
                                         {{QString(), name}});
        // No row or a NULL value is thrown here only to reach the catch below along with every
        // other failure.
        if (r.rowCount() == 0 || r.isNull(0, 0))
            throw DatabaseError(QString());
        return r.doubleAt(0, 0);
    } catch (const std::exception &) {
        throw DatabaseError(QStringLiteral("Sequence %1 não existe!").arg(name));
    }
}

QVariant LookupValue(const QString &table, const QString &resultExpression,
                     const QString &keyColumn, const QVariant &keyValue,
                     const QString &extraCondition, Connection &connection)
{
    // The texts are joined as given and the key is bound as :1; a non-empty extraCondition goes in
    // parentheses on its own line, so an OR inside it cannot widen the key match.
    QString sql = QStringLiteral("SELECT ") + resultExpression + QStringLiteral(" FROM ") + table
                  + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :1");
    if (!extraCondition.isEmpty())
        sql += QStringLiteral("\nAND (") + extraCondition + u')';
    const Result r = connection.exec(sql, {{QStringLiteral("1"), keyValue}});
    // No row, or no column, gives null rather than the requireRow error.
    if (r.rowCount() == 0 || r.columnCount() == 0)
        return {};
    return kavro::cellAsText(r, 0, 0);
}

QVariant ReadConfigValue(const QString &column, Connection &connection)
{
    // A caller's fixed column name; anything else would be SQL in the wrong place.
    if (!isPlainIdentifier(column))
        throw DatabaseError(QStringLiteral("Nome de coluna inválido para a configuração"));
    const QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM kavro.config_kavro");
    const Result r = connection.exec(sql);
    if (r.rowCount() == 0)
        return {};
    // value gives the cell in its own type, unlike LookupValue's text.
    return r.value(0, 0);
}

int EntityIsActive(double entityId, Connection &connection)
{
    const Result r = connection.exec(QStringLiteral(" select ativa \n"
                                                    "   from kavro_ven.entidade \n"
                                                    "  where id_entidade = :id_entidade "),
                                     {{QStringLiteral("id_entidade"), entityId}});
    // A NULL ativa counts as 0, the same as a missing entity.
    if (r.rowCount() == 0 || r.isNull(0, 0))
        return 0;
    return int(r.int64At(0, 0));
}
