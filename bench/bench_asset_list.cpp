// Opening the asset register (TF_Bem) on a demo database of benchmark size, for the company
// with the most assets: time from the show to a usable grid (every row fetched, the grid's
// model filled and painted) and the resident-memory high-water mark it adds, each beside a
// bare libpq fetch of the same statement with the same parameters in the same run. Then the
// statements that "Altera" (Main_CDS edit) and "Grava" (post) of one asset send, with the
// record screen not shown, and "Grava" as the user waits for it (from the post to the list
// refreshed and painted) beside the UPDATE and COMMIT of the same row alone, and beside a
// full re-read of the list ("Atualizar"). The row security policies' share of the fetch:
// the bare fetch with them and without them, in the same session. Between them, the
// server's plan of the list's statement (EXPLAIN ANALYZE, BUFFERS) in the list's own session.
//
// Needs the test cluster (source "$(scripts/db env-file)"). The database: a clone of
// $KAVRO_BENCH_DEMO_DB when that names a demo database already generated, otherwise a clone
// of the empty template into which the demo generator writes `size` assets (argument 1,
// default 200000, so that its biggest company holds 100,000 of them; a few minutes).
#include "assets/U_Bem.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/NamedParameters.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "module/DatabaseRoutines.h"
#include "module/Module.h"
#include "ui/DBGrid.h"
#include "ui/PromptService.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <libpq-fe.h>
#include <malloc.h>
#include <stdio.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::Clock;
using bench::median;
using namespace kavro;

namespace {

double ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Hands freed memory back to the system and resets the high-water mark to the present RSS,
// so the next reading of VmHWM is the peak of what follows. False when the kernel refuses.
bool resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

struct Sample
{
    double ms = 0;
    long peakKb = 0; // high-water mark above the RSS at the start
    int rows = 0;
};

// The bare fetch: the same text and parameters sent by PQexecParams, all rows, text results.
Sample bareFetch(PGconn *conn, const ParsedStatement &statement, const QString &company)
{
    std::vector<QByteArray> values;
    std::vector<Oid> types;
    for (const QString &name : statement.names) {
        if (name.compare(QLatin1String("CODIGO_EMPRESA"), Qt::CaseInsensitive) == 0) {
            values.push_back(company.toUtf8());
            types.push_back(1700); // numeric, as the data layer sends numbers
        } else {
            values.push_back(name.compare(QLatin1String("ATIVOS"), Qt::CaseInsensitive) == 0 ? "S" : "N");
            types.push_back(0);
        }
    }
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());

    resetPeak();
    const long rss0 = statusKb("VmRSS");
    const auto t0 = Clock::now();
    PGresult *res = PQexecParams(conn, statement.text.constData(), int(pointers.size()), types.data(),
                                 pointers.data(), nullptr, nullptr, 0);
    const auto t1 = Clock::now();
    Sample s;
    s.ms = ms(t0, t1);
    s.peakKb = statusKb("VmHWM") - rss0;
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "bare fetch: %s\n", PQresultErrorMessage(res));
        s.rows = -1;
    } else {
        s.rows = PQntuples(res);
    }
    PQclear(res);
    return s;
}

// The screen: from show() to every row in the client data set, the grid's model holding
// them and one paint of the grid.
Sample openScreen(int expectedRows, bool *ok)
{
    resetPeak();
    const long rss0 = statusKb("VmRSS");
    auto *form = new TF_Bem;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->resize(1000, 700);
    const auto t0 = Clock::now();
    form->show();
    auto usable = [&] {
        return form->Main_CDS->isActive() && form->Main_CDS->recordCount() == expectedRows
            && form->cxGrid1->model() && form->cxGrid1->model()->rowCount() == expectedRows;
    };
    QElapsedTimer guard;
    guard.start();
    while (!usable() && guard.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    form->cxGrid1->viewport()->repaint();
    const auto t1 = Clock::now();
    Sample s;
    s.ms = ms(t0, t1);
    s.peakKb = statusKb("VmHWM") - rss0;
    s.rows = form->Main_CDS->recordCount();
    *ok = usable();
    form->close();
    delete form;
    QApplication::processEvents();
    return s;
}

// Statements an action sends, read from libpq's protocol trace of the connection: every
// statement is one Parse message (one by one or pipelined), every wait for the server one
// Sync. The data layer's own counter (Connection::roundTrips) sees only the statements
// sent one by one, not those that fetches and applies pipeline. Lines are classified as
// they stream by; nothing of the (large) trace is kept.
struct TraceCounter
{
    quint64 statements = 0;
    quint64 roundTrips = 0;
    QByteArray head;

    void line()
    {
        const QList<QByteArray> parts = head.split('\t'); // direction, length, message
        if (parts.size() >= 3 && parts[0] == "F") {
            if (parts[2] == "Parse" || parts[2] == "Query")
                ++statements;
            if (parts[2] == "Sync" || parts[2] == "Query")
                ++roundTrips;
        }
        head.clear();
    }
    static ssize_t write(void *cookie, const char *data, size_t size)
    {
        auto *self = static_cast<TraceCounter *>(cookie);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n')
                self->line();
            else if (self->head.size() < 48)
                self->head.append(data[i]);
        }
        return ssize_t(size);
    }
};

