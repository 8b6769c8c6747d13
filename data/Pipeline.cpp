#include "data/Pipeline.h"

#include "data/Connection.h"

#include <libpq-fe.h>

#include <QDateTime>

#include <charconv>

namespace kavro {

namespace {

[[noreturn]] void connectionFailed(PGconn *conn, const QString &what)
{
    DatabaseError error(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), QStringLiteral("08006"), what);
    if (error.message().isEmpty())
        error = DatabaseError(QStringLiteral("Falha de comunicação com o banco de dados"),
                              QStringLiteral("08006"), what);
    error.setConnectionLost(PQstatus(conn) == CONNECTION_BAD);
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF && PQstatus(conn) != CONNECTION_BAD) {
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
    const int typeId = v.metaType().id();
    unsigned oid = 0;
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        oid = pgtype::Numeric;
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        oid = pgtype::Timestamp;
        break;
    case QMetaType::QByteArray:
        oid = pgtype::Bytea;
        break;
    default:
        break;
    }
    if (!v.isValid() || v.isNull()) {
        command.add(std::nullopt, oid);
        return;
    }
    switch (typeId) {
    case QMetaType::Bool:
        command.add(QByteArray(v.toBool() ? "1" : "0"), oid);
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        command.add(QByteArray::number(v.toULongLong()), oid);
        return;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        command.add(QByteArray::number(v.toLongLong()), oid);
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.toDouble());
        command.add(QByteArray(buffer, r.ptr - buffer), oid);
        return;
    }
    case QMetaType::QDate:
        command.add(v.toDate().toString(Qt::ISODate).toLatin1(), oid);
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        command.add((dt.date().toString(Qt::ISODate) + u' ' + dt.time().toString(u"HH:mm:ss.zzz")).toLatin1(),
                    oid);
        return;
    }
    case QMetaType::QByteArray:
        command.add(v.toByteArray(), oid, 1);
        return;
    default: {
        const QString text = v.toString();
        if (text.isEmpty())
            command.add(std::nullopt, 0); // empty text is NULL
        else
            command.add(text.toUtf8(), 0);
        return;
    }
    }
}

std::vector<PipelineOutcome> runPipeline(Connection &connection,
                                         const std::vector<PipelineCommand> &commands,
                                         size_t from, size_t to)
{
    std::vector<PipelineOutcome> outcomes(to - from);
    if (from >= to)
        return outcomes;
    if (!connection.isOpen())
        connection.open();
    PGconn *conn = connection.handle();
    if (PQenterPipelineMode(conn) != 1)
        connectionFailed(conn, QStringLiteral("pipeline"));

    std::vector<const char *> values;
    std::vector<int> lengths;
    for (size_t i = from; i < to; ++i) {
        const PipelineCommand &c = commands[i];
        const size_t n = c.values.size();
        values.assign(n, nullptr);
        lengths.assign(n, 0);
        for (size_t p = 0; p < n; ++p) {
            if (c.values[p]) {
                values[p] = c.values[p]->constData();
                lengths[p] = int(c.values[p]->size());
            }
        }
        if (PQsendQueryParams(conn, c.sql.constData(), int(n),
                              n ? reinterpret_cast<const Oid *>(c.types.data()) : nullptr,
                              n ? values.data() : nullptr, n ? lengths.data() : nullptr,
                              n ? c.formats.data() : nullptr, 0)
            != 1)
            connectionFailed(conn, QString::fromUtf8(c.sql));
    }
    if (PQpipelineSync(conn) != 1)
        connectionFailed(conn, QStringLiteral("sync"));

    for (size_t i = from; i < to; ++i) {
        PipelineOutcome &out = outcomes[i - from];
        PGresult *r = PQgetResult(conn);
        if (!r)
            connectionFailed(conn, QString::fromUtf8(commands[i].sql));
        switch (PQresultStatus(r)) {
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK: {
            out.kind = PipelineOutcome::Ok;
            const char *tuples = PQcmdTuples(r);
            out.affectedRows = tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
            if (PQresultStatus(r) == PGRES_TUPLES_OK)
                out.rows = Result(r);
            else
                PQclear(r);
            break;
        }
        case PGRES_PIPELINE_ABORTED:
            out.kind = PipelineOutcome::Skipped;
            PQclear(r);
            break;
        default:
            out.kind = PipelineOutcome::Failed;
            out.error = DatabaseError::fromResult(r, PQerrorMessage(conn), QString::fromUtf8(commands[i].sql));
            PQclear(r);
            break;
        }
        // Each command's results end with a null.
        while (PGresult *extra = PQgetResult(conn))
            PQclear(extra);
    }
    PGresult *sync = PQgetResult(conn);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || PQexitPipelineMode(conn) != 1)
        connectionFailed(conn, QStringLiteral("sync"));
    return outcomes;
}

} // namespace kavro
