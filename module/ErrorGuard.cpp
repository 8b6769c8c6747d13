#include "module/ErrorGuard.h"

#include "ui/PromptService.h"

#include <QApplication>

#include <cstdio>

namespace kavro {

void showError(const QString &text) noexcept
{
    try {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            PromptService::instance().error(text);
            return;
        }
    } catch (...) {
    }
    std::fprintf(stderr, "kavro_bens: %s\n", text.toLocal8Bit().constData());
}

} // namespace kavro
