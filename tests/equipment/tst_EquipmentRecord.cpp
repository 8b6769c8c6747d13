// The equipment record over a real database, driven as a user drives it.
#include "EquipmentFixture.h"
#include "FakeEquipmentHost.h"

#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "equipment/StructureTreeModel.h"
#include "equipment/U_BemEquipamento.h"
#include "ui/DBEdit.h"
#include "ui/DBRadioGroup.h"

#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

using namespace kavro;
using equipment_fixture::insertEquipment;

namespace {

using Answer = PromptService::Answer;

// Reads the tag as the database holds it, not as the record's data set shows it.
QString storedTag(TestDatabase &db, double equipment)
{
    return db.adminExec(QStringLiteral("SELECT numero_tag FROM kavro_man.objeto_industria"
                                       " WHERE sequencial_objeto_industria = :key"),
                        {{QStringLiteral("key"), equipment}})
        .stringAt(0, 0);
}

double currentObject(TF_BemEquipamento &record)
{
    // Reads the equipment key of the node that is current in the structure tree.
    return StructureTreeModel::option(record.TV_Estrutura->currentIndex()).vSequencialObjetoIndustria;
}

} // namespace

class tst_EquipmentRecord : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a new database with the maintenance rows and a fresh prompt service, so no
    // rows or queued answers leak between tests.
    void init()
    {
        KAVRO_OPEN_ASSET_DATABASE(m_db);
        KAVRO_VERIFY_SQL(equipment_fixture::seedMaintenance(*m_db));
        m_prompt = std::make_unique<RecordingPromptService>();
    }
    void cleanup()
    {
        // The record goes first because it was built over the host's asset. The module is
        // disconnected before the database is dropped.
        m_record.reset();
        m_host.reset();
        m_prompt.reset();
        assets_fixture::disconnectModule();
        m_db.reset();
    }

    void newEquipmentShowsNoStructure();
    void showReadsTheEquipmentAgainThroughItsNode();
    void leavingTypeOrTagRunsTheTypeRule_data();
    void leavingTypeOrTagRunsTheTypeRule();
    void sairKeepsOnlyWhatWasPosted_data();
    void sairKeepsOnlyWhatWasPosted();
    void writtenOffAssetIsOnlyLookedAt_data();
    void writtenOffAssetIsOnlyLookedAt();
    void loopingStructureStopsWithMessage();

private:
    // Opens the record, as the asset record does, on the equipment row of the asset.
    void open(double idBem)
    {
        // The host reads the equipment row and puts it into edit, or inserts one, before the
        // record is built over it, as the asset record does.
        KAVRO_VERIFY_SQL(m_host = std::make_unique<FakeEquipmentHost>(idBem));
        m_record = std::make_unique<TF_BemEquipamento>(m_host->asset);
        QVERIFY(showActive(*m_record));
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
    std::unique_ptr<FakeEquipmentHost> m_host;
    std::unique_ptr<TF_BemEquipamento> m_record;
};

void tst_EquipmentRecord::newEquipmentShowsNoStructure()
{
    double idBem = 0;
    // PLANTA exists only so that the database holds some structure that the new equipment must not
    // show.
    KAVRO_VERIFY_SQL(insertEquipment(*m_db, QStringLiteral("PLANTA")));
    KAVRO_VERIFY_SQL(idBem = assets_fixture::insertAsset(*m_db, {{QStringLiteral("descricao"), QStringLiteral("NOVA")}}));
    open(idBem);

    // The asset NOVA has no equipment row, so the host inserted one, and the record knows it is
    // inserting.
    QVERIFY(m_record->vInserindoEquipamento);
    QCOMPARE(m_record->Estrutura->rowCount(), 0);
    // The asset id is cast to qint64 so the title shows it as a whole number.
    QCOMPARE(m_record->windowTitle(), QStringLiteral("Equipamento: %1 - NOVA").arg(qint64(idBem)));
    QStringList tabs;
    for (int i = 0; i < m_record->PageControl1->count(); ++i)
        tabs << m_record->PageControl1->tabText(i) + u'=' + m_record->PageControl1->widget(i)->objectName();
    QCOMPARE(tabs, (QStringList{"Características=TS_Caracteristicas", "Itens Verificação=TS_ItensVerificacao",
                                "Componentes=TS_Componentes", "Observação=TS_Observacao", "Preventiva=TS_Preventiva",
                                "Recomendações=TS_Recomendacoes", "Ferramenta=TS_Ferramenta",
                                "Lubrificante=TS_Lubrificante", "Classificação=TS_Classificacao",
                                "Processo=TS_Processo", "Anexos=TS_Anexos"}));
    // The record opens on the first tab, Características.
    QCOMPARE(m_record->PageControl1->currentIndex(), 0);
}

