// The module's boundary without a database: settings text, clock check, role password
// setting, shared styles and pictures, and the export paths that need no session.
#include "include/kavro_bens.h"
#include "module/ErrorGuard.h"
#include "module/Module.h"
#include "module/RolePassword.h"
#include "module/SettingsText.h"
#include "module/U_Global_Library.h"
#include "ui/PromptService.h"

#include <QtTest>
#include <QApplication>
#include <QTemporaryFile>
#include <QThread>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kavro;

class tst_ModuleParts : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void settingsText_data();
    void settingsText();
    void clockCheck_data();
    void clockCheck();
    void rolePasswordSetting_data();
    void rolePasswordSetting();
    void stylesAndPictures();
    void nonModalWhenLowByteIsZero();
    void secondNonModalListBecomesCurrent();
    void statementBeforeDBSyncXEShowsTheError();
    void guardDropsAbort();
    void guardShowsRefusalInPortuguese();
    void exportOffTheUiThreadRefuses_data();
    void exportOffTheUiThreadRefuses();
};

namespace {

// What a call writes to the process's stderr.
QByteArray stderrOf(const std::function<void()> &call)
{
    QTemporaryFile file;
    if (!file.open())
        return "(no temporary file)";
    // Flushing before the swap keeps earlier buffered output out of the file. Flushing again after
    // the call keeps the call's output from reaching the restored stream.
    std::fflush(stderr);
    // The original stderr is kept in a duplicate descriptor so it can be put back. dup2 then
    // points descriptor 2 at the temporary file for the length of the call.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    call();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The call wrote through descriptor 2, which shares the file's offset, so reading has to start
    // again from the beginning.
    file.seek(0);
    return file.readAll();
}

} // namespace

// Runs after every test function and every data row. libExit must leave no top-level widget, so no
// test inherits a window from the one before.
void tst_ModuleParts::cleanup()
{
    module::libExit();
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

void tst_ModuleParts::settingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // Shared text with CR LF endings; several rows below read different names from it.
    const QString crlf = "SERVER NAME=kavro\r\nUSER NAME=ana\r\nPASSWORD= p=w \r\nDEFAULT COMPANY=12";
    QTest::newRow("CR LF") << crlf << "SERVER NAME" << "kavro";
    // Only the first = separates name from value, and the value keeps its blanks, so PASSWORD
    // gives " p=w ".
    QTest::newRow("value untrimmed, = inside") << crlf << "PASSWORD" << " p=w ";
    QTest::newRow("last line") << crlf << "DEFAULT COMPANY" << "12";
    QTest::newRow("LF") << "USER NAME=ana\nPASSWORD=x" << "PASSWORD" << "x";
    QTest::newRow("CR") << "USER NAME=ana\rPASSWORD=x\r" << "USER NAME" << "ana";
    // Names match regardless of case.
    QTest::newRow("lower-case names") << "server name=kavro\nuser name=ana" << "SERVER NAME" << "kavro";
    // When a name repeats, even in a different case, the first line wins.
    QTest::newRow("first occurrence wins") << "PASSWORD=a\npassword=b" << "PASSWORD" << "a";
    QTest::newRow("missing name") << "PASSWORD=a" << "DEFAULT COMPANY" << "";
    // "PASSWORD " with its trailing blank is a different name, so looking up PASSWORD gives an
    // empty string.
    QTest::newRow("blank around name is part of it") << "PASSWORD =a" << "PASSWORD" << "";
    // A line with no = is skipped rather than read as a name, so the later PASSWORD=b is found.
    QTest::newRow("line without =") << "PASSWORD\nPASSWORD=b" << "PASSWORD" << "b";
    QTest::newRow("empty lines") << "\r\n\r\nUSER NAME=ana\r\n" << "USER NAME" << "ana";
}

void tst_ModuleParts::settingsText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(SettingsText::parse(text).value(name), value);
}

