#pragma once

#include "ui/DataAware.h"

#include <QComboBox>
#include <QVariantList>

namespace kavro {

// Drop-down list bound to a field: item i writes values[i] (or its caption without values).
// A value matching no item shows no selection. A choice writes at once.
class DBComboBox : public QComboBox, public DataAware
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    DBComboBox(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setItems(const QStringList &captions, const QVariantList &values = {});
    QVariantList values() const { return m_values; }

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onActivated(int index);
    QVariant valueOf(int index) const;
    QVariantList m_values;
};

} // namespace kavro
