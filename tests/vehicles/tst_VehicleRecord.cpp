// The vehicle record driven as a user drives it, over a stand-in asset record whose vehicle
// row carries its save rules: the locks of a written-off asset, the denomination and type
// steps, tools and photos of a vehicle not yet saved, and a refused "Grava".
#include "AssetsFixture.h"
#include "FakeAssetHost.h"
#include "VehicleEquipmentSeed.h"

#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/ClientDataSet.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "ui/DBNumericEdit.h"
#include "ui/DesktopOpener.h"
#include "ui/FileChooser.h"
#include "vehicles/BemVeiculoData.h"
#include "vehicles/ConjuntoPage.h"
#include "vehicles/MetaConsumoPage.h"
#include "vehicles/PneusPage.h"
#include "vehicles/U_BemVeiculo.h"
#include "vehicles/VehiclePhotoPanel.h"

#include <QFileInfo>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavro;
using namespace assets_fixture;

namespace {

// The asset's vehicle row put into insert (no vehicle yet) or edit, as the asset record's
// "Inserir" and "Alterar" do, and the vehicle record shown over it.
struct OpenVehicle
{
    // Builds the fake host for the asset id and attaches the rules to the host's data before
    // reopening the vehicle and equipment sets for that id. An asset with no vehicle row gets an
    // inserted row, and one with a row gets it in edit. The form is created last, so it opens over
    // a row that is already in insert or edit.
    explicit OpenVehicle(double idBem)
        : host(idBem)
    {
        host.data.attachRules(host);
        host.data.reopenVehicleAndEquipment(idBem);
        if (vehicle().isEmpty())
            vehicle().insert();
        else
            vehicle().edit();
        form = std::make_unique<TF_BemVeiculo>(host);
    }
    // Returns the vehicle dataset held by the host's data by reference, so tests read its fields
    // and state directly.
    ClientDataSet &vehicle() { return *host.data.CDS_Veiculo; }
    FakeAssetHost host;
    // Declared after host, so the form is destroyed before the host it was built over.
    std::unique_ptr<TF_BemVeiculo> form;
};

// Counts the rows of the given table whose codigo_equipamento equals id, over the admin
// connection. The table name is spliced into the SQL text and the id is bound as a parameter. A
// count query returns one row, so value(0, 0) reads 0 when nothing matches.
int count(TestDatabase &db, const char *table, double id)
{
    return db.adminExec(QStringLiteral("SELECT count(*) FROM %1 WHERE codigo_equipamento = :id").arg(QLatin1String(table)),
                        {{QStringLiteral("id"), id}})
        .value(0, 0)
        .toInt();
}

} // namespace

// Each test gets a freshly opened asset database seeded with fleet and maintenance data, and a new
// recording prompt service. Tests then compare the recorded message texts instead of answering
// dialogs.
class tst_VehicleRecord : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensOnTheVehicle();
    void writtenOffIsOnlyLookedAt_data();
    void writtenOffIsOnlyLookedAt();
    void denominationFixesRunningGearAndBody_data();
    void denominationFixesRunningGearAndBody();
    void typeStep();
    void toolOfNewVehicleSavesItFirst();
    void photoOfNewVehicleSavesItFirst();
    void photoErrorDeleteAndOpen();
    void refusedSaveKeepsEverything();

private:
    // Writes a 40 by 20 dark green image under the given name and format into m_files and returns
    // its path, for the file chooser to hand out.
    QString picture(const char *name, const char *format);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
    // One temporary directory for the whole test object. It is removed when the object is
    // destroyed, so pictures written by one test stay until the run ends.
    QTemporaryDir m_files;
};

void tst_VehicleRecord::init()
{
    KAVRO_OPEN_ASSET_DATABASE(m_db);
    KAVRO_VERIFY_SQL(vehicle_seed::seedFleetAndMaintenance(*m_db));
    m_prompt = std::make_unique<RecordingPromptService>();
}

