// The attachment page of a stand-in equipment record and its "Anexo" dialog: files added,
// replaced and deleted as the database holds them byte for byte, a file that cannot be
// read, a list that leaves the bytes on the server, and the viewed copy that stays inside
// the user's private folder whatever name was stored.
#include "AssetsFixture.h"
#include "FakeEquipmentHost.h"
#include "MaintenanceFixture.h"

#include "data/BlobsOnDemand.h"
#include "data/ClientDataSet.h"
#include "data/Provider.h"
#include "equipment/AnexosPage.h"
#include "equipment/U_BemEquipamentoAnexo.h"
#include "ui/DesktopOpener.h"
#include "ui/FileChooser.h"
#include "ui/TemporaryCopy.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavro;

namespace {

struct EquipmentRecord
{
    explicit EquipmentRecord(double idBem)
        : host(idBem)
    {
        // The page gets the host before it is added as a tab. reopen then reads the attachment
        // list for the equipment row that the host already put into edit or insert.
        page = new AnexosPage(host);
        host.addPage(page);
        page->reopen();
        host.asset.window.resize(800, 400);
        // A window that is not active only logs a warning, so the test still runs and fails at its
        // own checks.
        if (!showActive(host.asset.window))
            qWarning("record window not active");
    }
    ~EquipmentRecord() { host.asset.window.hide(); }

    FakeEquipmentHost host;
    AnexosPage *page = nullptr;
};

// Seeds the generator with the size, so the bytes repeat from run to run. The 300000- and
// 5000-byte files differ in length, so the replaced file can be told from the first.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A file that cannot be written only logs a warning. The path is still returned, so the test
    // that uses it fails at its byte comparison.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// Looks up a dialog's tool button by its object name.
QToolButton *button(QWidget *dialog, const char *name)
{
    return child<QToolButton>(dialog, QString::fromLatin1(name));
}

} // namespace

class tst_Attachments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void addReplaceAndDeleteByteForByte();
    void unreadableFileWritesNothing();
    void listLeavesBytesOnServerUntilViewed();
    void storedNameStaysInsideTheFolder_data();
    void storedNameStaysInsideTheFolder();

private:
    // Reads the attachment columns in a fixed order, indexed by the tests: 0 id, 1 name, 2
    // observation, 3 bytes, 4 creating user, 5 creation time.
    Result stored(double equipment);
    double insertAttachment(double equipment, const QString &name, const QByteArray &bytes);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
    QTemporaryDir m_files;
};

void tst_Attachments::initTestCase()
{
    // The folder holds every file the chooser hands out, so without it there is nothing to attach.
    QVERIFY(m_files.isValid());
    KAVRO_OPEN_TEST_DATABASE(m_db);
    KAVRO_VERIFY_SQL(assets_fixture::seedReferenceData(*m_db));
    KAVRO_VERIFY_SQL(maintenance_fixture::seedMaintenanceData(*m_db));
    // Connects the module once for the whole test case, after the reference rows exist.
    // cleanupTestCase disconnects it before the database is dropped.
    KAVRO_VERIFY_SQL(assets_fixture::connectModule(*m_db));
}

