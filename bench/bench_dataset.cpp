// Client data set against bare libpq, side by side in one run, over a table of 100,000
// rows × 80 columns made with generate_series (the asset list's width):
//   open: time and memory of ClientDataSet::open vs PQexecParams of the same SELECT;
//   locate: by the indexed key at 100,000 rows;
//   apply: 1,000 changed rows, round trips and time vs row-by-row statements.
// Needs the test cluster (source "$(scripts/db env-file)"); works on a database cloned for
// the run. Optional argument: number of rows (default 100000).
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Provider.h"
#include "data/Query.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <libpq-fe.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::Clock;
using bench::median;
using namespace kavro;

namespace {

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Uses glibc: malloc_trim first gives freed memory back, and the sum of bytes in use in arena
// chunks (uordblks) and in mmapped blocks (hblkhd) follows live allocations. The difference
// between two calls is the growth in between.
size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// 80 columns: key, 19 codes, 20 money values, 20 texts, 10 dates, 10 flags.
QString createTableSql(int rows)
{
    // The columns and the values are built in step, so the value at each position fills the column
    // at the same position: 1 + 19 + 20 + 20 + 10 + 10 gives 80.
    QStringList columns{QStringLiteral("id numeric(15) PRIMARY KEY")};
    QStringList values{QStringLiteral("g")};
    for (int i = 1; i <= 19; ++i) {
        columns << QStringLiteral("codigo_%1 numeric(15)").arg(i);
        // Codes are multiples of the row number taken modulo 100000; with g = 7 and i = 3 the
        // value is 21.
        values << QStringLiteral("g * %1 % 100000").arg(i);
    }
    for (int i = 1; i <= 20; ++i) {
        columns << QStringLiteral("valor_%1 numeric(15,2)").arg(i);
        // With g = 7 and i = 1 the value is round(7 / 7.0, 2) = 1.00.
        values << QStringLiteral("round((g * %1 % 1000000) / 7.0, 2)").arg(i);
    }
    for (int i = 1; i <= 20; ++i) {
        columns << QStringLiteral("texto_%1 varchar(60)").arg(i);
        // Texts repeat with a period of 9973 rows for each column.
        values << QStringLiteral("'DESCRIÇÃO ' || (g * %1 % 9973)").arg(i);
    }
    for (int i = 1; i <= 10; ++i) {
        columns << QStringLiteral("data_%1 timestamp(0)").arg(i);
        // Dates cycle over 1500 days, and each date column is shifted by its own number of hours.
        values << QStringLiteral("timestamp '2020-01-01' + (g % 1500) * interval '1 day' + interval '%1 hour'").arg(i);
    }
    for (int i = 1; i <= 10; ++i) {
        columns << QStringLiteral("flag_%1 numeric(1)").arg(i);
        // Flags alternate between 0 and 1 from row to row, and neighbouring columns are out of
        // phase.
        values << QStringLiteral("(g + %1) % 2").arg(i);
    }
    // The text holds three statements separated by ';', and main splits on that character, so no
    // generated piece may contain one. The two-argument arg fills %1 and %2 in one pass, then rows
    // fills %3.
    return QStringLiteral("CREATE TABLE bench_wide (%1);\n"
                          "INSERT INTO bench_wide SELECT %2 FROM generate_series(1, %3) g;\n"
                          "ANALYZE bench_wide")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
        .arg(rows);
}

// The same text goes to bare libpq and to the Query, so both sides fetch identical rows. ORDER BY
// id puts row index r at id r + 1.
const char *selectSql = "SELECT /*PRG# 9999*/ * FROM bench_wide ORDER BY id";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The row count is raised to at least 1000, so changed below is always 1000 and the stride
    // rows / changed is at least 1.
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;

    if (!bench::clusterAvailable())
        return 1;
    TestDatabase db;
    if (!bench::cloned(db))
        return 1;
    const QByteArray user = qgetenv("KAVRO_ADMIN_USER");
    Connection connection;
    connection.setDatabase(db.uri());
    connection.setUserName(QString::fromUtf8(user));

