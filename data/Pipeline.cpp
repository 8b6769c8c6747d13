/*
 * Runs a batch of parameterised statements through libpq's pipeline mode and turns each result
 * into an outcome. runPipeline enters pipeline mode, sends each command of [from, to) with
 * PQsendQueryParams and adds a single sync. It then reads one result group per command, then the
 * sync result, and leaves pipeline mode. connectionFailed is the shared exit when the connection
 * itself fails: it builds a DatabaseError from libpq's message and hands it to the Connection when
 * the link is broken. Otherwise it drains pending results so the connection leaves pipeline mode,
 * and it throws in both cases.
 */
#include "data/Pipeline.h"

#include "data/Connection.h"
#include "data/ParameterBinding.h"

#include <libpq-fe.h>

#include <utility>

namespace kavro {

namespace {

[[noreturn]] void connectionFailed(Connection &connection, const QString &what, bool hadTransaction)
{
    PGconn *conn = connection.handle();
    // 08006 is the SQLSTATE for a connection failure; what names the statement or step that was in
    // progress.
    DatabaseError error(DatabaseError::libpqText(PQerrorMessage(conn)), QStringLiteral("08006"), what);
    if (error.message().isEmpty())
        error = DatabaseError(QStringLiteral("Falha de comunicação com o banco de dados"),
                              QStringLiteral("08006"), what);
    if (PQstatus(conn) == CONNECTION_BAD) {
        connection.dropIfSessionLost(error, hadTransaction);
        throw error;
    }
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF) {
        // Drain what is left so the connection is usable again.
        for (int guard = 0; guard < 1000000; ++guard) {
            PGresult *r = PQgetResult(conn);
            if (!r) {
                if (PQexitPipelineMode(conn) == 1)
                    break;
                continue;
            }
            PQclear(r);
        }
    }
    throw error;
}

} // namespace

void bindParameter(PipelineCommand &command, const QVariant &v)
{
    WireParameter p = wireParameter(v);
    command.add(std::move(p.value), p.type, p.format);
}

std::vector<PipelineOutcome> runPipeline(Connection &connection,
                                         const std::vector<PipelineCommand> &commands,
                                         size_t from, size_t to)
{
    // There is one outcome per command, stored at i - from; an empty range returns before the
    // connection is touched.
    std::vector<PipelineOutcome> outcomes(to - from);
    if (from >= to)
        return outcomes;
    if (!connection.isOpen())
        connection.open();
    PGconn *conn = connection.handle();
    // This is read before anything is sent, so every failure path knows whether a transaction was
    // open before this pipeline began.
    const bool hadTransaction = connection.inTransaction();
    if (PQenterPipelineMode(conn) != 1)
        connectionFailed(connection, QStringLiteral("pipeline"), hadTransaction);

    std::vector<const char *> values;
    std::vector<int> lengths;
    for (size_t i = from; i < to; ++i) {
        const PipelineCommand &c = commands[i];
        const size_t n = c.values.size();
        // values and lengths are reused for each command; a NULL parameter keeps a null pointer
        // and length 0.
        values.assign(n, nullptr);
        lengths.assign(n, 0);
        for (size_t p = 0; p < n; ++p) {
            if (c.values[p]) {
                values[p] = c.values[p]->constData();
                lengths[p] = int(c.values[p]->size());
            }
        }
        // Result format 0 asks for every column as text; the types vector's storage is passed as
        // libpq's Oid array.
        if (PQsendQueryParams(conn, c.sql.constData(), int(n),
                              n ? reinterpret_cast<const Oid *>(c.types.data()) : nullptr,
                              n ? values.data() : nullptr, n ? lengths.data() : nullptr,
                              n ? c.formats.data() : nullptr, 0)
            != 1)
            connectionFailed(connection, QString::fromUtf8(c.sql), hadTransaction);
    }
    if (PQpipelineSync(conn) != 1)
        connectionFailed(connection, QStringLiteral("sync"), hadTransaction);

    for (size_t i = from; i < to; ++i) {
        PipelineOutcome &out = outcomes[i - from];
        PGresult *r = PQgetResult(conn);
        if (!r)
            connectionFailed(connection, QString::fromUtf8(commands[i].sql), hadTransaction);
        switch (PQresultStatus(r)) {
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK: {
            out.kind = PipelineOutcome::Ok;
            const char *tuples = PQcmdTuples(r);
            // PQcmdTuples gives the count as text and is empty for commands that report none: "3"
            // after an UPDATE of three rows, 0 for a BEGIN.
            out.affectedRows = tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
            if (PQresultStatus(r) == PGRES_TUPLES_OK)
                out.rows = Result(r);
            else
                PQclear(r);
            break;
        }
        // After a failure, the server answers each remaining command up to the sync with this
        // status.
        case PGRES_PIPELINE_ABORTED:
            out.kind = PipelineOutcome::Skipped;
            PQclear(r);
            break;
        default:
            out.kind = PipelineOutcome::Failed;
            out.error = DatabaseError::fromResult(r, PQerrorMessage(conn), QString::fromUtf8(commands[i].sql));
            PQclear(r);
            // A session the server ended answers nothing more: no row of it was refused.
            connection.dropIfSessionLost(out.error, hadTransaction);
            // Only a lost connection leaves the loop early; an ordinary failure is recorded and
            // reading continues, which keeps the results in step with the commands.
            if (out.error.connectionLost())
                throw out.error;
            break;
        }
        // Each command's results end with a null.
        while (PGresult *extra = PQgetResult(conn))
            PQclear(extra);
    }
    // The last item must be the sync's own result; anything else means the stream is out of step
    // and is handled as a connection failure.
    PGresult *sync = PQgetResult(conn);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || PQexitPipelineMode(conn) != 1)
        connectionFailed(connection, QStringLiteral("sync"), hadTransaction);
    return outcomes;
}

} // namespace kavro
