#include "module/ErrorGuard.h"

#include "data/DatabaseErrorText.h"
#include "ui/PromptService.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

namespace kavro {

void showError(const QString &text, const QString &details) noexcept
{
    try {
        // A message box can only live on the thread of the application object: called
        // from any other thread, building one would hang the caller, so the message goes
        // to stderr there.
        const QCoreApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (app && QThread::currentThread() == app->thread()) {
            PromptService::instance().error(text, details);
            return;
        }
    } catch (...) {
    }
    std::fprintf(stderr, "kavro_bens: %s\n", text.toLocal8Bit().constData());
}

void showError(const DatabaseError &error) noexcept
{
    try {
        if (DatabaseErrorText::isTranslated(error)) {
            showError(DatabaseErrorText::sentence(error), DatabaseErrorText::details(error));
            return;
        }
        showError(error.displayText());
    } catch (...) {
        showError(QString::fromUtf8(error.what()));
    }
}

} // namespace kavro
