// A login limited to some companies, working through the module's own session: what the
// database refuses beyond the screens' checks reaches the user in Portuguese through the
// update-error dialog, and nothing of the refused change is saved.
#include "AssetsFixture.h"

#include "assets/U_Bem.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "framework/UReconcilie.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace kavro;
using namespace assets_fixture;

class tst_CompanyLimits : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void movingAnAssetOutOfTheLoginsCompanies_data();
    void movingAnAssetOutOfTheLoginsCompanies();

private:
    QVariant dbValue(const QString &sql) { return m_db->adminExec(sql).value(0, 0); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
    std::unique_ptr<TF_Bem> m_list;
};

void tst_CompanyLimits::init()
{
    KAVRO_OPEN_ASSET_DATABASE(m_db);
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_CompanyLimits::cleanup()
{
    cancelPendingModals();
    m_list.reset();
    m_prompt.reset();
    disconnectModule();
    m_db.reset();
}

// The fleet login (company 1 only) moves an asset of company 1 to company 2 straight in the
// list's row, where no lookup checks the code: the server refuses the new row.
void tst_CompanyLimits::movingAnAssetOutOfTheLoginsCompanies_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("refused");
    QTest::newRow("into a company the login does not have") << QStringLiteral("2") << true;
    QTest::newRow("within its company") << QStringLiteral("1") << false;
}

void tst_CompanyLimits::movingAnAssetOutOfTheLoginsCompanies()
{
    QFETCH(QString, company);
    QFETCH(bool, refused);
    const QString login = qEnvironmentVariable("KAVRO_USER_FROTA");
    const QString password = qEnvironmentVariable("KAVRO_USER_FROTA_PASSWORD");
    if (login.isEmpty() || password.isEmpty())
        QSKIP("KAVRO_USER_FROTA and its password are not set");
    const double id = insertAsset(*m_db, {{QStringLiteral("codigo_bem"), 1501},
                                          {QStringLiteral("descricao"), QStringLiteral("NOTEBOOK")},
                                          {QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    KAVRO_VERIFY_SQL(m_db->adminExec(
        QStringLiteral("UPDATE kavro_rh.funcionario SET username = lower(:login) WHERE codigo_funcionario = 1001"),
        {{QStringLiteral("login"), login}}));
    KAVRO_VERIFY_SQL(module::dbSyncXE(m_db->settingsText(QStringLiteral("1"), login, password).toUtf8().constData()));

    m_list = std::make_unique<TF_Bem>();
    QVERIFY(showActive(*m_list));
    QVERIFY(QTest::qWaitFor([&] { return m_list->isLoaded(); }));
    ClientDataSet &rows = *m_list->Main_CDS;
    QVERIFY(rows.locate(QStringLiteral("ID_BEM"), id));

    QString shown;
    bool dialog = false;
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        auto *form = static_cast<TReconcileErrorForm *>(w);
        dialog = true;
        shown = form->ErrorMsg->toPlainText();
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    });
    rows.edit();
    rows.fieldByName(u"CODIGO_EMPRESA").setValue(company.toDouble());
    rows.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MOVIDO"));
    try {
        rows.post();
    } catch (const Abort &) {
        // the refused apply stops the post; the dialog said why
    }
    QCOMPARE(dialog, refused);
    QCOMPARE(m_prompt->texts(), QStringList());
    if (refused) {
        cancelPendingModals();
        QVERIFY2(shown.startsWith(QStringLiteral("Você não tem permissão para gravar o bem 1501 nesta empresa.")),
                 qPrintable(shown));
    }
    // Nothing of the refused change reached the database.
    QCOMPARE(dbValue(QStringLiteral("SELECT codigo_empresa || '/' || descricao FROM kavro_fis.bem WHERE id_bem = %1")
                         .arg(id))
                 .toString(),
             refused ? QStringLiteral("1/NOTEBOOK") : QStringLiteral("1/MOVIDO"));
}

QTEST_MAIN(tst_CompanyLimits)
#include "tst_CompanyLimits.moc"