    try {
        std::printf("creating bench_wide: %d rows x 80 columns...\n", rows);
        for (const QString &statement : createTableSql(rows).split(u';'))
            connection.exec(statement);
        connection.exec(QStringLiteral("VACUUM bench_wide"));

        // Bare libpq uses Connection's own session, so both sides share the same server session
        // and cache.
        PGconn *bare = connection.handle();
        Query query(&connection);
        query.setSql(QString::fromLatin1(selectSql));
        // After each open, ID is flagged as update, where and key; every other field is flagged
        // for update only.
        query.events.afterOpen = [](DataSet &q) {
            for (Field *f : q.fields()) // the screens' SetFlagKey
                f->setProviderFlags(f->name() == u"ID"
                                        ? ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere | ProviderFlag::InKey
                                        : ProviderFlags(ProviderFlag::InUpdate));
        };
        Provider provider(&query);
        // The handler names the table that the provider writes changes to.
        provider.setTableNameHandler([] { return QStringLiteral("BENCH_WIDE"); });
        ClientDataSet cds;
        cds.setProvider(&provider);

        // Warm the server's cache and the provider's catalog look-up once.
        cds.open();
        // The warm-up open is closed again, so the first timed open does not find the set already
        // open.
        cds.close();

        // --- open ---------------------------------------------------------------------
        const int rounds = 5;
        std::vector<double> bareTimes, cdsTimes;
        size_t bareBytes = 0, cdsBytes = 0;
        for (int round = 0; round < rounds; ++round) {
            // For bare libpq only the PQexecParams call is timed. Its heap is measured while the
            // PGresult is still alive, before PQclear frees it.
            size_t before = heapInUse();
            auto t0 = Clock::now();
            PGresult *res = PQexecParams(bare, selectSql, 0, nullptr, nullptr, nullptr, nullptr, 0);
            auto t1 = Clock::now();
            if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != rows) {
                std::fprintf(stderr, "bare fetch failed: %s\n", PQerrorMessage(bare));
                return 1;
            }
            bareBytes = heapInUse() - before;
            PQclear(res);
            bareTimes.push_back(seconds(t0, t1));

            before = heapInUse();
            t0 = Clock::now();
            cds.open();
            t1 = Clock::now();
            // The data set's heap is measured with the set open, so the figure is what an open
            // list holds.
            cdsBytes = heapInUse() - before;
            if (cds.recordCount() != rows) {
                std::fprintf(stderr, "client data set has %d rows\n", cds.recordCount());
                return 1;
            }
            cdsTimes.push_back(seconds(t0, t1));
            // The last round leaves the set open, so the locate and apply sections work on the
            // rows just fetched.
            if (round + 1 < rounds)
                cds.close();
        }
        const double bareT = median(bareTimes), cdsT = median(cdsTimes);
        std::printf("\nopen %d rows x %d columns (median of %d)\n", rows, cds.fieldCount(), rounds);
        std::printf("  bare libpq PQexecParams   %8.1f ms   %7.1f MB\n", bareT * 1e3, bareBytes / 1048576.0);
        std::printf("  ClientDataSet::open       %8.1f ms   %7.1f MB\n", cdsT * 1e3, cdsBytes / 1048576.0);
        // A ratio above 1 means ClientDataSet is slower or larger than bare libpq.
        std::printf("  ratio                     %8.2f x    %7.2f x   (aims: <= 1.5 x time, <= 2 x memory)\n",
                    cdsT / bareT, double(cdsBytes) / double(bareBytes));

        // Reading every value once (what a full scan of a screen would cost).
        auto t0 = Clock::now();
        double sink = 0;
        // The column index is looked up once. The sum is printed, so the read loop has an effect
        // that is seen.
        const int valor = cds.fieldByName(u"VALOR_1").index();
        for (int r = 0; r < cds.recordCount(); ++r)
            sink += cds.valueAt(r, valor).toDouble();
        auto t1 = Clock::now();
        std::printf("  one column read over all rows: %.1f ms (checksum %.0f)\n", seconds(t0, t1) * 1e3, sink);

        // --- locate -------------------------------------------------------------------
        t0 = Clock::now();
        // The first locate by ID is timed alone, apart from the 2000 random locates that follow.
        cds.locate(QStringLiteral("ID"), rows / 2);
        t1 = Clock::now();
        const double firstLocate = seconds(t0, t1);
        std::vector<double> locates;
        auto *rng = QRandomGenerator::global();
        for (int i = 0; i < 2000; ++i) {
            // bounded(rows) yields 0 to rows - 1, so keys run from 1 to rows, and every key
            // exists.
            const int key = 1 + int(rng->bounded(rows));
            t0 = Clock::now();
            const bool found = cds.locate(QStringLiteral("ID"), key);
            t1 = Clock::now();
            // A locate counts only if it reports success and also leaves the current row on that
            // key.
            if (!found || cds.fieldByName(u"ID").asInteger() != key) {
                std::fprintf(stderr, "locate %d failed\n", key);
                return 1;
            }
            locates.push_back(seconds(t0, t1));
        }
        t0 = Clock::now();
        // The first locate by another column is timed; whether 4242 is found is not checked.
        cds.locate(QStringLiteral("CODIGO_7"), 4242);
        t1 = Clock::now();
        const double otherFirst = seconds(t0, t1);
        std::printf("\nlocate by ID at %d rows\n", rows);
        std::printf("  first (key index built while fetching) %8.4f ms\n", firstLocate * 1e3);
        std::printf("  first by another column (builds its index) %8.2f ms\n", otherFirst * 1e3);
        std::printf("  median of 2000 at random     %8.4f ms  (aim < 1 ms); slowest %.4f ms\n",
                    median(locates) * 1e3, *std::max_element(locates.begin(), locates.end()) * 1e3);

