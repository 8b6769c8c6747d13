/*
 * Routes every message box and question through one service. message and question shorten the
 * text, then call the virtual showMessage or ask. MessageBoxPromptService answers them with
 * QMessageBox. RecordingPromptService installs itself on construction, records each call, answers
 * from a script, and puts the previous service back when destroyed.
 */
#include "ui/PromptService.h"

#include <QApplication>
#include <QMessageBox>

namespace kavro {

PromptService::~PromptService() = default;

PromptService &PromptService::standard()
{
    // Created on the first call and kept until the program exits.
    static MessageBoxPromptService boxes;
    return boxes;
}

void PromptService::message(Icon icon, const QString &text, const QString &title, const QString &details)
{
    showMessage(icon, shortened(text), title, details);
}

PromptService::Answer PromptService::question(const QString &text, bool withCancel, Answer defaultButton)
{
    return ask(shortened(text), withCancel, defaultButton);
}

// run counts non-blank characters since the last blank. Within a run, the first kMaxRunLength
// characters are kept, one "…" replaces the rest, and a blank starts a new run. Example: 300
// letters without a blank give 120 letters and "…". The loop stops once the output passes
// kMaxTextLength, which is then cut to exactly 1000 characters plus "…".
QString PromptService::shortened(const QString &text)
{
    const QChar ellipsis(0x2026);
    QString out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size() && out.size() <= kMaxTextLength; ++i) {
        const QChar c = text[i];
        run = c.isSpace() ? 0 : run + 1;
        if (run <= kMaxRunLength)
            out += c;
        else if (run == kMaxRunLength + 1)
            out += ellipsis;
    }
    if (out.size() > kMaxTextLength) {
        out.truncate(kMaxTextLength);
        out += ellipsis;
    }
    return out;
}

void MessageBoxPromptService::showMessage(Icon icon, const QString &text, const QString &givenTitle,
                                          const QString &details)
{
    // The icon chooses the default title; a non-empty given title replaces it.
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    QString title = QStringLiteral("Informação");
    switch (icon) {
    case Icon::Information:
        break;
    case Icon::Warning:
        boxIcon = QMessageBox::Warning;
        title = QStringLiteral("Aviso");
        break;
    case Icon::Error:
        boxIcon = QMessageBox::Critical;
        title = QStringLiteral("Erro");
        break;
    }
    if (!givenTitle.isEmpty())
        title = givenTitle;
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("PromptMessage"));
    box.setDetailedText(details);
    box.exec();
}

PromptService::Answer MessageBoxPromptService::ask(const QString &text, bool withCancel, Answer defaultButton)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), text, buttons,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("PromptQuestion"));
    box.setDefaultButton(defaultButton == Answer::Yes  ? QMessageBox::Yes
                         : defaultButton == Answer::No ? QMessageBox::No
                                                       : QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any other result, such as closing the box, counts as Cancel when Cancel is offered, and as
    // No otherwise.
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

// Installs itself while keeping the service it replaced. Nested recorders restore correctly when
// destroyed in reverse order.
RecordingPromptService::RecordingPromptService()
    : m_previous(PromptService::setInstance(this))
{
}

RecordingPromptService::~RecordingPromptService()
{
    PromptService::setInstance(m_previous);
}

void RecordingPromptService::showMessage(Icon icon, const QString &text, const QString &title,
                                         const QString &details)
{
    entries.append({false, icon, text, title, details});
}

PromptService::Answer RecordingPromptService::ask(const QString &text, bool withCancel, Answer defaultButton)
{
    // A question is recorded with the Information icon and no title, since ask receives neither.
    entries.append({true, Icon::Information, text, QString(), QString(), defaultButton});
    // Scripted answers are used in order, then defaultAnswer. Cancel becomes No when the question
    // offered no Cancel, as the real box's answer would.
    Answer answer = answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    if (answer == Answer::Cancel && !withCancel)
        answer = Answer::No;
    return answer;
}

QStringList RecordingPromptService::texts() const
{
    QStringList out;
    for (const Entry &e : entries)
        out.append(e.text);
    return out;
}

} // namespace kavro
