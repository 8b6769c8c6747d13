#pragma once

#include "ui/DataAware.h"

#include <QLabel>

namespace kavro {

// Read-only text of a field: shows the field's display text of the current row and follows
// the cursor; the user cannot change it.
class DBText : public QLabel, public DataAware
{
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    DBText(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;
};

} // namespace kavro