void tst_EquipmentRecord::showReadsTheEquipmentAgainThroughItsNode()
{
    double planta = 0, motor = 0;
    KAVRO_VERIFY_SQL(planta = insertEquipment(*m_db, QStringLiteral("PLANTA")));
    KAVRO_VERIFY_SQL(motor = insertEquipment(*m_db, QStringLiteral("MOTOR"), planta));
    // The host reads MOTOR's row before the tag is changed underneath it.
    KAVRO_VERIFY_SQL(m_host = std::make_unique<FakeEquipmentHost>(equipment_fixture::assetOf(*m_db, motor)));
    // Changed after the asset record read the row: only a new reading shows it.
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("UPDATE kavro_man.objeto_industria SET numero_tag = 'LIDA DE NOVO'")));
    m_record = std::make_unique<TF_BemEquipamento>(m_host->asset);
    QVERIFY(showActive(*m_record));

    // The record starts on MOTOR's node, with its parent PLANTA expanded so that the node can be
    // seen.
    QCOMPARE(currentObject(*m_record), motor);
    QVERIFY(m_record->TV_Estrutura->isExpanded(m_record->TV_Estrutura->currentIndex().parent()));
    ClientDataSet &row = m_host->equipmentRow();
    QCOMPARE(row.fieldByName(u"SEQUENCIAL_OBJETO_INDUSTRIA").asFloat(), motor);
    // After reading the row again, the record leaves it in edit, as the host left it, and asks
    // nothing.
    QCOMPARE(row.state(), DataSetState::Edit);
    QCOMPARE(m_record->DBE_Tag->text(), QStringLiteral("LIDA DE NOVO"));
    QVERIFY(m_prompt->entries.isEmpty());
}

void tst_EquipmentRecord::leavingTypeOrTagRunsTheTypeRule_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::newRow("TAG") << "DBE_Tag" << "TAG-NOVA";
    QTest::newRow("Tipo") << "DBE_Tipo" << "410";
}

void tst_EquipmentRecord::leavingTypeOrTagRunsTheTypeRule()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    double planta = 0;
    KAVRO_VERIFY_SQL(planta = insertEquipment(*m_db, QStringLiteral("PLANTA")));
    // A type and no characteristics yet: the rule offers to generate them.
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("UPDATE kavro_man.objeto_industria SET sequencial_tipo = 41"
                                                    " WHERE sequencial_objeto_industria = :s"),
                                     {{QStringLiteral("s"), planta}}));
    open(equipment_fixture::assetOf(*m_db, planta));

    QLineEdit *typed = child<QLineEdit>(m_record.get(), edit);
    // Focus moves to the other of the two edits, so leaving either one runs its exit rule.
    QLineEdit *next = typed == m_record->DBE_Tag ? static_cast<QLineEdit *>(m_record->DBE_Tipo) : m_record->DBE_Tag;
    typeAndLeave(typed, text, next);

    // The typed value reaches the field under the edit: NUMERO_TAG for DBE_Tag, CODIGO_TIPO for
    // DBE_Tipo. Either way the same single question about the characteristics follows.
    QCOMPARE(m_host->equipmentRow().fieldByName(edit == u"DBE_Tag" ? u"NUMERO_TAG" : u"CODIGO_TIPO").asString(), text);
    QCOMPARE(m_prompt->texts(),
             QStringList{QStringLiteral("Deseja alterar realmente as Características desse Equipamento ?")});
}

void tst_EquipmentRecord::sairKeepsOnlyWhatWasPosted_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("node");

    // Without a move the answer is never asked for. The typed tag was never posted, so Sair drops
    // it and the tree stays on MOTOR.
    QTest::newRow("no move") << false << int(Answer::Yes) << false << "MOTOR";
    QTest::newRow("move, saved") << true << int(Answer::Yes) << true << "PLANTA";
    QTest::newRow("move, dropped") << true << int(Answer::No) << false << "PLANTA";
    // Cancel keeps the tree on MOTOR with nothing saved, and the test checks that Sair then leaves
    // without saving either.
    QTest::newRow("move cancelled") << true << int(Answer::Cancel) << false << "MOTOR";
}