// Tears down in the reverse order of init: the prompt service, then the module's connection, then
// the database object.
void tst_VehicleRecord::cleanup()
{
    m_prompt.reset();
    disconnectModule();
    m_db.reset();
}

QString tst_VehicleRecord::picture(const char *name, const char *format)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = m_files.filePath(QString::fromLatin1(name));
    image.save(path, format);
    return path;
}

void tst_VehicleRecord::opensOnTheVehicle()
{
    // The asset gets a vehicle row, so OpenVehicle puts the row in edit rather than insert.
    const double id = insertAsset(*m_db, {{QStringLiteral("descricao"), QStringLiteral("CAMINHAO")}});
    KAVRO_VERIFY_SQL(vehicle_seed::insertVehicle(*m_db, id));
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    // The title is the id as a whole number followed by the asset's description; for id 7 it reads
    // "Veículo: 7 - CAMINHAO". The qint64 cast drops the double's fraction.
    QCOMPARE(f.windowTitle(), QStringLiteral("Veículo: %1 - CAMINHAO").arg(qint64(id)));
    // An existing vehicle shows Grava but not Novo.
    QVERIFY(f.B_Novo->isHidden());
    QVERIFY(!f.B_Grava->isHidden());
    QStringList tabs;
    for (int i = 0; i < f.PageControl1->count(); ++i)
        tabs << f.PageControl1->tabText(i);
    QCOMPARE(tabs, (QStringList{QStringLiteral("Características"), QStringLiteral("Dados Técnicos"),
                                QStringLiteral("Fotos"), QStringLiteral("Planos Manutenção"),
                                QStringLiteral("Ferramentas"), QStringLiteral("Pneus"), QStringLiteral("Conjunto")}));
    QCOMPARE(f.PageControl1->currentIndex(), 0);
    // The pages with lists of their own sit on their tabs.
    QCOMPARE(f.PageControl1->widget(5), static_cast<QWidget *>(f.TS_Pneus));
    QCOMPARE(f.PageControl1->widget(6), static_cast<QWidget *>(f.TS_Conjunto));
    QVERIFY(f.TS_DadosTecnicos->isAncestorOf(f.Panel_MetaConsumo));
    // The plate shown is the one written by vehicle_seed::insertVehicle.
    QCOMPARE(f.DBE_Placa->text(), QStringLiteral("ABC1D23"));
    QVERIFY(!f.DBNE_UltimaLeitura->isEnabled());
    QCOMPARE(f.Grid_PlanoManutencao->bands().size(), size_t(3));
    // Opening an existing vehicle raises no message at all.
    QCOMPARE(m_prompt->texts(), QStringList());
}

void tst_VehicleRecord::writtenOffIsOnlyLookedAt_data()
{
    QTest::addColumn<bool>("writtenOff");
    QTest::newRow("active") << false;
    QTest::newRow("written off") << true;
}

