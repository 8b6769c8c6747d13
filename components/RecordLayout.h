#pragma once

// The pieces the record screens are drawn with: captions, code fields with their lookup
// button and description, number edits and display-only figures.
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;
class TkxDBEdit;
class TkxPesquisa;

namespace kavro {
class DataSource;
class DBNumericEdit;
}

namespace record_layout {

QLabel *caption(const QString &text, QWidget *parent);
// A description beside a code: shows a column of the row (a data-aware label), and the
// lookup button writes the description it found into it.
QLabel *descriptionLabel(const QString &name, kavro::DataSource *source, const QString &fieldName, QWidget *parent);
template <class T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}
TkxPesquisa *lookupButton(const QString &name, QWidget *parent);
// A code edit, its lookup button and its description in one row.
QWidget *codeRow(QWidget *edit, QWidget *button, QWidget *description, QWidget *parent);
TkxDBEdit *codeEdit(const QString &name, kavro::DataSource *source, const QString &field);
kavro::DBNumericEdit *numberEdit(const QString &name, kavro::DataSource *source, const QString &field, int decimals,
                                 QWidget *parent);
// A display-only figure: never typed into, whatever unlocks the screen.
void displayOnly(QLineEdit *edit);

} // namespace record_layout
