/*
 * Watches every widget Show in the application: it notes when the asset register appears, counts
 * critical message boxes and echoes the text of critical and warning boxes to stderr.
 */
#include "ModuleWatch.h"

#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

ModuleWatch::ModuleWatch(bool batch, QObject *parent)
    : QObject(parent), m_batch(batch)
{
}

bool ModuleWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    if (watched->objectName() == QLatin1String("F_Bem"))
        m_registerShown = true;
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (!box)
        return false;
    const bool failure = box->icon() == QMessageBox::Critical;
    if (failure || box->icon() == QMessageBox::Warning) {
        m_failures += failure ? 1 : 0;
        std::fprintf(stderr, "kavro-host: %s: %s\n", failure ? "erro" : "aviso", qPrintable(box->text()));
    }
    // In batch mode each box is closed on the next event loop pass; with box as the timer's
    // context, the call is dropped if the box is deleted first.
    if (m_batch)
        QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Cancel); });
    return false;
}
