// The asset record's vehicle, equipment and photo data chains over a real database.
#include "AssetsFixture.h"

#include "assets/AssetDetailData.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "module/DatabaseRoutines.h"

#include <QRandomGenerator>

using namespace kavro;
using assets_fixture::insertAsset;

namespace {

// Fleet and maintenance code tables: brand 1 and model 1 of the asset register are
// visible in both modules, brand 2 / model 2 in neither.
void seedFleetAndMaintenance(TestDatabase &db)
{
    // Each code below is what the vehicle and equipment rows refer to: fleet brand 11 and fleet
    // model 21 carry register brand/model 1, brand 12 carries none, and maintenance model 31 (code
    // 3100) carries register model 1. Denomination, group, type, colour, owner, material and goal
    // category 1 feed insertVehicle, while maintenance type 41 and risk 51 feed the equipment
    // test.
    static const char *const statements[] = {
        "INSERT INTO kavro_fro.marca (codigo_marca, descricao, id_marca_bem) VALUES (11, 'FROTA MARCA', 1),"
        " (12, 'SEM BEM', NULL)",
        "INSERT INTO kavro_fro.modelo (codigo_modelo, descricao, codigo_marca, id_modelo_bem) VALUES"
        " (21, 'FROTA MODELO', 11, 1)",
        "INSERT INTO kavro_man.modelo (sequencial_modelo, codigo_modelo, descricao, id_modelo_bem) VALUES"
        " (31, 3100, 'MAN MODELO', 1)",
        "INSERT INTO kavro_fro.denominacao (codigo_denominacao, descricao, tipo_rodado, tipo_carroceria)"
        " VALUES (1, 'CAMINHAO', 1, 2)",
        "INSERT INTO kavro_fro.grupo (codigo_grupo, descricao) VALUES (1, 'PESADOS')",
        "INSERT INTO kavro_fro.tipo_frota (codigo_tipo, descricao, tipo) VALUES (1, 'TRUCK 6X2', 3)",
        "INSERT INTO kavro_fro.cor (codigo_cor, descricao) VALUES (1, 'BRANCA')",
        "INSERT INTO kavro_fro.proprietario (codigo_proprietario, descricao) VALUES (1, 'PROPRIA')",
        "INSERT INTO kavro_mat.material (codigo_material, nome, tipo_produto) VALUES (1, 'OLEO DIESEL', 'C')",
        "INSERT INTO kavro_fis.categoria_meta (id_categoria_meta, descricao) VALUES (1, 'META LEVE')",
        "INSERT INTO kavro_man.tipo (sequencial_tipo, codigo_tipo, descricao) VALUES (41, 410, 'BOMBA')",
        "INSERT INTO kavro_man.risco_servico_os (sequencial_risco, codigo_risco, descricao) VALUES"
        " (51, 510, 'ALTO')",
    };
    // Statements run one at a time in array order, so brand 11 is in before the fleet model row
    // that names it.
    for (const char *sql : statements)
        db.adminExec(QString::fromUtf8(sql));
}

// Writes a fleet vehicle for the asset and returns idBem unchanged. A complete vehicle fills every
// code seeded by seedFleetAndMaintenance plus the numbers checked in vehicleReadsWithDescriptions.
// Otherwise only a plate is written, which leaves each joined description empty.
double insertVehicle(TestDatabase &db, double idBem, bool complete)
{
    // The vehicle's own tipo_rodado/tipo_carroceria (3/1) differ from the denomination's (1/2), so
    // DENOMINACAO_TIPO_RODADO comparing 1 shows that field is read from the denomination.
    const QString sql = complete
        ? QStringLiteral(
              "INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem, codigo_marca, codigo_modelo,"
              " codigo_denominacao, codigo_grupo, codigo_tipo, codigo_cor, codigo_proprietario,"
              " codigo_material, id_entidade_motorista, id_categoria_meta, tipo_rodado, tipo_carroceria,"
              " numero_placa, media_consumo, percentual_remonta, vida_util, ultimo_odometro_horimetro)"
              " VALUES (:id, :id, 11, 21, 1, 1, 1, 1, 1, 1, 1002, 1, 3, 1, 'ABC1D23', 1234.5, 12.5, 60,"
              " 12345.6)")
        : QStringLiteral("INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem, numero_placa)"
                         " VALUES (:id, :id, 'XYZ9K87')");
    // The single :id binds both codigo_equipamento and id_bem, so the vehicle's code equals its
    // asset's key.
    db.adminExec(sql, {{QStringLiteral("id"), idBem}});
    return idBem;
}

// Reads a field of the data set's current record as text. The tests compare against QString(), so
// they expect a null column to read as an empty string.
QString text(DataSet &ds, QStringView field)
{
    return ds.fieldByName(field).asString();
}

// Builds the same bytes on every run. The first 256 bytes are 0..255 in order, and the rest come
// from a generator with a fixed seed. For 200 KiB that is 256 ordered bytes followed by 204544
// pseudo-random ones.
QByteArray photoBytes(int size)
{
    // Qt::Uninitialized skips the zero fill, because the loop writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(7687);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i < 256 ? i : int(gen.bounded(256))); // every byte value, zero included
    return bytes;
}

} // namespace

