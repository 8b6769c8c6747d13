/*
 * Wires a data set's standard buttons to insert, edit, delete and save. takeOver swaps each
 * button's click action for one that calls click, which runs the replaced action before or after
 * its own step, depending on the role. Insert and Edit go through CreateFormDetail, which builds
 * the record screen once from the factory, attaches its named controls, puts closeCheck ahead of
 * the screen's own close handler and shows the screen modally. Post posts and applies at once,
 * while Delete applies inside a transaction and cancels every pending change when anything throws.
 */
#include "framework/kxDataControl.h"

#include "framework/C_Global_Form7.h"
#include "framework/CloseQuestion.h"

#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Provider.h"
#include "ui/PromptService.h"

#include <QAbstractButton>
#include <QWidget>

using namespace kavro;

TkxDataControl::TkxDataControl(QObject *owner)
    : QObject(owner)
{
}

TkxDataControl::~TkxDataControl()
{
    // Each button still alive gets back the action it had before takeOver; QPointer skips buttons
    // already destroyed, so the lambdas capturing this never outlive the component.
    for (Held &held : m_buttons) {
        if (held.button)
            setClickAction(held.button, held.previous);
    }
    // The record screen goes with the component; when it is already gone the QPointer is null and
    // the delete does nothing.
    delete vFormDetail.data();
}

void TkxDataControl::setButtonInsert(QAbstractButton *button) { takeOver(RoleInsert, button); }
void TkxDataControl::setButtonEdit(QAbstractButton *button) { takeOver(RoleEdit, button); }
void TkxDataControl::setButtonDelete(QAbstractButton *button) { takeOver(RoleDelete, button); }
void TkxDataControl::setButtonPost(QAbstractButton *button) { takeOver(RolePost, button); }
void TkxDataControl::setButtonPostInsert(QAbstractButton *button) { takeOver(RolePostInsert, button); }

void TkxDataControl::takeOver(Role role, QAbstractButton *button)
{
    Held &held = m_buttons[role];
    // Giving the same button again must do nothing: otherwise its saved action would be
    // overwritten by this component's own lambda, and the screen's action would be lost.
    if (held.button == button)
        return;
    // The button given up gets its own action back.
    if (held.button)
        setClickAction(held.button, held.previous);
    held.button = button;
    // The button's current action is kept so click can still run it; a null button leaves an empty
    // action, and that role then has no button.
    held.previous = button ? clickAction(button) : ClickAction();
    if (button)
        setClickAction(button, [this, role] { click(role); });
}

void TkxDataControl::runPrevious(Role role)
{
    // A copy: the handler may replace the button's action while it runs.
    const ClickAction previous = m_buttons[role].previous;
    if (previous)
        previous();
}

void TkxDataControl::click(Role role)
{
    // The order differs by role: Insert and Post run the screen's own action first, while Edit,
    // Delete and PostInsert run it after their own step.
    switch (role) {
    case RoleInsert:
        runPrevious(role);
        this->Insert(true);
        break;
    case RoleEdit:
        Edit();
        runPrevious(role);
        break;
    case RoleDelete:
        Delete();
        runPrevious(role);
        break;
    case RolePost:
        runPrevious(role);
        Post();
        if (vFormDetail)
            vFormDetail->close();
        break;
    case RolePostInsert:
        // A row still being edited is saved before the next one is appended; Insert(false) does
        // not show the record screen, which is already open when this button is used.
        if (m_mainTable && m_mainTable->isEditing())
            Post();
        this->Insert(false);
        runPrevious(role);
        break;
    case RoleCount:
        break;
    }
}

void TkxDataControl::OpenDataSet()
{
    if (m_mainTable && !m_mainTable->isActive())
        m_mainTable->open();
}

void TkxDataControl::Insert(bool ShowFormDetail)
{
    if (!m_mainTable)
        return;
    OpenDataSet();
    m_mainTable->append();
    if (ShowFormDetail)
        CreateFormDetail();
    FirstFucus();
}

void TkxDataControl::Edit()
{
    // A closed or empty data set has no row to edit, so the record screen is not shown.
    if (m_mainTable && m_mainTable->isActive() && m_mainTable->recordCount() > 0)
        CreateFormDetail();
}

