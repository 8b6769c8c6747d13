// The equipment structure tree over a structure of `members` objects (argument 1, default
// 20000): the one statement that reads the whole structure, and the building of the tree's
// nodes from its rows, timed in the same run. Building the nodes should cost less than the
// fetch: each row finds its parent node through the key map, never by a scan of the nodes.
//
// Needs the test cluster (source "$(scripts/db env-file)"); works on a clone of the empty
// template.
#include "data/DatabaseError.h"
#include "equipment/EquipmentStructure.h"
#include "equipment/StructureTreeModel.h"

#include "BenchSupport.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

using bench::Clock;
using bench::median;
using kavro::DatabaseError;

namespace {

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One equipment at the top; object g (from 2 on) hangs under object (g - 2) / 8 + 1, so
// every member has up to eight subassemblies and the structure is six levels deep.
void createStructure(TestDatabase &db, int members)
{
    for (const char *fixture :
         {"INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA')",
          "INSERT INTO kavro_fis.categoria (id_categoria, descricao, calcular_depreciacao) VALUES (1, 'MAQUINAS', 1)",
          "INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA')",
          "INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) "
          "VALUES (1, 1, 1, 'MODELO')",
          "INSERT INTO kavro_man.modelo (sequencial_modelo, codigo_modelo, descricao, id_modelo_bem) "
          "VALUES (1, 1, 'MODELO', 1)"})
        db.adminExec(QString::fromLatin1(fixture));
    db.adminExec(QStringLiteral("INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria,"
                                "       id_marca_bem, id_modelo_bem, data_aquisicao, data_baixa, id_tipo_baixa_bem)"
                                "SELECT g, 1, g, 'BEM ' || g, 1, 1, 1, localtimestamp(0), NULL, NULL"
                                "  FROM generate_series(1, :N) g"),
                 {{QStringLiteral("N"), members}});
    // Parents before children, so each row's parent exists when its own check runs.
    db.adminExec(QStringLiteral("INSERT INTO kavro_man.objeto_industria (sequencial_objeto_industria,"
                                "       sequencial_objeto_pai, id_bem, empresa, descricao, sequencial_modelo)"
                                "SELECT g, CASE WHEN g > 1 THEN (g - 2) / 8 + 1 END, g, 1,"
                                "       'SUBCONJUNTO ' || g, 1"
                                "  FROM generate_series(1, :N) g ORDER BY g"),
                 {{QStringLiteral("N"), members}});
    db.adminExec(QStringLiteral("ANALYZE kavro_man.objeto_industria"));
    db.adminExec(QStringLiteral("ANALYZE kavro_fis.bem"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = 7;
    if (!bench::clusterAvailable())
        return 1;
    TestDatabase db;
    if (!bench::cloned(db))
        return 1;
    try {
        createStructure(db, members);
        EquipmentStructure structure(db.admin());
        StructureTreeModel model;
        QTreeView view; // attached as on the screen, so the model's signals reach a view
        view.setModel(&model);

        std::vector<double> climb, fetch, build;
        int nodes = 0;
        // The deepest member: the climb takes every step up to the top.
        const double deepest = members;
        for (int i = 0; i < rounds; ++i) {
            auto t0 = Clock::now();
            const double top = structure.topOf(deepest);
            climb.push_back(msSince(t0));

            t0 = Clock::now();
            const kavro::Result rows = structure.rows(top, false, {true, false});
            fetch.push_back(msSince(t0));

            t0 = Clock::now();
            model.build(rows, deepest);
            build.push_back(msSince(t0));
            nodes = rows.rowCount();
        }
        std::printf("structure tree of %d members, %d rows (median of %d)\n", members, nodes, rounds);
        std::printf("  climb to the top     %8.1f ms\n", median(climb));
        std::printf("  fetch (one statement)%8.1f ms\n", median(fetch));
        std::printf("  build the nodes      %8.1f ms   (%.2f of the fetch)\n", median(build),
                    median(build) / median(fetch));
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}