// Every test gets its own database and AssetDetailData from init and loses both in cleanup, so no
// test sees another's rows.
class tst_AssetDetailData : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Order matters: the database first, then the reference rows, then the fleet/maintenance
        // rows that name register brand/model 1, then the module connection that MainConnection()
        // hands to AssetDetailData.
        KAVRO_OPEN_TEST_DATABASE(m_db);
        KAVRO_VERIFY_SQL(assets_fixture::seedReferenceData(*m_db));
        KAVRO_VERIFY_SQL(seedFleetAndMaintenance(*m_db));
        KAVRO_VERIFY_SQL(assets_fixture::connectModule(*m_db));
        m_data = std::make_unique<AssetDetailData>(MainConnection());
    }
    // Teardown runs in reverse order of init: the data sets go before the module disconnects and
    // before the database is dropped.
    void cleanup()
    {
        m_data.reset();
        assets_fixture::disconnectModule();
        m_db.reset();
    }

    void vehicleReadsWithDescriptions_data();
    void vehicleReadsWithDescriptions();
    void vehicleChangeIsAppliedAtOnce();
    void equipmentReadsWithDescriptions();
    void photoRoundTripsBytes();
    void photoOfUnsavedAssetIsNotWritten();
    void brandAndModelVisibility_data();
    void brandAndModelVisibility();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<AssetDetailData> m_data;
};

// One row per vehicle shape. Text columns hold the expected joined descriptions, and a null
// QString means the column reads empty.
void tst_AssetDetailData::vehicleReadsWithDescriptions_data()
{
    QTest::addColumn<int>("vehicle"); // 0 none, 1 every code filled, 2 only a plate
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("description");

    QTest::newRow("asset without vehicle") << 0 << 0 << QString() << QString() << QString() << QString()
                                           << QString() << QString();
    // The description joins denomination, brand and model and is cut to 30 characters: "CAMINHAO"
    // (8) + " " + "FROTA MARCA" (11) + " " + "FROTA MODELO" (12) is 33 characters, so it ends at
    // "FROTA MOD".
    QTest::newRow("complete vehicle") << 1 << 1 << "ABC1D23" << "BRANCA" << "PROPRIA" << "PESADOS"
                                      << "JOSE ATIVO" << "CAMINHAO FROTA MARCA FROTA MOD";
    // No code table filled: the vehicle still reads, so the record never offers a second one.
    QTest::newRow("no colour, owner, group, type") << 2 << 1 << "XYZ9K87" << QString() << QString() << QString()
                                                   << QString() << QString();
}