void tst_ModuleParts::clockCheck_data()
{
    QTest::addColumn<int>("serverAheadSeconds");
    QTest::addColumn<int>("localMilliseconds"); // the server's time has none
    QTest::addColumn<bool>("passes");
    // The rows bracket a three-hour limit. Exactly 3 h either way passes; 3 h 1 s either way
    // fails.
    QTest::newRow("same") << 0 << 0 << true;
    QTest::newRow("3 h ahead") << 3 * 3600 << 0 << true;
    QTest::newRow("3 h behind") << -3 * 3600 << 0 << true;
    QTest::newRow("3 h 1 s ahead") << 3 * 3600 + 1 << 0 << false;
    QTest::newRow("3 h 1 s behind") << -3 * 3600 - 1 << 0 << false;
    // Local milliseconds do not tip a boundary case. 3 h behind with the local clock at .999 still
    // passes, while 3 h 1 s with .5 fails.
    QTest::newRow("3 h behind, local .999") << -3 * 3600 << 999 << true;
    QTest::newRow("3 h ahead, local .999") << 3 * 3600 << 999 << true;
    QTest::newRow("3 h 1 s behind, local .5") << -3 * 3600 - 1 << 500 << false;
    QTest::newRow("3 h 1 s ahead, local .5") << 3 * 3600 + 1 << 500 << false;
}

void tst_ModuleParts::clockCheck()
{
    QFETCH(int, serverAheadSeconds);
    QFETCH(int, localMilliseconds);
    QFETCH(bool, passes);
    // 23:00 plus three hours crosses midnight, so the ahead rows compare times on different dates.
    const QDateTime wholeSecond(QDate(2024, 3, 5), QTime(23, 0));
    const QDateTime local = wholeSecond.addMSecs(localMilliseconds);
    // The server value goes through naiveDateTime and carries no milliseconds, unlike local.
    const QDateTime server = naiveDateTime(wholeSecond).addSecs(serverAheadSeconds);
    QCOMPARE(module::clockAcceptable(server, local), passes);
}

void tst_ModuleParts::rolePasswordSetting_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("password"); // empty: refused
    QTest::addColumn<QString>("messagePart");

    // Only mode 0600 is accepted; a leading # line does not stop the read. A group or world read
    // bit makes the read fail with a hint to chmod 600.
    QTest::newRow("owner only") << QByteArray("# kavro\nrole_password=ABC123\n") << 0600 << "ABC123" << "";
    QTest::newRow("group readable") << QByteArray("role_password=ABC123\n") << 0640 << "" << "chmod 600";
    QTest::newRow("world readable") << QByteArray("role_password=ABC123\n") << 0604 << "" << "chmod 600";
    QTest::newRow("no such line") << QByteArray("other=1\n") << 0600 << "" << "role_password";
    // The variable is unset for the test, so with no file either the message names
    // KAVRO_ROLE_PASSWORD.
    QTest::newRow("no file") << QByteArray() << 0600 << "" << "KAVRO_ROLE_PASSWORD";
}

void tst_ModuleParts::rolePasswordSetting()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, password);
    QFETCH(QString, messagePart);

    QTemporaryDir config;
    // Both variables are saved and restored by the scope guard, even when a QVERIFY returns early,
    // so later rows see the caller's environment.
    const QByteArray savedEnv = qgetenv("KAVRO_ROLE_PASSWORD");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("KAVRO_ROLE_PASSWORD");
    // With XDG_CONFIG_HOME pointed at a temporary directory, rolePasswordFile resolves inside it,
    // as the next comparison checks.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    auto restore = qScopeGuard([&] {
        qputenv("KAVRO_ROLE_PASSWORD", savedEnv);
        qputenv("XDG_CONFIG_HOME", savedXdg);
    });
    QCOMPARE(rolePasswordFile(), config.path() + "/kavro/bens.conf");
    if (!content.isEmpty()) {
        QVERIFY(QDir().mkpath(config.path() + "/kavro"));
        QFile file(rolePasswordFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // chmod after writing sets the exact mode, which the creation mode, reduced by umask,
        // would not guarantee.
        QCOMPARE(::chmod(QFile::encodeName(file.fileName()).constData(), mode_t(mode)), 0);
    }
    // Both outcomes are checked. A successful read is allowed only where a password is expected.
    // Any refusal must carry the expected hint and must not echo the secret.
    try {
        const QString got = readRolePassword();
        QVERIFY2(!password.isEmpty(), "a password was read from a file it should refuse");
        QCOMPARE(got, password);
    } catch (const std::runtime_error &e) {
        QVERIFY2(password.isEmpty(), e.what());
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(messagePart), qPrintable(message));
        QVERIFY(!message.contains("ABC123"));
    }
}