void tst_Attachments::init()
{
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_Attachments::cleanup()
{
    // Ends any dialog a failed check left open and closes the windows before the prompt service
    // goes. Each test starts with a fresh prompt service, so answers and texts never carry over.
    cancelPendingModals();
    closeAllWindows();
    m_prompt.reset();
}

void tst_Attachments::cleanupTestCase()
{
    assets_fixture::disconnectModule();
    m_db.reset();
}

Result tst_Attachments::stored(double equipment)
{
    return m_db->adminExec(QStringLiteral("SELECT id_anexo, nome_arquivo, observacao, arquivo, usuario_criacao,"
                                          "       data_criacao"
                                          "  FROM kavro_man.anexo_equipamento WHERE sequencial_objeto_industria = :e"),
                           {{QStringLiteral("e"), equipment}});
}

// Stores an attachment behind the page's back with no observation, taking its id from the
// sequence.
double tst_Attachments::insertAttachment(double equipment, const QString &name, const QByteArray &bytes)
{
    return m_db
        ->adminExec(QStringLiteral("INSERT INTO kavro_man.anexo_equipamento (id_anexo, sequencial_objeto_industria,"
                                   " nome_arquivo, arquivo) VALUES (nextval('kavro_man.sq_anexo_equipamento'), :e,"
                                   " :n, :a) RETURNING id_anexo"),
                    {{QStringLiteral("e"), equipment}, {QStringLiteral("n"), name}, {QStringLiteral("a"), bytes}})
        .value(0, 0)
        .toDouble();
}

void tst_Attachments::addReplaceAndDeleteByteForByte()
{
    double idBem = 0;
    const double equipment = maintenance_fixture::insertEquipment(*m_db, &idBem);
    const QByteArray first = randomBytes(300000);
    const QByteArray second = randomBytes(5000);
    // The chooser's two paths are taken in the order the dialog asks: desenho.dwg for the insert,
    // then manual.pdf for the first edit. The last edit loads no file, so no third path is needed.
    ScriptedFileChooser chooser;
    chooser.paths = {writeFile(m_files, QStringLiteral("desenho.dwg"), first),
                     writeFile(m_files, QStringLiteral("manual.pdf"), second)};
    EquipmentRecord record(idBem);

    // The handler is set before the click because the dialog runs modally inside that click. Its
    // checks run while the insert button's click has not yet returned.
    onModal(QStringLiteral("F_BemEquipamentoAnexo"), [](QWidget *dialog) {
        // Nothing to add before a file is chosen.
        QVERIFY(!button(dialog, "B_Grava")->isEnabled());
        button(dialog, "B_CarregarArquivo")->click();
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("L_NomeArquivo"))->text(), QStringLiteral("desenho.dwg"));
        child<QPlainTextEdit>(dialog, QStringLiteral("M_Observacao"))->setPlainText(QStringLiteral("Planta baixa"));
        button(dialog, "B_Grava")->click();
    });
    record.page->insertButton()->click();
    Result r = stored(equipment);
    QCOMPARE(r.rowCount(), 1);
    // The id is kept to show that replacing the file updates the same row instead of adding one.
    const QVariant id = r.value(0, 0);
    QCOMPARE(r.value(0, 1).toString(), QStringLiteral("desenho.dwg"));
    QCOMPARE(r.value(0, 2).toString(), QStringLiteral("Planta baixa"));
    QCOMPARE(r.value(0, 3).toByteArray(), first);
    // The creating user is stored in lower case, so the full test user is lowered before
    // comparing.
    QCOMPARE(r.value(0, 4).toString(), TestDatabase::fullUser().toLower());
    QVERIFY(!r.value(0, 5).isNull());
    // The page's list takes the new row without being reopened by the test.
    QCOMPARE(record.page->list()->recordCount(), 1);

    // Editing opens the dialog on the stored row, so it shows the stored name and observation
    // before a new file replaces them.
    onModal(QStringLiteral("F_BemEquipamentoAnexo"), [](QWidget *dialog) {
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("L_NomeArquivo"))->text(), QStringLiteral("desenho.dwg"));
        auto *memo = child<QPlainTextEdit>(dialog, QStringLiteral("M_Observacao"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Planta baixa"));
        button(dialog, "B_CarregarArquivo")->click();
        memo->setPlainText(QStringLiteral("Manual do fabricante"));
        button(dialog, "B_Grava")->click();
    });
    record.page->editButton()->click();
    r = stored(equipment);
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.value(0, 0), id);
    QCOMPARE(r.value(0, 1).toString(), QStringLiteral("manual.pdf"));
    QCOMPARE(r.value(0, 2).toString(), QStringLiteral("Manual do fabricante"));
    QCOMPARE(r.value(0, 3).toByteArray(), second);

    // Without a new file only the observation changes.
    onModal(QStringLiteral("F_BemEquipamentoAnexo"), [](QWidget *dialog) {
        child<QPlainTextEdit>(dialog, QStringLiteral("M_Observacao"))->setPlainText(QStringLiteral("Revisão 2"));
        button(dialog, "B_Grava")->click();
    });
    record.page->editButton()->click();
    r = stored(equipment);
    QCOMPARE(r.value(0, 2).toString(), QStringLiteral("Revisão 2"));
    QCOMPARE(r.value(0, 3).toByteArray(), second);

    // One Yes is queued for the single confirmation that delete asks. The prompt's text is checked
    // too, so a different or extra question fails the test.
    m_prompt->answers = {PromptService::Answer::Yes};
    record.page->deleteButton()->click();
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    QCOMPARE(stored(equipment).rowCount(), 0);
    QCOMPARE(record.page->list()->recordCount(), 0);
}

