#include "ui/PromptService.h"

#include <QApplication>
#include <QMessageBox>

namespace kavro {

namespace {
PromptService *installed = nullptr;
}

PromptService::~PromptService() = default;

PromptService &PromptService::instance()
{
    static MessageBoxPromptService standard;
    return installed ? *installed : standard;
}

PromptService *PromptService::setInstance(PromptService *service)
{
    PromptService *previous = installed;
    installed = service;
    return previous;
}

void MessageBoxPromptService::message(Icon icon, const QString &text, const QString &givenTitle)
{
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
    box.exec();
}

PromptService::Answer MessageBoxPromptService::question(const QString &text, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), text, buttons,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

RecordingPromptService::RecordingPromptService()
    : m_previous(PromptService::setInstance(this))
{
}

RecordingPromptService::~RecordingPromptService()
{
    PromptService::setInstance(m_previous);
}

void RecordingPromptService::message(Icon icon, const QString &text, const QString &title)
{
    entries.append({false, icon, text, title});
}

PromptService::Answer RecordingPromptService::question(const QString &text, bool withCancel)
{
    entries.append({true, Icon::Information, text});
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
