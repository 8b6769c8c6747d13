/*
 * Opens a libpq session from the server name plus the configured user and password, runs the
 * session set-up, and makes sure DateStyle is ISO. Each statement's named parameters are parsed
 * once and cached by text, its values are converted to wire form by Bound, and it is sent with one
 * PQexecParams call. Every failure becomes a thrown DatabaseError. When the session has died,
 * dropIfSessionLost closes it; if a transaction was open it also sets m_transactionLost, and every
 * statement and commit then fails until rollback() clears the flag. Each setter closes an open
 * connection when its value changes, so the next statement reopens with the new settings.
 */
#include "data/Connection.h"

#include "data/DatabaseError.h"
#include "data/ParameterBinding.h"
#include "data/ServerName.h"

#include <libpq-fe.h>

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kavro {

namespace {

const QString transactionLostText = QStringLiteral(
    "A conexão com o banco de dados foi perdida durante uma transação; a transação foi desfeita.");
const QString sessionLostText = QStringLiteral(
    "A conexão com o banco de dados foi perdida; a operação não foi concluída. "
    "A próxima tentativa abre uma nova conexão.");

// What the server or libpq says when the session itself is over, whatever the socket's
// state looks like yet.
bool endsSession(const DatabaseError &error)
{
    // Class 08 covers connection failures and 57P01 to 57P03 the server shutting down or refusing
    // connections; the message test catches the libpq-side text of a dropped socket.
    const QString &state = error.sqlState();
    return state.startsWith(u"08") || state == u"57P01" || state == u"57P02" || state == u"57P03"
           || error.message().contains(u"server closed the connection unexpectedly");
}

// A notice receiver that discards every server notice, so NOTICE and WARNING messages are not
// written to stderr by libpq's default handler.
void ignoreNotice(void *, const PGresult *) {}

// Wire form of one parameter value.
struct Bound
{
    // Statements have a handful of parameters: keep them off the heap.
    QVarLengthArray<QByteArray, 8> storage;
    // Each pointer points into storage; a null entry is sent as SQL NULL.
    QVarLengthArray<const char *, 8> values;
    QVarLengthArray<int, 8> lengths;
    QVarLengthArray<int, 8> formats;
    QVarLengthArray<Oid, 8> types;

    // Every slot starts as an untyped NULL: no value, length 0, text format and Oid 0, so the
    // server infers the type.
    explicit Bound(size_t n)
    {
        const qsizetype count = qsizetype(n);
        storage.resize(count);
        values.resize(count);
        lengths.resize(count);
        formats.resize(count);
        types.resize(count);
        std::fill(values.begin(), values.end(), nullptr);
        std::fill(lengths.begin(), lengths.end(), 0);
        std::fill(formats.begin(), formats.end(), 0);
        std::fill(types.begin(), types.end(), Oid(0));
    }

    // The type is taken even for a NULL, which gives a typed NULL. storage keeps the bytes alive
    // for the PQexecParams call, which happens while this Bound exists. Text values rely on
    // QByteArray's trailing zero, so only binary ones need a length.
    void set(size_t i, const QVariant &v)
    {
        WireParameter p = wireParameter(v);
        types[i] = p.type;
        if (!p.value)
            return;
        QByteArray &out = storage[i];
        out = std::move(*p.value);
        values[i] = out.constData();
        formats[i] = p.format;
        if (p.format == 1)
            lengths[i] = int(out.size());
    }
};

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    closeQuietly();
}

// Each of these setters closes only when the value really changes; setting the same value again
// keeps the session.
void Connection::setDatabase(const QString &serverName)
{
    if (serverName != m_database)
        close();
    m_database = serverName;
}

void Connection::setUserName(const QString &user)
{
    if (user != m_user)
        close();
    m_user = user;
}

void Connection::setPassword(const QString &password)
{
    if (password != m_password)
        close();
    m_password = password;
}

// Matching is case-insensitive and the existing entry keeps its original spelling; a name not yet
// present always closes before it is appended.
void Connection::setParam(const QString &name, const QString &value)
{
    for (auto &entry : m_params) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (entry.second != value)
                close();
            entry.second = value;
            return;
        }
    }
    close();
    m_params.append({name, value});
}

// Removing a name that is absent neither closes the connection nor changes anything.
void Connection::removeParam(const QString &name)
{
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        if (m_params[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            close();
            m_params.removeAt(i);
            return;
        }
    }
}