// A non-null data_baixa marks the asset as written off. Every listed control is then disabled, the
// plate is read-only and the tool grid cannot be edited. Sair stays enabled and still closes the
// form.
void tst_VehicleRecord::writtenOffIsOnlyLookedAt()
{
    QFETCH(bool, writtenOff);
    QVariantMap asset;
    if (writtenOff)
        asset.insert(QStringLiteral("data_baixa"), QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
    const double id = insertAsset(*m_db, asset);
    KAVRO_VERIFY_SQL(vehicle_seed::insertVehicle(*m_db, id));
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    QCOMPARE(f.DBE_Placa->isReadOnly(), writtenOff);
    for (QWidget *w : std::initializer_list<QWidget *>{f.DBE_Grupo, f.DBE_Denominacao, f.DBE_Tipo, f.DBE_Cor,
                                                      f.DBE_Proprietario, f.DBE_Combustivel, f.DBE_TipoRodado,
                                                      f.DBE_TipoCarroceria, f.kxPesquisaGrupo, f.B_IncluiFoto,
                                                      f.B_Grava})
        QCOMPARE(w->isEnabled(), !writtenOff);
    QCOMPARE(f.Grid_Ferramenta->isEditable(), !writtenOff);
    QVERIFY(f.B_Sair->isEnabled());
    QTest::mouseClick(f.B_Sair, Qt::LeftButton);
    QVERIFY(!f.isVisible());
}

void tst_VehicleRecord::denominationFixesRunningGearAndBody_data()
{
    QTest::addColumn<int>("denomination");
    QTest::addColumn<QString>("runningGear"); // empty: left to the user
    QTest::addColumn<QString>("body");
    // Denomination 1 fills running gear TRUCK with code 1 and body FECHADA/BAÚ with code 2, and
    // locks their four controls. Denomination 2 leaves both empty and editable.
    QTest::newRow("fixes both") << 1 << QStringLiteral("TRUCK") << QStringLiteral("FECHADA/BAÚ");
    QTest::newRow("fixes nothing") << 2 << QString() << QString();
}

void tst_VehicleRecord::denominationFixesRunningGearAndBody()
{
    QFETCH(int, denomination);
    QFETCH(QString, runningGear);
    QFETCH(QString, body);
    const double id = insertAsset(*m_db);
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    // A new vehicle without denomination: both are the user's.
    QVERIFY(f.DBE_TipoRodado->isEnabled());
    QVERIFY(f.kxPesquisaTipoCarroceria->isEnabled());
    // The denomination is applied when focus leaves for DBE_Tipo, not while typing.
    typeAndLeave(f.DBE_Denominacao, QString::number(denomination), f.DBE_Tipo);
    // An empty expected running gear marks the row where nothing is fixed.
    const bool fixed = !runningGear.isEmpty();
    QCOMPARE(v.vehicle().fieldByName(u"DESCRICAO_TIPO_RODADO").asString(), runningGear);
    QCOMPARE(v.vehicle().fieldByName(u"DESCRICAO_TIPO_CARROCERIA").asString(), body);
    if (fixed) {
        QCOMPARE(v.vehicle().fieldByName(u"TIPO_RODADO").asInteger(), 1);
        QCOMPARE(v.vehicle().fieldByName(u"TIPO_CARROCERIA").asInteger(), 2);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{f.DBE_TipoRodado, f.kxPesquisaTipoRodado, f.DBE_TipoCarroceria,
                                                      f.kxPesquisaTipoCarroceria})
        QCOMPARE(w->isEnabled(), !fixed);
    QCOMPARE(m_prompt->texts(), QStringList());
}

void tst_VehicleRecord::typeStep()
{
    const double id = insertAsset(*m_db);
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    // With the seeded data, type 2 sets fleet type 5 once focus leaves the field.
    typeAndLeave(f.DBE_Tipo, QStringLiteral("2"), f.DBE_Grupo);
    QCOMPARE(v.vehicle().fieldByName(u"TIPO_FROTA").asInteger(), 5);
    // A type that does not exist: its message, and no fleet type.
    typeAndLeave(f.DBE_Tipo, QStringLiteral("99"), f.DBE_Grupo);
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Tipo Não Encontrado")});
    QCOMPARE(v.vehicle().fieldByName(u"TIPO_FROTA").asInteger(), -1);
}

void tst_VehicleRecord::toolOfNewVehicleSavesItFirst()
{
    const double id = insertAsset(*m_db);
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    f.PageControl1->setCurrentWidget(f.TS_Ferramentas);
    ClientDataSet &tools = *f.Dados->CDS_Ferramenta;
    // Adding a tool while the vehicle is still in insert. Setting code 2 fills the tool's
    // description and sets the equipment code to the asset id.
    KAVRO_VERIFY_SQL({
        tools.insert();
        tools.fieldByName(u"CODIGO_FERRAMENTA").setValue(2);
    });
    QCOMPARE(tools.fieldByName(u"DESCRICAO").asString(), QStringLiteral("TRIANGULO"));
    QCOMPARE(tools.fieldByName(u"CODIGO_EQUIPAMENTO").asFloat(), id);
    // Posting the tool writes both the vehicle row and the tool row, one each.
    KAVRO_VERIFY_SQL(tools.post());
    QCOMPARE(count(*m_db, "kavro_fro.equipamento", id), 1);
    QCOMPARE(count(*m_db, "kavro_fro.ferramenta_equipamento", id), 1);
    // The vehicle goes on being edited.
    QCOMPARE(v.vehicle().state(), DataSetState::Edit);
    // A code without a tool has no description and no message.
    KAVRO_VERIFY_SQL({
        tools.edit();
        tools.fieldByName(u"CODIGO_FERRAMENTA").setValue(77);
    });
    QVERIFY(tools.fieldByName(u"DESCRICAO").isNull());
    tools.cancel();
    QCOMPARE(m_prompt->texts(), QStringList());
}

void tst_VehicleRecord::photoOfNewVehicleSavesItFirst()
{
    const double id = insertAsset(*m_db);
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    f.PageControl1->setCurrentWidget(f.TS_Fotos);
    // Each click on B_IncluiFoto takes the next path from paths.
    ScriptedFileChooser chooser;
    chooser.paths = {picture("frente.bmp", "BMP")};
    // The vehicle is still in insert, so the click saves it before storing the photo. The file
    // name becomes the photo's description.
    QTest::mouseClick(f.B_IncluiFoto, Qt::LeftButton);
    QCOMPARE(m_prompt->texts(), QStringList());
    QCOMPARE(count(*m_db, "kavro_fro.equipamento", id), 1);
    const Result r = m_db->adminExec(
        QStringLiteral("SELECT descricao, foto FROM kavro_fro.equipamento_foto WHERE codigo_equipamento = :id"),
        {{QStringLiteral("id"), id}});
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.value(0, 0).toString(), QStringLiteral("frente.bmp"));
    // A bitmap is stored as JPEG.
    QCOMPARE(QImage::fromData(r.value(0, 1).toByteArray(), "JPEG").size(), QSize(40, 20));
    QCOMPARE(f.Panel_Fotos->photoCount(), 1);
}

