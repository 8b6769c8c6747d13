// kavro-host: stands in for the suite's host application. It loads libkavro_bens.so,
// hands it the connection settings and opens the asset list.
#include "include/kavro_bens.h"
#include "host/ModuleWatch.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

// Pointer types are taken from the header's own declarations, so a changed signature fails to
// compile here instead of at the call.
struct Exports
{
    decltype(&DBSyncXE) dbSync = nullptr;
    decltype(&SetEmpresa) setEmpresa = nullptr;
    decltype(&Ex_F_Bem) exFBem = nullptr;
    decltype(&LibExit) libExit = nullptr;
};

template <class F>
bool resolve(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

QString option(const QCommandLineParser &parser, const QString &name, const char *variable)
{
    // A command-line option wins over the environment variable, even when it is given an empty
    // value.
    return parser.isSet(name) ? parser.value(name) : qEnvironmentVariable(variable);
}

// The library beside the host, then where the package installs it relative to the host,
// then the build tree the host was built in; a host copied elsewhere never silently loads
// a library of another tree while one lies beside it.
QString libraryPath()
{
    // The directory of the running binary, read through /proc/self/exe, so a symlink to the host
    // still finds the library beside the real file.
    const QDir here(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
    for (const QString &candidate : {here.filePath(QStringLiteral("libkavro_bens.so")),
                                     here.filePath(QStringLiteral(KAVRO_BENS_INSTALLED)),
                                     QStringLiteral(KAVRO_BENS_LIBRARY)}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    // When no candidate exists, the bare name lets dlopen search its usual paths.
    return QStringLiteral("libkavro_bens.so");
}

int failure(const QString &text)
{
    // Writes the message to stderr and gives 1 for main to return as its exit code.
    std::fprintf(stderr, "kavro-host: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loads the fixed-asset module and opens the asset list.\n"
        "Settings come from the options or from KAVRO_SERVER_NAME, KAVRO_USER_NAME and\n"
        "KAVRO_DEFAULT_COMPANY. The password comes only from KAVRO_PASSWORD or a prompt\n"
        "(an empty answer lets libpq use ~/.pgpass), never from the command line."));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")});
    parser.addOptions({
        {QStringLiteral("server"), QStringLiteral("SERVER NAME: a pg_service.conf service, a postgresql:// URI or host[:port]/database."), QStringLiteral("name")},
        {QStringLiteral("user"), QStringLiteral("Database login."), QStringLiteral("login")},
        {QStringLiteral("company"), QStringLiteral("DEFAULT COMPANY of the session."), QStringLiteral("code")},
        {QStringLiteral("set-company"), QStringLiteral("Call SetEmpresa with this company after connecting."), QStringLiteral("code")},
        {QStringLiteral("non-modal"), QStringLiteral("Open the list non-modally and keep it in this program's event loop.")},
        {QStringLiteral("library"), QStringLiteral("Path of libkavro_bens.so."), QStringLiteral("path")},
        {QStringLiteral("which-library"), QStringLiteral("Print the path of the library this host would load, and exit.")},
        {QStringLiteral("check"), QStringLiteral("Connect, report on stderr and exit: 0 when the session opened, 1 when not. No window waits for anyone.")},
    });
    // Options first, so --help works without a display.
    QStringList arguments;
    // The arguments are parsed before any QApplication exists, so help and library queries need no
    // display.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        // Any <executable_name> placeholder in the help text becomes the program's name.
        std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("kavro-host"))), stdout);
        return 0;
    }

    if (parser.isSet(QStringLiteral("which-library"))) {
        // Prints either the path given with --library or the one libraryPath finds; nothing is
        // loaded.
        const QString path = parser.value(QStringLiteral("library"));
        std::printf("%s\n", qPrintable(path.isEmpty() ? libraryPath() : path));
        return 0;
    }

    const QString server = option(parser, QStringLiteral("server"), "KAVRO_SERVER_NAME");
    const QString user = option(parser, QStringLiteral("user"), "KAVRO_USER_NAME");
    const QString company = option(parser, QStringLiteral("company"), "KAVRO_DEFAULT_COMPANY");
    // Nothing to connect to: say so before opening a window or asking for a password.
    if (server.trimmed().isEmpty())
        return failure(QStringLiteral("SERVER NAME não informado (--server ou KAVRO_SERVER_NAME)"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavro-host"));

    QString password = qEnvironmentVariable("KAVRO_PASSWORD");
    // A KAVRO_PASSWORD that is set but empty is used as it is; only an unset variable brings up
    // the prompt.
    if (!qEnvironmentVariableIsSet("KAVRO_PASSWORD")) {
        bool ok = false;
        password = QInputDialog::getText(nullptr, QStringLiteral("Bens"),
                                         QStringLiteral("Senha de %1:").arg(user),
                                         QLineEdit::Password, QString(), &ok);
        // Cancelling the prompt ends with code 1 and no message.
        if (!ok)
            return 1;
    }
    // A line break inside a value would add a setting line of its own.
    for (const QString *value : {&server, &user, static_cast<const QString *>(&password), &company}) {
        if (value->contains(u'\r') || value->contains(u'\n'))
            return failure(QStringLiteral("a setting may not contain a line break"));
    }
    bool companyOk = true;
    const double setCompany = parser.isSet(QStringLiteral("set-company"))
                                  ? parser.value(QStringLiteral("set-company")).toDouble(&companyOk)
                                  : 0;
    if (!companyOk)
        return failure(QStringLiteral("--set-company takes a number"));

    QString path = parser.value(QStringLiteral("library"));
    if (path.isEmpty())
        path = libraryPath();
    // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails here
    // with dlerror's text; RTLD_LOCAL keeps its symbols out of the global namespace.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return failure(QString::fromLocal8Bit(dlerror()));
    Exports e;
    // All four entry points must resolve before any of them is called.
    if (!resolve(library, "DBSyncXE", e.dbSync) || !resolve(library, "SetEmpresa", e.setEmpresa)
        || !resolve(library, "Ex_F_Bem", e.exFBem) || !resolve(library, "LibExit", e.libExit))
        return failure(QStringLiteral("%1 does not export the module's functions").arg(path));

    // The setting lines are joined with CR LF, one name per line, as DBSyncXE reads them.
    QByteArray settings = (QStringLiteral("SERVER NAME=") + server + QStringLiteral("\r\nUSER NAME=") + user
                           + QStringLiteral("\r\nPASSWORD=") + password
                           + QStringLiteral("\r\nDEFAULT COMPANY=") + company)
                              .toUtf8();
    // The password copy is overwritten once it has been encoded into settings.
    password.fill(u'\0');
    // Every failure is shown once, by the call that met it, and written to stderr; the
    // host then stops and says so by its exit code.
    const bool check = parser.isSet(QStringLiteral("check"));
    ModuleWatch watch(check);
    // Installed on the application, the filter sees every object's events, so boxes shown by the
    // library are caught too.
    app.installEventFilter(&watch);
    // Every exit after a successful load goes through LibExit and then dlclose, the order the
    // header requires.
    const auto finish = [&](int code) {
        e.libExit();
        dlclose(library);
        return code;
    };

    e.dbSync(nullptr, nullptr, settings.constData());
    // The settings bytes hold the password, so they are wiped as soon as DBSyncXE returns.
    settings.fill('\0');
    // SetEmpresa is called only when connecting showed no critical box; a warning alone does not
    // stop it.
    if (watch.failures() == 0 && parser.isSet(QStringLiteral("set-company")))
        e.setEmpresa(setCompany);
    if (watch.failures() > 0)
        return finish(1);
    if (check) {
        std::fprintf(stderr, "kavro-host: sessão aberta\n");
        return finish(0);
    }

    const bool nonModal = parser.isSet(QStringLiteral("non-modal"));
    // 1 shows the list modally and returns when the user closes it; 0 returns at once, leaving the
    // list to this program's event loop.
    e.exFBem(nullptr, nonModal ? 0 : 1);
    // Ex_F_Bem reports nothing itself; if ModuleWatch never saw the register shown, the run counts
    // as failed.
    if (!watch.registerShown())
        return finish(1);
    bool shown = false;
    for (QWidget *window : QApplication::topLevelWidgets())
        shown |= window->isVisible();
    // The event loop runs only when some top-level window is still visible; with none visible, no
    // window's closing would ever end it.
    if (nonModal && shown)
        app.exec();

    return finish(0);
}
