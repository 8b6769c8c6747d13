#pragma once

#include "data/DatabaseError.h"
#include "data/Result.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace kavro {

class Connection;

// One statement of a pipeline, with "$n" parameters already in wire form.
struct PipelineCommand
{
    QByteArray sql;
    std::vector<std::optional<QByteArray>> values; // nullopt: NULL
    std::vector<unsigned> types;                   // 0: the server infers the type
    std::vector<int> formats;                      // 1: binary (bytea)

    void add(std::optional<QByteArray> value, unsigned type = 0, int format = 0)
    {
        values.push_back(std::move(value));
        types.push_back(type);
        formats.push_back(format);
    }
};

// Adds a statement parameter in the wire form Connection sends it in (see wireParameter).
void bindParameter(PipelineCommand &command, const QVariant &value);

struct PipelineOutcome
{
    enum Kind { Ok, Failed, Skipped } kind = Skipped; // Skipped: an earlier failure aborted it
    qint64 affectedRows = 0;
    Result rows; // a query's rows
    DatabaseError error;
};

// Sends commands [from, to) in one libpq pipeline closed by one sync: one round trip. After
// a failure the server skips the rest up to the sync (their outcome is Skipped). Throws
// DatabaseError when the connection itself fails.
std::vector<PipelineOutcome> runPipeline(Connection &connection,
                                         const std::vector<PipelineCommand> &commands,
                                         size_t from, size_t to);

} // namespace kavro
