// The asset record driven as a user drives it: the list's row is put into insert or edit,
// the record is shown modally and typed into; the category and rate rules, the locks of a
// written-off asset, the activation panel, brand and model, a code no lookup found, the
// photo tab of a new asset, "Novo", every road out, and the inactive supplier and
// responsible warnings.
#include "AssetsFixture.h"

#include "assets/U_Bem.h"
#include "ui/DBGrid.h" // the list form keeps a QPointer to its grid
#include "assets/BemCiapPage.h"
#include "assets/U_BemDetalhe.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBCheckBox.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBImage.h"
#include "ui/DBMemo.h"
#include "ui/DBNumericEdit.h"
#include "ui/FileChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

using namespace kavro;
using namespace assets_fixture;

// Registers the prompt answer type with Qt's meta-type system; QTest::addColumn and QFETCH need
// that before everyRoadOutAsksFirst_data can carry an Answer in a data column.
Q_DECLARE_METATYPE(kavro::PromptService::Answer)

namespace {

// Looks up the tab index of page in the record's page control and asks whether that tab is shown.
// The tests use it to read tab visibility rather than the page widget's own visibility.
bool tabVisible(TF_BemDetalhe *r, QWidget *page)
{
    return r->PageControl1->isTabVisible(r->PageControl1->indexOf(page));
}

} // namespace

// Qt Test case for the asset record. Qt runs init before each private slot and cleanup after it,
// so every case builds its own database, prompt log and list form. A case with a _data slot runs
// once per row added there.
class tst_AssetRecord : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every case. A database and prompt recorder made per case keep rows and recorded
    // prompts from leaking between cases.
    void init();
    // Runs after every case, including failed ones. It tears down in reverse of how things were
    // built over one another.
    void cleanup();

    void categoryRateRule_data();
    void categoryRateRule();
    void depreciatedAssetKeepsItsFigures();
    void writtenOffOpensReadOnly_data();
    void writtenOffOpensReadOnly();
    void activationPanel_data();
    void activationPanel();
    void modelWithoutBrand();
    void unknownModelCleared_data();
    void unknownModelCleared();
    void unresolvedCodeIsNotSaved_data();
    void unresolvedCodeIsNotSaved();
    void photoTabSavesNewAssetFirst();
    void photoErrorsAndDelete();
    void depreciationFiguresOnEnteringTab_data();
    void depreciationFiguresOnEnteringTab();
    void novoOnBrowseSavesNothing();
    void novoSavesAndStartsAnother();
    void everyRoadOutAsksFirst_data();
    void everyRoadOutAsksFirst();
    void untouchedRecordClosesWithoutQuestion();
    void refusalPutsFocusOnItsField_data();
    void refusalPutsFocusOnItsField();
    void tabFromPlacaStopsOnlyWhereTheUserSees();
    void refusedSaveKeepsScreenOpen();
    void ciapLedgerHoldsTheScreen_data();
    void ciapLedgerHoldsTheScreen();
    void sairRebuildsTheStoredLedger();
    void inactiveWarningsOnLeaving_data();
    void inactiveWarningsOnLeaving();
    void responsibleSearch();
    void locationFollowsCostObject_data();
    void locationFollowsCostObject();
    void invoiceOriginLocksAcquisition();
    void tipoBemBox();

private:
    // Builds the list form and fills its dataset. Cases call it after inserting their asset, so
    // the new row is in the list before it is located.
    void openList();
    // Moves the list dataset's cursor to the row with that ID_BEM. Cases wrap it in QVERIFY before
    // calling edit, so the record always opens on the asset the case inserted.
    bool locate(double id);
    // Shows the record modally on the list's current row and runs fn inside; whatever
    // fn leaves open is closed with "Sair", its typed changes dropped.
    void runRecord(const std::function<void(TF_BemDetalhe *)> &fn);
    // The list form's dataset. The record edits this same dataset, so after typing, field() reads
    // what the record wrote and state() shows Edit, Insert or browse.
    ClientDataSet &rows() { return *m_list->Main_CDS; }
    // Reads a field of the list dataset's current row by its Latin-1 name, for example
    // "VIDA_UTIL".
    Field &field(const char *name) { return rows().fieldByName(QString::fromLatin1(name)); }
    // Runs SQL through the admin connection and returns the first cell. The tests use it to see
    // what was really written to the database, as opposed to what the dataset holds.
    QVariant dbValue(const QString &sql) { return m_db->adminExec(sql).value(0, 0); }
    // An asset whose CIAP asks for 48 instalments while two are stored.
    double insertAssetWithShortCiapLedger()
    {
        // The ledger is short because 48 instalments are required, against a base and original
        // value of 480, while only two rows of 10 are stored. sairRebuildsTheStoredLedger expects
        // 48 rows summing to 480 once the ledger is generated again.
        const double id = insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 480},
                                              {QStringLiteral("numero_parcela_ciap"), 48},
                                              {QStringLiteral("valor_original_ciap"), 480},
                                              {QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
        // Fixed ledger ids 1 and 2, so the helper can be used only once per case.
        // ciapLedgerHoldsTheScreen deletes every ledger row to make the screen let go.
        m_db->adminExec(QStringLiteral("INSERT INTO kavro_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem,"
                                       " numero_parcela, ano, mes, valor)"
                                       " VALUES (1, %1, 1, 2024, 1, 10), (2, %1, 2, 2024, 2, 10)").arg(id));
        return id;
    }

    // Owned for one case only. cleanup resets the three members in a set order.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
    std::unique_ptr<TF_Bem> m_list;
};