void tst_AssetDetailData::vehicleReadsWithDescriptions()
{
    QFETCH(int, vehicle);
    QFETCH(int, rows);
    // This description is what DESCRICAO_EQUIPAMENTO must fall back to when the vehicle has no
    // denomination, brand or model.
    const double id = insertAsset(*m_db, {{QStringLiteral("descricao"), QStringLiteral("CAMINHAO DO BEM")}});
    if (vehicle)
        insertVehicle(*m_db, id, vehicle == 1);

    // One reopen fills both the vehicle and the equipment data set for the asset. The equipment
    // one must be open and empty because no kavro_man.objeto_industria row is seeded here.
    KAVRO_VERIFY_SQL(m_data->reopenVehicleAndEquipment(id));
    ClientDataSet &cds = *m_data->CDS_Veiculo;
    QCOMPARE(cds.recordCount(), rows);
    QVERIFY(m_data->CDS_Equipamento->isActive());
    QVERIFY(m_data->CDS_Equipamento->isEmpty());
    // Row "asset without vehicle" stops here: with no vehicle row there is no field to read.
    if (!rows)
        return;
    QTEST(text(cds, u"NUMERO_PLACA"), "plate");
    QTEST(text(cds, u"DESCRICAO_COR"), "colour");
    QTEST(text(cds, u"DESCRICAO_PROPRIETARIO"), "owner");
    QTEST(text(cds, u"DESCRICAO_GRUPO"), "group");
    QTEST(text(cds, u"NOME_MOTORISTA"), "driver");
    QFETCH(QString, description);
    // Without denomination, brand or model the description is the asset's own.
    QCOMPARE(text(cds, u"DESCRICAO_EQUIPAMENTO"),
             description.isEmpty() ? QStringLiteral("CAMINHAO DO BEM") : description);
    // The cut to 30 characters holds for the fallback text too.
    QCOMPARE(text(cds, u"DESCRICAO_EQUIPAMENTO").size() <= 30, true);
    if (vehicle == 1) {
        QCOMPARE(text(cds, u"DESCRICAO_DENOMINACAO"), QStringLiteral("CAMINHAO"));
        // TIPO_FROTA 3 is kavro_fro.tipo_frota.tipo of type 1, not the type's code.
        QCOMPARE(cds.fieldByName(u"DENOMINACAO_TIPO_RODADO").asInteger(), 1);
        QCOMPARE(text(cds, u"DESCRICAO_TIPO"), QStringLiteral("TRUCK 6X2"));
        QCOMPARE(cds.fieldByName(u"TIPO_FROTA").asInteger(), 3);
        QCOMPARE(text(cds, u"NOME_MATERIAL"), QStringLiteral("OLEO DIESEL"));
        QCOMPARE(text(cds, u"DESCRICAO_TIPO_RODADO"), QStringLiteral("CAVALO MECÂNICO"));
        QCOMPARE(text(cds, u"DESCRICAO_TIPO_CARROCERIA"), QStringLiteral("ABERTA"));
        QCOMPARE(text(cds, u"DESCRICAO_CATEGORIA_META"), QStringLiteral("META LEVE"));
        // displayText uses Brazilian number format, with a dot for thousands and a comma for
        // decimals. 1234.5 shows as "1.234,50" with two decimals, and 12345.6 shows as "12.345,6"
        // with one.
        QCOMPARE(cds.fieldByName(u"MEDIA_CONSUMO").displayText(), QStringLiteral("1.234,50"));
        QCOMPARE(cds.fieldByName(u"PERCENTUAL_REMONTA").displayText(), QStringLiteral("12,50"));
        QCOMPARE(cds.fieldByName(u"VIDA_UTIL").displayText(), QStringLiteral("60"));
        QCOMPARE(cds.fieldByName(u"ULTIMO_ODOMETRO_HORIMETRO").displayText(), QStringLiteral("12.345,6"));
    }
}