void tst_Attachments::unreadableFileWritesNothing()
{
    double idBem = 0;
    const double equipment = maintenance_fixture::insertEquipment(*m_db, &idBem);
    ScriptedFileChooser chooser;
    // The folder "sumiu" was never created, so the file cannot be read.
    chooser.paths = {m_files.filePath(QStringLiteral("sumiu/laudo.pdf"))};
    EquipmentRecord record(idBem);

    onModal(QStringLiteral("F_BemEquipamentoAnexo"), [this](QWidget *dialog) {
        button(dialog, "B_CarregarArquivo")->click();
        // Exactly one prompt names the file that failed. The name label stays empty and Grava
        // stays disabled, so Sair is the only way out and nothing is written.
        QCOMPARE(m_prompt->entries.size(), 1);
        QVERIFY(m_prompt->texts().first().contains(QStringLiteral("laudo.pdf")));
        QVERIFY(child<QLabel>(dialog, QStringLiteral("L_NomeArquivo"))->text().isEmpty());
        QVERIFY(!button(dialog, "B_Grava")->isEnabled());
        button(dialog, "B_Sair")->click();
    });
    record.page->insertButton()->click();
    QCOMPARE(stored(equipment).rowCount(), 0);
}

void tst_Attachments::listLeavesBytesOnServerUntilViewed()
{
    double idBem = 0;
    const double equipment = maintenance_fixture::insertEquipment(*m_db, &idBem);
    const QByteArray bytes = randomBytes(100000);
    insertAttachment(equipment, QStringLiteral("foto.jpg"), bytes);
    RecordingDesktopOpener opener;
    EquipmentRecord record(idBem);

    ClientDataSet *list = record.page->list();
    // The provider fetches ARQUIVO only when asked, so listing a 100000-byte attachment does not
    // bring its bytes over.
    BlobsOnDemand *blobs = record.page->provider()->blobsOnDemand();
    QVERIFY(blobs);
    QVERIFY(blobs->isOnDemand(list->fieldByName(u"ARQUIVO").index()));

    // Viewing fetches the bytes and writes a copy. The recording opener keeps that copy's path
    // instead of opening it, so its content can be compared with what was stored.
    record.page->B_VisualizarAnexo->click();
    QCOMPARE(opener.opened.size(), 1);
    QFile copy(opener.opened.first());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
}

void tst_Attachments::storedNameStaysInsideTheFolder_data()
{
    QTest::addColumn<QString>("storedName");
    // An empty copy name means viewing is refused. Otherwise it is the last part of the stored
    // name, as in "../../../../tmp/invasor.sh" giving "invasor.sh".
    QTest::addColumn<QString>("copyName"); // empty: refused
    QTest::newRow("climbing folders") << "../../../../tmp/invasor.sh" << "invasor.sh";
    QTest::newRow("windows folders") << "C:\\Documentos\\..\\manual.pdf" << "manual.pdf";
    QTest::newRow("parent folder only") << ".." << "";
    QTest::newRow("folder without a name") << "pasta/" << "";
    QTest::newRow("control character") << QStringLiteral("nota\nfiscal.txt") << "";
}

void tst_Attachments::storedNameStaysInsideTheFolder()
{
    QFETCH(QString, storedName);
    QFETCH(QString, copyName);
    double idBem = 0;
    const double equipment = maintenance_fixture::insertEquipment(*m_db, &idBem);
    insertAttachment(equipment, storedName, QByteArrayLiteral("conteudo"));
    RecordingDesktopOpener opener;
    EquipmentRecord record(idBem);

    record.page->B_VisualizarAnexo->click();
    // A refused name opens nothing and gives exactly one error prompt.
    if (copyName.isEmpty()) {
        QVERIFY(opener.opened.isEmpty());
        QCOMPARE(m_prompt->entries.size(), 1);
        QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Error);
        return;
    }
    QCOMPARE(opener.opened.size(), 1);
    const QFileInfo copy(opener.opened.first());
    QCOMPARE(copy.fileName(), copyName);
    // Both sides are made canonical so that a symbolic link in the temporary folder's path does
    // not fail a copy that lies inside it.
    QCOMPARE(copy.canonicalPath(), QFileInfo(temporaryCopyFolder()).canonicalFilePath());
}

QTEST_MAIN(tst_Attachments)
#include "tst_Attachments.moc"