bool TkxDataControl::Delete()
{
    if (!m_mainTable)
        return false;
    // Declining leaves the data set untouched and returns false.
    if (PromptService::instance().question(QStringLiteral("Deseja excluir registro?")) != PromptService::Answer::Yes)
        return false;
    Provider *provider = m_mainTable->provider();
    // Without a provider and connection there is no transaction to run in, so it throws before
    // deleting anything.
    if (!provider || !provider->connection())
        throw DatabaseError(QStringLiteral("%1: conjunto de dados sem provedor").arg(m_mainTable->objectName()));
    Connection &connection = *provider->connection();
    connection.beginTransaction(IsolationLevel::ReadCommitted);
    m_mainTable->beginTransactionalApply();
    try {
        m_mainTable->deleteRecord();
        m_mainTable->applyUpdates(-1);
        connection.commit();
        // endTransactionalApply reports the outcome to the data set: true after commit here, false
        // after the rollback below.
        m_mainTable->endTransactionalApply(true);
    } catch (...) {
        try {
            // Also when the session is gone with the transaction: the connection must hear
            // that the transaction is over, or its next statement fails for it again.
            connection.rollback();
        } catch (...) {
            // The connection is gone; the server has dropped the transaction with it.
        }
        m_mainTable->endTransactionalApply(false);
        // Every change since the last apply goes, not only the deletion.
        m_mainTable->cancelUpdates();
        // The caught exception is rethrown after the cleanup, so the caller still learns why the
        // deletion failed.
        throw;
    }
    return true;
}

void TkxDataControl::Post()
{
    // Does nothing unless a row is being edited; unlike Delete, the apply here runs without a
    // transaction of its own.
    if (!m_mainTable || !m_mainTable->isEditing())
        return;
    m_mainTable->post();
    m_mainTable->applyUpdates(-1);
}

void TkxDataControl::CreateFormDetail()
{
    // With neither a factory nor an existing screen there is nothing to show.
    if (!m_factory && !vFormDetail)
        return;
    // The screen is built only once; later calls reuse it, so its named controls and close handler
    // are attached a single time.
    if (!vFormDetail) {
        vFormDetail = m_factory(qobject_cast<QWidget *>(parent()));
        if (!vFormDetail)
            return;
        // A name that finds no control passes null, which gives the previous button its action
        // back and leaves the role empty.
        if (!m_postName.isEmpty())
            setButtonPost(vFormDetail->findChild<QAbstractButton *>(m_postName));
        if (!m_postInsertName.isEmpty())
            setButtonPostInsert(vFormDetail->findChild<QAbstractButton *>(m_postInsertName));
        if (!m_firstTabFieldName.isEmpty())
            m_firstTabField = vFormDetail->findChild<QWidget *>(m_firstTabFieldName);
        FirstFucus();
        // The screen's own close handler is kept and runs after closeCheck with the same flag, so
        // it sees, and may change, what closeCheck decided.
        const TCF_Global_Form7::CloseHandler own = vFormDetail->closeHandler();
        vFormDetail->setCloseHandler([this, own](bool &canClose) {
            closeCheck(canClose);
            if (own)
                own(canClose);
        });
    } else {
        FirstFucus();
    }
    // A guarded copy: if the screen is deleted while exec runs, the close check after it is
    // skipped.
    QPointer<TCF_Global_Form7> form = vFormDetail;
    // Focus given before the window is up does not stick: give it again once shown.
    QMetaObject::invokeMethod(form, [this] { FirstFucus(); }, Qt::QueuedConnection);
    form->exec();
    // However the modal show ended, close once more: with nothing pending it just stays hidden.
    if (form)
        form->runCloseCheck();
}

void TkxDataControl::FirstFucus()
{
    if (m_firstTabField && vFormDetail && vFormDetail->isAncestorOf(m_firstTabField))
        m_firstTabField->setFocus(Qt::OtherFocusReason);
}

void TkxDataControl::closeCheck(bool &canClose)
{
    if (!m_mainTable)
        return;
    // askToSaveBeforeClosing decides whether the screen may close, with Post as the way to save
    // the pending row.
    canClose = askToSaveBeforeClosing(*m_mainTable, [this] { Post(); });
}