void tst_AssetRecord::init()
{
    // The fixture macro opens the asset database into m_db. A failure there ends the case before
    // any form is built.
    KAVRO_OPEN_ASSET_DATABASE(m_db);
    // Records every message the code under test shows, its icon, and whether it was a question. It
    // answers questions from the answers queue, which cases fill before the prompt is due.
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_AssetRecord::cleanup()
{
    // Pending modal handlers are cancelled first, so a handler left from a failed case cannot fire
    // while the forms are being destroyed.
    cancelPendingModals();
    // The list form, and the record it opens, goes before the prompt service, the module
    // connection and the database it was built over.
    m_list.reset();
    m_prompt.reset();
    disconnectModule();
    m_db.reset();
}

void tst_AssetRecord::openList()
{
    // A new list form per case. Showing it and waiting for isLoaded guarantees that Main_CDS
    // exists before rows() is used.
    m_list = std::make_unique<TF_Bem>();
    QVERIFY(showActive(*m_list));
    QVERIFY(QTest::qWaitFor([&] { return m_list->isLoaded(); }));
    // Written-off assets too.
    if (!m_list->CheckBox2->isChecked())
        QTest::mouseClick(m_list->CheckBox2, Qt::LeftButton, {}, QPoint(6, m_list->CheckBox2->height() / 2));
    // Atualizar reloads the list so that the filter just set takes effect before the case locates
    // its asset.
    m_list->Atualizar();
    QVERIFY(rows().isActive());
}

bool tst_AssetRecord::locate(double id)
{
    return rows().locate(QStringLiteral("ID_BEM"), id);
}

// runRecord works by arming a handler for the dialog named F_BemDetalhe and then running the
// record with exec. Control returns only when the record closes, so everything in fn runs while
// the record is up and modal.
void tst_AssetRecord::runRecord(const std::function<void(TF_BemDetalhe *)> &fn)
{
    // Set inside the handler. If the record never showed, the handler never ran, and the QVERIFY
    // after exec fails the case instead of passing silently.
    bool ran = false;
    onModal(QStringLiteral("F_BemDetalhe"), [&](QWidget *w) {
        ran = true;
        auto *record = static_cast<TF_BemDetalhe *>(w);
        fn(record);
        // A case that already closed the record, for example by saving or by answering a closing
        // question, is left alone; only a record still on screen is closed here.
        if (w->isVisible()) {
            // What the case left typed goes, as a user answering "Não" would drop it.
            if (rows().isEditing())
                rows().cancel();
            QTest::mouseClick(record->B_Sair, Qt::LeftButton);
        }
    });
    // BemDetalhe() gives the record dialog of the list form. exec blocks until the handler or the
    // code under test closes it.
    m_list->BemDetalhe()->exec();
    QVERIFY(ran);
}

// Each row gives the category the asset starts in and the category typed in its place. It then
// gives the rate and useful life that must result, whether both editors are enabled, and whether
// the depreciation tab is shown. The rows pair rate 10 with 10 years and rate 20 with 5, which is
// 100 divided by the rate.
void tst_AssetRecord::categoryRateRule_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("category");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("life");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("depreciationTab");
    QTest::newRow("rate 10 gives 10 years") << 2 << 1 << 10.0 << 10.0 << false << true;
    QTest::newRow("rate 20 gives 5 years") << 2 << 4 << 20.0 << 5.0 << false << true;
    // The rate the category fixed stays; the user may change it now.
    QTest::newRow("rate 0 leaves both editable") << 1 << 2 << 10.0 << 10.0 << true << true;
    // Only the tab goes: the figures and their locks stay as the last category left them.
    QTest::newRow("no depreciation hides the tab") << 1 << 3 << 10.0 << 10.0 << false << false;
}

// Covers what typing a category does to an asset with no depreciation total. The record must show
// no prompt anywhere on the way.
void tst_AssetRecord::categoryRateRule()
{
    QFETCH(int, start);
    QFETCH(int, category);
    QFETCH(double, rate);
    QFETCH(double, life);
    QFETCH(bool, editable);
    QFETCH(bool, depreciationTab);
    const double id = insertAsset(*m_db, {{QStringLiteral("id_categoria"), start}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        // Opening applies the starting category once.
        QCOMPARE(r->DBNE_TaxaDepreciacao->isEnabled(), start != 1);
        // typeAndLeave types into the category editor and moves the focus to the serial number.
        // Leaving the field is what runs the category rule.
        typeAndLeave(r->DBE_Categoria, QString::number(category), r->DBE_NumeroSerie);
        QCOMPARE(field("TAXA_DEPRECIACAO").asFloat(), rate);
        QCOMPARE(field("VIDA_UTIL").asFloat(), life);
        QCOMPARE(r->DBNE_TaxaDepreciacao->isEnabled(), editable);
        QCOMPARE(r->DBNE_VidaUtil->isEnabled(), editable);
        QCOMPARE(field("CALCULAR_DEPRECIACAO").asInteger(), depreciationTab ? 1 : 0);
        QCOMPARE(tabVisible(r, r->TS_Depreciacao), depreciationTab);
        // Only the category 2 row, where the rate stays editable and the tab is shown, goes on to
        // type a rate.
        if (editable && depreciationTab) {
            // The rate rule: the life follows the typed rate, unrounded.
            r->PageControl1->setCurrentWidget(r->TS_Depreciacao);
            // The tab is made current first, so the rate editor can be typed into. 100 / 8 gives
            // 12.5, kept unrounded.
            typeAndLeave(r->DBNE_TaxaDepreciacao, QStringLiteral("8"), r->DBNE_VidaUtil);
            QCOMPARE(field("VIDA_UTIL").asFloat(), 12.5);
            // A rate of 0 gives a life of 0 rather than a division by zero.
            typeAndLeave(r->DBNE_TaxaDepreciacao, QStringLiteral("0"), r->DBNE_VidaUtil);
            QCOMPARE(field("VIDA_UTIL").asFloat(), 0.0);
        }
    });
    // The category rule is silent: not one message, warning or question.
    QCOMPARE(m_prompt->texts(), QStringList());
}

