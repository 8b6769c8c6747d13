// An asset's vehicle and equipment rows: their defaults and ordered save checks (over a
// stand-in record), and the "Tipo do Bem" box of the real asset record: permissions, what
// it lets the user do, inserting and deleting through it.
#include "AssetsFixture.h"
#include "FakeAssetHost.h"
#include "VehicleEquipmentSeed.h"

#include "assets/U_Bem.h"
#include "assets/U_BemDetalhe.h"
#include "components/kxDBEdit.h"
#include "data/Abort.h"
#include "equipment/U_BemEquipamento.h"
#include "ui/DBCheckBox.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h" // the list form keeps a QPointer to its grid

#include <QCheckBox>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace kavro;
using namespace assets_fixture;

namespace {

// Tests how an asset's vehicle and equipment rows get their defaults, are checked and are written,
// and how the asset record form's type box drives them. Each case starts from init, which opens
// the database, seeds fleet and maintenance data and installs a fresh prompt recorder. cleanup
// then dismisses pending modals and tears these down. Data-level cases build a RowsOfAsset on a
// freshly inserted asset, move its vehicle or equipment set through insert, edit and post, then
// check the recorded prompts and the written rows through dbValue. Form-level cases go through
// openRecord, which runs the case inside the detail form's modal and then closes it.
QString freightMessage(const QString &caption, const QString &verb = QStringLiteral("estiver"))
{
    // The second placeholder takes the verb, so a caller whose expected message differs only in
    // that word passes its own, as the model-year row does; expected texts are compared exactly.
    return QStringLiteral("Atenção! O campo %1 deve ser preenchido quando o parâmetro \"Valida dados do veículo\" "
                          "%2 marcado no Cadastro de Parâmetros de Vendas, aba Frete, sub aba CT-e !")
        .arg(caption, verb);
}

// The asset's record as the vehicle and equipment screens see it, with the rows' rules.
struct RowsOfAsset
{
    // Attaches the rows' rules to the host first and then reopens both data sets on the asset, so
    // the sets the tests use are opened with those rules in place.
    explicit RowsOfAsset(double idBem)
        : host(idBem)
    {
        host.data.attachRules(host);
        host.data.reopenVehicleAndEquipment(idBem);
    }
    // Both accessors hand out references to sets owned by host, so they are only usable while this
    // object lives.
    ClientDataSet &vehicle() { return *host.data.CDS_Veiculo; }
    ClientDataSet &equipment() { return *host.data.CDS_Equipamento; }
    FakeAssetHost host;
};

} // namespace

// Each private slot runs between init and cleanup, so every case gets its own database, seed and
// prompt recorder.
class tst_VehicleEquipmentData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newVehicleTakesTheAsset();
    void freightDocumentChecksInOrder_data();
    void freightDocumentChecksInOrder();
    void typeChangeWithTyres_data();
    void typeChangeWithTyres();
    void receptionStamp_data();
    void receptionStamp();
    void equipmentInsertAndDelete_data();
    void equipmentInsertAndDelete();
    void modelNotVisibleRefuses();
    void permissionWarningOpensNothing_data();
    void permissionWarningOpensNothing();
    void boxFollowsTheData_data();
    void boxFollowsTheData();
    void boxInsertsEquipmentAndDeletesVehicle();

private:
    // Binds id to the :id placeholder and returns the first column of the first result row; the
    // cases use it for counts and single stored columns.
    QVariant dbValue(const QString &sql, double id)
    {
        return m_db->adminExec(sql, {{QStringLiteral("id"), id}}).value(0, 0);
    }
    void openRecord(double id, const std::function<void(TF_BemDetalhe *)> &fn);
    // Presses at x = 6 and half the height, so the click lands on the left part of the button
    // instead of its centre.
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
};

