/*
 * Binds one widget to one field of a data source and tracks whether what the user typed is still
 * pending. Data source signals drive show(), which reloads the widget through Control while the
 * m_loading counter is raised. User changes flow from contentEdited through beginChange, which
 * puts the data set into edit, to markModified. Pending values are written by writePending when
 * focus leaves the widget, when the source emits updateData, or on a one-go choice. The m_entering
 * counter, raised around the link's own edit and setValue calls, keeps the signals they cause from
 * discarding pending text; writes started by the user run under runGuarded, while writePending
 * itself rethrows.
 */
#include "ui/FieldDataLink.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "module/ErrorGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>

namespace kavro {

namespace {
// Increments on construction and decrements on scope exit, also when an exception leaves the
// scope, so nested or throwing calls keep m_loading and m_entering balanced.
struct Counter
{
    explicit Counter(int &n) : n(n) { ++n; }
    ~Counter() { --n; }
    int &n;
};
} // namespace

FieldDataLink::FieldDataLink(QWidget *widget, Control *control)
    : QObject(widget), m_widget(widget), m_control(control)
{
}

// With m_control null, show() and writePending return at once from here on.
void FieldDataLink::detach()
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = nullptr;
    m_control = nullptr;
}

void FieldDataLink::setDataSource(DataSource *source)
{
    // The same source again would add duplicate connections, so it is skipped.
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connectSource();
    show();
}

void FieldDataLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    show();
}