void tst_EquipmentRecord::sairKeepsOnlyWhatWasPosted()
{
    QFETCH(bool, move);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(QString, node);
    double planta = 0, motor = 0;
    KAVRO_VERIFY_SQL(planta = insertEquipment(*m_db, QStringLiteral("PLANTA")));
    KAVRO_VERIFY_SQL(motor = insertEquipment(*m_db, QStringLiteral("MOTOR"), planta));
    // The tag is read first so that a dropped change can be shown to leave the stored value as it
    // was.
    const QString before = storedTag(*m_db, motor);
    open(equipment_fixture::assetOf(*m_db, motor));

    typeAndLeave(m_record->DBE_Tag, QStringLiteral("TAG-ALTERADA"), m_record->DBE_Tipo);
    if (move) {
        m_prompt->answers = {Answer(answer)};
        // Moving to PLANTA with a changed row asks once whether to save. The answer decides both
        // what is stored and whether the move happens.
        m_record->TV_Estrutura->setCurrentIndex(m_record->Estrutura->nodeOf(planta));
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Dados Alterados! Deseja Gravar?")});
    }
    QCOMPARE(m_record->TV_Estrutura->currentIndex().data().toString(), node);
    m_record->B_Sair->click();
    // The record may close after the click returns, so the check waits for it.
    QTRY_VERIFY(!m_record->isVisible());

    QCOMPARE(storedTag(*m_db, motor), saved ? QStringLiteral("TAG-ALTERADA") : before);
}

void tst_EquipmentRecord::writtenOffAssetIsOnlyLookedAt_data()
{
    QTest::addColumn<bool>("writtenOff");
    QTest::newRow("active") << false;
    QTest::newRow("written off") << true;
}

void tst_EquipmentRecord::writtenOffAssetIsOnlyLookedAt()
{
    QFETCH(bool, writtenOff);
    double planta = 0;
    KAVRO_VERIFY_SQL(planta = insertEquipment(*m_db, QStringLiteral("PLANTA"), 0, writtenOff));
    KAVRO_VERIFY_SQL(m_host = std::make_unique<FakeEquipmentHost>(equipment_fixture::assetOf(*m_db, planta)));
    // This is set on the fake asset before the record is made.
    m_host->asset.showsWrittenOff = true;
    m_record = std::make_unique<TF_BemEquipamento>(m_host->asset);
    QVERIFY(showActive(*m_record));

    // Write-off is read from the asset row. The tag turns read-only, and the listed edits,
    // searches and Grava are disabled, only for a written-off asset.
    QCOMPARE(m_record->equipmentWrittenOff(), writtenOff);
    QCOMPARE(m_record->DBE_Tag->isReadOnly(), writtenOff);
    for (QWidget *w : std::initializer_list<QWidget *>{m_record->DBE_Tipo, m_record->DBE_Risco,
                                                        m_record->DBE_ProcedimentoPadrao, m_record->kxPesquisa1,
                                                        m_record->kxPesquisa6, m_record->B_Grava})
        QVERIFY2(w->isEnabled() == !writtenOff, qPrintable(w->objectName()));
    // Leaving, the structure and its choice stay open to the user.
    QVERIFY(m_record->B_Sair->isEnabled());
    QVERIFY(m_record->RG_TipoBem->isEnabled());
    QVERIFY(m_record->TV_Estrutura->isEnabled());
    // The tree still shows the one top-level equipment, written off or not.
    QCOMPARE(m_record->Estrutura->rowCount(), 1);
}

void tst_EquipmentRecord::loopingStructureStopsWithMessage()
{
    double a = 0, b = 0;
    KAVRO_VERIFY_SQL(a = insertEquipment(*m_db, QStringLiteral("A")));
    KAVRO_VERIFY_SQL(b = insertEquipment(*m_db, QStringLiteral("B"), a));
    // A is put under B while B is already under A, with the database's check switched off.
    KAVRO_VERIFY_SQL(equipment_fixture::setParent(*m_db, a, b));
    open(equipment_fixture::assetOf(*m_db, a));

    // Opening A finds the loop and says so once, naming A, and then shows no tree at all.
    QCOMPARE(m_prompt->texts(), QStringList{EquipmentStructure::loopMessage(a)});
    QCOMPARE(m_record->Estrutura->rowCount(), 0);
}

QTEST_MAIN(tst_EquipmentRecord)
#include "tst_EquipmentRecord.moc"