void tst_VehicleEquipmentData::init()
{
    // The macro opens the asset database into m_db, and the seed must succeed before any case
    // runs.
    KAVRO_OPEN_ASSET_DATABASE(m_db);
    KAVRO_VERIFY_SQL(vehicle_seed::seedFleetAndMaintenance(*m_db));
    // A new recorder per case means texts() starts empty, so comparing against an empty list
    // proves no prompt was shown.
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_VehicleEquipmentData::cleanup()
{
    // Pending modal handlers are cancelled before the recorder and database they may touch are
    // destroyed; the database goes last.
    cancelPendingModals();
    m_prompt.reset();
    disconnectModule();
    m_db.reset();
}

void tst_VehicleEquipmentData::newVehicleTakesTheAsset()
{
    // The cost object and serial number given here are the values the new vehicle row is expected
    // to copy.
    const double id = insertAsset(*m_db, {{QStringLiteral("codigo_objeto_custo"), 2},
                                          {QStringLiteral("numero_serie"), QStringLiteral("SN-9")}});
    RowsOfAsset r(id);
    KAVRO_VERIFY_SQL(r.vehicle().insert());
    ClientDataSet &v = r.vehicle();
    QCOMPARE(v.fieldByName(u"CODIGO_EQUIPAMENTO").asFloat(), id);
    QCOMPARE(v.fieldByName(u"CODIGO_OBJETO_CUSTO").asInteger(), 2);
    QCOMPARE(v.fieldByName(u"CODIGO_MARCA").asInteger(), 11);
    QCOMPARE(v.fieldByName(u"CODIGO_MODELO").asInteger(), 21);
    QCOMPARE(v.fieldByName(u"NUMERO_SERIE").asString(), QStringLiteral("SN-9"));
    QCOMPARE(v.fieldByName(u"VALOR_AQUISICAO").asFloat(), 1000.0);
    QCOMPARE(v.fieldByName(u"ODOMETRO_HORIMETRO").asString(), QStringLiteral("O"));
    QCOMPARE(v.fieldByName(u"ATIVO_INATIVO").asString(), QStringLiteral("A"));
    QCOMPARE(v.fieldByName(u"TIPO_DEPRECIACAO").asString(), QStringLiteral("N"));
    // Colour and material codes are set just before posting, so the following checks show their
    // descriptions being filled by the post.
    v.fieldByName(u"CODIGO_COR").setValue(1);
    v.fieldByName(u"CODIGO_MATERIAL").setValue(1);
    KAVRO_VERIFY_SQL(v.post());
    // Descriptions of the filled codes are completed, and the row is written at once.
    QCOMPARE(v.fieldByName(u"DESCRICAO_COR").asString(), QStringLiteral("BRANCA"));
    QCOMPARE(v.fieldByName(u"NOME_MATERIAL").asString(), QStringLiteral("OLEO DIESEL"));
    // The condition column is never typed, yet the stored row holds "P".
    QCOMPARE(dbValue(QStringLiteral("SELECT condicao_equipamento FROM kavro_fro.equipamento WHERE codigo_equipamento = :id"),
                     id).toString(),
             QStringLiteral("P"));
    QCOMPARE(m_prompt->texts(), QStringList());
}

void tst_VehicleEquipmentData::freightDocumentChecksInOrder_data()
{
    // required turns the freight-data parameter on or off; typed maps vehicle columns to the
    // values set before posting.
    QTest::addColumn<bool>("required");
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QString>("message"); // empty: saved
    const QVariantMap complete{{QStringLiteral("RNTRC"), QStringLiteral("123")},
                               {QStringLiteral("RENAVAM"), QStringLiteral("456")},
                               {QStringLiteral("NUMERO_CHASSIS"), QStringLiteral("CH")},
                               {QStringLiteral("ANO_MODELO"), QStringLiteral("2020/2021")},
                               {QStringLiteral("CODIGO_COR"), 1}};
    // Replaces one column's value, by default with an invalid QVariant, so the field is still set,
    // to null, rather than left out of the loop below.
    auto without = [&](const char *column, const QVariant &value = QVariant()) {
        QVariantMap m = complete;
        m[QString::fromLatin1(column)] = value;
        return m;
    };
    // With RNTRC filled and RENAVAM null, the RENAVAM message is the first one raised.
    QTest::newRow("RNTRC passes, RENAVAM empty") << true << without("RENAVAM") << freightMessage(QStringLiteral("RENAVAM"));
    // RNTRC is only spaces and RENAVAM is never set at all, yet the RNTRC message appears, so
    // blank text fails like empty text and RNTRC is checked before RENAVAM.
    QVariantMap first = without("RNTRC", QStringLiteral("   "));
    first.remove(QStringLiteral("RENAVAM"));
    QTest::newRow("blank RNTRC comes first") << true << first << freightMessage(QStringLiteral("RNTRC"));
    QTest::newRow("chassis") << true << without("NUMERO_CHASSIS") << freightMessage(QStringLiteral("Número do Chassis"));
    QTest::newRow("model year") << true << without("ANO_MODELO")
                                << freightMessage(QStringLiteral("Ano Modelo"), QStringLiteral("eestiver"));
    QTest::newRow("colour") << true << without("CODIGO_COR") << freightMessage(QStringLiteral("Cor"));
    QTest::newRow("complete") << true << complete << QString();
    // With the parameter off, nothing is typed and the save still goes through without a prompt.
    QTest::newRow("parameter off") << false << QVariantMap() << QString();
}

void tst_VehicleEquipmentData::freightDocumentChecksInOrder()
{
    QFETCH(bool, required);
    QFETCH(QVariantMap, typed);
    QFETCH(QString, message);
    vehicle_seed::requireFreightData(*m_db, required);
    const double id = insertAsset(*m_db);
    RowsOfAsset r(id);
    ClientDataSet &v = r.vehicle();
    KAVRO_VERIFY_SQL(v.insert());
    // Keys are column names, so each entry goes straight into the same-named field of the inserted
    // row.
    for (auto it = typed.begin(); it != typed.end(); ++it)
        v.fieldByName(it.key()).setValue(it.value());
    if (message.isEmpty()) {
        KAVRO_VERIFY_SQL(v.post());
        QCOMPARE(m_prompt->texts(), QStringList());
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento WHERE id_bem = :id"), id).toInt(), 1);
        return;
    }
    // A failed check shows exactly one warning and aborts the post through an Abort exception.
    QVERIFY_THROWS_EXCEPTION(Abort, v.post());
    QCOMPARE(m_prompt->texts(), QStringList{message});
    QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Warning);
    // Nothing written; the row keeps what was typed.
    QCOMPARE(v.state(), DataSetState::Insert);
    // Values are compared as strings: a null reads back as empty, colour 1 as "1", and the
    // spaces-only RNTRC keeps its spaces.
    for (auto it = typed.begin(); it != typed.end(); ++it)
        QCOMPARE(v.fieldByName(it.key()).asString(), it.value().toString());
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento WHERE id_bem = :id"), id).toInt(), 0);
}

