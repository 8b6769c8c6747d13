/*
 * Writes equipment rows straight into the maintenance schema through the administrator connection,
 * for the equipment record's tests. seedMaintenance has to run first, because every row
 * insertEquipment writes points at maintenance model 31. insertEquipment builds the asset through
 * the asset fixture, draws the equipment key from the sequence, and returns that key. setParent
 * and assetOf then work on those keys.
 */
#include "EquipmentFixture.h"

namespace equipment_fixture {

void seedMaintenance(TestDatabase &db)
{
    db.adminExec(QStringLiteral("INSERT INTO kavro_man.modelo (sequencial_modelo, codigo_modelo, descricao, id_modelo_bem)"
                                " VALUES (31, 3100, 'MAN MODELO', 1)"));
    db.adminExec(QStringLiteral("INSERT INTO kavro_man.tipo (sequencial_tipo, codigo_tipo, descricao)"
                                " VALUES (41, 410, 'BOMBA')"));
}

double insertEquipment(TestDatabase &db, const QString &description, double parent, bool writtenOff)
{
    QVariantMap asset{{QStringLiteral("descricao"), description}};
    // The write-off date and its type go in together, and only when asked. An active asset gets
    // neither column in its map.
    if (writtenOff) {
        asset.insert(QStringLiteral("data_baixa"), QDateTime(QDate(2024, 6, 10), QTime(0, 0)));
        asset.insert(QStringLiteral("id_tipo_baixa_bem"), 1);
    }
    const double idBem = assets_fixture::insertAsset(db, asset);
    // The key is drawn before the insert because the same value also forms the tag: the row's
    // NUMERO_TAG is 'TAG-' followed by its own key.
    const double key =
        db.adminExec(QStringLiteral("SELECT nextval('kavro_man.sq_objeto_industria')")).value(0, 0).toDouble();
    // NULLIF turns the default parent 0 into NULL, which makes the row top level.
    db.adminExec(QStringLiteral("INSERT INTO kavro_man.objeto_industria (sequencial_objeto_industria,"
                                " sequencial_objeto_pai, id_bem, empresa, descricao, sequencial_modelo, numero_tag)"
                                " VALUES (:key, NULLIF(:pai, 0), :id_bem, 1, :descricao, 31, 'TAG-' || :key)"),
                 {{QStringLiteral("key"), key},
                  {QStringLiteral("pai"), parent},
                  {QStringLiteral("id_bem"), idBem},
                  {QStringLiteral("descricao"), description}});
    return key;
}

void setParent(TestDatabase &db, double equipment, double parent)
{
    // The trigger is off only for the one update, so a loop such as A under B under A can be
    // stored. It is switched back on right after, so later inserts are checked again.
    db.adminExec(QStringLiteral("ALTER TABLE kavro_man.objeto_industria DISABLE TRIGGER tg_objeto_industria_estrutura"));
    db.adminExec(QStringLiteral("UPDATE kavro_man.objeto_industria SET sequencial_objeto_pai = :pai"
                                " WHERE sequencial_objeto_industria = :key"),
                 {{QStringLiteral("key"), equipment}, {QStringLiteral("pai"), parent}});
    db.adminExec(QStringLiteral("ALTER TABLE kavro_man.objeto_industria ENABLE TRIGGER tg_objeto_industria_estrutura"));
}

double assetOf(TestDatabase &db, double equipment)
{
    return db.adminExec(QStringLiteral("SELECT id_bem FROM kavro_man.objeto_industria"
                                       " WHERE sequencial_objeto_industria = :key"),
                        {{QStringLiteral("key"), equipment}})
        .value(0, 0)
        .toDouble();
}

} // namespace equipment_fixture
