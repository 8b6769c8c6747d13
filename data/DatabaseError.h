#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

typedef struct pg_result PGresult;

namespace kavro {

// An error of the data layer: what the server (or libpq) said, copied out of the
// result at once so the PGresult can be cleared before the error travels.
class DatabaseError : public std::exception
{
public:
    DatabaseError() = default;
    explicit DatabaseError(QString message, QString sqlState = {}, QString statement = {});

    // Fills the fields from a failed result; falls back to the connection's message.
    static DatabaseError fromResult(const PGresult *result, const char *connectionMessage,
                                    const QString &statement);

    // A message of libpq's own, trimmed and with each line once (libpq may append the
    // same connection failure twice).
    static QString libpqText(const char *message);

    const QString &message() const { return m_message; }
    const QString &sqlState() const { return m_sqlState; }
    const QString &detail() const { return m_detail; }
    const QString &hint() const { return m_hint; }
    const QString &constraint() const { return m_constraint; }
    const QString &table() const { return m_table; }
    const QString &statement() const { return m_statement; }
    // True when the statement met a dead connection; the next statement reconnects.
    bool connectionLost() const { return m_connectionLost; }

    void setDetail(const QString &detail) { m_detail = detail; }
    void setStatement(const QString &statement) { m_statement = statement; }
    void setConnectionLost(bool lost) { m_connectionLost = lost; }

    // Message and, when present, detail: what the user is shown.
    QString displayText() const;

    const char *what() const noexcept override;

private:
    QString m_message;
    QString m_sqlState;
    QString m_detail;
    QString m_hint;
    QString m_constraint;
    QString m_table;
    QString m_statement;
    bool m_connectionLost = false;
    mutable QByteArray m_what;
};

} // namespace kavro