void tst_VehicleEquipmentData::typeChangeWithTyres_data()
{
    QTest::addColumn<QVariant>("position"); // of the vehicle's tyre; invalid: no tyre at all
    QTest::addColumn<bool>("refused");
    QTest::newRow("tyre mounted") << QVariant(1) << true;
    // A null double is still a valid QVariant, so a tyre row is inserted with a null position;
    // only a real position counts as mounted.
    QTest::newRow("tyre on the vehicle without position") << QVariant(QMetaType::fromType<double>()) << false;
    QTest::newRow("no tyre") << QVariant() << false;
}

void tst_VehicleEquipmentData::typeChangeWithTyres()
{
    QFETCH(QVariant, position);
    QFETCH(bool, refused);
    const double id = insertAsset(*m_db);
    vehicle_seed::insertVehicle(*m_db, id);
    // An invalid position means no tyre row is written at all.
    if (position.isValid())
        m_db->adminExec(QStringLiteral("INSERT INTO kavro_fro.pneu_equipamento (codigo_pneu, codigo_equipamento,"
                                       " codigo_posicao) VALUES (1, :id, :pos)"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("pos"), position}});
    RowsOfAsset r(id);
    ClientDataSet &v = r.vehicle();
    // The first edit changes only the plate and must save even with a mounted tyre, which shows
    // the tyre check reacts only to a change of CODIGO_TIPO.
    KAVRO_VERIFY_SQL(v.edit());
    // Another change of the row is no change of type.
    v.fieldByName(u"NUMERO_PLACA").setValue(QStringLiteral("XYZ9K87"));
    KAVRO_VERIFY_SQL(v.post());
    KAVRO_VERIFY_SQL(v.edit());
    // The seeded vehicle has type 1, so this is a change of type to 2.
    v.fieldByName(u"CODIGO_TIPO").setValue(2);
    const QString sql = QStringLiteral("SELECT codigo_tipo FROM kavro_fro.equipamento WHERE id_bem = :id");
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(Abort, v.post());
        QCOMPARE(m_prompt->texts(),
                 QStringList{QStringLiteral("Atenção! Não é possível modificar o Tipo do Veículo, pois já possuem pneus "
                                            "montados para o mesmo. Por favor verifique.")});
        // The refused post leaves the stored type at 1.
        QCOMPARE(dbValue(sql, id).toInt(), 1);
    } else {
        KAVRO_VERIFY_SQL(v.post());
        QCOMPARE(m_prompt->texts(), QStringList());
        QCOMPARE(dbValue(sql, id).toInt(), 2);
    }
}

