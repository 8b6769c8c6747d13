#include "framework/CloseQuestion.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ui/PromptService.h"

namespace kavro {

namespace {

// What closing would lose: for a row being changed, a written column that no longer holds
// what was read (values a screen derives on opening, never written, are no change); for a
// new row, anything set after its defaults.
bool hasChangesToLose(const ClientDataSet &row)
{
    if (!row.isModified())
        return false;
    if (row.state() == DataSetState::Insert)
        return true;
    for (const Field *field : row.fields()) {
        if ((field->providerFlags() & ProviderFlag::InUpdate) && field->value() != field->oldValue())
            return true;
    }
    return false;
}

} // namespace

bool askToSaveBeforeClosing(ClientDataSet &row, const std::function<void()> &save)
{
    if (!row.isEditing())
        return true;
    // What is still typed in a control counts as a change too.
    row.updateRecord();
    if (!hasChangesToLose(row)) {
        // Nothing the user would lose: a row never touched (or edited back to what it was).
        row.cancel();
        return true;
    }
    switch (PromptService::instance().question(QStringLiteral("Deseja gravar os dados alterados ?"), true)) {
    case PromptService::Answer::Yes:
        save();
        return true;
    case PromptService::Answer::No:
        row.cancel();
        return true;
    case PromptService::Answer::Cancel:
        break;
    }
    return false;
}

} // namespace kavro
