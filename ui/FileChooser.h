#pragma once

#include "ui/Replaceable.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace kavro {

// Asks the user for a file to open. Screens never open a file dialog themselves: they ask
// the module's chooser, which a test replaces with a scripted one.
class FileChooser : public Replaceable<FileChooser>
{
public:
    virtual ~FileChooser();

    // The chosen file's path; empty when the user cancels. The filter is written as
    // QFileDialog takes it ("Imagens JPEG (*.jpg *.jpeg)"); empty for any file.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;

    // The system's file dialog, when no test installed another chooser.
    static FileChooser &standard();
};

// The real one: QFileDialog, parented to the asking screen.
class DialogFileChooser : public FileChooser
{
public:
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;
};

// For tests: hands out the queued paths one per question, then cancels; records the
// filters it was asked with. Installs itself for its lifetime.
class ScriptedFileChooser : public FileChooser
{
public:
    ScriptedFileChooser();
    ~ScriptedFileChooser() override;

    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;

    QStringList paths;   // an empty entry is a cancelled dialog
    QStringList filters; // one per question asked

private:
    FileChooser *m_previous = nullptr;
};

} // namespace kavro