void tst_VehicleEquipmentData::receptionStamp_data()
{
    QTest::addColumn<bool>("existing"); // edit the vehicle that has the stamp, else a new one
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<bool>("refused");
    // "  REC-1 " matches the first vehicle's REC-1 once surrounding spaces are ignored, and the
    // message names that vehicle's plate.
    QTest::newRow("new, same stamp with spaces") << false << QStringLiteral("  REC-1 ") << true;
    QTest::newRow("new, other stamp") << false << QStringLiteral("REC-2") << false;
    QTest::newRow("new, no stamp") << false << QString() << false;
    // Editing the vehicle that already holds the stamp must not clash with its own stamp.
    QTest::newRow("existing, stamp untouched") << true << QString() << false;
}

void tst_VehicleEquipmentData::receptionStamp()
{
    QFETCH(bool, existing);
    QFETCH(QString, stamp);
    QFETCH(bool, refused);
    const double first = insertAsset(*m_db);
    vehicle_seed::insertVehicle(*m_db, first, QStringLiteral("REC-1"));
    // In the existing case the seeded vehicle itself is edited; otherwise a second asset is
    // created to get a new vehicle.
    const double id = existing ? first : insertAsset(*m_db);
    RowsOfAsset r(id);
    ClientDataSet &v = r.vehicle();
    if (existing) {
        KAVRO_VERIFY_SQL(v.edit());
        v.fieldByName(u"NUMERO_MOTOR").setValue(QStringLiteral("M-1"));
    } else {
        KAVRO_VERIFY_SQL(v.insert());
        v.fieldByName(u"CARIMBO_RECEPCAO").setValue(stamp);
    }
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(Abort, v.post());
        QCOMPARE(m_prompt->texts(),
                 QStringList{QStringLiteral("Atenção! Carimbo Recepção já Cadastrado no Veículo Placa: ABC1D23!")});
    } else {
        KAVRO_VERIFY_SQL(v.post());
        QCOMPARE(m_prompt->texts(), QStringList());
    }
    // For the existing case the count of 1 is the seeded row; a refused new vehicle leaves none.
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento WHERE id_bem = :id"), id).toInt(),
             refused ? 0 : 1);
}

void tst_VehicleEquipmentData::equipmentInsertAndDelete_data()
{
    QTest::addColumn<QVariant>("supplier");
    QTest::addColumn<int>("stored");
    // Without a supplier on the asset, the equipment's supplier field reads 0 when taken as an
    // integer.
    QTest::newRow("asset without supplier") << QVariant() << 0;
    QTest::newRow("asset's supplier") << QVariant(1) << 1;
}

