// Memory search of the lookup button's search dialog over 100,000 loaded rows: the time
// from a keystroke in the search text to the filtered grid painted, beside a plain loop
// (QString::contains of the same word over a QStringList of the same values) in the same
// run; and the cost of reading the searched column, which the dialog pays when its rows
// are loaded. Needs the test cluster (the KAVRO_* variables of scripts/db or
// scripts/test); runs offscreen on a database cloned for the run.
#include "components/C_PesquisaGlobal_kx.h"
#include "components/MemoryColumn.h"
#include "data/DatabaseError.h"
#include "ui/DBGrid.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using bench::Clock;
using bench::median;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of this thread: on a machine shared with other work the wall time of a
// keystroke also holds the waits for a processor.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void printFigures(const char *what, const std::vector<double> &v)
{
    std::printf("  %s: median %.2f ms, p90 %.2f ms, p99 %.2f ms\n", what, median(v), percentile(v, 0.90),
                percentile(v, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    // Enough keystrokes for a p99 that is not simply the slowest one.
    const int rounds = 10;

    if (!bench::clusterAvailable())
        return 1;
    TestDatabase db;
    if (!bench::cloned(db))
        return 1;
    try {
        db.adminExec(QStringLiteral("CREATE TABLE bench_cor (codigo numeric(9) PRIMARY KEY, nome varchar(60))"));
        db.adminExec(QStringLiteral("INSERT INTO bench_cor SELECT g, 'COR ' || upper(md5(g::text)) || ' ' || g "
                                    "FROM generate_series(1, :N) g"),
                     {{QStringLiteral("N"), rows}});
    } catch (const kavro::DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    // Each keystroke types one more character of words that narrow step by step.
    const QStringList words = {QStringLiteral("COR A1"), QStringLiteral("9F0E"), QStringLiteral("77 1")};
    std::vector<double> perKey, baseline, ratios; // ratios: per keystroke, search over baseline
    std::vector<double> perKeyCpu, baselineCpu;
    std::vector<double> columnReads, columnReadsCpu;
    int lastCount = -1;

    TF_PesquisaGlobal_kx dialog;
    dialog.qryPesquisa->setConnection(&db.admin());
    QTimer::singleShot(0, &dialog, [&] {
        QStringList names; // the baseline's copy of the same strings
        for (int r = 0; r < dialog.cdsPesquisa->recordCount(); ++r)
            names.append(dialog.cdsPesquisa->valueAt(r, 1).toString());
        for (int round = 0; round < rounds; ++round) {
            for (const QString &word : words) {
                dialog.Word_Search->clear();
                QApplication::processEvents();
                for (int n = 1; n <= word.size(); ++n) {
                    const QString typed = word.left(n);
                    const auto t0 = Clock::now();
                    const double c0 = threadMs();
                    dialog.Word_Search->setText(typed);
                    dialog.Grid->viewport()->repaint();
                    perKey.push_back(ms(Clock::now() - t0));
                    perKeyCpu.push_back(threadMs() - c0);
                    lastCount = dialog.cdsPesquisa->recordCount();

                    const auto b0 = Clock::now();
                    const double bc0 = threadMs();
                    const QString wanted = typed.trimmed();
                    int found = 0;
                    for (const QString &name : names)
                        found += name.contains(wanted) ? 1 : 0;
                    baseline.push_back(ms(Clock::now() - b0));
                    baselineCpu.push_back(threadMs() - bc0);
                    ratios.push_back(perKey.back() / std::max(baseline.back(), 1e-3));
                    if (found != lastCount)
                        std::fprintf(stderr, "mismatch for '%s': %d vs %d\n", qPrintable(typed), found, lastCount);
                }
            }
        }
        // After the keystrokes, so that the first one follows the opening directly.
        for (int read = 0; read < 5; ++read) {
            const auto c0 = Clock::now();
            const double cc0 = threadMs();
            const kavro::pesquisa::MemoryColumn column(*dialog.cdsPesquisa, 1);
            columnReads.push_back(ms(Clock::now() - c0));
            columnReadsCpu.push_back(threadMs() - cc0);
        }
        dialog.reject();
    });
    dialog.Open(QStringLiteral("SELECT C.CODIGO \"Código\", C.NOME \"Cor\" FROM bench_cor C ORDER BY C.CODIGO"),
                1, 2, 3, pgWordSearch, -1);

    std::printf("memory search over %d rows, %zu keystrokes (Contendo, Maiúsculas)\n", rows, perKey.size());
    printFigures("per keystroke, filter and grid repaint", perKey);
    std::printf("  first keystroke after opening: %.2f ms (processor %.2f ms)\n", perKey.front(), perKeyCpu.front());
    printFigures("baseline, QString::contains over a QStringList of the same values", baseline);
    std::printf("  ratio to the baseline: per keystroke median %.2f, p90 %.2f; of the p99s %.2f\n",
                median(ratios), percentile(ratios, 0.90), percentile(perKey, 0.99) / percentile(baseline, 0.99));
    std::printf("  processor time of this thread alone:\n");
    printFigures("  per keystroke", perKeyCpu);
    printFigures("  baseline", baselineCpu);
    std::printf("    ratio of the medians %.2f, of the p99s %.2f\n", median(perKeyCpu) / median(baselineCpu),
                percentile(perKeyCpu, 0.99) / percentile(baselineCpu, 0.99));
    std::printf("  reading the searched column (once, when the rows are loaded): median %.2f ms (processor %.2f ms)\n",
                median(columnReads), median(columnReadsCpu));
    return 0;
}