// A change to a vehicle is in the database as soon as it is posted; the joined
// descriptions can be set (the save rules fill them) but are never written.
void tst_AssetDetailData::vehicleChangeIsAppliedAtOnce()
{
    const double id = insertAsset(*m_db);
    insertVehicle(*m_db, id, true);
    KAVRO_VERIFY_SQL(m_data->reopenVehicleAndEquipment(id));
    ClientDataSet &cds = *m_data->CDS_Veiculo;
    // Sets the plate, which is a table column, and two joined descriptions. Only the plate may
    // reach kavro_fro.equipamento.
    KAVRO_VERIFY_SQL({
        cds.edit();
        cds.fieldByName(u"NUMERO_PLACA").setValue(QStringLiteral("NEW0A00"));
        cds.fieldByName(u"DESCRICAO_COR").setValue(QStringLiteral("PRETA"));
        cds.fieldByName(u"DESCRICAO_EQUIPAMENTO").setValue(QStringLiteral("OUTRA"));
        cds.post();
    });
    // No cached change is left, so post has already applied the row to the database.
    QVERIFY(!cds.hasChanges());
    // Read over the admin connection through a join with kavro_fro.cor. The colour stays BRANCA
    // because codigo_cor was not touched and the colour table is never written.
    const Result r = m_db->adminExec(QStringLiteral(
        "SELECT e.numero_placa, c.descricao FROM kavro_fro.equipamento e JOIN kavro_fro.cor c"
        " ON c.codigo_cor = e.codigo_cor WHERE e.id_bem = :id"), {{QStringLiteral("id"), id}});
    QCOMPARE(r.value(0, 0).toString(), QStringLiteral("NEW0A00"));
    QCOMPARE(r.value(0, 1).toString(), QStringLiteral("BRANCA"));

    // A deletion is applied at once too.
    KAVRO_VERIFY_SQL(cds.deleteRecord());
    QVERIFY(!cds.hasChanges());
    // The count covers the whole table, and this vehicle is the only row in it.
    QCOMPARE(m_db->adminExec(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento")).value(0, 0).toInt(), 0);
}

void tst_AssetDetailData::equipmentReadsWithDescriptions()
{
    const double main = insertAsset(*m_db);
    const double part = insertAsset(*m_db);
    // Longer than 30 characters, so OBSERVACAO_ABREVIADA must hold just its first 30.
    const QString observation = QStringLiteral("OBSERVACAO MAIS LONGA DO QUE TRINTA CARACTERES");
    // Row 1 is a top-level equipment of asset `main` with model 31, type 41 and risk 51. Row 2 is
    // its subassembly (sequencial_objeto_pai 1) of asset `part`, with no model, type or risk.
    KAVRO_VERIFY_SQL(m_db->adminExec(
        QStringLiteral("INSERT INTO kavro_man.objeto_industria (sequencial_objeto_industria, sequencial_objeto_pai,"
                       " id_bem, empresa, descricao, observacao, sequencial_modelo, sequencial_tipo,"
                       " sequencial_risco) VALUES (1, NULL, :main, 1, 'BOMBA', :obs, 31, 41, 51),"
                       " (2, 1, :part, 1, 'ROTOR', NULL, NULL, NULL, NULL)"),
        {{QStringLiteral("main"), main}, {QStringLiteral("part"), part}, {QStringLiteral("obs"), observation}}));

    // Expected values per asset. TIPO_BEM is "E" for the top-level row and "S" for the row with a
    // parent.
    struct Case
    {
        double idBem;
        QString tipoBem, modelo, tipo, risco, observacao;
    };
    // The subassembly has no model: it is still read (an outer join), as a subassembly.
    const Case cases[] = {
        {main, QStringLiteral("E"), QStringLiteral("MAN MODELO"), QStringLiteral("BOMBA"), QStringLiteral("ALTO"),
         observation.left(30)},
        {part, QStringLiteral("S"), QString(), QString(), QString(), QString()},
    };
    // Each asset is reopened on its own. The vehicle data set is empty because neither asset has a
    // kavro_fro.equipamento row.
    for (const Case &c : cases) {
        KAVRO_VERIFY_SQL(m_data->reopenVehicleAndEquipment(c.idBem));
        ClientDataSet &cds = *m_data->CDS_Equipamento;
        QCOMPARE(cds.recordCount(), 1);
        QVERIFY(m_data->CDS_Veiculo->isEmpty());
        QCOMPARE(text(cds, u"TIPO_BEM"), c.tipoBem);
        QCOMPARE(text(cds, u"DESCRICAO_MODELO"), c.modelo);
        QCOMPARE(text(cds, u"DESCRICAO_TIPO"), c.tipo);
        QCOMPARE(text(cds, u"DESCRICAO_RISCO"), c.risco);
        QCOMPARE(text(cds, u"OBSERVACAO_ABREVIADA"), c.observacao);
    }

    // The model's code and the abbreviated note are not columns to write.
    KAVRO_VERIFY_SQL(m_data->reopenVehicleAndEquipment(main));
    ClientDataSet &cds = *m_data->CDS_Equipamento;
    // 3100 is the maintenance model's codigo_modelo, reached through sequencial_modelo 31.
    QCOMPARE(cds.fieldByName(u"CODIGO_MODELO").asInteger(), 3100);
    // Only NUMERO_SERIE is a column to write; the model code and the abbreviated note are changed
    // to show they are left out.
    KAVRO_VERIFY_SQL({
        cds.edit();
        cds.fieldByName(u"CODIGO_MODELO").setValue(9999);
        cds.fieldByName(u"OBSERVACAO_ABREVIADA").setValue(QStringLiteral("CURTA"));
        cds.fieldByName(u"NUMERO_SERIE").setValue(QStringLiteral("SN-1"));
        cds.post();
    });
    QVERIFY(!cds.hasChanges());
    const Result r = m_db->adminExec(QStringLiteral(
        "SELECT numero_serie, observacao, sequencial_modelo FROM kavro_man.objeto_industria"
        " WHERE sequencial_objeto_industria = 1"));
    QCOMPARE(r.value(0, 0).toString(), QStringLiteral("SN-1"));
    // The full observation is still stored, and sequencial_modelo stays 31 although CODIGO_MODELO
    // was set to 9999.
    QCOMPARE(r.value(0, 1).toString(), observation);
    QCOMPARE(r.value(0, 2).toInt(), 31);
}

void tst_AssetDetailData::photoRoundTripsBytes()
{
    const double id = insertAsset(*m_db);
    const QByteArray bytes = photoBytes(200 * 1024);
    // An existing asset gives exactly one photo row, with FOTO null before anything is written.
    KAVRO_VERIFY_SQL(m_data->reopenPhoto(id));
    ClientDataSet &cds = *m_data->CDS_Foto;
    QCOMPARE(cds.recordCount(), 1);
    QVERIFY(cds.fieldByName(u"FOTO").isNull());

    // Someone changes the asset meanwhile: the photo is found by its key alone and is the
    // only column written.
    m_db->adminExec(QStringLiteral("UPDATE kavro_fis.bem SET descricao = 'MUDOU' WHERE id_bem = :id"),
                    {{QStringLiteral("id"), id}});
    // postPhoto is called here in place of post, with the row already in edit.
    KAVRO_VERIFY_SQL({
        cds.edit();
        cds.fieldByName(u"FOTO").setValue(bytes);
        m_data->postPhoto();
    });
    // After postPhoto the row is out of edit and nothing is pending, so the bytes are in the
    // database.
    QVERIFY(!cds.isEditing());
    QVERIFY(!cds.hasChanges());
    Result r = m_db->adminExec(QStringLiteral("SELECT foto, descricao FROM kavro_fis.bem WHERE id_bem = :id"),
                               {{QStringLiteral("id"), id}});
    // A byte-for-byte compare, zero bytes included. The description written meanwhile is still
    // "MUDOU", so the photo write did not overwrite it.
    QCOMPARE(r.value(0, 0).toByteArray(), bytes);
    QCOMPARE(r.value(0, 1).toString(), QStringLiteral("MUDOU"));

    // Reading again must give back the same 200 KiB.
    KAVRO_VERIFY_SQL(m_data->reopenPhoto(id));
    QCOMPARE(cds.fieldByName(u"FOTO").asBytes(), bytes);

    // Clearing: postPhoto puts the row into edit itself when it is not.
    KAVRO_VERIFY_SQL({
        cds.edit();
        cds.fieldByName(u"FOTO").clear();
        cds.post();
    });
    r = m_db->adminExec(QStringLiteral("SELECT foto IS NULL FROM kavro_fis.bem WHERE id_bem = :id"),
                        {{QStringLiteral("id"), id}});
    QCOMPARE(r.value(0, 0).toBool(), true);
    // With nothing in edit and nothing pending, postPhoto still succeeds and leaves no change
    // behind.
    KAVRO_VERIFY_SQL(m_data->postPhoto());
    QVERIFY(!cds.hasChanges());
}

void tst_AssetDetailData::photoOfUnsavedAssetIsNotWritten()
{
    // The row count before and after shows whether any write added a kavro_fis.bem row.
    const int before = m_db->adminExec(QStringLiteral("SELECT count(*) FROM kavro_fis.bem")).value(0, 0).toInt();
    // A new asset has no key yet, and a key that is not in the database reads no row.
    for (const QVariant &key : {QVariant(), QVariant(987654.0)}) {
        KAVRO_VERIFY_SQL(m_data->reopenPhoto(key));
        QVERIFY(m_data->CDS_Foto->isEmpty());
        // postPhoto on an empty photo set must go through without error.
        KAVRO_VERIFY_SQL(m_data->postPhoto());
        QVERIFY(!m_data->CDS_Foto->hasChanges());
    }
    // The count is unchanged: neither key led to an inserted asset row.
    QCOMPARE(m_db->adminExec(QStringLiteral("SELECT count(*) FROM kavro_fis.bem")).value(0, 0).toInt(), before);
}

// Register key 1 maps to fleet brand 11, fleet model 21 and maintenance model 31. Key 2 has no
// fleet or maintenance row linked to it, and a null key finds nothing.
void tst_AssetDetailData::brandAndModelVisibility_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("brand");
    QTest::addColumn<QVariant>("fleetModel");
    QTest::addColumn<QVariant>("maintenanceModel");
    QTest::newRow("brand 1, model 1: visible in both") << QVariant(1) << QVariant(11) << QVariant(21) << QVariant(31);
    QTest::newRow("brand 2, model 2: in neither") << QVariant(2) << QVariant() << QVariant() << QVariant();
    QTest::newRow("empty") << QVariant() << QVariant() << QVariant() << QVariant();
}

void tst_AssetDetailData::brandAndModelVisibility()
{
    QFETCH(QVariant, key);
    QFETCH(QVariant, brand);
    QFETCH(QVariant, fleetModel);
    QFETCH(QVariant, maintenanceModel);
    // Non-null results become int QVariants so they compare equal to the int columns whatever
    // numeric type the lookup returns. A null result stays null.
    auto asInt = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toInt()); };
    KAVRO_VERIFY_SQL({
        QCOMPARE(asInt(m_data->fleetBrand(key)), brand);
        QCOMPARE(asInt(m_data->fleetModel(key)), fleetModel);
        QCOMPARE(asInt(m_data->maintenanceModel(key)), maintenanceModel);
    });
}

QTEST_MAIN(tst_AssetDetailData)
#include "tst_AssetDetailData.moc"
