// One-row statement through Connection against the same statement through bare libpq,
// side by side in one run. Needs the test cluster (the KAVRO_* variables of scripts/db
// or scripts/test); works on a database cloned for the run.
#include "data/Connection.h"
#include "data/DatabaseError.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <libpq-fe.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::Clock;
using bench::median;

namespace {

// The two texts must stay the same statement: libpq takes the parameter by position as $1, while
// Connection takes it by name as :id, so each side runs the query in the form it expects.
const char *const sql = "select id_config, ativar_bem_aquisicao from kavro.config_kavro where id_config = $1";
const char *const namedSql = "select id_config, ativar_bem_aquisicao from kavro.config_kavro where id_config = :id";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = 21;
    // The optional argument sets the statements per round and is raised to at least 10, so "3" or
    // a non-number (which atoi reads as 0) gives 10; without it each round runs 500.
    const int perRound = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;

    if (!bench::clusterAvailable())
        return 1;
    TestDatabase db;
    if (!bench::cloned(db))
        return 1;
    const QByteArray user = qgetenv("KAVRO_ADMIN_USER");

    kavro::Connection connection;
    connection.setDatabase(db.uri());
    connection.setUserName(QString::fromUtf8(user));

    const QByteArray dbname = db.name().toUtf8(), host = TestDatabase::host().toUtf8(),
                     port = TestDatabase::port().toUtf8();
    // The keys and values are parallel arrays, each ended by nullptr; expand_dbname 0 makes libpq
    // take the dbname value as a plain name. The result is a second session beside the one
    // Connection opens.
    const char *keys[] = {"host", "port", "dbname", "user", "client_encoding", nullptr};
    const char *values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(), "UTF8", nullptr};
    PGconn *bare = PQconnectdbParams(keys, values, 0);
    if (PQstatus(bare) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(bare));
        return 1;
    }

    long long checksum = 0;
    auto runBare = [&] {
        const Oid types[] = {1700};
        const char *params[] = {"1"};
        // The single parameter is sent as text with its type given, and the final 0 asks for text
        // results, which the next lines parse with atoll.
        PGresult *r = PQexecParams(bare, sql, 1, types, params, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
            std::fprintf(stderr, "%s", PQerrorMessage(bare));
            std::exit(1);
        }
        // The checksum uses every result, so the work cannot be dropped; the exit code at the end
        // depends on it.
        checksum += std::atoll(PQgetvalue(r, 0, 0)) + std::atoll(PQgetvalue(r, 0, 1));
        PQclear(r);
    };
    auto runConnection = [&] {
        const kavro::Result r = connection.exec(QString::fromLatin1(namedSql), {{QStringLiteral("id"), 1}});
        checksum += r.int64At(0, 0) + r.int64At(0, 1);
    };
    try {
        // Both sides run in turn during warm-up, so neither one pays alone for the first plan or a
        // cold cache.
        for (int i = 0; i < 200; ++i) { // warm both sessions and the server's plan cache
            runBare();
            runConnection();
        }
        std::vector<double> bareTimes, ourTimes;
        for (int round = 0; round < rounds; ++round) {
            // Alternate which goes first so drift in the machine's load hits both alike.
            for (int side = 0; side < 2; ++side) {
                // Round 0 runs bare then ours, round 1 ours then bare, and so on; each side gets
                // one sample per round.
                const bool ours = (round + side) % 2 == 1;
                const auto start = Clock::now();
                for (int i = 0; i < perRound; ++i)
                    ours ? runConnection() : runBare();
                // The time for a round is divided by perRound: 500 statements in 40 ms give 80 us
                // per statement.
                const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / perRound;
                (ours ? ourTimes : bareTimes).push_back(us);
            }
        }
        const double b = median(bareTimes), o = median(ourTimes);
        std::printf("one-row statement, %d rounds of %d (median per statement)\n", rounds, perRound);
        std::printf("  bare libpq   %8.2f us\n", b);
        std::printf("  Connection   %8.2f us\n", o);
        std::printf("  ratio        %8.3f  (aim <= 1.10)\n", o / b);
        std::printf("  round trips through Connection: %llu\n",
                    static_cast<unsigned long long>(connection.roundTrips()));
    } catch (const kavro::DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    PQfinish(bare);
    // A checksum that is not positive means the reads returned nothing useful, so the run exits
    // with 1.
    return checksum > 0 ? 0 : 1;
}
