#pragma once

#include "ui/DataAware.h"

#include <QPlainTextEdit>

namespace kavro {

// Multi-line text bound to a (memo or text) field. Enter makes a new line here; Tab leaves.
class DBMemo : public QPlainTextEdit, public DataAware
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    DBMemo(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void onContentsChanged();
};

} // namespace kavro