void tst_VehicleEquipmentData::equipmentInsertAndDelete()
{
    QFETCH(QVariant, supplier);
    QFETCH(int, stored);
    QVariantMap asset{{QStringLiteral("numero_serie"), QStringLiteral("SN-1")}, {QStringLiteral("codigo_objeto_custo"), 1}};
    // QVariant() is null, so the supplier column is only sent to insertAsset when the row gives
    // one.
    if (!supplier.isNull())
        asset.insert(QStringLiteral("codigo_fornecedor"), supplier);
    const double id = insertAsset(*m_db, asset);
    RowsOfAsset r(id);
    ClientDataSet &e = r.equipment();
    KAVRO_VERIFY_SQL(e.insert());
    QCOMPARE(e.fieldByName(u"CODIGO_FORNECEDOR").asInteger(), stored);
    // The CTE code is the asset id written as a whole number, for example id 5 gives "5".
    QCOMPARE(e.fieldByName(u"CODIGO_CTE").asString(), QString::number(qint64(id)));
    QCOMPARE(e.fieldByName(u"SEQUENCIAL_MODELO").asInteger(), 31);
    QCOMPARE(e.fieldByName(u"EMPRESA").asInteger(), 1);
    QCOMPARE(e.fieldByName(u"ESTADO").asString(), QStringLiteral("A"));
    KAVRO_VERIFY_SQL(e.post());
    // Posting writes one maintenance row with type 1, exige_atr 0 and the asset's serial number.
    const Result row = m_db->adminExec(
        QStringLiteral("SELECT codigo_fornecedor, tipo, exige_atr, numero_serie FROM kavro_man.objeto_industria"
                       " WHERE id_bem = :id"),
        {{QStringLiteral("id"), id}});
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, 0).toInt(), stored);
    QCOMPARE(row.value(0, 1).toInt(), 1);
    QCOMPARE(row.value(0, 2).toInt(), 0);
    QCOMPARE(row.value(0, 3).toString(), QStringLiteral("SN-1"));
    // Deleting the equipment row removes the stored maintenance row as well, without any prompt.
    KAVRO_VERIFY_SQL(e.deleteRecord());
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_man.objeto_industria WHERE id_bem = :id"), id).toInt(), 0);
    QCOMPARE(m_prompt->texts(), QStringList());
}

void tst_VehicleEquipmentData::modelNotVisibleRefuses()
{
    // Brand 2 and model 2 exist in neither module.
    const double id = insertAsset(*m_db, {{QStringLiteral("id_marca_bem"), 2}, {QStringLiteral("id_modelo_bem"), 2}});
    RowsOfAsset r(id);
    KAVRO_VERIFY_SQL(r.vehicle().insert());
    // The vehicle post is refused first, then the equipment post, so the two messages are recorded
    // in that order.
    QVERIFY_THROWS_EXCEPTION(Abort, r.vehicle().post());
    KAVRO_VERIFY_SQL(r.equipment().insert());
    QVERIFY_THROWS_EXCEPTION(Abort, r.equipment().post());
    QCOMPARE(m_prompt->texts(),
             (QStringList{QStringLiteral("A Marca informada não é Visível no Módulo de Frotas! "),
                          QStringLiteral("O Modelo informado não é Visível no Módulo de Manutenção! ")}));
}

// Opens the asset list, waits for it to load, puts the asset's row into edit and opens the detail
// form modally; fn runs inside that modal.
void tst_VehicleEquipmentData::openRecord(double id, const std::function<void(TF_BemDetalhe *)> &fn)
{
    TF_Bem list;
    QVERIFY(showActive(list));
    // Loading is asynchronous, so the list has to finish before locate can find the row.
    QVERIFY(QTest::qWaitFor([&] { return list.isLoaded(); }));
    QVERIFY(list.Main_CDS->locate(QStringLiteral("ID_BEM"), id));
    list.Main_CDS->edit();
    bool ran = false;
    onModal(QStringLiteral("F_BemDetalhe"), [&](QWidget *w) {
        ran = true;
        auto *record = static_cast<TF_BemDetalhe *>(w);
        fn(record);
        // A case may already have closed the form; otherwise any pending asset edit is cancelled
        // so leaving does not stop on a save question.
        if (w->isVisible()) {
            // What the case left typed goes, as a user answering "Não" would drop it.
            if (record->assetRow().isEditing())
                record->assetRow().cancel();
            QTest::mouseClick(record->B_Sair, Qt::LeftButton);
        }
    });
    // exec blocks until the modal closes, and the onModal handler is what closes it.
    list.BemDetalhe()->exec();
    // Fails the case if the detail form never showed, since fn would then not have run.
    QVERIFY(ran);
}

