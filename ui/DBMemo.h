#pragma once

#include "ui/DataAware.h"

#include <QPlainTextEdit>

namespace kavro {

// Multi-line text bound to a (memo or text) field. Enter makes a new line here, but on a
// screen the form's Enter rule takes it to move on: there Ctrl+Enter makes the line break
// (users are told so). Tab leaves. Typing, pasting and input methods stop at the size of a
// varchar(n) field, as a single-line edit does, so the database never refuses the text for
// its length; a text field has no limit.
class DBMemo : public QPlainTextEdit, public DataAware
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    DBMemo(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void onContentsChanged();
    // How many more characters fit in the field in place of the selection; -1: no limit.
    qsizetype room() const;
    // The part of a text to insert that fits.
    QString fitting(const QString &text) const;
};

} // namespace kavro