bool Connection::hasParam(const QString &name) const
{
    for (const auto &entry : m_params) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Connection::param(const QString &name) const
{
    for (const auto &entry : m_params) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

void Connection::open()
{
    if (m_conn)
        return;
    const ServerName target = ServerName::parse(m_database);
    // 08001 marks the failure as unable to establish a connection, the same code the libpq
    // failures below use.
    if (!target.isValid())
        throw DatabaseError(target.errorString(), QStringLiteral("08001"));

    // Only what SERVER NAME may say, then what the connection itself decides; user and
    // password from the settings always win over a service file or the URI.
    std::vector<QByteArray> keys, values;
    for (const auto &[key, value] : target.keywords()) {
        keys.push_back(key);
        values.push_back(value);
    }
    auto add = [&](const char *key, const QByteArray &value) {
        keys.emplace_back(key);
        values.push_back(value);
    };
    if (!m_user.isEmpty())
        add("user", m_user.toUtf8());
    if (!m_password.isEmpty())
        add("password", m_password.toUtf8());
    add("client_encoding", "UTF8");
    add("application_name", "kavro_bens");
    add("connect_timeout", "15");

    // These arrays point into keys and values, which outlive the call; both end with the nullptr
    // that PQconnectdbParams requires.
    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);

    // expand_dbname = 0: a database name is a name, never a connection string.
    PGconn *conn = PQconnectdbParams(k.data(), v.data(), 0);
    // The password copies go now rather than with the vectors at the end of the scope.
    for (QByteArray &value : values)
        value.fill('\0');
    if (!conn)
        throw DatabaseError(QStringLiteral("Sem memória para abrir a conexão"), QStringLiteral("08001"));
    // libpq returns a PGconn even when the connection fails. The message is copied into the error
    // before PQfinish frees it.
    if (PQstatus(conn) != CONNECTION_OK) {
        DatabaseError error(DatabaseError::libpqText(PQerrorMessage(conn)), QStringLiteral("08001"));
        PQfinish(conn);
        throw error;
    }
    PQsetNoticeReceiver(conn, ignoreNotice, nullptr);
    m_conn = conn;
    // A new session starts with no lost transaction. An explicit open() also clears the flag,
    // which execIn never reaches while the flag is set.
    m_transactionLost = false;
    // m_conn is already set, so statements run by the set-up go straight to this session instead
    // of calling open() again; any exception closes the session and propagates.
    try {
        if (m_setup)
            m_setup(*this);
        // Result parsing reads ISO dates; the set-up may choose the input order, not the style.
        const char *style = PQparameterStatus(m_conn, "DateStyle");
        if (!style || std::strncmp(style, "ISO", 3) != 0)
            exec(QStringLiteral("SET DateStyle TO ISO, DMY"));
    } catch (...) {
        closeQuietly();
        throw;
    }
}

void Connection::close()
{
    closeQuietly();
}

void Connection::closeQuietly()
{
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

bool Connection::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

Result Connection::exec(const QString &sql, const Params &params)
{
    return execIn(0, sql, params);
}

Result Connection::execBinary(const QString &sql, const Params &params)
{
    return execIn(1, sql, params);
}

// The lost-transaction check comes before the cache lookup and before opening, so no statement of
// the dead transaction reaches a new session.
Result Connection::execIn(int resultFormat, const QString &sql, const Params &params)
{
    if (m_transactionLost)
        throw DatabaseError(transactionLostText, QStringLiteral("08006"), sql);
    auto cached = m_parsed.constFind(sql);
    if (cached == m_parsed.constEnd()) {
        // The cache is emptied whole when it reaches 256 entries; the next statements are parsed
        // again.
        if (m_parsed.size() >= 256) // statements assembled at run time must not pile up
            m_parsed.clear();
        cached = m_parsed.insert(sql, parseNamedParameters(sql));
    }
    const ParsedStatement parsed = *cached; // shared copies: a set-up statement may rehash
    // The connection opens only when a statement needs it, after parsing, so a parse error never
    // opens a session.
    if (!m_conn)
        open();
    return run(sql, parsed.text, params, parsed.names, resultFormat);
}

Result Connection::run(const QString &sql, const QByteArray &text, const Params &params,
                       const QStringList &names, int resultFormat)
{
    // Without names (no parameters, or "$n" ones) the values bind by position and count is
    // params.size(). With names, each placeholder takes the first Param whose name matches
    // regardless of case, and a missing one throws 07002 before anything is sent.
    const size_t count = names.isEmpty() ? params.size() : size_t(names.size());
    Bound bound(count);
    if (names.isEmpty()) {
        for (size_t i = 0; i < count; ++i)
            bound.set(i, params[i].value);
    } else {
        for (size_t i = 0; i < count; ++i) {
            const QString &name = names[qsizetype(i)];
            const Param *found = nullptr;
            for (const Param &p : params) {
                if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                    found = &p;
                    break;
                }
            }
            if (!found)
                throw DatabaseError(QStringLiteral("Parâmetro :%1 sem valor").arg(name),
                                    QStringLiteral("07002"), sql);
            bound.set(i, found->value);
        }
    }

    // The transaction state is read before sending, because a session lost during this statement
    // no longer reports it.
    const bool hadTransaction = inTransaction();
    // Counted before the send, so failed statements count as round trips too.
    ++m_roundTrips;
    PGresult *result = PQexecParams(m_conn, text.constData(), int(count), bound.types.data(),
                                    bound.values.data(), bound.lengths.data(),
                                    bound.formats.data(), resultFormat);
    // A null result means libpq could not produce one, for example after a broken socket; it is
    // handled as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // The handle passes to Result on success; on any other status fail() clears it.
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY)
        return Result(result);
    fail(result, sql, hadTransaction);
}