void tst_VehicleEquipmentData::permissionWarningOpensNothing_data()
{
    QTest::addColumn<bool>("vehicle");
    QTest::addColumn<QString>("line");
    QTest::newRow("vehicles") << true << QStringLiteral("Atenção! Você não tem permissão para visualizar Veículos.");
    QTest::newRow("equipment") << false << QStringLiteral("Atenção! Você não tem permissão para visualizar Equipamentos.");
}

void tst_VehicleEquipmentData::permissionWarningOpensNothing()
{
    QFETCH(bool, vehicle);
    QFETCH(QString, line);
    const double id = insertAsset(*m_db, {{QStringLiteral("codigo_objeto_custo"), 1},
                                          {QStringLiteral("numero_serie"), QStringLiteral("SN")}});
    // The last two flags are swapped between the rows, so each row withholds the side it then
    // tries to insert.
    setVisibility(*m_db, 1, vehicle ? 0 : 1, vehicle ? 1 : 0);
    bool opened = false;
    openRecord(id, [&](TF_BemDetalhe *r) {
        // This handler sets opened only if the vehicle or equipment form appears; opened staying
        // false proves it never did.
        onModal(vehicle ? QStringLiteral("F_BemVeiculo") : QStringLiteral("F_BemEquipamento"), [&](QWidget *w) {
            opened = true;
            w->close();
        });
        click(vehicle ? r->RB_Veiculo : r->RB_Equipamento);
        // Insert stays enabled without the permission; the refusal comes only as a warning when it
        // is clicked.
        QVERIFY(r->BT_Inserir->isEnabled());
        click(r->BT_Inserir);
        QCOMPARE(m_prompt->entries.size(), 1);
        QCOMPARE(m_prompt->entries.first().title, QStringLiteral("Atenção"));
        QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Warning);
        QCOMPARE(m_prompt->texts().first(),
                 line + QStringLiteral("\nVerifique suas permissões no Cadastro de Entidades - Funcionários - "
                                       "Aba \"Permissões\" -> \"Patrimônio\""));
        // After the warning the insert button is still visible.
        QVERIFY(!r->BT_Inserir->isHidden());
    });
    // Drops the handler that never fired, so it cannot catch a later modal.
    cancelPendingModals();
    QVERIFY(!opened);
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento WHERE id_bem = :id"), id).toInt(), 0);
    // Neither module's table gets a row from the refused insert.
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_man.objeto_industria WHERE id_bem = :id"), id).toInt(), 0);
}

void tst_VehicleEquipmentData::boxFollowsTheData_data()
{
    QTest::addColumn<bool>("hasVehicle");
    QTest::newRow("vehicle data") << true;
    QTest::newRow("neither") << false;
}

void tst_VehicleEquipmentData::boxFollowsTheData()
{
    QFETCH(bool, hasVehicle);
    const double id = insertAsset(*m_db);
    if (hasVehicle)
        vehicle_seed::insertVehicle(*m_db, id);
    openRecord(id, [&](TF_BemDetalhe *r) {
        // The vehicle check box and radio follow whether a vehicle row exists; no equipment row is
        // ever seeded, so that radio stays off.
        QCOMPARE(r->DBCB_Veiculo->isChecked(), hasVehicle);
        QCOMPARE(r->RB_Veiculo->isChecked(), hasVehicle);
        QVERIFY(!r->RB_Equipamento->isChecked());
        // Alterar is shown only when there is vehicle data, and Inserir only when there is none.
        QCOMPARE(r->BT_Alterar->isHidden(), !hasVehicle);
        QCOMPARE(r->BT_Inserir->isHidden(), hasVehicle);
        // With neither choice, nothing can be inserted or opened.
        QCOMPARE(r->BT_Alterar->isEnabled() || r->BT_Inserir->isEnabled(), hasVehicle);
        QCOMPARE(r->BT_Exclui->isEnabled(), hasVehicle);
    });
    QCOMPARE(m_prompt->texts(), QStringList());
}

