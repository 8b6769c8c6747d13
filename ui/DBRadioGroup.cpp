/*
 * Shows a field as one checked radio button among items built from captions and optional values.
 * rebuild recreates the buttons with ids equal to their item index. showField checks the first
 * item whose value matches the field, and a click writes that item's value through the link at
 * once. m_shown holds the index last announced by itemIndexChanged, so the signal fires only on
 * change.
 */
#include "ui/DBRadioGroup.h"

#include "data/Field.h"
#include "ui/DBCheckBox.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>

namespace kavro {

DBRadioGroup::DBRadioGroup(QWidget *parent)
    : QGroupBox(parent), DataAware(this), m_group(new QButtonGroup(this))
{
    new QGridLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::onClicked);
}

DBRadioGroup::DBRadioGroup(const QString &title, DataSource *source, const QString &fieldName,
                           QWidget *parent)
    : DBRadioGroup(parent)
{
    setTitle(title);
    bind(source, fieldName);
}

void DBRadioGroup::setItems(const QStringList &captions, const QVariantList &values)
{
    m_captions = captions;
    m_values = values;
    rebuild();
}

void DBRadioGroup::setColumns(int columns)
{
    // At least 1, so the row count in rebuild never divides by zero.
    m_columns = std::max(1, columns);
    rebuild();
}

void DBRadioGroup::rebuild()
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    auto *grid = static_cast<QGridLayout *>(layout());
    // Rows round up: 5 items in 2 columns give 3 rows, with items 0-2 in column 0 and items 3-4 in
    // column 1. With no items rows is 0, and the guard below avoids a modulo by zero.
    const int rows = (int(m_captions.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_captions.size(); ++i) {
        auto *b = new QRadioButton(m_captions[i], this);
        b->setObjectName(objectName().isEmpty() ? QString() : objectName() + QString::number(i));
        m_group->addButton(b, i);
        // Items run down the first column, then the next (as the toolkit lays them out).
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    dataLink().refresh();
}

QRadioButton *DBRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int DBRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

QVariant DBRadioGroup::valueOf(int index) const
{
    if (index < 0)
        return QVariant();
    // Values win and captions fill in past their end: captions A, B, C with values 1, 2 give 1, 2
    // and "C".
    if (index < m_values.size())
        return m_values[index];
    return index < m_captions.size() ? QVariant(m_captions[index]) : QVariant();
}

void DBRadioGroup::showField(const Field *field)
{
    int found = -1;
    if (field) {
        const QVariant v = field->value();
        for (int i = 0; i < m_captions.size() && found < 0; ++i) {
            if (sameFieldValue(v, valueOf(i)))
                found = i;
        }
    }
    // An exclusive group cannot uncheck its last checked button. Exclusivity is lifted while the
    // buttons are set so that an unmatched value can clear them all.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(m_group->id(b) == found);
    m_group->setExclusive(true);
    if (found != m_shown) {
        m_shown = found;
        emit itemIndexChanged(found);
    }
}

QVariant DBRadioGroup::pendingValue(const Field &) const
{
    return valueOf(itemIndex());
}

void DBRadioGroup::setItemIndex(int index)
{
    // click() reaches onClicked through idClicked, so this writes the field; an index with no
    // button does nothing.
    if (QAbstractButton *b = m_group->button(index))
        b->click();
}

void DBRadioGroup::onClicked(int index)
{
    FieldDataLink &link = dataLink();
    // Clicks made while the link is loading the field are not user changes.
    if (link.isLoading())
        return;
    if (!link.beginChange()) {
        // A refused change is undone by showing the field's value again.
        link.refresh();
        return;
    }
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
    link.writeChoice();
    if (m_shown != itemIndex()) {
        m_shown = itemIndex();
        emit itemIndexChanged(m_shown);
    }
}

void DBRadioGroup::focusOutEvent(QFocusEvent *event)
{
    QGroupBox::focusOutEvent(event);
    dataLink().focusOut(event);
}

} // namespace kavro