DataSet *FieldDataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field *FieldDataLink::field() const
{
    DataSet *ds = dataSet();
    if (!ds || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

Field *FieldDataLink::activeField() const
{
    // An inactive data set gives no field even when a field object exists for the name.
    if (!m_source || m_source->state() == DataSetState::Inactive)
        return nullptr;
    return field();
}

// Read-only when there is no active field or the field itself is read-only; otherwise editable
// when the data set is already editing or is a ClientDataSet.
bool FieldDataLink::isDataReadOnly() const
{
    Field *f = activeField();
    if (!f || f->isReadOnly())
        return true;
    // Only a client data set holds an edit buffer; a query's rows are read-only.
    return !f->dataSet()->isEditing() && !qobject_cast<ClientDataSet *>(f->dataSet());
}

bool FieldDataLink::canModify() const
{
    if (isDataReadOnly())
        return false;
    // A change applies now while editing, or later when autoEdit lets the source put the data set
    // into edit itself.
    return dataSet()->isEditing() || m_source->autoEdit();
}

bool FieldDataLink::beginChange()
{
    if (isDataReadOnly())
        return false;
    if (dataSet()->isEditing())
        return true;
    bool ok = false;
    {
        // Signals raised by edit() call show(); with m_entering raised and m_modified set, show()
        // keeps the widget's typed content instead of reloading it.
        Counter entering(m_entering);
        // A throwing edit is shown by the guard and leaves ok false.
        runGuarded([&] { ok = m_source->edit(); });
    }
    // The edit may have failed half way (a before-edit rule): show what the field holds.
    if (!ok) {
        m_modified = false;
        show();
    }
    return ok;
}

void FieldDataLink::markModified()
{
    if (m_loading > 0)
        return;
    m_modified = true;
}

void FieldDataLink::contentEdited()
{
    if (m_loading > 0)
        return;
    if (!m_modified) {
        // Marked first so that the edit's own refresh keeps what the widget holds.
        markModified();
        // A failed beginChange has already cleared the flag and shown the field's value.
        if (!beginChange())
            return;
    }
    // Keeps the flag set after a successful edit, and is the only effect for every later change.
    markModified();
}

void FieldDataLink::writeChoice()
{
    // Marked first so writePending has something to write; if the field refuses, reset() brings
    // the field's value back instead of leaving the choice pending.
    markModified();
    bool written = false;
    runGuarded([&] {
        writePending();
        written = true;
    });
    if (!written)
        reset();
}

void FieldDataLink::writePending()
{
    if (!m_modified || !m_control)
        return;
    Field *f = activeField();
    // Unbound or inactive: the pending text is dropped without a refresh.
    if (!f) {
        m_modified = false;
        return;
    }
    // A throw from pendingValue leaves m_modified set, so the text stays pending.
    const QVariant value = m_control->pendingValue(*f);
    if (!f->dataSet()->isEditing()) {
        // Pending text of a data set that left edit another way (a post by code
        // that did not ask us first): put it back into edit to keep what was typed.
        Counter entering(m_entering);
        if (!m_source->edit()) {
            m_modified = false;
            show();
            return;
        }
    }
    // Cleared before setValue so the field-changed signal it raises reloads the widget through
    // show(); on a throw it is set again and the text stays pending.
    m_modified = false;
    try {
        Counter entering(m_entering);
        f->setValue(value);
    } catch (...) {
        m_modified = true;
        throw;
    }
    // Show the value as the field now holds it (formatted, converted).
    show();
}

void FieldDataLink::reset()
{
    m_modified = false;
    show();
}

void FieldDataLink::refresh()
{
    m_modified = false;
    show();
}

void FieldDataLink::show()
{
    if (!m_control)
        return;
    // Our own edit or write in progress: what the widget holds is what the user typed.
    if (m_entering > 0 && m_modified)
        return;
    // Any other refresh discards the pending text.
    m_modified = false;
    {
        // m_loading makes contentEdited and markModified ignore the widget's change signals caused
        // by showField.
        Counter loading(m_loading);
        m_control->showField(activeField());
    }
    const bool ro = isDataReadOnly();
    // dataReadOnlyChanged fires only on a change; m_lastReadOnly starts false, so the first show
    // of a read-only field reports it.
    if (ro != m_lastReadOnly) {
        m_lastReadOnly = ro;
        m_control->dataReadOnlyChanged(ro);
    }
}

void FieldDataLink::onFieldChanged(Field *changed)
{
    // A null field refreshes as well; changes of other fields are ignored.
    if (!changed || changed == field())
        show();
}

void FieldDataLink::connectSource()
{
    DataSource *s = m_source;
    if (!s)
        return;
    auto showAnew = [this] { show(); };
    connect(s, &DataSource::dataSetChanged, this, showAnew);
    connect(s, &DataSource::reset, this, showAnew);
    connect(s, &DataSource::scrolled, this, showAnew);
    connect(s, &DataSource::stateChanged, this, showAnew);
    connect(s, &DataSource::fieldChanged, this, &FieldDataLink::onFieldChanged);
    // Direct: the post waits for the pending text; an error stops the post.
    connect(s, &DataSource::updateData, this, &FieldDataLink::writePending);
    // Source destroyed: pending text is dropped and the widget shows whatever activeField now
    // gives.
    connect(s, &QObject::destroyed, this, [this] {
        m_modified = false;
        show();
    });
}

bool FieldDataLink::isLeaving(const QWidget *widget, const QFocusEvent *event)
{
    // Window deactivation, a popup or the menu bar taking the focus is not leaving.
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        break;
    }
    const QWidget *next = QApplication::focusWidget();
    // Leaving needs a new focus widget in the same window that is neither this widget nor one of
    // its children, so focus moving into the widget's own child does not count.
    return next && next != widget && next->window() == widget->window()
           && !widget->isAncestorOf(next);
}

void FieldDataLink::focusOut(QFocusEvent *event)
{
    if (!m_modified || !isLeaving(m_widget, event))
        return;
    bool written = false;
    runGuarded([&] {
        writePending();
        written = true;
    });
    // The refused text stays pending; focus is given back after the current focus change
    // completes, and the QPointer skips a widget deleted in between.
    if (!written && m_modified) {
        // Refused: the user corrects it where it was typed.
        QPointer<QWidget> w = m_widget;
        QTimer::singleShot(0, m_widget, [w] {
            if (w)
                w->setFocus(Qt::OtherFocusReason);
        });
    }
}

bool FieldDataLink::escape(QKeyEvent *event)
{
    // Any other key, or Escape with modifiers or without pending text, returns false so the key
    // passes on.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !m_modified)
        return false;
    reset();
    event->accept();
    return true;
}

bool FieldDataLink::keyMayEdit(QKeyEvent *event)
{
    const QString text = event->text();
    // Printable text without Ctrl counts as editing: "a" edits, Ctrl+A does not, so navigation and
    // shortcuts never start an edit.
    bool edits = !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (!edits) {
        switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            edits = true;
            break;
        default:
            edits = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
                    || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
                    || event->matches(QKeySequence::DeleteEndOfWord)
                    || event->matches(QKeySequence::DeleteStartOfWord);
        }
    }
    // Keys that change no text always go on.
    if (!edits)
        return true;
    return beginChange();
}

} // namespace kavro
