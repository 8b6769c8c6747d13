// The monthly depreciation run (kavro_fis.pkg_depreciacao_calcular) of the last closed month
// over `assets` assets (argument 1, default 100000), with a few months and then two years of
// ledger history, each beside a bare INSERT … SELECT of the same entries in the same run: the
// run should cost about as much as writing its entries, whatever the ledger already holds.
//
// Needs the test cluster (source "$(scripts/db env-file)"); works on a clone of the empty
// template. The history is written by plain inserts (one run per month, every asset in every
// month) and analysed, as a ledger that has settled; each measured step is rolled back.
#include "data/DatabaseError.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

using bench::Clock;
using bench::median;
using kavro::DatabaseError;

namespace {

double timedMs(const std::function<void()> &action)
{
    const auto t0 = Clock::now();
    action();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// CPU seconds the server process of the connection has used, or -1 when it cannot be read
// (a server on another machine): on a busy machine the wall clock also counts the waits
// for a core, the CPU time only the work.
double backendCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // fields after the command name, which is in parentheses and may hold blanks
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Assets activated two years and a few months before the measured month, at 10 % a year,
// so that none is used up within the history.
void createAssets(TestDatabase &db, int assets)
{
    for (const char *fixture :
         {"INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA')",
          "INSERT INTO kavro_fis.parametro_patrimonio (codigo_empresa, considera_depreciacao_acum) VALUES (1, 0)",
          "INSERT INTO kavro_fis.categoria (id_categoria, descricao, calcular_depreciacao) VALUES (1, 'MAQUINAS', 1)",
          "INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA')",
          "INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) "
          "VALUES (1, 1, 1, 'MODELO')"})
        db.adminExec(QString::fromLatin1(fixture));
    db.adminExec(QStringLiteral(
                     "INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, "
                     "       id_marca_bem, id_modelo_bem, data_aquisicao, data_ativacao, valor_base_depreciacao, "
                     "       taxa_depreciacao, depreciado) "
                     "SELECT g, 1, g, 'BEM ' || g, 1, 1, 1, m.inicio, m.inicio, 12000 + g % 1000, 10, 0 "
                     "  FROM generate_series(1, :N) g, "
                     "       (SELECT date_trunc('month', localtimestamp) - interval '30 months' AS inicio) m"),
                 {{QStringLiteral("N"), assets}});
}

// Months `from` .. `to` before the measured month, one run and one entry per asset each.
void addHistory(TestDatabase &db, int from, int to)
{
    db.adminExec(QStringLiteral(
                     "WITH execucao AS ("
                     "  INSERT INTO kavro_fis.historico_depreciacao (id_historico_depreciacao, mes_referencia) "
                     "  SELECT nextval('kavro_fis.sq_historico_depreciacao'), "
                     "         date_trunc('month', localtimestamp) - make_interval(months => 1 + g) "
                     "    FROM generate_series(:DE::integer, :ATE::integer) g "
                     "  RETURNING id_historico_depreciacao, mes_referencia) "
                     "INSERT INTO kavro_fis.conta_corrente_depreciacao "
                     "       (id_conta_corrente_depreciacao, id_bem, data_referencia, valor, id_historico_depreciacao) "
                     "SELECT nextval('kavro_fis.sq_conta_corrente_depreciacao'), b.id_bem, x.mes_referencia, "
                     "       round(b.valor_base_depreciacao * b.taxa_depreciacao / 1200, 2), x.id_historico_depreciacao "
                     "  FROM execucao x CROSS JOIN kavro_fis.bem b "
                     " ORDER BY x.mes_referencia, b.id_bem"),
                 {{QStringLiteral("DE"), from}, {QStringLiteral("ATE"), to}});
    db.adminExec(QStringLiteral("VACUUM ANALYZE"));
}

// What the run writes for the last closed month, written by the plainest statement.
const char *const bareInsert =
    "WITH execucao AS ("
    "  INSERT INTO kavro_fis.historico_depreciacao (id_historico_depreciacao, mes_referencia) "
    "  VALUES (nextval('kavro_fis.sq_historico_depreciacao'), date_trunc('month', localtimestamp) - interval '1 month') "
    "  RETURNING id_historico_depreciacao, mes_referencia) "
    "INSERT INTO kavro_fis.conta_corrente_depreciacao "
    "       (id_conta_corrente_depreciacao, id_bem, data_referencia, valor, id_historico_depreciacao) "
    "SELECT nextval('kavro_fis.sq_conta_corrente_depreciacao'), b.id_bem, x.mes_referencia, "
    "       round(b.valor_base_depreciacao * b.taxa_depreciacao / 1200, 2), x.id_historico_depreciacao "
    "  FROM execucao x CROSS JOIN kavro_fis.bem b";

const char *const monthlyRun =
    "CALL kavro_fis.pkg_depreciacao_calcular(date_trunc('month', localtimestamp) - interval '1 month')";

struct Figures
{
    qint64 ledgerRows = 0;
    double runMs = 0;
    double bareMs = 0;
    double runCpuMs = -1;
    double bareCpuMs = -1;
};

// The month's entries, as count and sum, so the two ways can be seen to write the same.
QString entriesOfTheMonth(TestDatabase &db)
{
    return db.adminExec(QStringLiteral(
                            "SELECT count(*) || ' / ' || sum(valor) FROM kavro_fis.conta_corrente_depreciacao "
                            " WHERE data_referencia = date_trunc('month', localtimestamp) - interval '1 month'"))
        .stringAt(0, 0);
}

Figures measure(TestDatabase &db, int rounds)
{
    Figures f;
    f.ledgerRows = db.adminExec(QStringLiteral("SELECT count(*) FROM kavro_fis.conta_corrente_depreciacao")).int64At(0, 0);
    const qint64 backend = db.adminExec(QStringLiteral("SELECT pg_backend_pid()")).int64At(0, 0);
    std::vector<double> run, bare, runCpu, bareCpu;
    QString runEntries, bareEntries;
    // Alternating, each step rolled back and its dead rows vacuumed, so neither way meets
    // the other's leftovers.
    for (int round = 0; round < rounds; ++round) {
        for (bool isRun : {true, false}) {
            db.admin().beginTransaction();
            const double cpu0 = backendCpuSeconds(backend);
            const double ms = timedMs([&] { db.adminExec(QString::fromLatin1(isRun ? monthlyRun : bareInsert)); });
            const double cpu1 = backendCpuSeconds(backend);
            (isRun ? run : bare).push_back(ms);
            (isRun ? runCpu : bareCpu).push_back(cpu0 < 0 ? -1 : (cpu1 - cpu0) * 1000);
            (isRun ? runEntries : bareEntries) = entriesOfTheMonth(db);
            db.admin().rollback();
            db.adminExec(QStringLiteral("VACUUM kavro_fis.conta_corrente_depreciacao, "
                                        "kavro_fis.conta_corrente_depreciacao_total, kavro_fis.historico_depreciacao, "
                                        "kavro_fis.bem"));
        }
    }
    if (runEntries != bareEntries)
        std::fprintf(stderr, "the run wrote %s, the bare insert %s\n", qPrintable(runEntries), qPrintable(bareEntries));
    f.runMs = median(run);
    f.bareMs = median(bare);
    f.runCpuMs = median(runCpu);
    f.bareCpuMs = median(bareCpu);
    return f;
}

void print(const char *history, const Figures &f)
{
    std::printf("  %-10s %8lld ledger rows: run %7.0f ms, bare INSERT … SELECT %7.0f ms, ratio %.2f\n", history,
                static_cast<long long>(f.ledgerRows), f.runMs, f.bareMs, f.runMs / f.bareMs);
    if (f.runCpuMs >= 0)
        std::printf("  %-10s %8s server CPU: run %7.0f ms, bare INSERT … SELECT %7.0f ms, ratio %.2f\n", "", "",
                    f.runCpuMs, f.bareCpuMs, f.runCpuMs / f.bareCpuMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int assets = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int fewMonths = 3;
    const int twoYears = 24;
    // alternating rounds on a shared machine: the median of five keeps one slow round out
    const int rounds = 5;

    if (!bench::clusterAvailable())
        return 1;
    TestDatabase db;
    if (!bench::cloned(db))
        return 1;
    try {
        std::printf("monthly depreciation run of %d assets (median of %d)\n", assets, rounds);
        std::printf("baseline: a bare INSERT … SELECT of the same %d entries (the month's amount of every asset "
                    "through the ledger's keys, foreign keys and total triggers, without the run's rules); "
                    "ratio = run ÷ baseline\n",
                    assets);
        std::fflush(stdout);
        createAssets(db, assets);
        addHistory(db, 1, fewMonths);
        print("3 months", measure(db, rounds));
        addHistory(db, fewMonths + 1, twoYears);
        print("24 months", measure(db, rounds));
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}
