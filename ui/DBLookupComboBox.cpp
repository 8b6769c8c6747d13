/*
 * Keeps the combo box's items in step with every row of a list data set, and its chosen key in
 * step with a bound field or, unbound, with the caller. select is where m_key changes and
 * keyValueChanged is emitted. onActivated turns a user's choice into a field write through the
 * data link. Key, wheel and popup input are ignored while a bound field cannot be modified.
 */
#include "ui/DBLookupComboBox.h"

#include "data/DataSource.h"
#include "data/Field.h"
#include "module/ErrorGuard.h"
#include "ui/DBCheckBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

namespace kavro {

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), DataAware(this)
{
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::onActivated);
}

void DBLookupComboBox::setListSource(DataSource *source)
{
    if (m_list == source)
        return;
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = source;
    if (source) {
        // Rows come and go as a whole or one by one; the list is small, rebuild it.
        auto rebuild = [this] { refreshItems(); };
        connect(source, &DataSource::dataSetChanged, this, rebuild);
        connect(source, &DataSource::rowInserted, this, rebuild);
        connect(source, &DataSource::rowRemoved, this, rebuild);
        connect(source, &DataSource::rowChanged, this, rebuild);
    }
    refreshItems();
}

void DBLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    refreshItems();
}

void DBLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    refreshItems();
}

void DBLookupComboBox::refreshItems()
{
    m_filling = true;
    {
        // The blocker keeps clear, addItem and setCurrentIndex from emitting index-change signals
        // while the items are rebuilt.
        const QSignalBlocker block(this);
        clear();
        DataSet *ds = m_list ? m_list->dataSet() : nullptr;
        if (ds && m_list->state() != DataSetState::Inactive) {
            const Field *key = ds->findField(m_keyField);
            // An empty listField shows the key itself.
            const Field *shown = ds->findField(m_listField.isEmpty() ? m_keyField : m_listField);
            if (key && shown) {
                const int rows = ds->recordCount();
                for (int row = 0; row < rows; ++row)
                    addItem(ds->displayTextAt(row, shown->index()), ds->valueAt(row, key->index()));
            }
        }
        // The kept key is re-selected by value; m_key itself is untouched, so if its row is gone
        // the box shows nothing but still holds the key.
        setCurrentIndex(indexOfKey(m_key));
    }
    m_filling = false;
}

int DBLookupComboBox::indexOfKey(const QVariant &key) const
{
    // A null or invalid key matches no item, which means nothing is chosen.
    if (key.isNull() || !key.isValid())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (sameFieldValue(itemData(i), key))
            return i;
    }
    return -1;
}

void DBLookupComboBox::select(const QVariant &key, bool moveList)
{
    const int index = indexOfKey(key);
    {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    const QVariant chosen = index >= 0 ? itemData(index) : QVariant();
    // Item index equals row index, because refreshItems adds one item per row in row order, so the
    // list data set moves to the matching row.
    if (moveList && index >= 0 && m_list && m_list->dataSet()) {
        DataSet *ds = m_list->dataSet();
        runGuarded([&] { ds->setCurrentRow(index); });
    }
    // Emits only on a real change: null against non-null, or two values sameFieldValue rejects.
    const bool changed = chosen.isNull() != m_key.isNull() || !sameFieldValue(chosen, m_key);
    m_key = chosen;
    if (changed)
        emit keyValueChanged(m_key);
}

void DBLookupComboBox::setKeyValue(const QVariant &key)
{
    select(key, true);
}

void DBLookupComboBox::showField(const Field *field)
{
    if (!dataSource())
        return; // a plain selector keeps its own key
    select(field ? field->value() : QVariant(), false);
}

QVariant DBLookupComboBox::pendingValue(const Field &) const
{
    return m_key;
}

void DBLookupComboBox::onActivated(int index)
{
    if (m_filling)
        return;
    const QVariant key = itemData(index);
    if (dataSource()) {
        FieldDataLink &link = dataLink();
        // When the field cannot enter an edit, the box is redrawn from the field so the refused
        // choice is undone.
        if (!link.beginChange()) {
            link.refresh();
            return;
        }
        select(key, true);
        link.writeChoice();
    } else {
        select(key, true);
    }
    emit keyChosen(m_key);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    // On a bound field that cannot be modified, only Tab, Backtab, Escape and Enter pass through;
    // any other key is eaten so the selection cannot change.
    if (dataSource() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab
        && event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return
        && event->key() != Qt::Key_Enter && !dataLink().canModify()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::wheelEvent(QWheelEvent *event)
{
    if (dataSource() && !dataLink().canModify()) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBLookupComboBox::showPopup()
{
    if (!dataSource() || dataLink().canModify())
        QComboBox::showPopup();
}

void DBLookupComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    dataLink().focusOut(event);
}

} // namespace kavro