struct Count
{
    quint64 statements = 0;
    quint64 roundTrips = 0;
    quint64 counterSees = 0; // Connection::roundTrips() over the same action
    double ms = 0;
};

Count countStatements(Connection &connection, const std::function<void()> &action)
{
    TraceCounter counter;
    cookie_io_functions_t io{};
    io.write = &TraceCounter::write;
    FILE *stream = fopencookie(&counter, "w", io);
    setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    PGconn *conn = connection.handle();
    PQtrace(conn, stream);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    Count c;
    const quint64 before = connection.roundTrips();
    try {
        action();
    } catch (...) {
        PQuntrace(conn);
        std::fclose(stream);
        throw;
    }
    c.counterSees = connection.roundTrips() - before;
    PQuntrace(conn);
    std::fclose(stream);
    if (!counter.head.isEmpty())
        counter.line();
    c.statements = counter.statements;
    c.roundTrips = counter.roundTrips;
    return c;
}

double timed(const std::function<void()> &action)
{
    const auto t0 = Clock::now();
    action();
    return ms(t0, Clock::now());
}

bool generateDemo(const TestDatabase &db, int size)
{
    QProcess psql;
    psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), TestDatabase::host(),
                QStringLiteral("-p"), TestDatabase::port(), QStringLiteral("-U"),
                qEnvironmentVariable("KAVRO_ADMIN_USER"), QStringLiteral("-d"), db.name(), QStringLiteral("-v"),
                QStringLiteral("size=%1").arg(size), QStringLiteral("-f"),
                QStringLiteral(KAVRO_SOURCE_DIR "/database/demo/demo.sql")});
    psql.closeWriteChannel();
    psql.setStandardOutputFile(QProcess::nullDevice());
    if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        std::fprintf(stderr, "demo generation failed\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
    QApplication app(argc, argv);
    const int size = argc > 1 ? std::max(30, std::atoi(argv[1])) : 200000;
    const int rounds = 3;

    if (!bench::clusterAvailable())
        return 1;
    const QString prepared = qEnvironmentVariable("KAVRO_BENCH_DEMO_DB");
    TestDatabase db(prepared);
    if (!bench::cloned(db))
        return 1;
    if (prepared.isEmpty()) {
        std::printf("generating the demo with %d assets ...\n", size);
        std::fflush(stdout);
        db.admin().close(); // the generator runs in its own session
        if (!generateDemo(db, size))
            return 1;
    }

    RecordingPromptService prompts; // no box may wait for a click
    QString company;
    int assets = 0;
    try {
        const Result r = db.adminExec(QStringLiteral(
            "SELECT codigo_empresa, count(*) FROM kavro_fis.bem GROUP BY codigo_empresa ORDER BY 2 DESC, 1 LIMIT 1"));
        if (r.rowCount() == 0) {
            std::fprintf(stderr, "the database holds no assets\n");
            return 1;
        }
        company = QString::number(r.value(0, 0).toLongLong());
        assets = r.value(0, 1).toInt();
        db.adminExec(QStringLiteral("ANALYZE"));
        module::ensureLoaded();
        module::dbSyncXE(db.settingsText(company).toUtf8().constData());
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    Connection &connection = MainConnection();
    const ParsedStatement statement = parseNamedParameters(TF_Bem::mainStatement());

    std::vector<double> bareMs, screenMs;
    long bareKb = 0, screenKb = 0;
    int rows = -1;
    const bool peakOk = resetPeak();
    for (int round = 0; round < rounds; ++round) {
        const Sample bare = bareFetch(connection.handle(), statement, company);
        if (bare.rows < 0)
            return 1;
        rows = bare.rows;
        bool ok = false;
        const Sample screen = openScreen(rows, &ok);
        if (!ok) {
            std::fprintf(stderr, "the list did not show the %d rows of the bare fetch (it holds %d)\n", rows,
                         screen.rows);
            for (const QString &t : prompts.texts())
                std::fprintf(stderr, "  message: %s\n", qPrintable(t));
            return 1;
        }
        bareMs.push_back(bare.ms);
        screenMs.push_back(screen.ms);
        bareKb = std::max(bareKb, bare.peakKb);
        screenKb = std::max(screenKb, screen.peakKb);
    }

    std::printf("asset register TF_Bem, company %s (%d assets; %d active rows listed), median of %d\n",
                qPrintable(company), assets, rows, rounds);
    std::printf("  show to usable grid (fetch, grid model, paint) %9.1f ms\n", median(screenMs));
    std::printf("  bare PQexecParams of the same statement        %9.1f ms\n", median(bareMs));
    std::printf("  ratio screen / bare fetch: %.2f x\n", median(screenMs) / median(bareMs));
    if (peakOk) {
        std::printf("  peak RSS added, screen                          %9.1f MB\n", screenKb / 1024.0);
        std::printf("  peak RSS added, bare PGresult                   %9.1f MB\n", bareKb / 1024.0);
        std::printf("  ratio screen / bare fetch: %.2f x\n", double(screenKb) / double(std::max(1L, bareKb)));
    } else {
        std::printf("  peak RSS: the kernel refused to reset the high-water mark; not measured\n");
    }

    // What row security costs the list: the same bare fetch in the same session, rounds
    // alternating between the policies on and off (switched off on this cloned database by
    // the administrator, table by table).
    {
        std::vector<QString> tables;
        try {
            const Result r = db.adminExec(QStringLiteral(
                "SELECT c.oid::regclass::text FROM pg_class c WHERE c.relrowsecurity ORDER BY 1"));
            for (int i = 0; i < r.rowCount(); ++i)
                tables.push_back(r.value(i, 0).toString());
        } catch (const DatabaseError &e) {
            std::fprintf(stderr, "row security tables: %s\n", qPrintable(e.message()));
            return 1;
        }
        auto switchPolicies = [&](bool on) {
            for (const QString &t : tables)
                db.adminExec(QStringLiteral("ALTER TABLE %1 %2 ROW LEVEL SECURITY")
                                 .arg(t, on ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
        };
        std::vector<double> withMs, withoutMs;
        int withRows = -1, withoutRows = -1;
        try {
            for (int round = 0; round < 2 * rounds + 1; ++round) {
                const bool on = round % 2 == 0;
                switchPolicies(on);
                const Sample s = bareFetch(connection.handle(), statement, company);
                if (s.rows < 0)
                    return 1;
                (on ? withMs : withoutMs).push_back(s.ms);
                (on ? withRows : withoutRows) = s.rows;
            }
            switchPolicies(true);
        } catch (const DatabaseError &e) {
            std::fprintf(stderr, "switching row security: %s\n", qPrintable(e.message()));
            return 1;
        }
        std::printf("\nrow security on the list's statement (%zu tables with policies), median of %zu/%zu\n",
                    tables.size(), withMs.size(), withoutMs.size());
        std::printf("  bare fetch with the policies    %9.1f ms (%d rows)\n", median(withMs), withRows);
        std::printf("  bare fetch without them         %9.1f ms (%d rows)\n", median(withoutMs), withoutRows);
        std::printf("  ratio with / without policies: %.3f x\n", median(withMs) / median(withoutMs));
    }

    // The server's side of the same fetch, as the list's own session runs it (login, role,
    // parameters): where the time goes, and whether the ORDER BY sort spills to disk.
    try {
        const Result plan = connection.exec(
            QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + TF_Bem::mainStatement(),
            {{QStringLiteral("CODIGO_EMPRESA"), QVariant(company.toDouble())},
             {QStringLiteral("ATIVOS"), QStringLiteral("S")},
             {QStringLiteral("BAIXADOS"), QStringLiteral("N")}});
        std::printf("\nserver plan of the list's statement\n");
        for (int i = 0; i < plan.rowCount(); ++i)
            std::printf("  %s\n", qPrintable(plan.value(i, 0).toString()));
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "EXPLAIN: %s\n", qPrintable(e.message()));
        return 1;
    }

    // "Altera" and "Grava" of the list's first asset, the record screen not shown.
    auto *form = new TF_Bem;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->show();
    QElapsedTimer guard;
    guard.start();
    while (!(form->Main_CDS->isActive() && form->Main_CDS->recordCount() == rows) && guard.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    try {
        ClientDataSet &cds = *form->Main_CDS;
        cds.first();
        const QVariant idBem = cds.value(u"ID_BEM");
        auto change = [&cds](const QString &mark) {
            cds.fieldByName(u"DESCRICAO").setValue(cds.fieldByName(u"DESCRICAO").asString().left(80) + mark);
        };
        // Timed without the trace, then counted with it: the same two steps on the same asset.
        const double alteraMs = timed([&] { cds.edit(); });
        change(QStringLiteral(" *"));
        const double gravaMs = timed([&] { cds.post(); });
        const bool back = cds.value(u"ID_BEM") == idBem;
        Count altera = countStatements(connection, [&] { cds.edit(); });
        change(QStringLiteral(" +"));
        Count grava = countStatements(connection, [&] { cds.post(); });
        std::printf("\none asset (ID_BEM %s), record screen not shown\n", qPrintable(idBem.toString()));
        std::printf("  Altera (Main_CDS edit): %3llu statements in %3llu round trips; %8.1f ms"
                    " (Connection::roundTrips sees %llu)\n",
                    static_cast<unsigned long long>(altera.statements),
                    static_cast<unsigned long long>(altera.roundTrips), alteraMs,
                    static_cast<unsigned long long>(altera.counterSees));
        std::printf("  Grava (Main_CDS post):  %3llu statements in %3llu round trips; %8.1f ms"
                    " (Connection::roundTrips sees %llu)%s\n",
                    static_cast<unsigned long long>(grava.statements),
                    static_cast<unsigned long long>(grava.roundTrips), gravaMs,
                    static_cast<unsigned long long>(grava.counterSees),
                    back ? "" : " (list not back on the asset)");
        for (const QString &t : prompts.texts())
            std::printf("  message: %s\n", qPrintable(t));

        // Rounds alternate the steps so that a cache or a checkpoint favours none.
        std::vector<double> saveMs, updateMs, refreshMs, rereadMs;
        const Params row{{QStringLiteral("ID_BEM"), idBem}};
        for (int round = 0; round < 7; ++round) {
            cds.edit();
            change(QStringLiteral(" %1").arg(round));
            saveMs.push_back(timed([&] {
                cds.post();
                QApplication::processEvents(); // the grid repaints: the list is usable
            }));
            updateMs.push_back(timed([&] {
                connection.beginTransaction();
                connection.exec(QStringLiteral("UPDATE KAVRO_FIS.BEM SET DESCRICAO = DESCRICAO WHERE ID_BEM = :ID_BEM"),
                                row);
                connection.commit();
            }));
            refreshMs.push_back(timed([&] {
                form->AtualizarAlterados();
                QApplication::processEvents();
            }));
            rereadMs.push_back(timed([&] {
                form->Atualizar();
                QApplication::processEvents();
            }));
        }
        std::printf("\nGrava of one asset in the list of %d rows, median of %zu\n", cds.recordCount(),
                    saveMs.size());
        std::printf("  Grava, post to refreshed and painted list    %9.1f ms%s\n", median(saveMs),
                    cds.value(u"ID_BEM") == idBem ? "" : " (list not back on the asset)");
        std::printf("  UPDATE + COMMIT of the same row              %9.1f ms\n", median(updateMs));
        std::printf("  ratio Grava / UPDATE + COMMIT: %.2f x\n", median(saveMs) / median(updateMs));
        std::printf("  list refresh after that UPDATE (row re-read) %9.1f ms\n", median(refreshMs));
        std::printf("  full re-read of the list (Atualizar)         %9.1f ms\n", median(rereadMs));
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "Altera/Grava: %s\n", qPrintable(e.message()));
        return 1;
    } catch (...) {
        std::fprintf(stderr, "Altera/Grava refused: %s\n", qPrintable(prompts.texts().join(QStringLiteral(" | "))));
        return 1;
    }
    delete form;
    module::libExit();
    return 0;
}
