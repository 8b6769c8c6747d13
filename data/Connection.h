#pragma once

#include "data/NamedParameters.h"
#include "data/Result.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

typedef struct pg_conn PGconn;

namespace kavro {

class DatabaseError;

// A statement parameter. The QVariant's type says how it is sent: numbers as numeric
// (C-locale text), dates as timestamp, text untyped (so the server converts it where
// the column is a number), bytes as bytea. Empty text is NULL; a null QVariant of a
// given type is a NULL of that kind.
struct Param
{
    QString name;
    QVariant value;
};
using Params = std::vector<Param>;

// A number parameter: the value as it is, or a NULL of number type when it is empty, so
// the server never has to guess what a missing value is.
inline QVariant numberParam(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QVariant(QMetaType::fromType<double>()) : value;
}

enum class IsolationLevel { ReadCommitted, RepeatableRead, Serializable };

// The module's database connection over libpq. It holds its parameters and opens
// itself when a statement needs it; every opening runs the session set-up before any
// other statement. Each statement is one round trip (PQexecParams) and commits on its
// own unless a transaction was begun. Errors are thrown as DatabaseError.
//
// A lost session (server restarted, backend terminated) is reported on the statement
// that meets it and the next statement opens a new one. When a transaction was open,
// every statement fails until the caller calls rollback(): the rest of that
// transaction must never run, one statement at a time, on the new session.
// One statement per exec (PQexecParams takes no lists of commands).
class Connection
{
public:
    using SessionSetup = std::function<void(Connection &)>;

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Changing any parameter closes an open connection.
    void setDatabase(const QString &serverName);
    QString database() const { return m_database; }
    void setUserName(const QString &user);
    QString userName() const { return m_user; }
    void setPassword(const QString &password);

    // Extra entries of the parameter list ("DEFAULT COMPANY"); names without regard to case.
    void setParam(const QString &name, const QString &value);
    void removeParam(const QString &name);
    bool hasParam(const QString &name) const;
    QString param(const QString &name) const;

    // Runs after every successful opening; a failure there closes the connection again.
    void setSessionSetup(SessionSetup setup) { m_setup = std::move(setup); }

    void open();
    void close();
    bool isOpen() const { return m_conn != nullptr; }

    // Statement with ":name" parameters (or "$n" ones, bound by position).
    Result exec(const QString &sql, const Params &params = {});
    // The same, with the rows in binary form: blob columns arrive as their bytes instead of
    // hex text twice their size. Every column must be a blob (bytea); Result reads no
    // other type in binary form.
    Result execBinary(const QString &sql, const Params &params = {});

    void beginTransaction(IsolationLevel level = IsolationLevel::ReadCommitted);
    void commit();
    void rollback();
    bool inTransaction() const;

    // After a failed statement: when the failure means the session is gone (the socket
    // broke, or the server ended it: SQLSTATE class 08, 57P01 to 57P03), closes the
    // connection so the next statement opens a new one with the set-up, and makes the
    // error say so once. hadTransaction: a transaction was open before the statement; the
    // rest of it must not run on the new session (see above).
    void dropIfSessionLost(DatabaseError &error, bool hadTransaction);

    // The libpq connection, for a later layer's pipelining; null while closed.
    PGconn *handle() const { return m_conn; }
    // Statements sent since this object was made (the benchmark counts round trips).
    quint64 roundTrips() const { return m_roundTrips; }

private:
    Result execIn(int resultFormat, const QString &sql, const Params &params);
    Result run(const QString &sql, const QByteArray &text, const Params &params,
               const QStringList &names, int resultFormat);
    [[noreturn]] void fail(struct pg_result *result, const QString &sql, bool hadTransaction);
    void closeQuietly();

    PGconn *m_conn = nullptr;
    QString m_database;
    QString m_user;
    QString m_password;
    QList<QPair<QString, QString>> m_params;
    SessionSetup m_setup;
    // Parsed statements by text: screens run the same few statements again and again.
    QHash<QString, ParsedStatement> m_parsed;
    bool m_transactionLost = false;
    quint64 m_roundTrips = 0;
};

} // namespace kavro
