#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kavro {

// Asks the user for a file to open. Screens never open a file dialog themselves: they ask
// the module's chooser, which a test replaces with a scripted one.
class FileChooser
{
public:
    virtual ~FileChooser();

    // The chosen file's path; empty when the user cancels. The filter is written as
    // QFileDialog takes it ("Imagens JPEG (*.jpg *.jpeg)"); empty for any file.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;

    // The module's chooser; the system's file dialog unless a test installed another one.
    static FileChooser &instance();
    // Installs a chooser (not owned; nullptr restores the default) and returns the previous one.
    static FileChooser *setInstance(FileChooser *chooser);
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
