// A list of 20 photos of 2 MB, as a photo tab or an attachment list holds them:
//   eager: the list fetches every photo (hex text, twice the size) and each read decodes it;
//   on demand: the list comes without the bytes; a read fetches one photo by key, in
//   binary form, once.
// Prints the median of 5 runs of: opening the list, opening it and showing one photo,
// opening it and showing all 20 (each read twice, as a repaint does), and the heap the
// open list holds. Needs the test cluster (source "$(scripts/db env-file)").
// One run on the shared 2-core build machine (ms; heap):
//                                       eager  on demand
//   open the list                      2160.5       15.3
//     heap of the open list             80.0M       0.0M
//   open and show one photo            2582.5      115.0
//   open and show all 20               5063.2      753.7
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Provider.h"
#include "data/Query.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <malloc.h>

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <vector>

using bench::Clock;
using bench::median;
using namespace kavro;

namespace {

size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct Photos
{
    Photos(Connection &c, bool onDemand) : query(&c), provider(&query)
    {
        query.setSql(QStringLiteral("SELECT ID, NOME, FOTO FROM bench_foto ORDER BY ID"));
        query.events.afterOpen = [](DataSet &ds) {
            ds.fieldByName(u"ID").setProviderFlags(ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere
                                                   | ProviderFlag::InKey);
        };
        provider.setUpdateTableName(QStringLiteral("BENCH_FOTO"));
        provider.setFetchBlobsOnDemand(onDemand);
        cds.setProvider(&provider);
    }
    Query query;
    Provider provider;
    ClientDataSet cds;
};

// Milliseconds of each run and bytes read; reads: rows whose photo is shown (twice each).
struct Figures
{
    double ms = 0;
    qint64 bytes = 0;
    size_t heap = 0;
};

Figures run(Connection &c, bool onDemand, int reads)
{
    std::vector<double> times;
    Figures f;
    for (int i = 0; i < 5; ++i) {
        const size_t before = heapInUse();
        const auto start = Clock::now();
        Photos photos(c, onDemand);
        photos.cds.open();
        f.bytes = 0;
        for (int row = 0; row < reads; ++row) {
            for (int again = 0; again < 2; ++again)
                f.bytes += photos.cds.valueAt(row, 2).toByteArray().size();
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        f.heap = heapInUse() - before;
    }
    f.ms = median(times);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::clusterAvailable())
        return 1;
    TestDatabase db;
    if (!bench::cloned(db))
        return 1;
    try {
        Connection &c = db.admin();
        c.exec(QStringLiteral("CREATE TABLE bench_foto (id numeric(15) PRIMARY KEY, nome varchar(60), foto bytea)"));
        // Random bytes, as a JPEG's are: nothing for the server to compress away.
        c.exec(QStringLiteral("INSERT INTO bench_foto SELECT g, 'FOTO ' || g, "
                              "(SELECT string_agg(uuid_send(gen_random_uuid()), '') FROM generate_series(1, 131072) "
                              " WHERE g > 0) FROM generate_series(1, 20) g"));
        std::printf("20 photos of 2 MB (median of 5 runs, ms; heap held by the open list)\n");
        std::printf("%-34s %10s %10s\n", "", "eager", "on demand");
        for (const auto &[label, reads] : std::vector<std::pair<const char *, int>>{
                 {"open the list", 0}, {"open and show one photo", 1}, {"open and show all 20", 20}}) {
            const Figures eager = run(c, false, reads);
            const Figures lazy = run(c, true, reads);
            if (eager.bytes != lazy.bytes) {
                std::fprintf(stderr, "the two ways read different bytes\n");
                return 1;
            }
            std::printf("%-34s %10.1f %10.1f\n", label, eager.ms, lazy.ms);
            if (reads == 0)
                std::printf("%-34s %9.1fM %9.1fM\n", "  heap of the open list", eager.heap / 1048576.0,
                            lazy.heap / 1048576.0);
        }
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