void tst_ModuleParts::stylesAndPictures()
{
    // ensureLoaded builds the shared Global_Library without opening its database connection, as
    // the next check shows.
    module::ensureLoaded();
    QVERIFY(Global_Library);
    const TGlobal_Library &g = *Global_Library;
    QVERIFY(!g.DBXConnection.isOpen());
    QCOMPARE(g.Default.caption, QString("Windows Standard"));
    QCOMPARE(g.Default.contentEven.background, QColor(0xF1, 0xF0, 0xED));
    QCOMPARE(g.Default.selection.background, QColor(0x0A, 0x24, 0x6A));
    // Default has no band header style. Default2 has one in 10 point.
    QVERIFY(!g.Default.bandHeader.has_value());
    QVERIFY(g.Default2.bandHeader.has_value());
    QCOMPARE(g.Default2.bandHeader->font.pointSize(), 10);
    QVERIFY(g.Default.content.font.families().contains("DejaVu Sans"));
    QCOMPARE(g.cxStyle19.background, QColor(0x3A, 0x6E, 0xA5));
    QVERIFY(g.cxStyle19.font.bold());
    // The palette built from Default uses the even-row background as its alternate row colour.
    QCOMPARE(g.Default.palette().color(QPalette::AlternateBase), QColor(0xF1, 0xF0, 0xED));

    // Each image list must hold two 48 by 70 pictures with a transparent corner and more than 100
    // drawn pixels, so a blank or fully transparent picture fails.
    for (const TImageList *list : {&g.ImageListVeiculos, &g.ImageListPneus}) {
        QCOMPARE(list->count(), 2);
        for (const QImage &image : list->images) {
            QCOMPARE(image.size(), QSize(48, 70));
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // transparent around the drawing
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) > 0;
            QVERIFY(drawn > 100);
        }
    }
    QVERIFY(g.ImageListVeiculos.image(0) != g.ImageListVeiculos.image(1));
    // An index past the end gives a null image rather than failing.
    QVERIFY(g.ImageListPneus.image(5).isNull());
}

void tst_ModuleParts::nonModalWhenLowByteIsZero()
{
    RecordingPromptService prompts;
    // 256: only the low byte counts, so this is non-modal and needs no clock (nor session).
    runGuarded([] { module::exFBem(256); });
    QVERIFY2(prompts.entries.isEmpty(), qPrintable(prompts.texts().join('\n')));
    QVERIFY(F_Bem);
    QVERIFY(F_Bem->isVisible());
    QCOMPARE(F_Bem->objectName(), QString("F_Bem"));
    // QPointer becomes null when its widget is deleted, so the check after libExit proves the list
    // was destroyed, not only hidden.
    QPointer<QWidget> list = F_Bem.data();
    module::libExit();
    QVERIFY(!list);
    QVERIFY(!F_Bem);
    // libExit also clears Global_Library, so the next ensureLoaded builds it again.
    QVERIFY(!Global_Library);
}

void tst_ModuleParts::secondNonModalListBecomesCurrent()
{
    // Each non-modal call creates a new list. F_Bem moves to the newest one, and the earlier one
    // stays alive until libExit.
    module::exFBem(0);
    QPointer<QWidget> first = F_Bem.data();
    module::exFBem(0);
    QVERIFY(first);
    QVERIFY(F_Bem && F_Bem.data() != first.data());
    module::libExit(); // both go
    QVERIFY(!first);
}