// An asset that already has a depreciation total keeps its rate 10, life 10 and calculation flag
// through category changes. That holds even for category 4, which elsewhere gives rate 20, and
// category 3, which elsewhere hides the tab.
void tst_AssetRecord::depreciatedAssetKeepsItsFigures()
{
    const double id = insertAsset(*m_db, {{QStringLiteral("taxa_depreciacao"), 10}, {QStringLiteral("vida_util"), 10}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    // What the asset's depreciation entries give when it is opened for change.
    field("VALOR_TOTAL_DEPRECIACAO").setValue(250.0);
    runRecord([&](TF_BemDetalhe *r) {
        // The two categories are typed one after the other into the same record, so the second
        // change starts from what the first left.
        for (const char *category : {"4", "3"}) {
            typeAndLeave(r->DBE_Categoria, QString::fromLatin1(category), r->DBE_NumeroSerie);
            QCOMPARE(field("ID_CATEGORIA").asInteger(), QByteArray(category).toInt());
            QCOMPARE(field("CALCULAR_DEPRECIACAO").asInteger(), 1);
            QCOMPARE(field("TAXA_DEPRECIACAO").asFloat(), 10.0);
            QCOMPARE(field("VIDA_UTIL").asFloat(), 10.0);
            QVERIFY(tabVisible(r, r->TS_Depreciacao));
        }
    });
}

// The total depreciation written on the row before opening. A written-off asset shows the
// depreciation tab only when that total is not zero, even in category 3.
void tst_AssetRecord::writtenOffOpensReadOnly_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("depreciationTab");
    QTest::newRow("with depreciation") << 150.0 << true;
    QTest::newRow("without depreciation") << 0.0 << false;
}

// A written-off asset opens with every editing road closed. Only "Sair" and the history button
// stay usable, and nothing typed reaches the database.
void tst_AssetRecord::writtenOffOpensReadOnly()
{
    QFETCH(double, total);
    QFETCH(bool, depreciationTab);
    // A category that no longer depreciates.
    const double id = insertAsset(*m_db, {{QStringLiteral("id_categoria"), 3},
                                          {QStringLiteral("data_baixa"), QDateTime(QDate(2024, 6, 30), QTime(0, 0))},
                                          {QStringLiteral("id_tipo_baixa_bem"), 1}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    field("VALOR_TOTAL_DEPRECIACAO").setValue(total);
    // The record itself reports the written-off state. The lock checks below follow from it.
    runRecord([&](TF_BemDetalhe *r) {
        QVERIFY(r->assetWrittenOff());
        QCOMPARE(tabVisible(r, r->TS_Depreciacao), depreciationTab);
        QVERIFY(r->B_Sair->isEnabled());
        QVERIFY(r->B_Historico->isEnabled());
        // Each control that could change the asset must be disabled. The object name goes into the
        // failure message, so a failure names the control that stayed enabled.
        for (QWidget *w : std::initializer_list<QWidget *>{r->B_Novo, r->B_Grava, r->DBE_Empresa, r->DBE_Categoria,
                                                            r->DBE_Marca, r->DBE_Modelo, r->DBE_Fornecedor,
                                                            r->DBE_ObjetoCusto, r->DBE_Local, r->DBE_Responsavel,
                                                            r->kxPesquisa2, r->kxPesquisa4, r->B_Responsavel,
                                                            r->DBNE_ValorAquisicao, r->DBDE_DataBaixa,
                                                            r->B_IncluirFoto, r->B_ExcluirFoto, r->BT_Inserir,
                                                            r->BT_Exclui})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(r->DBE_Descricao->isReadOnly());
        QVERIFY(r->DBE_NumeroSerie->isReadOnly());
        // Typing changes nothing; Ctrl+S saves nothing.
        r->DBE_Descricao->setFocus();
        QTest::keyClicks(r->DBE_Descricao, QStringLiteral("X"));
        // Ctrl+S must neither save nor close the record, so the record is still visible
        // afterwards.
        QTest::keyClick(r, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(r->isVisible());
        QTest::mouseClick(r->B_Sair, Qt::LeftButton);
        QVERIFY(!r->isVisible());
    });
    // Once the record has closed, the dataset is out of edit. The database still holds the default
    // description "BEM <id>" that insertAsset gave the asset, not the typed "X".
    QVERIFY(!rows().isEditing());
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM kavro_fis.bem WHERE id_bem = %1").arg(id)).toString(),
             QStringLiteral("BEM %1").arg(id));
}

// The value written to ativar_bem_aquisicao in the config table. It is 0 for activation on the
// record itself and 1 for activation on acquisition.
void tst_AssetRecord::activationPanel_data()
{
    QTest::addColumn<int>("ativar");
    QTest::addColumn<bool>("visible");
    QTest::newRow("activation on the record") << 0 << true;
    QTest::newRow("activation on acquisition") << 1 << false;
}

void tst_AssetRecord::activationPanel()
{
    QFETCH(int, ativar);
    QFETCH(bool, visible);
    // The UPDATE has no WHERE clause, so it sets the flag on every config row before the list and
    // record are built.
    m_db->adminExec(QStringLiteral("UPDATE kavro.config_kavro SET ativar_bem_aquisicao = %1").arg(ativar));
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        // The panel's own visibility and the record's accessor are checked against each other, so
        // each must follow the flag.
        QCOMPARE(r->Panel_Ativacao->isVisible(), visible);
        QCOMPARE(r->activationPanelVisible(), visible);
    });
}

// A model cannot be looked up without a brand. Both leaving the field and F3 refuse with an error,
// and neither opens the search.
void tst_AssetRecord::modelWithoutBrand()
{
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    bool searched = false;
    runRecord([&](TF_BemDetalhe *r) {
        // Leaving an empty brand field clears the brand code to null, which sets up the no-brand
        // state.
        typeAndLeave(r->DBE_Marca, QString(), r->DBE_Modelo);
        QVERIFY(field("CODIGO_MARCA_BEM").isNull());
        // The log is cleared so the comparison below sees only the model's refusal.
        m_prompt->clear();
        typeAndLeave(r->DBE_Modelo, QStringLiteral("1001"), r->DBE_NumeroSerie);
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Informe a Marca para pesquisar o Modelo correspondente.")});
        QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Error);
        // The refusal keeps the focus on the model editor; it does not move on to the serial
        // number.
        QCOMPARE(QApplication::focusWidget(), r->DBE_Modelo);
        // F3 refuses the same way and opens no search.
        m_prompt->clear();
        // The handler presses Escape on the search dialog, so a dialog that did open could not
        // block the case. The searched flag records whether it opened.
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *d) {
            searched = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(r->DBE_Modelo, Qt::Key_F3);
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Informe a Marca para pesquisar o Modelo correspondente.")});
    });
    QVERIFY(!searched);
}

// The model codes typed, with whether each survives leaving the field. The asset's default brand,
// 101, owns neither of them.
void tst_AssetRecord::unknownModelCleared_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("kept");
    QTest::newRow("no such model") << "9999" << false;
    // The rule on leaving knows no brand: a model of another brand stays (saving refuses it).
    QTest::newRow("model of another brand") << "2001" << true;
}

void tst_AssetRecord::unknownModelCleared()
{
    QFETCH(QString, model);
    QFETCH(bool, kept);
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_Modelo, model, r->DBE_NumeroSerie);
        // Brand 101 has neither model.
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Modelo Não Encontrado")});
        QCOMPARE(field("CODIGO_MODELO_BEM").isNull(), !kept);
        QCOMPARE(r->DBE_Modelo->text(), kept ? model : QString());
    });
}

// A login limited to company 1 types company 2: whether the user leaves the field (the
// lookup says not found) or saves straight away, "Grava" refuses the code and keeps the
// rest of the typing.
void tst_AssetRecord::unresolvedCodeIsNotSaved_data()
{
    QTest::addColumn<bool>("leave");
    QTest::newRow("left the field") << true;
    QTest::newRow("saved without leaving") << false;
}

