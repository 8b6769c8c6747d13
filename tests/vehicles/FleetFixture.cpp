/*
 * Fills a test database with fleet rows through TestDatabase::adminExec: target categories,
 * vehicles built on assets_fixture assets, fuel targets, the target permission of the test login,
 * links between vehicles and history rows. insertVehicle returns the asset id, which the other
 * helpers then take as a vehicle code. Keys are fixed where the caller passes them and drawn from
 * sequences for links and history rows.
 */
#include "FleetFixture.h"

#include "AssetsFixture.h"

namespace fleet_fixture {

void seedCategories(TestDatabase &db)
{
    // Both keys are fixed rather than drawn from a sequence.
    db.adminExec(QStringLiteral("INSERT INTO kavro_fis.categoria_meta (id_categoria_meta, descricao, valor_meta)"
                                " VALUES (1, 'CATEGORIA OURO', 450), (2, 'CATEGORIA PRATA', 300)"));
}

double insertVehicle(TestDatabase &db, const QVariantMap &asset, const QVariantMap &vehicle)
{
    // Defaults: a fixed activation date and a depreciation base of 1000. Keys in `asset` replace
    // them, because insert overwrites an existing key.
    QVariantMap assetRow{{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
                         {QStringLiteral("valor_base_depreciacao"), 1000}};
    for (auto it = asset.begin(); it != asset.end(); ++it)
        assetRow.insert(it.key(), it.value());
    const double id = assets_fixture::insertAsset(db, assetRow);
    // The vehicle code equals id_bem equals the asset id. The plate is "PLC" plus the id modulo
    // 10000, unpadded: id 123456 gives "PLC3456" and id 42 gives "PLC42".
    QVariantMap row{{QStringLiteral("codigo_equipamento"), id},
                    {QStringLiteral("id_bem"), id},
                    {QStringLiteral("numero_placa"), QStringLiteral("PLC%1").arg(qint64(id) % 10000)}};
    for (auto it = vehicle.begin(); it != vehicle.end(); ++it)
        row.insert(it.key(), it.value());
    QStringList columns, params;
    kavro::Params values;
    // Columns and named parameters are built in one pass over the same map, so each ":name" lines
    // up with its column and bound value.
    for (auto it = row.begin(); it != row.end(); ++it) {
        columns << it.key();
        params << QLatin1Char(':') + it.key();
        values.push_back({it.key(), it.value()});
    }
    // Column names go into the SQL text as given; only the values are bound as parameters.
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.equipamento (%1) VALUES (%2)").arg(columns.join(u','), params.join(u',')),
                 values);
    return id;
}

double insertTarget(TestDatabase &db, double code, double key, const QDateTime &date, double consumption)
{
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.meta_combustivel (id_meta_combustivel, codigo_equipamento, data, consumo)"
                                " VALUES (:k, :c, :d, :v)"),
                 {{QStringLiteral("k"), key}, {QStringLiteral("c"), code}, {QStringLiteral("d"), date},
                  {QStringLiteral("v"), consumption}});
    // The caller's key is returned unchanged.
    return key;
}

void allowTargets(TestDatabase &db, int company)
{
    // The login is stored lower-cased by the database's lower().
    db.adminExec(QStringLiteral("INSERT INTO kavro_ven.parametros_usu_alt_meta_comb (codigo_empresa, usuario)"
                                " VALUES (:e, lower(:u))"),
                 {{QStringLiteral("e"), company}, {QStringLiteral("u"), TestDatabase::fullUser()}});
}

void link(TestDatabase &db, double holderCode, double linkedCode)
{
    // The link's own id comes from its sequence, so repeated calls never reuse a key.
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.equipamento_vinculado"
                                " (id_equipamento_vinculado, codigo_equipamento, codigo_equipamento_vinculado)"
                                " VALUES (nextval('kavro_fro.sq_equipamento_vinculado'), :h, :l)"),
                 {{QStringLiteral("h"), holderCode}, {QStringLiteral("l"), linkedCode}});
}

void insertHistory(TestDatabase &db, double code, double other, const QDateTime &when, const QString &observacao)
{
    // The operation is always 'I' and the driver entity always 1002; only the codes, time and
    // remark vary.
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.equipamento_historico"
                                " (id_equipamento_historico, codigo_equipamento, data, operacao,"
                                "  codigo_equipamento_conjunto, id_entidade_motorista, observacao)"
                                " VALUES (nextval('kavro_fro.sq_equipamento_historico'), :c, :d, 'I', :o, 1002, :obs)"),
                 {{QStringLiteral("c"), code}, {QStringLiteral("d"), when}, {QStringLiteral("o"), other},
                  {QStringLiteral("obs"), observacao}});
}

} // namespace fleet_fixture
