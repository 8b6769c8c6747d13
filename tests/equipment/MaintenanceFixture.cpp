/*
 * Seeds the maintenance module's reference rows with fixed keys and creates an asset with an
 * equipment row of type 1. It can then give that equipment one row in each of its lists and count
 * one table's rows for it. fillEveryList refers to keys that only seedMaintenanceData inserts:
 * tool 1, lubricant 1 at point 1, classification type 1, process 1, characteristic 1, check item 1
 * and material 502. So the seed has to run on the database before any list is filled.
 */
#include "MaintenanceFixture.h"

#include "AssetsFixture.h"

namespace maintenance_fixture {

void seedMaintenanceData(TestDatabase &db)
{
    // The order follows the references. Characteristics and check items name types 1 and 2 and the
    // general rows inserted before them. The lubricant names material 501, and the process
    // parameter names parameter type 1 and process 1, all of which come earlier.
    static const char *const statements[] = {
        "INSERT INTO kavro_man.tipo (sequencial_tipo, codigo_tipo, descricao) VALUES (1, 10, 'TORNO'), (2, 20, 'PRENSA')",
        "INSERT INTO kavro_man.caracteristica_geral (id_caracteristica_geral, codigo_caracteristica_geral, descricao)"
        " VALUES (1, 1, 'POTENCIA'), (2, 2, 'ROTACAO'), (3, 3, 'FORCA')",
        "INSERT INTO kavro_man.caracteristica (sequencial_caracteristica, sequencial_tipo, id_caracteristica_geral,"
        " unidade_medida) VALUES (1, 1, 1, 'CV'), (2, 1, 2, 'RPM'), (3, 2, 3, 'TON')",
        "INSERT INTO kavro_man.verificacao_geral (sequencial_verificacao_geral, codigo_verificacao, descricao)"
        " VALUES (1, 1, 'NIVEL DE OLEO'), (2, 2, 'RUIDO'), (3, 3, 'VAZAMENTO')",
        "INSERT INTO kavro_man.verificacao (sequencial_verificacao, sequencial_tipo, sequencial_verificacao_geral)"
        " VALUES (1, 1, 1), (2, 1, 2), (3, 2, 3)",
        "INSERT INTO kavro_man.ferramenta (sequencial_ferramenta, codigo_ferramenta, descricao)"
        " VALUES (1, 101, 'CHAVE DE BOCA'), (2, 102, 'TORQUIMETRO')",
        "INSERT INTO kavro_man.tipo_classificacao (sequencial_tipo_classificacao, codigo_tipo_classificacao, descricao)"
        " VALUES (1, 801, 'CRITICO'), (2, 802, 'AUXILIAR')",
        "INSERT INTO kavro_mat.material (codigo_material, nome) VALUES (501, 'OLEO HIDRAULICO'), (502, 'ROLAMENTO')",
        "INSERT INTO kavro_man.lubrificante (sequencial_lubrificante, codigo_lubrificante, codigo_material)"
        " VALUES (1, 601, 501)",
        "INSERT INTO kavro_man.ponto_lubrificacao (sequencial_ponto_lubrificacao, codigo_ponto_lubrificacao, descricao)"
        " VALUES (1, 701, 'MANCAL')",
        "INSERT INTO kavro_man.tipo_parametro (sequencial_tipo_parametro, codigo_tipo_parametro, descricao)"
        " VALUES (1, 951, 'PRESSAO')",
        "INSERT INTO kavro_man.processo (sequencial_processo, codigo_processo, descricao) VALUES (1, 901, 'PRENSAGEM')",
        "INSERT INTO kavro_man.parametro_processo (sequencial_parametro_processo, numero_parametro_processo, descricao,"
        " sequencial_tipo_parametro, sequencial_processo) VALUES (1, 31, 'PRESSAO DE TRABALHO', 1, 1)",
    };
    // Each statement runs on its own through adminExec, with no parameters to bind.
    for (const char *sql : statements)
        db.adminExec(QString::fromUtf8(sql));
}

double insertEquipment(TestDatabase &db, double *idBem)
{
    *idBem = assets_fixture::insertAsset(db);
    return db
        .adminExec(QStringLiteral("INSERT INTO kavro_man.objeto_industria (sequencial_objeto_industria, id_bem, empresa,"
                                  " descricao, sequencial_tipo)"
                                  " VALUES (nextval('kavro_man.sq_objeto_industria'), :id, 1, 'EQUIPAMENTO', 1)"
                                  " RETURNING sequencial_objeto_industria"),
                   {{QStringLiteral("id"), *idBem}})
        .value(0, 0)
        .toDouble();
}

void fillEveryList(TestDatabase &db, double equipment)
{
    // The inserts that list no columns depend on each table's column order: key, equipment, then
    // the reference row. Characteristic 1 also gets the value '10', and the component gets
    // material 502 with quantity 4. The preventive row has type 'P' and period 30.
    static const char *const statements[] = {
        "INSERT INTO kavro_man.ferramenta_objeto VALUES (nextval('kavro_man.sq_ferramenta_objeto'), :e, 1)",
        "INSERT INTO kavro_man.lubrificante_objeto (sequencial_lubrificante_objeto, sequencial_objeto_industria,"
        " sequencial_lubrificante, sequencial_ponto_lubrificacao, quantidade)"
        " VALUES (nextval('kavro_man.sq_lubrificante_objeto'), :e, 1, 1, 2)",
        "INSERT INTO kavro_man.classificacao_equipamento"
        " VALUES (nextval('kavro_man.sq_classificacao_equipamento'), :e, 1)",
        "INSERT INTO kavro_man.processo_objeto VALUES (nextval('kavro_man.sq_processo_objeto'), :e, 1)",
        "INSERT INTO kavro_man.objeto_industria_caracteristic"
        " VALUES (nextval('kavro_man.sq_obj_industria_caracteristic'), :e, 1, '10')",
        "INSERT INTO kavro_man.verificacao_objeto VALUES (nextval('kavro_man.sq_verificacao_objeto'), :e, 1)",
        "INSERT INTO kavro_man.componente_objeto_industria"
        " VALUES (nextval('kavro_man.sq_componente_objeto_industria'), :e, 502, 4)",
        "INSERT INTO kavro_man.parametros_preventiva (id_parametros_preventiva, sequencial_objeto_industria, tipo,"
        " periodo) VALUES (nextval('kavro_man.sq_parametros_preventiva'), :e, 'P', 30)",
    };
    for (const char *sql : statements)
        db.adminExec(QString::fromUtf8(sql), {{QStringLiteral("e"), equipment}});
}

// Uses count(*), so a table with no rows for the equipment gives 0. The table has to have a
// SEQUENCIAL_OBJETO_INDUSTRIA column in kavro_man.
int countRows(TestDatabase &db, const QString &table, double equipment)
{
    // The table is a fixed name of the calling test, never input.
    return db
        .adminExec(QStringLiteral("SELECT count(*) FROM kavro_man.%1 WHERE sequencial_objeto_industria = :e").arg(table),
                   {{QStringLiteral("e"), equipment}})
        .value(0, 0)
        .toInt();
}

} // namespace maintenance_fixture
