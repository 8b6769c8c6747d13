#include "module/Module.h"

#include "assets/U_Bem.h"
#include "components/C_PesquisaGlobal7.h"
#include "module/Clock.h"
#include "module/DatabaseRoutines.h"
#include "module/QtTranslations.h"
#include "module/SettingsText.h"
#include "module/U_Global_Library.h"
#include "ui/PromptService.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>

#include <stdexcept>

QPointer<QWidget> F_Bem;

namespace kavro::module {

namespace {

struct State
{
    bool loaded = false;
    QApplication *ownApplication = nullptr;
    QList<QPointer<QWidget>> windows;
};

State &state()
{
    static State s;
    return s;
}

// argc/argv of a QApplication must outlive it.
int applicationArgc = 1;
char applicationName[] = "kavro_bens";
char *applicationArgv[] = {applicationName, nullptr};

void requireGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        throw std::logic_error("O módulo de bens deve ser chamado na thread da interface do programa.");
}

// Shows a window modally and returns once the user has closed (or hidden) it.
void execModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    struct Watcher : QObject
    {
        QEventLoop *loop;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide)
                loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    window->installEventFilter(&watcher);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    if (window)
        window->removeEventFilter(&watcher);
}

// The global search dialog: a top-level window of its own on the shared connection,
// living from load to LibExit.
void createGlobalSearchDialog()
{
    if (!F_PesquisaGlobal7)
        F_PesquisaGlobal7 = new TF_PesquisaGlobal7(&Global_Library->DBXConnection);
}

void destroyGlobalSearchDialog()
{
    TF_PesquisaGlobal7 *dialog = F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr; // cleared before the object goes
    delete dialog;
}

} // namespace

void ensureLoaded()
{
    State &s = state();
    requireGuiThread();
    if (s.loaded && Global_Library)
        return;
    // 1. The toolkit: the host's application object, or our own when it has none.
    if (!QCoreApplication::instance()) {
        s.ownApplication = new QApplication(applicationArgc, applicationArgv);
        s.ownApplication->setQuitOnLastWindowClosed(false);
    } else if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        throw std::runtime_error("O programa hospedeiro não tem interface gráfica (QApplication).");
    }
    // Qt's own dialogs speak Portuguese in the module's windows, unless the host chose a language.
    QtTranslations::install();
    // 2. The session holder, with its connection closed.
    if (!Global_Library)
        Global_Library = new TGlobal_Library(QCoreApplication::instance());
    // 3. The global search dialog.
    createGlobalSearchDialog();
    // 4. Dates: the module shows and parses "dd/mm/yyyy" through its own locale
    //    (ModuleLocale); the process-wide locale stays the host's.
    s.loaded = true;
}

bool isLoaded() { return state().loaded; }
bool ownsApplication() { return state().ownApplication != nullptr; }

void dbSyncXE(const char *settings)
{
    ensureLoaded();
    const SettingsText text = SettingsText::parse(QString::fromUtf8(settings ? settings : ""));
    Connection &connection = Global_Library->DBXConnection;
    connection.setDatabase(text.value(u"SERVER NAME"));
    connection.setUserName(text.value(u"USER NAME"));
    connection.setPassword(text.value(u"PASSWORD"));
    const QString company = text.value(u"DEFAULT COMPANY");
    if (company.isEmpty())
        connection.removeParam(QStringLiteral("DEFAULT COMPANY"));
    else
        connection.setParam(QStringLiteral("DEFAULT COMPANY"), company);
    // A second call opens a new session with the values just given and runs the set-up again.
    Global_Library->Connect();
}

void setEmpresa(double company)
{
    ensureLoaded();
    Global_Library->DBXConnection.exec(QStringLiteral("CALL kavro.pkg_kavro_set_empresa(:empresa)"),
                                       {{QStringLiteral("empresa"), company}});
}

bool clockAcceptable(const QDateTime &server, const QDateTime &local)
{
    const qint64 tolerance = 3 * 3600;
    // The server's time comes cut to whole seconds; the local one is cut the same way, or
    // a server exactly 3 hours behind would fail by the local clock's milliseconds.
    const auto wholeSeconds = [](QDateTime t) {
        t = naiveDateTime(t);
        t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
        return t;
    };
    const QDateTime s = wholeSeconds(server);
    const QDateTime l = wholeSeconds(local);
    return !(s.addSecs(-tolerance) > l || s.addSecs(tolerance) < l);
}

QWidget *createAssetList()
{
    auto *list = new TF_Bem;
    registerModuleWindow(list);
    return list;
}

void registerModuleWindow(QWidget *window)
{
    if (window)
        state().windows.append(window);
}

void exFBem(int modal)
{
    ensureLoaded();
    const bool isModal = (modal & 0xff) != 0; // only the low byte counts
    QWidget *list = createAssetList();
    F_Bem = list;
    if (!isModal) {
        list->show();
        return;
    }
    struct Release
    {
        QWidget *list;
        ~Release()
        {
            F_Bem = nullptr;
            delete list;
        }
    } release{list};
    Global_Library->EnsureConnected();
    if (!clockAcceptable(ServerDateTime(), Clock::instance().now())) {
        PromptService::instance().warning(clockWarning.toString());
        return;
    }
    execModal(list);
}

void libExit()
{
    State &s = state();
    requireGuiThread();
    destroyGlobalSearchDialog();
    F_Bem = nullptr;
    for (QPointer<QWidget> &window : s.windows)
        delete window.data();
    s.windows.clear();
    if (Global_Library) {
        TGlobal_Library *holder = Global_Library;
        Global_Library = nullptr;
        delete holder; // closes the connection
    }
    // Deferred deletes of our objects must run while our code is still here.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The module installs no event filter on the application object; the screens' own
    // filters died with their windows above.
    QtTranslations::remove();
    if (s.ownApplication) {
        delete s.ownApplication;
        s.ownApplication = nullptr;
    }
    s.loaded = false;
}

} // namespace kavro::module
