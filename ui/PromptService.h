#pragma once

#include <QList>
#include <QString>

namespace kavro {

// Every message box and question of the module goes through here, so rule code never
// calls QMessageBox and tests answer questions without a box ever blocking.
class PromptService
{
public:
    enum class Icon { Information, Warning, Error };
    enum class Answer { Yes, No, Cancel };

    virtual ~PromptService();

    // A modal box with one OK button; an empty title takes the icon's own ("Aviso", ...).
    virtual void message(Icon icon, const QString &text, const QString &title = QString()) = 0;
    // Yes and No, plus Cancel where the caller can still stop (closing a screen).
    virtual Answer question(const QString &text, bool withCancel = false) = 0;

    void information(const QString &text) { message(Icon::Information, text); }
    void warning(const QString &text, const QString &title = QString()) { message(Icon::Warning, text, title); }
    void error(const QString &text) { message(Icon::Error, text); }

    // The module's service; QMessageBox unless a test installed another one.
    static PromptService &instance();
    // Installs a service (not owned; nullptr restores the default) and returns the previous one.
    static PromptService *setInstance(PromptService *service);
};

// The real one: QMessageBox, parented to the active window.
class MessageBoxPromptService : public PromptService
{
public:
    void message(Icon icon, const QString &text, const QString &title = QString()) override;
    Answer question(const QString &text, bool withCancel = false) override;
};

// For tests: records every message and question and answers from a script.
class RecordingPromptService : public PromptService
{
public:
    struct Entry
    {
        bool isQuestion = false;
        Icon icon = Icon::Information;
        QString text;
        QString title; // as the caller gave it; empty for the icon's own
    };

    RecordingPromptService();  // installs itself
    ~RecordingPromptService() override; // puts back the previous service

    void message(Icon icon, const QString &text, const QString &title = QString()) override;
    Answer question(const QString &text, bool withCancel = false) override;

    // Answers given to the next questions, in order; then defaultAnswer.
    QList<Answer> answers;
    Answer defaultAnswer = Answer::Yes;
    QList<Entry> entries;

    QStringList texts() const;
    void clear() { entries.clear(); }

private:
    PromptService *m_previous = nullptr;
};

} // namespace kavro
