/*
 * Supplies the file dialog chooser as a static default, and a scripted chooser that installs
 * itself as the instance while alive and restores the previous one when destroyed.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

namespace kavro {

FileChooser::~FileChooser() = default;

FileChooser &FileChooser::standard()
{
    static DialogFileChooser dialog;
    return dialog;
}

QString DialogFileChooser::openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

ScriptedFileChooser::ScriptedFileChooser() : m_previous(FileChooser::setInstance(this)) {}

ScriptedFileChooser::~ScriptedFileChooser()
{
    FileChooser::setInstance(m_previous);
}

QString ScriptedFileChooser::openFileName(QWidget *, const QString &, const QString &filter)
{
    filters.append(filter);
    // Each question takes the first queued path; once the queue is empty every question returns an
    // empty string, as a cancel does.
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

} // namespace kavro
