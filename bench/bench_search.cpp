// Memory search of the lookup button's search dialog over 100,000 loaded rows: the time
// from a keystroke in the search text to the filtered grid painted, beside a plain loop
// over the same strings in the same run. Needs the test cluster (the KAVRO_* variables of
// scripts/db or scripts/test); runs offscreen on a database cloned for the run.
#include "components/C_PesquisaGlobal_kx.h"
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
#include <vector>

using bench::Clock;
using bench::median;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;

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
    std::vector<double> perKey, baseline;
    int lastCount = -1;

    TF_PesquisaGlobal_kx dialog;
    dialog.qryPesquisa->setConnection(&db.admin());
    QTimer::singleShot(0, &dialog, [&] {
        QStringList names; // the baseline's copy of the same strings
        for (int r = 0; r < dialog.cdsPesquisa->recordCount(); ++r)
            names.append(dialog.cdsPesquisa->valueAt(r, 1).toString());
        for (int round = 0; round < 3; ++round) {
            for (const QString &word : words) {
                dialog.Word_Search->clear();
                QApplication::processEvents();
                for (int n = 1; n <= word.size(); ++n) {
                    const QString typed = word.left(n);
                    const auto t0 = Clock::now();
                    dialog.Word_Search->setText(typed);
                    dialog.Grid->viewport()->repaint();
                    perKey.push_back(ms(Clock::now() - t0));
                    lastCount = dialog.cdsPesquisa->recordCount();

                    const auto b0 = Clock::now();
                    int found = 0;
                    for (const QString &name : names)
                        found += name.contains(typed.trimmed()) ? 1 : 0;
                    baseline.push_back(ms(Clock::now() - b0));
                    if (found != lastCount)
                        std::fprintf(stderr, "mismatch for '%s': %d vs %d\n", qPrintable(typed), found, lastCount);
                }
            }
        }
        dialog.reject();
    });
    dialog.Open(QStringLiteral("SELECT C.CODIGO \"Código\", C.NOME \"Cor\" FROM bench_cor C ORDER BY C.CODIGO"),
                1, 2, 3, pgWordSearch, -1);

    std::printf("memory search over %d rows, %zu keystrokes (Contendo, Maiúsculas)\n", rows, perKey.size());
    std::printf("  per keystroke, filter and grid repaint: median %.2f ms, max %.2f ms\n", median(perKey),
                *std::max_element(perKey.begin(), perKey.end()));
    std::printf("  baseline, QString::contains over the same strings: median %.2f ms, max %.2f ms\n",
                median(baseline), *std::max_element(baseline.begin(), baseline.end()));
    return 0;
}