void tst_AssetRecord::unresolvedCodeIsNotSaved()
{
    // True runs the company lookup by leaving the field before saving. False types without
    // leaving, so only "Grava" checks the code.
    QFETCH(bool, leave);
    const QString login = qEnvironmentVariable("KAVRO_USER_FROTA");
    const QString password = qEnvironmentVariable("KAVRO_USER_FROTA_PASSWORD");
    // The case needs a real database login limited to company 1. Without both variables it is
    // skipped, not failed.
    if (login.isEmpty() || password.isEmpty())
        QSKIP("KAVRO_USER_FROTA and its password are not set");
    const double id = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    // The login is bound as a parameter and lowered in SQL, and it becomes the username of
    // employee 1001.
    m_db->adminExec(QStringLiteral("UPDATE kavro_rh.funcionario SET username = lower(:login) WHERE codigo_funcionario = 1001"),
                    {{QStringLiteral("login"), login}});
    // The module reconnects under that login before the list opens, so the list and record work
    // with that login's company limit.
    KAVRO_VERIFY_SQL(module::dbSyncXE(m_db->settingsText(QStringLiteral("1"), login, password).toUtf8().constData()));
    openList();
    QVERIFY(locate(id));
    rows().edit();
    const QString notFound = QStringLiteral("Empresa Não Encontrada");
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_NumeroSerie, QStringLiteral("SER-9"), r->DBE_Placa);
        if (leave) {
            typeAndLeave(r->DBE_Empresa, QStringLiteral("2"), r->DBE_NumeroSerie);
            QCOMPARE(m_prompt->texts(), QStringList{notFound});
            // The first "not found" is cleared, so the check after "Grava" sees only the message
            // raised by saving.
            m_prompt->clear();
        } else {
            // Selecting all, then typing, replaces the company code while the focus stays in the
            // field, so the leave rule never runs.
            r->DBE_Empresa->setFocus();
            r->DBE_Empresa->selectAll();
            QTest::keyClicks(r->DBE_Empresa, QStringLiteral("2"));
        }
        QTest::mouseClick(r->B_Grava, Qt::LeftButton);
        // Saving refuses with the same message either way, and it leaves everything as it was. The
        // record stays open in Edit, the focus and the typed "2" stay in Empresa, and the serial
        // number SER-9 stays on the row. The database keeps company 1.
        QCOMPARE(m_prompt->texts(), QStringList{notFound});
        QVERIFY(r->isVisible());
        QCOMPARE(rows().state(), DataSetState::Edit);
        QCOMPARE(QApplication::focusWidget(), r->DBE_Empresa);
        QCOMPARE(r->DBE_Empresa->text(), QStringLiteral("2"));
        QCOMPARE(field("NUMERO_SERIE").asString(), QStringLiteral("SER-9"));
        QCOMPARE(dbValue(QStringLiteral("SELECT codigo_empresa FROM kavro_fis.bem WHERE id_bem = %1").arg(id)).toInt(), 1);
        // A code the lookup finds saves.
        typeAndLeave(r->DBE_Empresa, QStringLiteral("1"), r->DBE_NumeroSerie);
        QTest::mouseClick(r->B_Grava, Qt::LeftButton);
        QVERIFY(!r->isVisible());
    });
    QCOMPARE(dbValue(QStringLiteral("SELECT codigo_empresa || '/' || numero_serie FROM kavro_fis.bem WHERE id_bem = %1")
                         .arg(id))
                 .toString(),
             QStringLiteral("1/SER-9"));
}

// Opening the photo tab of a new asset first saves the asset, with its rules applied. It then puts
// the row back in Edit, so the picture chosen next has a stored asset to go with.
void tst_AssetRecord::photoTabSavesNewAssetFirst()
{
    // The count before the case, so exactly one saved asset can be checked at the end.
    const qint64 before = dbValue(QStringLiteral("SELECT count(*) FROM kavro_fis.bem")).toLongLong();
    openList();
    rows().insert();
    // The JPEG is written into a temporary directory that is removed when the case ends.
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("foto.jpg"));
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(jpeg, "JPG"));
    QVariant idBem;
    // The file chooser returns the scripted paths in place of a real dialog. It also keeps the
    // filters it was asked with.
    ScriptedFileChooser chooser;
    chooser.paths = {jpeg};
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_Descricao, QStringLiteral("cadeira giratoria"), r->DBE_Categoria);
        typeAndLeave(r->DBE_Categoria, QStringLiteral("1"), r->DBE_Marca);
        typeAndLeave(r->DBE_Marca, QStringLiteral("101"), r->DBE_Modelo);
        typeAndLeave(r->DBE_Modelo, QStringLiteral("1001"), r->DBE_NumeroSerie);
        // The dates are typed as digits only, into the date editors, with the focus moved on after
        // each.
        typeAndLeave(r->DBDE_DataAquisicao, QStringLiteral("10012024"), r->DBNE_ValorAquisicao);
        typeAndLeave(r->DBDE_DataAtivacao, QStringLiteral("10012024"), r->DBE_Descricao);
        QCOMPARE(m_prompt->texts(), QStringList());
        // The id is taken before the tab switch. The queries below use it to find the saved row.
        idBem = r->V_id_bem;
        r->PageControl1->setCurrentWidget(r->TS_Foto);
        // Saved with its rules, and back in edit on the same asset.
        QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM kavro_fis.bem WHERE id_bem = %1").arg(idBem.toLongLong()))
                     .toString(),
                 QStringLiteral("CADEIRA GIRATORIA"));
        QCOMPARE(rows().state(), DataSetState::Edit);
        QCOMPARE(field("ID_BEM").value().toLongLong(), idBem.toLongLong());
        QTest::mouseClick(r->B_IncluirFoto, Qt::LeftButton);
        QCOMPARE(m_prompt->texts(), QStringList());
        QCOMPARE(chooser.filters, QStringList{QStringLiteral("Imagens JPEG (*.jpg *.jpeg)")});
        QVERIFY(!r->DBI_Foto->image().isNull());
    });
    // Exactly one new asset, and its stored photo is byte for byte the chosen file.
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fis.bem")).toLongLong(), before + 1);
    QFile file(jpeg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(m_db->adminExec(QStringLiteral("SELECT foto FROM kavro_fis.bem WHERE id_bem = %1").arg(idBem.toLongLong()))
                 .blobAt(0, 0),
             file.readAll());
}