void tst_VehicleEquipmentData::boxInsertsEquipmentAndDeletesVehicle()
{
    const double id = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    vehicle_seed::insertVehicle(*m_db, id);
    openRecord(id, [&](TF_BemDetalhe *r) {
        // No cost object, then no serial number: a warning and the focus on what is missing.
        click(r->RB_Equipamento);
        click(r->BT_Inserir);
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Objeto de Custo não Informado!")});
        QCOMPARE(m_prompt->entries.last().title, QStringLiteral("Atenção"));
        // typeAndLeave types into the field and moves focus to the next widget, so the value is in
        // the row before the next insert check.
        typeAndLeave(r->DBE_ObjetoCusto, QStringLiteral("1"), r->DBE_NumeroSerie);
        click(r->BT_Inserir);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Número de Série não Informado!"));
        // After the serial warning, focus is placed on the serial number field.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(r->DBE_NumeroSerie));
        typeAndLeave(r->DBE_NumeroSerie, QStringLiteral("SN-7"), r->DBE_Descricao);
        // Earlier warnings are cleared so the next check sees only prompts raised while inserting.
        m_prompt->clear();
        // The equipment record opens on the new equipment row, and "Grava" writes it.
        bool shown = false;
        onModal(QStringLiteral("F_BemEquipamento"), [&](QWidget *w) {
            shown = true;
            // By the time the equipment form shows, its data set is already in insert.
            QVERIFY(r->Dados->CDS_Equipamento->state() == DataSetState::Insert);
            static_cast<TF_BemEquipamento *>(w)->B_Grava->click();
        });
        click(r->BT_Inserir);
        QVERIFY(shown);
        QCOMPARE(m_prompt->texts(), QStringList());
        // The asset was saved first; the list stays on it, in edit.
        QCOMPARE(dbValue(QStringLiteral("SELECT numero_serie FROM kavro_fis.bem WHERE id_bem = :id"), id).toString(),
                 QStringLiteral("SN-7"));
        QVERIFY(r->assetRow().isEditing());
        QCOMPARE(r->assetRow().fieldByName(u"ID_BEM").asFloat(), id);
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_man.objeto_industria WHERE id_bem = :id"), id).toInt(), 1);
        QVERIFY(r->BT_Exclui->isEnabled());

        // Deleting the vehicle asks, and "No" keeps it.
        click(r->RB_Veiculo);
        // Answers are used in order: No for the first delete question, Yes for the second.
        m_prompt->answers = {PromptService::Answer::No, PromptService::Answer::Yes};
        click(r->BT_Exclui);
        // After the No answer the vehicle row is still stored.
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento WHERE id_bem = :id"), id).toInt(), 1);
        click(r->BT_Exclui);
        // Both clicks ask the same question, and only the second one deletes.
        QCOMPARE(m_prompt->texts(), (QStringList{QStringLiteral("Deseja excluir os dados do Veículo? "),
                                                 QStringLiteral("Deseja excluir os dados do Veículo? ")}));
        QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento WHERE id_bem = :id"), id).toInt(), 0);
        // With the vehicle gone, Inserir is visible and enabled again, and Exclui is disabled.
        QVERIFY(!r->BT_Inserir->isHidden());
        QVERIFY(r->BT_Inserir->isEnabled());
        QVERIFY(!r->BT_Exclui->isEnabled());
    });
}

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because Q_OBJECT
// is declared in this source file.
QTEST_MAIN(tst_VehicleEquipmentData)
#include "tst_VehicleEquipmentData.moc"
