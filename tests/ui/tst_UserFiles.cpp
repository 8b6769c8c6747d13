// The user's files: choosing and reading one, and viewing a stored one from a copy in the
// user's private temporary folder.
#include "ui/DesktopOpener.h"
#include "ui/FileChooser.h"
#include "ui/PromptService.h"
#include "ui/TemporaryCopy.h"
#include "ui/UserFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <unistd.h>

using namespace kavro;

namespace {

// Every group and other permission bit; a folder's permissions masked with this must come out
// empty, meaning only its owner may reach it.
const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
// The exact text expected when the copy folder is not the user's own; it is compared whole, so any
// change to that message must be repeated here.
const QString accessDenied = QStringLiteral("O sistema operacional negou acesso para o arquivo especificado.");

// Reads the whole file. A missing or unopenable file gives an empty array, so a comparison with
// expected bytes fails instead of aborting the test.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the file opened and every byte went in; WriteOnly on a QFile truncates, so an
// existing file is replaced, not appended to.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class tst_UserFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void copyNames_data();
    void copyNames();
    void copyIsPrivateAndOpened();
    void unsafeNameWritesNothing();
    void openerFailureIsReported();
    void foreignFolderIsRefused_data();
    void foreignFolderIsRefused();
    void readFailures_data();
    void readFailures();
    void cancelledChooserReadsNothing();

private:
    // The per-user copy folder the code under test is expected to use: a prefix plus the numeric
    // uid, inside m_tmp, which init also names in TMPDIR.
    QString folder() const { return m_tmp->filePath(QStringLiteral("kavro-%1").arg(::getuid())); }

    // Made anew in each init, so every test starts from an empty temporary folder and empty prompt
    // and opener records.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<RecordingPromptService> m_prompt;
    std::unique_ptr<RecordingDesktopOpener> m_opener;
};

void tst_UserFiles::init()
{
    // The system's temporary folder is this test's own.
    m_tmp = std::make_unique<QTemporaryDir>();
    // Stops here if the folder could not be made, before TMPDIR is pointed at it.
    QVERIFY(m_tmp->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    m_prompt = std::make_unique<RecordingPromptService>();
    m_opener = std::make_unique<RecordingDesktopOpener>();
}

void tst_UserFiles::cleanup()
{
    // TMPDIR is unset before the folder it names is deleted, so nothing later finds it pointing at
    // a removed path.
    m_opener.reset();
    m_prompt.reset();
    qunsetenv("TMPDIR");
    m_tmp.reset();
}

void tst_UserFiles::copyNames_data()
{
    QTest::addColumn<QString>("stored");
    // An empty expected name means temporaryCopyName refuses the stored name.
    QTest::addColumn<QString>("written"); // empty: refused
    QTest::newRow("plain") << "relatório final.pdf" << "relatório final.pdf";
    // Only the last path part survives, so "../../etc/passwd" is written as "passwd".
    QTest::newRow("climbing out") << "../../etc/passwd" << "passwd";
    QTest::newRow("Windows path") << "C:\\x\\y.jpg" << "y.jpg";
    // Both "/" and "\" count as separators: the last part of "a/b\..\c.txt" is "c.txt".
    QTest::newRow("mixed separators") << "a/b\\..\\c.txt" << "c.txt";
    QTest::newRow("parent") << ".." << "";
    QTest::newRow("current") << "." << "";
    // A trailing separator leaves an empty last part, which is refused like an empty name.
    QTest::newRow("folder only") << "C:\\anexos\\" << "";
    QTest::newRow("empty") << "" << "";
    // A control character refuses the whole name rather than being stripped from it.
    QTest::newRow("line break") << "a\nb" << "";
    QTest::newRow("escape") << "foto\x1b[2J.jpg" << "";
    // 300 letters plus ".pdf" are cut to 251 plus 4 = 255 characters, keeping the extension whole.
    QTest::newRow("long") << QString(300, u'a') + ".pdf" << QString(251, u'a') + ".pdf";
    // Two bytes a letter: the name is cut on a whole letter.
    QTest::newRow("long, accented") << QString(200, u'ç') + ".jpg" << QString(125, u'ç') + ".jpg";
    // When the extension alone is too long it is cut itself: 2 + 253 = 255 characters, the end
    // being dropped.
    QTest::newRow("long extension") << "a." + QString(300, u'b') << "a." + QString(253, u'b');
}

void tst_UserFiles::copyNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, written);
    // Only the name is derived here; no file is touched.
    QCOMPARE(temporaryCopyName(stored), written);
}