// Covers choosing a photo for a stored asset that is in Edit. There are three failing choices,
// then a good one, then deleting the photo, which asks first.
void tst_AssetRecord::photoErrorsAndDelete()
{
    const double id = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    QTemporaryDir dir;
    const QString notJpeg = dir.filePath(QStringLiteral("texto.jpg"));
    QFile text(notJpeg);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    const QString jpeg = dir.filePath(QStringLiteral("foto.jpeg"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(jpeg, "JPG"));
    const QString fotoSql = QStringLiteral("SELECT foto FROM kavro_fis.bem WHERE id_bem = %1").arg(id);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    const QString missing = dir.filePath(QStringLiteral("sumiu.jpg"));
    ScriptedFileChooser chooser;
    // A file that is no picture, one that is gone, a cancelled dialog, a picture.
    chooser.paths = {notJpeg, missing, QString(), jpeg};
    runRecord([&](TF_BemDetalhe *r) {
        r->PageControl1->setCurrentWidget(r->TS_Foto);
        // The first click gets the file that is not a picture. There is exactly one error prompt,
        // its text starting "Erro na Imagem ", and no photo is stored.
        QTest::mouseClick(r->B_IncluirFoto, Qt::LeftButton);
        QCOMPARE(m_prompt->entries.size(), 1);
        QVERIFY2(m_prompt->entries[0].text.startsWith(QStringLiteral("Erro na Imagem ")), qPrintable(m_prompt->entries[0].text));
        QCOMPARE(m_prompt->entries[0].icon, PromptService::Icon::Error);
        QVERIFY(m_db->adminExec(fotoSql).isNull(0, 0));
        m_prompt->clear();
        // The second click gets the missing file. The message names the full path.
        QTest::mouseClick(r->B_IncluirFoto, Qt::LeftButton);
        QCOMPARE(m_prompt->texts(),
                 QStringList{QStringLiteral("Erro na Imagem O arquivo \"%1\" não foi encontrado.").arg(missing)});
        QVERIFY(m_db->adminExec(fotoSql).isNull(0, 0));
        // Cancelling the file choice changes nothing either.
        m_prompt->clear();
        QTest::mouseClick(r->B_ModificarFoto, Qt::LeftButton);
        QVERIFY(m_prompt->entries.isEmpty());
        QVERIFY(m_db->adminExec(fotoSql).isNull(0, 0));

        // The fourth path, a real JPEG. It is stored in the database at once, while the dataset is
        // still in Edit.
        QTest::mouseClick(r->B_ModificarFoto, Qt::LeftButton);
        QVERIFY(m_prompt->entries.isEmpty());
        QVERIFY(!m_db->adminExec(fotoSql).isNull(0, 0));
        QCOMPARE(rows().state(), DataSetState::Edit);

        // Answering No to the delete question keeps the stored photo. Answering Yes clears both
        // the column and the shown image.
        m_prompt->answers = {PromptService::Answer::No};
        QTest::mouseClick(r->B_ExcluirFoto, Qt::LeftButton);
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja excluir esta Foto?")});
        QVERIFY(!m_db->adminExec(fotoSql).isNull(0, 0));
        m_prompt->answers = {PromptService::Answer::Yes};
        QTest::mouseClick(r->B_ExcluirFoto, Qt::LeftButton);
        QVERIFY(m_db->adminExec(fotoSql).isNull(0, 0));
        QVERIFY(r->DBI_Foto->image().isNull());
    });
}

// Every row uses a total depreciation of 250 on an acquisition value of 1000. The columns are the
// parameter, the stored base, the transferred figure and the calculation flag, then the base and
// residual that must result and whether the transfer editor is enabled. The first row gives 1000 -
// 250 = 750, and the second 800 - 250 = 550.
void tst_AssetRecord::depreciationFiguresOnEnteringTab_data()
{
    QTest::addColumn<int>("considera");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("transferred");
    QTest::addColumn<int>("calculated");
    QTest::addColumn<double>("expectedBase");
    QTest::addColumn<double>("residual");
    QTest::addColumn<bool>("transferEditable");
    // Total depreciation 250 in every row; acquisition value 1000.
    QTest::newRow("base from acquisition") << 0 << 0.0 << 0.0 << 0 << 1000.0 << 750.0 << true;
    QTest::newRow("typed base kept") << 0 << 800.0 << 0.0 << 0 << 800.0 << 550.0 << true;
    // The transferred figure is added once, to the residual, not to the base as well.
    QTest::newRow("transferred depreciation counts") << 1 << 0.0 << 200.0 << 0 << 1000.0 << 950.0 << true;
    // A calculation flag of 3 disables the transferred depreciation editor; the figures come out
    // as in the first row.
    QTest::newRow("depreciation run locks the transfer") << 0 << 0.0 << 0.0 << 3 << 1000.0 << 750.0 << false;
}

void tst_AssetRecord::depreciationFiguresOnEnteringTab()
{
    QFETCH(int, considera);
    QFETCH(double, base);
    QFETCH(double, transferred);
    QFETCH(int, calculated);
    QFETCH(double, expectedBase);
    QFETCH(double, residual);
    QFETCH(bool, transferEditable);
    // The parameter is set on every parameter row before the asset and list are built.
    m_db->adminExec(QStringLiteral("UPDATE kavro_fis.parametro_patrimonio SET considera_depreciacao_acum = %1").arg(considera));
    const double id = insertAsset(*m_db, {{QStringLiteral("valor_base_depreciacao"), base},
                                          {QStringLiteral("valor_depreciacao_acumulada"), transferred}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    // The figures the asset's depreciation entries give when it is opened for change.
    field("VALOR_TOTAL_DEPRECIACAO").setValue(250.0);
    field("CALCULOU_DEPRECIACAO").setValue(calculated);
    runRecord([&](TF_BemDetalhe *r) {
        // Making the depreciation tab current is what derives the base and residual.
        r->PageControl1->setCurrentWidget(r->TS_Depreciacao);
        QCOMPARE(field("VALOR_BASE_DEPRECIACAO").asFloat(), expectedBase);
        QCOMPARE(field("VALOR_RESIDUAL").asFloat(), residual);
        QCOMPARE(r->DBNE_DepreciacaoAcumulada->isEnabled(), transferEditable);
    });
}

// The record is opened on a row the list is only browsing. "Novo" there starts an insert with
// nothing to save or ask.
void tst_AssetRecord::novoOnBrowseSavesNothing()
{
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    const int count = rows().recordCount();
    QVERIFY(!rows().isEditing());
    runRecord([&](TF_BemDetalhe *r) {
        // Insert is the keyboard road to "Novo". The focus goes to the company editor, the first
        // field of a new asset.
        QTest::keyClick(r, Qt::Key_Insert);
        QCOMPARE(rows().state(), DataSetState::Insert);
        QCOMPARE(QApplication::focusWidget(), r->DBE_Empresa);
        QCOMPARE(m_prompt->texts(), QStringList());
    });
    // "Sair" dropped the new row again.
    QVERIFY(!rows().isEditing());
    QCOMPARE(rows().recordCount(), count);
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fis.bem")).toInt(), 1);
}

// "Novo" over typed changes saves them without a question, then starts a new asset on the
// acquisition tab.
void tst_AssetRecord::novoSavesAndStartsAnother()
{
    const double id = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_NumeroSerie, QStringLiteral("SER-12"), r->DBE_Placa);
        QTest::mouseClick(r->B_Novo, Qt::LeftButton);
        QCOMPARE(m_prompt->texts(), QStringList());
        QCOMPARE(rows().state(), DataSetState::Insert);
        // The record's id follows the new row, not the saved asset.
        QCOMPARE(r->V_id_bem, field("ID_BEM").value());
        QVERIFY(r->V_id_bem.toDouble() != id);
        QCOMPARE(r->PageControl1->currentWidget(), r->TS_Aquisicao);
        QCOMPARE(QApplication::focusWidget(), r->DBE_Empresa);
    });
    // The serial number was saved. The new asset was not, since runRecord cancels it, so there is
    // still one row.
    QCOMPARE(dbValue(QStringLiteral("SELECT numero_serie FROM kavro_fis.bem WHERE id_bem = %1").arg(id)).toString(),
             QStringLiteral("SER-12"));
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fis.bem")).toInt(), 1);
}