void tst_ModuleParts::statementBeforeDBSyncXEShowsTheError()
{
    RecordingPromptService prompts;
    runGuarded([] { module::exFBem(1); }); // the clock read needs a server nobody gave
    // Exactly one error prompt naming the missing SERVER NAME setting is shown, and no list is
    // left behind.
    QCOMPARE(prompts.entries.size(), 1);
    QCOMPARE(prompts.entries[0].icon, PromptService::Icon::Error);
    QVERIFY(prompts.entries[0].text.contains("SERVER NAME"));
    QVERIFY(!F_Bem);
}

void tst_ModuleParts::guardDropsAbort()
{
    RecordingPromptService prompts;
    // Abort ends silently. Any other std::exception shows its text unchanged in a prompt.
    runGuarded([] { throw Abort(); });
    QVERIFY(prompts.entries.isEmpty());
    runGuarded([] { throw std::runtime_error("falhou"); });
    QCOMPARE(prompts.texts(), QStringList{"falhou"});
}

// A refusal the user can act on reads as a sentence; the server's words go to the details.
void tst_ModuleParts::guardShowsRefusalInPortuguese()
{
    RecordingPromptService prompts;
    runGuarded([] {
        // 42501 is the standard SQL state for insufficient privilege. The prompt replaces the
        // server's text, which moves to the details.
        throw DatabaseError(QStringLiteral("permission denied for table bem"), QStringLiteral("42501"));
    });
    QCOMPARE(prompts.texts(), QStringList{"Você não tem permissão para esta operação no banco de dados. "
                                          "Peça a liberação ao administrador."});
    QVERIFY(prompts.entries.first().details.startsWith(u"permission denied for table bem"));
    // A rule's own message stays as it is, with nothing behind it.
    prompts.clear();
    // P0001 is the state a PL/pgSQL RAISE EXCEPTION gives by default. Its text is shown as it
    // stands, with empty details.
    runGuarded([] { throw DatabaseError(QStringLiteral("Bem com parcelas em aberto"), QStringLiteral("P0001")); });
    QCOMPARE(prompts.texts(), QStringList{"Bem com parcelas em aberto"});
    QVERIFY(prompts.entries.first().details.isEmpty());
}

void tst_ModuleParts::exportOffTheUiThreadRefuses_data()
{
    // The entry numbers 0 to 3 select the four exports in the switch below.
    QTest::addColumn<int>("entry");
    QTest::newRow("DBSyncXE") << 0;
    QTest::newRow("SetEmpresa") << 1;
    QTest::newRow("Ex_F_Bem") << 2;
    QTest::newRow("LibExit") << 3;
}

// A host calling from a worker thread gets its call back at once: no window, no box built
// on that thread, the reason on stderr.
void tst_ModuleParts::exportOffTheUiThreadRefuses()
{
    QFETCH(int, entry);
    RecordingPromptService prompts;
    // The thread starts and is joined inside stderrOf, so its output is captured before the
    // original descriptor is restored.
    const QByteArray written = stderrOf([entry] {
        std::unique_ptr<QThread> thread(QThread::create([entry] {
            switch (entry) {
            case 0: DBSyncXE(nullptr, nullptr, "SERVER NAME=kavro"); break;
            case 1: SetEmpresa(7); break;
            case 2: Ex_F_Bem(nullptr, 1); break;
            default: LibExit(); break;
            }
        }));
        thread->start();
        thread->wait();
    });
    QVERIFY2(prompts.entries.isEmpty(), qPrintable(prompts.texts().join('\n')));
    // The refusal printed to stderr mentions the interface thread.
    QVERIFY(written.contains("thread da interface"));
    QVERIFY(!F_Bem);
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

QTEST_MAIN(tst_ModuleParts)
#include "tst_ModuleParts.moc"
