/*
 * Builds DatabaseError values from libpq results and renders them as text. fromResult copies each
 * diagnostic field out of the PGresult immediately. It then fills the message from the first
 * non-empty source: primary message, the result's full error text, the connection's message, and
 * finally a fixed Portuguese sentence. So the message is never empty after fromResult. what()
 * caches the UTF-8 bytes in a mutable member so the returned pointer stays valid.
 */
#include "data/DatabaseError.h"

#include <libpq-fe.h>

#include <QStringList>

namespace kavro {

DatabaseError::DatabaseError(QString message, QString sqlState, QString statement)
    : m_message(std::move(message)), m_sqlState(std::move(sqlState)), m_statement(std::move(statement))
{
}

static QString field(const PGresult *result, int code)
{
    const char *value = PQresultErrorField(result, code);
    // A field the result does not carry becomes an empty string.
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

DatabaseError DatabaseError::fromResult(const PGresult *result, const char *connectionMessage,
                                        const QString &statement)
{
    DatabaseError error;
    error.m_statement = statement;
    if (result) {
        error.m_message = field(result, PG_DIAG_MESSAGE_PRIMARY);
        error.m_sqlState = field(result, PG_DIAG_SQLSTATE);
        error.m_detail = field(result, PG_DIAG_MESSAGE_DETAIL);
        error.m_hint = field(result, PG_DIAG_MESSAGE_HINT);
        error.m_constraint = field(result, PG_DIAG_CONSTRAINT_NAME);
        error.m_table = field(result, PG_DIAG_TABLE_NAME);
        if (error.m_message.isEmpty())
            error.m_message = libpqText(PQresultErrorMessage(result));
    }
    if (error.m_message.isEmpty())
        error.m_message = libpqText(connectionMessage);
    if (error.m_message.isEmpty())
        error.m_message = QStringLiteral("Erro desconhecido do banco de dados");
    return error;
}

QString DatabaseError::libpqText(const char *message)
{
    QStringList lines;
    // "FATAL: x\nFATAL: x\n" becomes "FATAL: x": blank lines are dropped, lines are trimmed, and
    // repeats are kept only once in their first order.
    for (const QString &line : QString::fromUtf8(message).split(u'\n', Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !lines.contains(text))
            lines.append(text);
    }
    return lines.join(u'\n');
}

QString DatabaseError::displayText() const
{
    if (m_detail.isEmpty())
        return m_message;
    return m_message + QLatin1Char('\n') + m_detail;
}

const char *DatabaseError::what() const noexcept
{
    // Built on first call; an empty message leaves the cache empty and returns an empty C string.
    if (m_what.isEmpty())
        m_what = m_message.toUtf8();
    return m_what.constData();
}

} // namespace kavro