        // --- apply --------------------------------------------------------------------
        const int changed = std::min(1000, rows);
        auto changeRows = [&](double bump) {
            for (int i = 0; i < changed; ++i) {
                // Rows are edited at an even stride: at 100000 rows the stride is 100, so rows 0,
                // 100, ..., 99900 are changed.
                cds.setCurrentRow(i * (rows / changed));
                cds.edit();
                // The bump differs each round (1.25, 2.25, 3.25), so every round really changes
                // VALOR_2.
                cds.fieldByName(u"VALOR_2").setValue(cds.fieldByName(u"VALOR_2").asFloat() + bump);
                cds.fieldByName(u"TEXTO_3").setValue(QStringLiteral("ALTERADO %1").arg(i));
                cds.post();
            }
        };
        std::vector<double> applyTimes;
        int applyTrips = 0, applyStatements = 0;
        for (int round = 0; round < 3; ++round) {
            changeRows(1.25 + round);
            t0 = Clock::now();
            const int refused = cds.applyUpdates(-1);
            t1 = Clock::now();
            if (refused != 0) {
                std::fprintf(stderr, "apply refused %d rows\n", refused);
                return 1;
            }
            applyTimes.push_back(seconds(t0, t1));
            // The statistics of the last round are the ones reported.
            applyTrips = cds.lastApplyStats().roundTrips;
            applyStatements = cds.lastApplyStats().statements;
        }

        // Row by row: the same UPDATEs, one round trip each, inside one transaction.
        auto rowByRow = [&](bool savepoints, double value) {
            const quint64 trips = connection.roundTrips();
            const auto a = Clock::now();
            connection.beginTransaction();
            for (int i = 0; i < changed; ++i) {
                // Because row r holds id r + 1, row 300 (i = 3 with a stride of 100) is id 301,
                // the same rows that changeRows edited.
                const int id = 1 + i * (rows / changed);
                // With savepoints on, each row costs two more statements than the plain update.
                if (savepoints)
                    connection.exec(QStringLiteral("SAVEPOINT r"));
                connection.exec(QStringLiteral("UPDATE bench_wide SET valor_2 = :V, texto_3 = :T WHERE id = :ID"),
                                {{QStringLiteral("V"), value},
                                 {QStringLiteral("T"), QStringLiteral("LINHA %1").arg(i)},
                                 {QStringLiteral("ID"), id}});
                if (savepoints)
                    connection.exec(QStringLiteral("RELEASE SAVEPOINT r"));
            }
            connection.commit();
            // The round trips are counted as the difference of Connection's counter before and
            // after this call.
            return std::make_pair(seconds(a, Clock::now()), connection.roundTrips() - trips);
        };
        std::vector<double> plainTimes, savepointTimes;
        quint64 plainTrips = 0, savepointTrips = 0;
        for (int round = 0; round < 3; ++round) {
            // The two ways write different values (10.5 and 20.5 in round 0), so each update
            // changes the row.
            auto [tp, np] = rowByRow(false, 10.5 + round);
            auto [ts, ns] = rowByRow(true, 20.5 + round);
            plainTimes.push_back(tp);
            savepointTimes.push_back(ts);
            plainTrips = np;
            savepointTrips = ns;
        }
        std::printf("\napply %d changed rows (median of 3)\n", changed);
        std::printf("  ClientDataSet::applyUpdates (pipelined, savepoint per row) %8.1f ms  %5d round trips  %5d statements\n",
                    median(applyTimes) * 1e3, applyTrips, applyStatements);
        std::printf("  row by row, one transaction                                %8.1f ms  %5llu round trips\n",
                    median(plainTimes) * 1e3, static_cast<unsigned long long>(plainTrips));
        std::printf("  row by row with savepoints                                 %8.1f ms  %5llu round trips\n",
                    median(savepointTimes) * 1e3, static_cast<unsigned long long>(savepointTrips));
        // Below 1 means applyUpdates was faster than the row-by-row way it is compared with.
        std::printf("  ratio apply / row by row: %.2f x time; vs savepoints %.2f x\n",
                    median(applyTimes) / median(plainTimes), median(applyTimes) / median(savepointTimes));
    } catch (const DatabaseError &e) {
        // The failing statement is printed beside the message, so it is clear which step failed.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}
