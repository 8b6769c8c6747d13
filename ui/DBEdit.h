#pragma once

#include "ui/DataAware.h"

#include <QLineEdit>

namespace kavro {

// Single-line text edit bound to a field. Shows the field's display text while not
// focused and its plain value while editing; a text field's size limits the length.
class DBEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    DBEdit(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    // Upper-case typing (Delphi's CharCase ecUpperCase): the codes of the module.
    void setUpperCase(bool upper) { m_upper = upper; }
    bool isUpperCase() const { return m_upper; }

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void onTextEdited();
    bool m_upper = false;
};

} // namespace kavro