// Each row names a way to close the record and the answer queued for the save question.
void tst_AssetRecord::everyRoadOutAsksFirst_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<PromptService::Answer>("answer");
    QTest::newRow("window frame, Não") << "frame" << PromptService::Answer::No;
    QTest::newRow("Escape, Não") << "escape" << PromptService::Answer::No;
    QTest::newRow("Escape in Empresa, Não") << "escape-empresa" << PromptService::Answer::No;
    QTest::newRow("Sair, Não") << "sair" << PromptService::Answer::No;
    QTest::newRow("Ctrl+F4, Não") << "ctrl+f4" << PromptService::Answer::No;
    QTest::newRow("Escape, Cancelar") << "escape" << PromptService::Answer::Cancel;
    QTest::newRow("Escape in Empresa, Sim") << "escape-empresa" << PromptService::Answer::Yes;
}

// Typed changes never go without the question: "Não" drops them, "Sim" saves them,
// "Cancelar" keeps the screen open with them.
void tst_AssetRecord::everyRoadOutAsksFirst()
{
    QFETCH(QString, road);
    // Filling the answer queue before the record opens means the question raised by the road is
    // answered without user input.
    QFETCH(PromptService::Answer, answer);
    // An asset that saves as it stands ("Sim" must be able to save it).
    const double id = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    m_prompt->answers = {answer};
    bool stayedOpen = false;
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_Descricao, QStringLiteral("MESA NOVA"), r->DBE_NumeroSerie);
        QCOMPARE(field("DESCRICAO").asString(), QStringLiteral("MESA NOVA"));
        // The roads: closing the window, Escape in a field other than Empresa, Escape in Empresa,
        // the "Sair" button, and Ctrl+F4 on the record.
        if (road == u"frame") {
            r->close();
        } else if (road == u"escape") {
            QTest::keyClick(r->DBE_NumeroSerie, Qt::Key_Escape);
        } else if (road == u"escape-empresa") {
            r->DBE_Empresa->setFocus();
            QTest::keyClick(r->DBE_Empresa, Qt::Key_Escape);
        } else if (road == u"sair") {
            QTest::mouseClick(r->B_Sair, Qt::LeftButton);
        } else {
            QTest::keyClick(r, Qt::Key_F4, Qt::ControlModifier);
        }
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja gravar os dados alterados ?")});
        // Only "Cancelar" leaves the record open, still in Edit, with the typed description.
        stayedOpen = r->isVisible();
        if (stayedOpen) {
            QCOMPARE(rows().state(), DataSetState::Edit);
            QCOMPARE(r->DBE_Descricao->text(), QStringLiteral("MESA NOVA"));
            // No is queued so any question raised while runRecord closes the record is answered
            // No.
            m_prompt->answers = {PromptService::Answer::No};
        }
    });
    QCOMPARE(stayedOpen, answer == PromptService::Answer::Cancel);
    // In every row nothing is left pending. Only "Sim" leaves "MESA NOVA", in both the dataset and
    // the database; every other row keeps the default "BEM <id>".
    QVERIFY(!rows().isEditing());
    QVERIFY(!rows().hasChanges());
    const QString expected = answer == PromptService::Answer::Yes ? QStringLiteral("MESA NOVA")
                                                                 : QStringLiteral("BEM %1").arg(id);
    QCOMPARE(field("DESCRICAO").asString(), expected);
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM kavro_fis.bem WHERE id_bem = %1").arg(id)).toString(),
             expected);
}

void tst_AssetRecord::untouchedRecordClosesWithoutQuestion()
{
    // Rate and life as its category fixes them: opening the record changes nothing to save.
    const double id = insertAsset(*m_db, {{QStringLiteral("taxa_depreciacao"), 10},
                                          {QStringLiteral("vida_util"), 10},
                                          {QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        // Escape closes at once, and the empty prompt log shows that no question was asked.
        QTest::keyClick(r->DBE_Empresa, Qt::Key_Escape);
        QVERIFY(!r->isVisible());
    });
    QVERIFY(!rows().isEditing());
    QVERIFY(m_prompt->entries.isEmpty());
}

// Each row gives the field to empty, the editor's object name, and the refusal message.
void tst_AssetRecord::refusalPutsFocusOnItsField_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("message");
    QTest::newRow("Descrição") << "DESCRICAO" << "DBE_Descricao" << "Por favor informe a Descrição.";
    QTest::newRow("Data de Aquisição, on its tab")
        << "DATA_AQUISICAO" << "DBDE_DataAquisicao" << "Por favor informe a Data de Aquisição.";
}

void tst_AssetRecord::refusalPutsFocusOnItsField()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, editor);
    QFETCH(QString, message);
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        // The field is emptied on the row, not through its editor, so no leave rule runs first.
        rows().fieldByName(fieldName).clear();
        // The last tab is made current and the focus is put elsewhere. The refusal then has to
        // bring its own field's tab forward to put the focus on it.
        r->PageControl1->setCurrentIndex(r->PageControl1->count() - 1);
        r->DBE_NumeroSerie->setFocus();
        QTest::mouseClick(r->B_Grava, Qt::LeftButton);
        QCOMPARE(m_prompt->texts(), QStringList{message});
        QVERIFY(r->isVisible());
        // The editor is found by object name. The focus counts if it is on the editor or on a
        // child of it.
        auto *target = r->findChild<QWidget *>(editor);
        QVERIFY(target);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == target || target->isAncestorOf(focus),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("(none)")));
        // No is queued for the question runRecord's closing may raise.
        m_prompt->answers = {PromptService::Answer::No};
    });
}

// Tab from "Nr. Placa" reaches the acquisition date through controls the user sees and
// can use, none of them a stop the user cannot see.
void tst_AssetRecord::tabFromPlacaStopsOnlyWhereTheUserSees()
{
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    QStringList stops;
    runRecord([&](TF_BemDetalhe *r) {
        r->DBE_Placa->setFocus();
        QVERIFY(r->DBE_Placa->hasFocus());
        QWidget *date = r->DBDE_DataAquisicao;
        // At most 12 Tab presses. The return leaves the lambda as soon as the focus reaches the
        // date editor or a child of it.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (focus == date || date->isAncestorOf(focus))
                return;
            // Each stop is kept as "name(class)" and printed as the path in any failure message.
            stops << QStringLiteral("%1(%2)").arg(focus->objectName(), QString::fromLatin1(focus->metaObject()->className()));
            // A stop must be visible, enabled, named and able to take focus.
            QVERIFY2(focus->isVisible() && focus->isEnabled() && !focus->objectName().isEmpty()
                         && focus->focusPolicy() != Qt::NoFocus,
                     qPrintable(stops.join(u" → ")));
        }
        // Reached only when 12 presses never reached the date.
        QFAIL(qPrintable(QStringLiteral("the date field never came: ") + stops.join(u" → ")));
    });
    // The "Tipo do Bem" box and the tab bar at most, never a hidden or unnamed control.
    QVERIFY2(stops.size() <= 4, qPrintable(stops.join(u" → ")));
}

