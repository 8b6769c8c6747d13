#pragma once

#include "ui/DataAware.h"
#include "data/DataSource.h"

#include <QComboBox>
#include <QPointer>

namespace kavro {

// Drop-down list over the rows of another data source (listSource): shows listField, keeps
// keyField. Choosing an item sets keyValue, moves the list data set to that row and, when
// bound to a field (setDataSource/setDataField), writes the key into it at once.
// Unbound, it is a plain selector (the asset list's company selector `dblEmpresa`).
// The items follow the list data set (open, close, inserts, changes).
class DBLookupComboBox : public QComboBox, public DataAware
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);

    void setListSource(DataSource *source);
    DataSource *listSource() const { return m_list; }
    void setKeyField(const QString &name);
    const QString &keyField() const { return m_keyField; }
    void setListField(const QString &name);
    const QString &listField() const { return m_listField; }

    // The chosen key; null when nothing is chosen.
    QVariant keyValue() const { return m_key; }
    // Chooses the item with this key and moves the list data set to it; a key no item has
    // leaves nothing chosen (empty text) and the list where it was. Writes no field.
    void setKeyValue(const QVariant &key);
    // Rebuilds the items from the list data set.
    void refreshItems();

signals:
    // The key changed, by code or by the user.
    void keyValueChanged(const QVariant &key);
    // The user chose an item.
    void keyChosen(const QVariant &key);

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onActivated(int index);
    void select(const QVariant &key, bool moveList);
    int indexOfKey(const QVariant &key) const;

    QPointer<DataSource> m_list;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_filling = false;
};

} // namespace kavro
