// The module as a host uses it: the library loaded with dlopen, its four exports called in
// order, and an asset created through the list and the record screens it opens.
#include "../assets/AssetsFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTableView>
#include <QToolButton>

#include <dlfcn.h>

namespace {

// Holds the four exports as function pointers whose argument lists match the calls below. Each one
// starts null, so a failed dlsym leaves it null and the single check after the lookups fails.
struct Exports
{
    void (*dbSyncXE)(void *, void *, const char *) = nullptr;
    void (*setEmpresa)(double) = nullptr;
    void (*exFBem)(void *, int) = nullptr;
    void (*libExit)() = nullptr;
};

// Returns the first visible top-level widget with this object name, or null. A hidden window with
// the name does not count, so the check after LibExit passes once the list is closed.
QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// A message box the module shows by surprise would wait for a user forever: this closes
// each one and keeps its text, so the test fails with it instead of hanging.
class MessageCatcher : public QObject
{
public:
    MessageCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    texts << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        // The poll fires only while an event loop turns, as it does inside the record's modal loop
        // and the QTRY waits. Each visible box it finds is answered with Ok.
        m_timer.start(100);
    }
    // Holds the texts of the boxes closed so far, in the order they were found. They are joined
    // into the failure message when the record does not close.
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

class tst_EndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void createAssetThroughTheExports();
};

void tst_EndToEnd::createAssetThroughTheExports()
{
    std::unique_ptr<TestDatabase> db;
    KAVRO_OPEN_TEST_DATABASE(db);
    KAVRO_VERIFY_SQL(assets_fixture::seedReferenceData(*db));

    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
    // dlerror's text rather than later inside a call.
    void *library = dlopen(KAVRO_BENS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    Exports e;
    *reinterpret_cast<void **>(&e.dbSyncXE) = dlsym(library, "DBSyncXE");
    *reinterpret_cast<void **>(&e.setEmpresa) = dlsym(library, "SetEmpresa");
    *reinterpret_cast<void **>(&e.exFBem) = dlsym(library, "Ex_F_Bem");
    *reinterpret_cast<void **>(&e.libExit) = dlsym(library, "LibExit");
    QVERIFY(e.dbSyncXE && e.setEmpresa && e.exFBem && e.libExit);

    e.dbSyncXE(nullptr, nullptr, db->settingsText(QStringLiteral("1")).toUtf8().constData());
    e.exFBem(nullptr, 0); // not modal: the list stays up and the call returns

    QWidget *list = topLevel(QStringLiteral("F_Bem"));
    QVERIFY(list);
    auto *company = list->findChild<QComboBox *>(QStringLiteral("dblEmpresa"));
    QVERIFY(company);
    // QTRY_COMPARE keeps the event loop turning until its timeout, so the company box may be
    // filled after Ex_F_Bem has returned.
    QTRY_COMPARE(company->currentText(), QStringLiteral("01 - EMPRESA UM"));

    MessageCatcher messages;
    bool saved = false;
    // The handler is registered before B_Novo is clicked because that click does not return until
    // the record screen has been dealt with. saved is read right after it.
    onModal(QStringLiteral("F_BemDetalhe"), [&](QWidget *record) {
        typeAndLeave(record, QStringLiteral("DBE_Descricao"), QStringLiteral("mesa de reuniao"));
        typeAndLeave(record, QStringLiteral("DBE_Categoria"), QStringLiteral("1"));
        typeAndLeave(record, QStringLiteral("DBE_Marca"), QStringLiteral("101"));
        typeAndLeave(record, QStringLiteral("DBE_Modelo"), QStringLiteral("1001"));
        // Dates are typed as bare ddmmyyyy digits. 10012024 is stored as 10 January 2024, which
        // the data_aquisicao check below expects.
        typeAndLeave(record, QStringLiteral("DBDE_DataAquisicao"), QStringLiteral("10012024"));
        typeAndLeave(record, QStringLiteral("DBDE_DataAtivacao"), QStringLiteral("15012024"));
        auto *grava = record->findChild<QToolButton *>(QStringLiteral("B_Grava"));
        QVERIFY(grava);
        grava->click();
        // A successful save closes the record, so its visibility after the click separates a save
        // from a refusal.
        saved = !record->isVisible();
    });
    auto *novo = list->findChild<QToolButton *>(QStringLiteral("B_Novo"));
    QVERIFY(novo && novo->isEnabled());
    novo->click();
    QVERIFY2(saved, qPrintable(QStringLiteral("the record did not close after Grava: ")
                               + messages.texts.join(QStringLiteral(" | "))));

    // adminExec reads the table directly, so these checks see what was stored, not what the screen
    // shows.
    const kavro::Result row = db->adminExec(QStringLiteral(
        "SELECT descricao, id_categoria, id_marca_bem, id_modelo_bem, data_aquisicao, usuario_criacao"
        "  FROM kavro_fis.bem WHERE codigo_empresa = 1"));
    QCOMPARE(row.rowCount(), 1);
    // The description typed in lower case is stored in upper case.
    QCOMPARE(row.value(0, 0).toString(), QStringLiteral("MESA DE REUNIAO"));
    QCOMPARE(row.value(0, 1).toInt(), 1);
    // The typed brand code 101 and model code 1001 are both stored as id 1, so the fields store
    // the ids the codes lead to, not the text typed.
    QCOMPARE(row.value(0, 2).toInt(), 1);
    QCOMPARE(row.value(0, 3).toInt(), 1);
    QCOMPARE(row.value(0, 4).toDateTime().date(), QDate(2024, 1, 10));
    QCOMPARE(row.value(0, 5).toString(), TestDatabase::fullUser().toLower());

    // The list shows the new asset after the save.
    auto *grid = list->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    QVERIFY(grid);
    QTRY_COMPARE(grid->model()->rowCount(), 1);

    // LibExit has to close the list. topLevel returning null shows it is gone or at least hidden.
    e.libExit();
    QVERIFY(!topLevel(QStringLiteral("F_Bem")));
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