// A refused save keeps everything typed and leaves the record open. Once the fault is corrected,
// Ctrl+S saves and closes.
void tst_AssetRecord::refusedSaveKeepsScreenOpen()
{
    const double id = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_NumeroSerie, QStringLiteral("SER-77"), r->DBE_Placa);
        // Emptying the description sets up the refusal. The serial number typed before it must
        // survive.
        typeAndLeave(r->DBE_Descricao, QString(), r->DBE_Placa);
        QTest::mouseClick(r->B_Grava, Qt::LeftButton);
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Por favor informe a Descrição.")});
        QVERIFY(r->isVisible());
        QCOMPARE(rows().state(), DataSetState::Edit);
        QCOMPARE(r->DBE_NumeroSerie->text(), QStringLiteral("SER-77"));
        QCOMPARE(field("NUMERO_SERIE").asString(), QStringLiteral("SER-77"));
        // Corrected, it saves and closes.
        typeAndLeave(r->DBE_Descricao, QStringLiteral("mesa"), r->DBE_Placa);
        QTest::keyClick(r, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!r->isVisible());
    });
    // The description is stored in upper case: "mesa" becomes "MESA/SER-77".
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao || '/' || numero_serie FROM kavro_fis.bem WHERE id_bem = %1").arg(id))
                 .toString(),
             QStringLiteral("MESA/SER-77"));
}

// Each row is a road out of the record.
void tst_AssetRecord::ciapLedgerHoldsTheScreen_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("Grava") << "grava";
    QTest::newRow("Novo") << "novo";
    QTest::newRow("Sair") << "sair";
    QTest::newRow("window frame") << "frame";
}

void tst_AssetRecord::ciapLedgerHoldsTheScreen()
{
    QFETCH(QString, road);
    // The message is compared exactly, line break included.
    const QString ledgerMessage = QStringLiteral(
        "A quantidade de Parcelas do CIAP inserida não confere com o Número de Parcelas exigido!\n"
        "Para corrigir: ajuste o \"Número Parcela(s)\" à quantidade de parcelas lançadas, inclua ou exclua "
        "parcelas, ou use \"Gerar Parcelas\" na aba CIAP.");
    const double id = insertAssetWithShortCiapLedger();
    openList();
    QVERIFY(locate(id));
    rows().edit();
    // The way out that closing offers is declined here.
    m_prompt->answers = {PromptService::Answer::No};
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_NumeroSerie, QStringLiteral("SER-9"), r->DBE_Placa);
        if (road == u"grava")
            QTest::mouseClick(r->B_Grava, Qt::LeftButton);
        else if (road == u"novo")
            QTest::mouseClick(r->B_Novo, Qt::LeftButton);
        else if (road == u"sair")
            QTest::mouseClick(r->B_Sair, Qt::LeftButton);
        else
            r->close();
        // Every road first shows the ledger message. "Sair" and closing the window also ask the
        // question that No declines, so they log 2 prompts against 1 for the others.
        QCOMPARE(m_prompt->texts().value(0), ledgerMessage);
        const bool closing = road == u"sair" || road == u"frame";
        QCOMPARE(m_prompt->entries.size(), closing ? 2 : 1);
        QVERIFY(r->isVisible());
        // The cast gives both sides the same type, which QCOMPARE needs. The record must have
        // brought the CIAP page forward.
        QCOMPARE(r->PageControl1->currentWidget(), static_cast<QWidget *>(r->CiapPage));
        QCOMPARE(rows().state(), DataSetState::Edit);
        QCOMPARE(field("NUMERO_SERIE").asString(), QStringLiteral("SER-9"));
        // Once the ledger agrees, the screen lets go (the typed serial number dropped).
        m_db->adminExec(QStringLiteral("DELETE FROM kavro_fis.conta_corrente_ciap"));
        m_prompt->answers = {PromptService::Answer::No};
        QTest::mouseClick(r->B_Sair, Qt::LeftButton);
        QVERIFY(!r->isVisible());
    });
    QVERIFY(dbValue(QStringLiteral("SELECT numero_serie FROM kavro_fis.bem WHERE id_bem = %1").arg(id)).isNull());
}

// "Sair" over an inconsistent ledger offers to generate it again from the asset as stored:
// the record closes and the database is consistent.
void tst_AssetRecord::sairRebuildsTheStoredLedger()
{
    const double id = insertAssetWithShortCiapLedger();
    openList();
    QVERIFY(locate(id));
    rows().edit();
    // Yes to the way out; No to saving the typed serial number.
    m_prompt->answers = {PromptService::Answer::Yes, PromptService::Answer::No};
    runRecord([&](TF_BemDetalhe *r) {
        typeAndLeave(r->DBE_NumeroSerie, QStringLiteral("SER-9"), r->DBE_Placa);
        QTest::mouseClick(r->B_Sair, Qt::LeftButton);
        QVERIFY(!r->isVisible());
    });
    // Three prompts: the ledger message, the question, then the save question.
    QCOMPARE(m_prompt->entries.size(), 3);
    QVERIFY(m_prompt->entries.at(1).isQuestion);
    QCOMPARE(m_prompt->texts().at(2), QStringLiteral("Deseja gravar os dados alterados ?"));
    // The rebuilt ledger has 48 rows summing to 480, and the serial number answered No stays
    // unsaved.
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fis.conta_corrente_ciap WHERE id_bem = %1").arg(id)).toInt(),
             48);
    QCOMPARE(dbValue(QStringLiteral("SELECT sum(valor) FROM kavro_fis.conta_corrente_ciap WHERE id_bem = %1").arg(id))
                 .toDouble(),
             480.0);
    QVERIFY(dbValue(QStringLiteral("SELECT numero_serie FROM kavro_fis.bem WHERE id_bem = %1").arg(id)).isNull());
}

// Each row gives the editor, the value typed, and the exact warning expected. An empty warning
// means no prompt at all. The messages are compared exactly, trailing space included.
void tst_AssetRecord::inactiveWarningsOnLeaving_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("warning");
    const QString supplier = QStringLiteral(
        "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    const QString responsible = QStringLiteral(
        "Atenção! Esse Responsável encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    QTest::newRow("inactive supplier") << "DBE_Fornecedor" << "2" << supplier;
    QTest::newRow("active supplier") << "DBE_Fornecedor" << "1" << QString();
    QTest::newRow("inactive responsible") << "DBE_Responsavel" << "MARIA INATIVA" << responsible;
    QTest::newRow("active responsible") << "DBE_Responsavel" << "JOSE ATIVO" << QString();
    // A name that matches no entity raises no warning either.
    QTest::newRow("unknown responsible") << "DBE_Responsavel" << "NINGUEM" << QString();
}

void tst_AssetRecord::inactiveWarningsOnLeaving()
{
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(QString, warning);
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        // The editor is found by object name. Its tab is made current, and the focus moves to a
        // field on that same tab.
        auto *target = r->findChild<QLineEdit *>(edit);
        QVERIFY(target);
        r->PageControl1->setCurrentWidget(target == r->DBE_Fornecedor ? r->TS_Aquisicao : r->TS_Localizacao);
        QWidget *next = target == r->DBE_Fornecedor ? static_cast<QWidget *>(r->DBE_NumeroNota)
                                                     : static_cast<QWidget *>(r->DBM_ObservacaoLocal);
        typeAndLeave(target, value, next);
        QCOMPARE(m_prompt->texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // Only a warning: the value stays and the focus moves on.
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(target->text(), value);
    });
}

