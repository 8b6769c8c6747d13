#pragma once

#include "ui/Replaceable.h"

#include <QList>
#include <QString>

namespace kavro {

// Every message box and question of the module goes through here, so rule code never
// calls QMessageBox and tests answer questions without a box ever blocking.
class PromptService : public Replaceable<PromptService>
{
public:
    enum class Icon { Information, Warning, Error };
    enum class Answer { Yes, No, Cancel };

    virtual ~PromptService();

    // A modal box with one OK button; an empty title takes the icon's own ("Aviso", ...).
    // Details (the server's own words) wait behind the box's details button.
    void message(Icon icon, const QString &text, const QString &title = QString(),
                 const QString &details = QString());
    // Yes and No, plus Cancel where the caller can still stop (closing a screen); Enter
    // answers `defaultButton`, so a question about losing data defaults to No.
    Answer question(const QString &text, bool withCancel = false, Answer defaultButton = Answer::Yes);

    void information(const QString &text) { message(Icon::Information, text); }
    void warning(const QString &text, const QString &title = QString()) { message(Icon::Warning, text, title); }
    void error(const QString &text) { message(Icon::Error, text); }
    void error(const QString &text, const QString &details) { message(Icon::Error, text, QString(), details); }

    // The text a box shows: a box must stay readable and quick whatever a value holds (a
    // server name of a megabyte, a long description), so every run of more than
    // kMaxRunLength characters without a blank, and then the whole text beyond
    // kMaxTextLength, is cut and ends in "…".
    static QString shortened(const QString &text);
    static constexpr int kMaxRunLength = 120;
    static constexpr int kMaxTextLength = 1000;

    // QMessageBox, when no test installed another service.
    static PromptService &standard();

protected:
    // The text comes shortened.
    virtual void showMessage(Icon icon, const QString &text, const QString &title, const QString &details) = 0;
    virtual Answer ask(const QString &text, bool withCancel, Answer defaultButton) = 0;
};

// The real one: QMessageBox, parented to the active window.
class MessageBoxPromptService : public PromptService
{
protected:
    void showMessage(Icon icon, const QString &text, const QString &title, const QString &details) override;
    Answer ask(const QString &text, bool withCancel, Answer defaultButton) override;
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
        QString details;
        Answer defaultButton = Answer::Yes; // of a question
    };

    RecordingPromptService();  // installs itself
    ~RecordingPromptService() override; // puts back the previous service

    // Answers given to the next questions, in order; then defaultAnswer.
    QList<Answer> answers;
    Answer defaultAnswer = Answer::Yes;
    QList<Entry> entries;

    QStringList texts() const;
    void clear() { entries.clear(); }

protected:
    void showMessage(Icon icon, const QString &text, const QString &title, const QString &details) override;
    Answer ask(const QString &text, bool withCancel, Answer defaultButton) override;

private:
    PromptService *m_previous = nullptr;
};

} // namespace kavro