void tst_UserFiles::copyIsPrivateAndOpened()
{
    const QString path = openTemporaryCopy(QStringLiteral("C:\\manuais\\torno.pdf"), QByteArray("primeira"));
    QCOMPARE(m_prompt->texts(), QStringList());
    // Only the last part of the Windows path names the copy, inside the per-user folder.
    QCOMPARE(path, QDir(folder()).filePath(QStringLiteral("torno.pdf")));
    QCOMPARE(m_opener->opened, QStringList{path});
    QCOMPARE(contents(path), QByteArray("primeira"));
    // A new per-user folder is closed to group and others.
    QCOMPARE(QFileInfo(folder()).permissions() & others, QFileDevice::Permissions());

    // A folder left open to others is closed again; a second view replaces the copy.
    QVERIFY(QFile::setPermissions(folder(), QFileInfo(folder()).permissions() | QFileDevice::ReadOther
                                                | QFileDevice::ExeOther));
    // The same last name gives the same path, and the second view overwrites the first copy.
    QCOMPARE(openTemporaryCopy(QStringLiteral("torno.pdf"), QByteArray("segunda")), path);
    QCOMPARE(contents(path), QByteArray("segunda"));
    QCOMPARE(QFileInfo(folder()).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(m_prompt->texts(), QStringList());
}

void tst_UserFiles::unsafeNameWritesNothing()
{
    // "anexos/.." reduces to "..", which is refused; an empty path is the failure result.
    QCOMPARE(openTemporaryCopy(QStringLiteral("anexos/.."), QByteArray("x")), QString());
    QCOMPARE(m_prompt->entries.size(), 1);
    QCOMPARE(m_prompt->entries[0].icon, PromptService::Icon::Error);
    // Exactly one error prompt, quoting the name as it was stored, not as reduced.
    QCOMPARE(m_prompt->entries[0].text,
             QStringLiteral("O nome de arquivo \"anexos/..\" não pode ser usado para gravar a cópia."));
    QVERIFY(m_opener->opened.isEmpty());
    // Hidden is included so that even a dot-named folder would count; nothing at all may have been
    // created.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_UserFiles::openerFailureIsReported()
{
    // The opener reports failure; openTemporaryCopy must then return no path and show one error.
    m_opener->succeeds = false;
    QCOMPARE(openTemporaryCopy(QStringLiteral("planilha.xyz"), QByteArray("x")), QString());
    QCOMPARE(m_prompt->entries.size(), 1);
    QCOMPARE(m_prompt->entries[0].icon, PromptService::Icon::Error);
    QCOMPARE(m_prompt->entries[0].text,
             QStringLiteral("Nenhuma aplicação associada com a determinada extensão de arquivo."));
}

void tst_UserFiles::foreignFolderIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to another folder") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("another user's folder") << "owner";
}

void tst_UserFiles::foreignFolderIsRefused()
{
    QFETCH(QString, kind);
    // A folder the copy must never reach, whatever takes the place of the per-user folder.
    const QString elsewhere = m_tmp->filePath(QStringLiteral("alheia"));
    QVERIFY(QDir().mkdir(elsewhere));
    if (kind == u"link") {
        // The per-user folder's name is taken by a symbolic link to the foreign folder.
        QVERIFY(QFile::link(elsewhere, folder()));
    } else if (kind == u"file") {
        QVERIFY(write(folder(), "x"));
    } else {
        if (::getuid() != 0)
            QSKIP("only root can hand a folder to another user");
        QVERIFY(QDir().mkdir(folder()));
        // chown needs root, hence the skip above; the folder is given to an id other than root's.
        QVERIFY(::chown(QFile::encodeName(folder()).constData(), 65534, 65534) == 0);
    }
    QCOMPARE(openTemporaryCopy(QStringLiteral("foto.jpg"), QByteArray("x")), QString());
    QCOMPARE(m_prompt->texts(), QStringList{accessDenied});
    QVERIFY(m_opener->opened.isEmpty());
    // The foreign folder must stay empty, so nothing was written through the link.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_UserFiles::readFailures_data()
{
    QTest::addColumn<QString>("kind");
    // %1 is filled with the path by arg before the comparison.
    QTest::addColumn<QString>("message"); // %1: the path
    QTest::newRow("missing") << "missing" << "O arquivo \"%1\" não foi encontrado.";
    QTest::newRow("a folder") << "folder" << "Não foi possível ler o arquivo \"%1\".";
    QTest::newRow("no permission") << "mode 000" << "Não foi possível ler o arquivo \"%1\".";
    // A file of maxUserFileSize + 1 bytes is expected to read as 1025 MB against a 1024 MB limit.
    QTest::newRow("too large") << "large" << "O arquivo \"%1\" tem 1025 MB; o limite é de 1024 MB.";
}

void tst_UserFiles::readFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // For "missing" nothing is created at this path.
    const QString path = m_tmp->filePath(QStringLiteral("foto.jpg"));
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"mode 000") {
        // Root ignores mode bits, so the read would succeed and the row would prove nothing.
        if (::getuid() == 0)
            QSKIP("root reads any file");
        QVERIFY(write(path, "x"));
        QVERIFY(QFile::setPermissions(path, {}));
    } else if (kind == u"large") {
        // Sparse: nothing is written, and nothing may be read.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Resizing extends the file without writing data, so the test needs no gigabyte of disk.
        QVERIFY(f.resize(maxUserFileSize + 1));
    }
    // readUserFile must throw std::runtime_error with exactly the expected text; a normal return
    // fails the test.
    try {
        readUserFile(path);
        QFAIL("the file was read");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message.arg(path));
    }
}

void tst_UserFiles::cancelledChooserReadsNothing()
{
    const QString path = m_tmp->filePath(QStringLiteral("nota.txt"));
    QVERIFY(write(path, "conteúdo"));
    ScriptedFileChooser chooser;
    // The first call is answered with an empty path, read as a cancelled chooser; the second with
    // the file.
    chooser.paths = {QString(), path};
    QVERIFY(!chooseUserFile(nullptr, QStringLiteral("Anexo"), QString()));
    const std::optional<UserFile> chosen = chooseUserFile(nullptr, QStringLiteral("Anexo"), QString());
    QVERIFY(chosen);
    // The name is the file name alone, without its folder.
    QCOMPARE(chosen->name, QStringLiteral("nota.txt"));
    QCOMPARE(chosen->bytes, QByteArray("conteúdo"));
    // Two entries, one for each of the two calls above.
    QCOMPARE(chooser.filters.size(), 2);
}

QTEST_MAIN(tst_UserFiles)
#include "tst_UserFiles.moc"
