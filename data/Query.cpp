/*
 * Implements a read-only data set over one SQL statement with named parameters, plus the streaming
 * fetch a client data set uses. open runs the statement in a single call and keeps the whole
 * Result. fetch instead hands rows on in batches through callbacks, and for a plain query it uses
 * a server cursor opened within one pipeline. isPlainQuery and withoutTrailingSemicolon prepare
 * the text for that cursor form. Parameters are matched by name without regard to case, and
 * setFieldValue throws in every case.
 */
#include "data/Query.h"

#include "data/DatabaseError.h"
#include "data/NamedParameters.h"
#include "data/Pipeline.h"

namespace kavro {

bool isPlainQuery(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // Blanks, opening parentheses and comments are skipped first, so "(SELECT …)" and "--
        // note" followed by WITH … both count as plain queries.
        if (c.isSpace() || c == u'(') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && sql[j].isLetter())
        ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    // Only these four leading words make a statement a query for the cursor path; anything else,
    // such as INSERT … RETURNING, is run whole.
    for (const char *keyword : {"select", "with", "values", "table"}) {
        if (word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString withoutTrailingSemicolon(const QString &sql)
{
    QString text = sql;
    // Blanks and semicolons are chopped from the end in any mix, so "SELECT 1 ;  " becomes "SELECT
    // 1" and can follow DECLARE … CURSOR FOR.
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
        text.chop(1);
    return text;
}

Query::Query(Connection *connection, QObject *parent) : DataSet(parent), m_connection(connection) {}

Query::~Query() = default;

void Query::setSql(const QString &sql)
{
    // The same text keeps the data set open; any other text closes it first, so the rows held
    // always belong to the current SQL.
    if (sql == m_sql)
        return;
    close();
    m_sql = sql;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    for (Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    // A new name is appended with the case it was given in.
    m_params.push_back({name, value});
}

QVariant Query::param(const QString &name) const
{
    for (const Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return {};
}

bool Query::hasParam(const QString &name) const
{
    for (const Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Query::prepareFields(const Result &result)
{
    // Every column starts out in-update and in-where; an after-open handler may change those
    // flags.
    buildFields(result.columns(), ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere);
}

void Query::open()
{
    if (isActive())
        return;
    if (!m_connection)
        throw DatabaseError(QStringLiteral("%1: consulta sem conexão").arg(objectName()));
    fire(events.beforeOpen);
    // The statement runs before aboutToReset, so a failing exec throws before any reset signal is
    // emitted.
    Result result = m_connection->exec(m_sql, m_params);
    emit aboutToReset();
    m_result = std::move(result);
    prepareFields(m_result);
    // The cursor goes to the first row, or to -1 with the end flag set when there are no rows.
    setCursor(m_result.rowCount() > 0 ? 0 : -1, m_result.rowCount() == 0, true);
    setState(DataSetState::Browse);
    emit reset();
    try {
        // An exception from the after-open handler closes the data set again before it propagates.
        fire(events.afterOpen);
    } catch (...) {
        close();
        throw;
    }
}

void Query::close()
{
    if (!isActive())
        return;
    fire(events.beforeClose);
    emit aboutToReset();
    m_result = Result();
    setCursor(-1, true, true);
    setState(DataSetState::Inactive);
    emit reset();
    fire(events.afterClose);
}

Result Query::exec()
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("%1: consulta sem conexão").arg(objectName()));
    return m_connection->exec(m_sql, m_params);
}

void Query::fetch(const QString &statement, int batchSize,
                  const std::function<void(const Result &)> &prepared,
                  const std::function<void(const Result &)> &described,
                  const std::function<void(const Result &)> &batch)
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("%1: consulta sem conexão").arg(objectName()));
    // A fetch always starts from an inactive data set; its rows go to the callbacks and are not
    // kept in m_result.
    close();
    fire(events.beforeOpen);

    // Fields exist and the after-open event has run before the first row is handed on.
    auto opened = [&](const Result &first) {
        prepareFields(first);
        if (prepared)
            prepared(first);
        setState(DataSetState::Browse);
        fire(events.afterOpen);
        described(first);
    };
    auto finish = [&] {
        setCursor(-1, true, true);
        setState(DataSetState::Inactive); // fields stay, with the flags the event set
    };

    // A statement that is not a plain query runs in one exec and is handed on as a single batch.
    if (!isPlainQuery(statement)) {
        const Result all = m_connection->exec(statement, m_params);
        try {
            opened(all);
            batch(all);
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return;
    }

    Connection &c = *m_connection;
    // With no transaction open, the fetch begins its own and ends it; inside the caller's
    // transaction it closes only its cursor.
    const bool ownTransaction = !c.inTransaction();
    // Unique on the connection, also when an event handler opens another query meanwhile.
    static quint64 serial = 0;
    // The third fetch in the process, for example, uses the cursor kavro_fetch_3.
    const QString cursor = QStringLiteral("kavro_fetch_%1").arg(++serial);
    const QString fetchSql = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(batchSize).arg(cursor);

    // Transaction, cursor and first batch go in one round trip.
    const ParsedStatement parsed = parseNamedParameters(
        QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(cursor) + withoutTrailingSemicolon(statement));
    PipelineCommand declare;
    declare.sql = parsed.text;
    // With no named placeholders, every parameter is bound in order, which suits text already
    // written with $1, $2 ….
    if (parsed.names.isEmpty()) {
        for (const Param &p : m_params)
            bindParameter(declare, p.value);
    } else {
        for (const QString &name : parsed.names) {
            const Param *found = nullptr;
            for (const Param &p : m_params) {
                if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                    found = &p;
                    break;
                }
            }
            // The missing name is reported with SQLSTATE 07002 before anything is sent to the
            // server.
            if (!found)
                throw DatabaseError(QStringLiteral("Parâmetro :%1 sem valor").arg(name),
                                    QStringLiteral("07002"), statement);
            bindParameter(declare, found->value);
        }
    }
    std::vector<PipelineCommand> start;
    if (ownTransaction) {
        PipelineCommand begin, setting;
        begin.sql = "BEGIN ISOLATION LEVEL READ COMMITTED";
        // A cursor would otherwise be planned for its first rows; we read them all.
        setting.sql = "SET LOCAL cursor_tuple_fraction = 1";
        start.push_back(std::move(begin));
        start.push_back(std::move(setting));
    }
    start.push_back(std::move(declare));
    PipelineCommand firstFetch;
    firstFetch.sql = fetchSql.toUtf8();
    start.push_back(std::move(firstFetch));

    bool cursorOpen = false;
    try {
        // The last command is the first FETCH, so begun.back().rows holds the first batch; a
        // failed step is rethrown carrying the caller's statement rather than the DECLARE text.
        const std::vector<PipelineOutcome> begun = runPipeline(c, start, 0, start.size());
        for (const PipelineOutcome &o : begun) {
            if (o.kind == PipelineOutcome::Failed) {
                DatabaseError error = o.error;
                error.setStatement(statement);
                throw error;
            }
        }
        // From here the cursor exists on the server, and an error must close it or roll it back.
        cursorOpen = true;
        Result part = begun.back().rows;
        opened(part);
        for (;;) {
            if (part.rowCount() > 0)
                batch(part);
            // A batch shorter than batchSize is the last. With batchSize 500 and 1000 rows, the
            // batches are 500, 500 and an empty one that is not passed on, which is two FETCH
            // round trips after the pipeline.
            if (part.rowCount() < batchSize)
                break;
            part = c.exec(fetchSql);
        }
        if (ownTransaction) {
            c.commit(); // closes the cursor as well
        } else {
            // cursorOpen is cleared first, so a failing CLOSE is not sent again by the handler
            // below.
            cursorOpen = false;
            c.exec(QStringLiteral("CLOSE %1").arg(cursor));
        }
    } catch (...) {
        try {
            // Rolling back the fetch's own transaction drops the cursor too; in the caller's
            // transaction the cursor is closed only while the connection still reports a
            // transaction.
            if (ownTransaction)
                c.rollback();
            else if (cursorOpen && c.inTransaction())
                c.exec(QStringLiteral("CLOSE %1").arg(cursor));
        } catch (const DatabaseError &) {
            // The first error is the one to report.
        }
        // finish runs on both paths, leaving the data set inactive with its fields kept.
        finish();
        throw;
    }
    finish();
}

QVariant Query::valueAt(int row, int field) const
{
    return resultValue(m_result, row, field);
}

void Query::setFieldValue(int, const QVariant &)
{
    // Always throws, since a query's rows come only from the server and are never edited.
    throw DatabaseError(QStringLiteral("%1: uma consulta não pode ser modificada").arg(objectName()));
}

} // namespace kavro
