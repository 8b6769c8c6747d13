// Memory of opening an equipment's attachment list of 20 files of 20 MB each, as the list
// statement reads them: with the bytes fetched with the list (eager) and left on the
// server until a file is viewed (on demand). Each way runs in a process of its own, so its
// peak resident set is its own; the figure is the peak after the list is open, beside the
// peak of the same process before it (connected, nothing read). Needs the test cluster
// (source "$(scripts/db env-file)").
// One run on the shared 2-core build machine (peak RSS, MB):
//                 before open    list open
//   eager                17.4        858.1
//   on demand            17.4         17.4
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Provider.h"
#include "data/Query.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

using namespace kavro;

namespace {

double peakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The child: opens the list one way and prints both peaks.
int openList(const QString &uri, bool onDemand)
{
    Connection c;
    c.setDatabase(uri);
    c.setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    c.exec(QStringLiteral("SELECT 1"));
    const double before = peakMegabytes();
    Query query(&c);
    query.setSql(QStringLiteral("SELECT ID_ANEXO, SEQUENCIAL_OBJETO_INDUSTRIA, DATA_CRIACAO, USUARIO_CRIACAO,"
                                " NOME_ARQUIVO, SUBSTR(NOME_ARQUIVO, 1, 45) DESCRICAO_NOME, OBSERVACAO, ARQUIVO"
                                "  FROM bench_anexo WHERE SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"));
    query.setParam(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"), 1);
    query.events.afterOpen = [](DataSet &ds) {
        ds.fieldByName(u"ID_ANEXO").setProviderFlags(ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere
                                                     | ProviderFlag::InKey);
    };
    Provider provider(&query);
    provider.setUpdateTableName(QStringLiteral("BENCH_ANEXO"));
    provider.setFetchBlobsOnDemand(onDemand);
    ClientDataSet list;
    list.setProvider(&provider);
    list.open();
    std::printf("%-12s %12.1f %12.1f   (%d rows)\n", onDemand ? "on demand" : "eager", before, peakMegabytes(),
                list.recordCount());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == u"--open")
            return openList(args[2], args[3] == u"demand");
        if (!bench::clusterAvailable())
            return 1;
        TestDatabase db;
        if (!bench::cloned(db))
            return 1;
        Connection &c = db.admin();
        c.exec(QStringLiteral("CREATE TABLE bench_anexo (id_anexo numeric(15) PRIMARY KEY,"
                              " sequencial_objeto_industria numeric(15), data_criacao timestamp(0),"
                              " usuario_criacao varchar(30), nome_arquivo varchar(255), observacao varchar(2000),"
                              " arquivo bytea)"));
        // 20 MB each: 16 bytes of a digest repeated, one row per statement so the server's
        // memory stays small.
        for (int i = 1; i <= 20; ++i)
            c.exec(QStringLiteral("INSERT INTO bench_anexo SELECT :i, 1, localtimestamp(0), session_user,"
                                  " 'desenho_' || :i || '.dwg', 'Desenho', decode(repeat(md5(:i::text), 1310720), 'hex')"),
                   {{QStringLiteral("i"), i}});
        std::printf("20 attachments of 20 MB, peak resident set (MB)\n%-12s %12s %12s\n", "", "before open",
                    "list open");
        std::fflush(stdout); // before the children write to the same output
        for (const char *mode : {"eager", "demand"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {QStringLiteral("--open"), db.uri(), QString::fromLatin1(mode)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "the %s run failed\n", mode);
                return 1;
            }
        }
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