void tst_VehicleRecord::photoErrorDeleteAndOpen()
{
    const double id = insertAsset(*m_db);
    KAVRO_VERIFY_SQL(vehicle_seed::insertVehicle(*m_db, id));
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    f.PageControl1->setCurrentWidget(f.TS_Fotos);
    // A file named .jpg whose content is not an image.
    QFile text(m_files.filePath(QStringLiteral("notas.jpg")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("isto não é uma imagem");
    text.close();
    ScriptedFileChooser chooser;
    chooser.paths = {text.fileName(), picture("lado.jpg", "JPEG"), picture("traseira.jpg", "JPEG")};
    QTest::mouseClick(f.B_IncluiFoto, Qt::LeftButton);
    // The unreadable file gives one "Erro na Imagem " message, stores nothing and leaves no
    // pending change in CDS_Foto.
    QCOMPARE(m_prompt->texts().size(), 1);
    QVERIFY(m_prompt->texts().first().startsWith(QStringLiteral("Erro na Imagem ")));
    QCOMPARE(count(*m_db, "kavro_fro.equipamento_foto", id), 0);
    QVERIFY(!f.Dados->CDS_Foto->hasChanges());
    // These two clicks take lado.jpg and then traseira.jpg.
    QTest::mouseClick(f.B_IncluiFoto, Qt::LeftButton);
    QTest::mouseClick(f.B_IncluiFoto, Qt::LeftButton);
    QCOMPARE(count(*m_db, "kavro_fro.equipamento_foto", id), 2);
    QCOMPARE(f.Panel_Fotos->photoCount(), 2);

    // Double-click: a copy under the photo's own name, opened by the desktop.
    RecordingDesktopOpener opener;
    // Photo 1 is traseira.jpg, the second one added. The recording opener keeps the path it is
    // given instead of launching anything.
    QTest::mouseDClick(f.Panel_Fotos->photoAt(1), Qt::LeftButton);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(QFileInfo(opener.opened.first()).fileName(), QStringLiteral("traseira.jpg"));

    // Deleting asks nothing.
    m_prompt->clear();
    QTest::mouseClick(f.Panel_Fotos->photoAt(0), Qt::LeftButton);
    QTest::mouseClick(f.B_ExcluiFoto, Qt::LeftButton);
    QCOMPARE(m_prompt->entries.size(), 0);
    const Result left = m_db->adminExec(
        QStringLiteral("SELECT descricao FROM kavro_fro.equipamento_foto WHERE codigo_equipamento = :id"),
        {{QStringLiteral("id"), id}});
    QCOMPARE(left.rowCount(), 1);
    QCOMPARE(left.value(0, 0).toString(), QStringLiteral("traseira.jpg"));
}

// With freight data required, a new vehicle with plate, RNTRC and chassis but no RENAVAM is
// refused on Grava. There is one message, focus goes to DBE_Renavam, the typed values stay, the
// row stays in insert and nothing reaches equipamento.
void tst_VehicleRecord::refusedSaveKeepsEverything()
{
    vehicle_seed::requireFreightData(*m_db, true);
    const double id = insertAsset(*m_db);
    OpenVehicle v(id);
    TF_BemVeiculo &f = *v.form;
    QVERIFY(showActive(f));
    typeAndLeave(f.DBE_Placa, QStringLiteral("BRA2E19"), f.DBE_RNTRC);
    typeAndLeave(f.DBE_RNTRC, QStringLiteral("RNTRC-1"), f.DBE_Chassis);
    // Leaving the chassis commits the last typed value before the click.
    typeAndLeave(f.DBE_Chassis, QStringLiteral("9BWZZZ"), f.DBE_Placa);
    QTest::mouseClick(f.B_Grava, Qt::LeftButton);
    QCOMPARE(m_prompt->texts().size(), 1);
    QVERIFY(m_prompt->texts().first().startsWith(QStringLiteral("Atenção! O campo RENAVAM")));
    QVERIFY(f.isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.DBE_Renavam));
    QCOMPARE(f.DBE_Placa->text(), QStringLiteral("BRA2E19"));
    QCOMPARE(f.DBE_RNTRC->text(), QStringLiteral("RNTRC-1"));
    QCOMPARE(f.DBE_Chassis->text(), QStringLiteral("9BWZZZ"));
    QCOMPARE(v.vehicle().state(), DataSetState::Insert);
    QCOMPARE(count(*m_db, "kavro_fro.equipamento", id), 0);

    // Completed, it is saved and the screen closes.
    m_prompt->clear();
    // With RENAVAM, model year and colour filled in, Grava saves silently, hides the form and
    // stores the plate and RENAVAM.
    typeAndLeave(f.DBE_Renavam, QStringLiteral("REN-1"), f.DBE_AnoModelo);
    typeAndLeave(f.DBE_AnoModelo, QStringLiteral("2020/2021"), f.DBE_Cor);
    typeAndLeave(f.DBE_Cor, QStringLiteral("1"), f.DBE_Placa);
    QTest::mouseClick(f.B_Grava, Qt::LeftButton);
    QCOMPARE(m_prompt->texts(), QStringList());
    QVERIFY(!f.isVisible());
    const Result r = m_db->adminExec(
        QStringLiteral("SELECT numero_placa, renavam FROM kavro_fro.equipamento WHERE codigo_equipamento = :id"),
        {{QStringLiteral("id"), id}});
    QCOMPARE(r.value(0, 0).toString(), QStringLiteral("BRA2E19"));
    QCOMPARE(r.value(0, 1).toString(), QStringLiteral("REN-1"));
}

// Builds the application and runs every private slot, the moc include supplying the meta-object
// code for the Q_OBJECT class declared in this file.
QTEST_MAIN(tst_VehicleRecord)
#include "tst_VehicleRecord.moc"
