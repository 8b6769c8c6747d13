/*
 * Binds a combo box to a field. Item i stands for values[i], or for its own caption when there is
 * no such value. showField selects the first item matching the field's value, and pendingValue
 * returns the current item's value. A user choice goes through onActivated and writes at once.
 * Keys, the wheel and the popup are all shut off while the link cannot modify the field.
 */
#include "ui/DBComboBox.h"

#include "data/Field.h"
#include "ui/DBCheckBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

namespace kavro {

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), DataAware(this)
{
    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
}

DBComboBox::DBComboBox(DataSource *source, const QString &fieldName, QWidget *parent)
    : DBComboBox(parent)
{
    bind(source, fieldName);
}

void DBComboBox::setItems(const QStringList &captions, const QVariantList &values)
{
    m_values = values;
    {
        // Blocks signals while the items are rebuilt, so clearing and refilling emits nothing. The
        // refresh that follows then selects the item for the field's value.
        const QSignalBlocker block(this);
        clear();
        addItems(captions);
    }
    dataLink().refresh();
}

QVariant DBComboBox::valueOf(int index) const
{
    if (index < 0)
        return QVariant();
    // The values may be fewer than the items. For example, with two values, item 3 gives its
    // caption text.
    if (index < m_values.size())
        return m_values[index];
    return index < count() ? QVariant(itemText(index)) : QVariant();
}

void DBComboBox::showField(const Field *field)
{
    int found = -1;
    if (field) {
        const QVariant v = field->value();
        // The first match wins. A value matching no item leaves found at -1, so nothing is
        // selected.
        for (int i = 0; i < count() && found < 0; ++i) {
            if (sameFieldValue(v, valueOf(i)))
                found = i;
        }
    }
    setCurrentIndex(found);
}

QVariant DBComboBox::pendingValue(const Field &) const
{
    return valueOf(currentIndex());
}

void DBComboBox::onActivated(int index)
{
    FieldDataLink &link = dataLink();
    // Activations that arrive while the link is loading are ignored.
    if (link.isLoading())
        return;
    // QComboBox has already moved to the chosen item, so a refused change is undone by showing the
    // field again.
    if (!link.beginChange()) {
        link.refresh();
        return;
    }
    setCurrentIndex(index);
    link.writeChoice();
}

void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    FieldDataLink &link = dataLink();
    // Tab, Backtab, Escape and Enter still work on a field that cannot be modified. Every other
    // key is swallowed so the shown item stays put.
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab
        && event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return
        && event->key() != Qt::Key_Enter && !link.canModify()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent *event)
{
    // The wheel is swallowed too, so it cannot change the item of a field that cannot be modified.
    if (!dataLink().canModify()) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBComboBox::showPopup()
{
    if (dataLink().canModify())
        QComboBox::showPopup();
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    dataLink().focusOut(event);
}

} // namespace kavro
