#pragma once

#include "ui/DataAware.h"

#include <QGroupBox>
#include <QStringList>
#include <QVariantList>

class QButtonGroup;
class QRadioButton;

namespace kavro {

// A titled group of radio buttons bound to a field: item i stands for values[i] (or, without
// values, for its caption). A value matching no item checks none. A click writes at once.
class DBRadioGroup : public QGroupBox, public DataAware
{
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);
    DBRadioGroup(const QString &title, DataSource *source, const QString &fieldName,
                 QWidget *parent = nullptr);

    void setItems(const QStringList &captions, const QVariantList &values = {});
    QStringList items() const { return m_captions; }
    QVariantList values() const { return m_values; }
    // Buttons per row (1: one column).
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // The checked item, -1 for none.
    int itemIndex() const;
    // Checks an item as the user would (writes the field).
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

signals:
    void itemIndexChanged(int index);

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rebuild();
    void onClicked(int index);
    QVariant valueOf(int index) const;

    QStringList m_captions;
    QVariantList m_values;
    int m_columns = 1;
    QButtonGroup *m_group;
    int m_shown = -1;
};

} // namespace kavro