// F3 in the responsible editor opens the search dialog F_PesquisaGlobal7. The search can be
// switched from code to name, and a single match is taken at once.
void tst_AssetRecord::responsibleSearch()
{
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        r->PageControl1->setCurrentWidget(r->TS_Localizacao);
        bool searched = false;
        onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *d) {
            searched = true;
            auto *word = d->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
            auto *column = d->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
            QVERIFY(word && column);
            // The search starts on "Código"; the user picks "Nome".
            QCOMPARE(column->currentText(), QStringLiteral("Código"));
            // Index 1 is the second column, which the comment above calls "Nome".
            column->setCurrentIndex(1);
            QTest::keyClicks(word, QStringLiteral("jose"));
            // One row found: taken at once.
            QTest::keyClick(word, Qt::Key_Return);
        });
        r->DBE_Responsavel->setFocus();
        QTest::keyClick(r->DBE_Responsavel, Qt::Key_F3);
        QVERIFY(searched);
        // Return took the one match, and its name reached the RESPONSAVEL field.
        QCOMPARE(field("RESPONSAVEL").asString(), QStringLiteral("JOSE ATIVO"));
    });
}

// The asset starts on cost object 1 and location 1. Each row types a cost object, then a location,
// and gives the location description shown.
void tst_AssetRecord::locationFollowsCostObject_data()
{
    QTest::addColumn<QString>("costObject");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("description");
    // Location 1 belongs to cost object 1; location 2 to none.
    QTest::newRow("location of the cost object") << "1" << "1" << "SALA 1";
    QTest::newRow("location of another cost object") << "2" << "1" << "Local Não Encontrado";
    QTest::newRow("location of no cost object") << "2" << "2" << "DEPOSITO";
    // With the cost object emptied, its description blanks, and location 1 is not found.
    QTest::newRow("no cost object: only free locations") << "" << "1" << "Local Não Encontrado";
}

// Which locations the lookup finds depends on the cost object typed. Emptying either field blanks
// its description.
void tst_AssetRecord::locationFollowsCostObject()
{
    QFETCH(QString, costObject);
    QFETCH(QString, location);
    QFETCH(QString, description);
    const double id = insertAsset(*m_db, {{QStringLiteral("codigo_objeto_custo"), 1}, {QStringLiteral("id_local"), 1}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        r->PageControl1->setCurrentWidget(r->TS_Localizacao);
        // The starting cost object's description is shown when the record opens on that tab.
        QCOMPARE(r->L_DescObjetoCusto->text(), QStringLiteral("ADMINISTRACAO"));
        typeAndLeave(r->DBE_ObjetoCusto, costObject, r->DBE_Local);
        if (costObject.isEmpty())
            QVERIFY(r->L_DescObjetoCusto->text().isEmpty());
        typeAndLeave(r->DBE_Local, location, r->DBE_Responsavel);
        QCOMPARE(r->L_DescLocal->text(), description);
        // Emptying the location blanks its description.
        typeAndLeave(r->DBE_Local, QString(), r->DBE_Responsavel);
        QVERIFY(r->L_DescLocal->text().isEmpty());
    });
}

// An asset that came from an invoice (origem "N") opens with its acquisition data locked, and its
// invoice number editor is bound to another field. An asset inserted afterwards gets the normal
// binding and editing back.
void tst_AssetRecord::invoiceOriginLocksAcquisition()
{
    const double id = insertAsset(*m_db, {{QStringLiteral("origem"), QStringLiteral("N")},
                                          {QStringLiteral("numero_nota"), QStringLiteral("NF-TYPED")}});
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        // The editor is bound to NOTA_ENTRADA, not to NUMERO_NOTA, where "NF-TYPED" was stored.
        QCOMPARE(r->DBE_NumeroNota->dataField(), QStringLiteral("NOTA_ENTRADA"));
        QVERIFY(r->DBE_NumeroNota->isReadOnly());
        QVERIFY(r->DBE_Fornecedor->isReadOnly());
        QVERIFY(r->DBDE_DataAquisicao->isReadOnly());
        QVERIFY(r->DBNE_ValorAquisicao->isReadOnly());
        QVERIFY(!r->kxPesquisa5->isEnabled());
        // F3 in the locked supplier opens no search.
        bool searched = false;
        // The Escape handler only guards against a dialog opening. The searched flag must stay
        // false.
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *d) {
            searched = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        r->DBE_Fornecedor->setFocus();
        QTest::keyClick(r->DBE_Fornecedor, Qt::Key_F3);
        QVERIFY(!searched);
        // The rest of the asset stays editable.
        QVERIFY(!r->DBE_Descricao->isReadOnly());
        QVERIFY(r->DBE_Categoria->isEnabled());
    });
    // The next asset, created here, gets its own acquisition data back.
    rows().insert();
    runRecord([&](TF_BemDetalhe *r) {
        QCOMPARE(r->DBE_NumeroNota->dataField(), QStringLiteral("NUMERO_NOTA"));
        QVERIFY(!r->DBE_NumeroNota->isReadOnly());
        QVERIFY(!r->DBE_Fornecedor->isReadOnly());
        QVERIFY(r->kxPesquisa5->isEnabled());
    });
}

// With neither radio button in the box checked, insert is shown but disabled and delete is
// disabled. Choosing vehicle enables insert only.
void tst_AssetRecord::tipoBemBox()
{
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    rows().edit();
    runRecord([&](TF_BemDetalhe *r) {
        // Neither choice: nothing can be inserted or opened.
        QVERIFY(!r->RB_Veiculo->isChecked());
        QVERIFY(!r->RB_Equipamento->isChecked());
        QVERIFY(!r->vehicleChosen());
        QVERIFY(!r->BT_Inserir->isHidden());
        QVERIFY(r->BT_Alterar->isHidden());
        QVERIFY(!r->BT_Inserir->isEnabled());
        QVERIFY(!r->BT_Exclui->isEnabled());
        // Clicked 6 pixels from the left at half height, onto the radio button's indicator.
        QTest::mouseClick(r->RB_Veiculo, Qt::LeftButton, {}, QPoint(6, r->RB_Veiculo->height() / 2));
        QVERIFY(r->vehicleChosen());
        QVERIFY(r->BT_Inserir->isEnabled());
        QVERIFY(!r->BT_Exclui->isEnabled());
        // Choosing vehicle does not check the vehicle data check box.
        QVERIFY(!r->DBCB_Veiculo->isChecked());
    });
}

// QTEST_MAIN builds the application and runs every private slot. The moc include that follows is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_AssetRecord)
#include "tst_AssetRecord.moc"