// The error is built before PQclear because fromResult reads from the result.
void Connection::fail(PGresult *result, const QString &sql, bool hadTransaction)
{
    DatabaseError error = DatabaseError::fromResult(result, PQerrorMessage(m_conn), sql);
    PQclear(result);
    dropIfSessionLost(error, hadTransaction);
    throw error;
}

void Connection::dropIfSessionLost(DatabaseError &error, bool hadTransaction)
{
    // Leaves the error alone when it is already marked as a lost connection, so it is never
    // wrapped twice, or when the session is still alive.
    if (error.connectionLost() || !(endsSession(error) || (m_conn && PQstatus(m_conn) == CONNECTION_BAD)))
        return;
    // The next statement opens a new session (and runs the set-up again); statements of a
    // transaction that died with the old one must not run outside it meanwhile.
    closeQuietly();
    if (hadTransaction)
        m_transactionLost = true;
    // The original SQLSTATE is kept, or 08006 when there is none, and the original text is kept as
    // the detail.
    DatabaseError lost(sessionLostText, error.sqlState().isEmpty() ? QStringLiteral("08006") : error.sqlState(),
                       error.statement());
    lost.setDetail(error.displayText());
    lost.setConnectionLost(true);
    error = lost;
}

void Connection::beginTransaction(IsolationLevel level)
{
    // Nested transactions are refused with 25001 before anything is sent.
    if (inTransaction())
        throw DatabaseError(QStringLiteral("Já existe uma transação aberta"), QStringLiteral("25001"));
    switch (level) {
    case IsolationLevel::ReadCommitted:
        exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
        break;
    case IsolationLevel::RepeatableRead:
        exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
        break;
    case IsolationLevel::Serializable:
        exec(QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"));
        break;
    }
}

void Connection::commit()
{
    // The flag is cleared here, so after this one error later statements run on a new session.
    if (m_transactionLost) {
        m_transactionLost = false;
        throw DatabaseError(transactionLostText, QStringLiteral("08006"), QStringLiteral("COMMIT"));
    }
    if (!inTransaction())
        throw DatabaseError(QStringLiteral("Nenhuma transação aberta"), QStringLiteral("25P01"),
                            QStringLiteral("COMMIT"));
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        // COMMIT of a failed transaction answers ROLLBACK without an error: say so.
        exec(QStringLiteral("ROLLBACK"));
        throw DatabaseError(QStringLiteral("A transação foi desfeita por um erro anterior"),
                            QStringLiteral("25P02"), QStringLiteral("COMMIT"));
    }
    // Even without an error, the server may answer COMMIT with a ROLLBACK tag; that case is turned
    // into an error too.
    const Result r = exec(QStringLiteral("COMMIT"));
    const char *tag = PQcmdStatus(r.handle());
    if (tag && std::strcmp(tag, "ROLLBACK") == 0)
        throw DatabaseError(QStringLiteral("A transação foi desfeita pelo servidor"),
                            QStringLiteral("40000"), QStringLiteral("COMMIT"));
}

// The flag is cleared first. After a lost session the connection is closed, inTransaction() is
// false, and nothing is sent.
void Connection::rollback()
{
    m_transactionLost = false;
    if (inTransaction())
        exec(QStringLiteral("ROLLBACK"));
}

} // namespace kavro
