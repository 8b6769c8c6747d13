/*
 * Factory functions for the widgets of the record screens: captions, description labels tied to a
 * data source, lookup buttons, code edits in number mode, a row holding a code edit, its button
 * and its description, number edits with thousands separators, and a display-only look for line
 * edits. descriptionLabel keeps its text in step with the source through its signals. codeRow
 * moves the three pieces it is given into one horizontal row.
 */
#include "components/RecordLayout.h"

#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ui/DBNumericEdit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace kavro;

namespace record_layout {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    return label;
}

QLabel *descriptionLabel(const QString &name, DataSource *source, const QString &fieldName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(220);
    label->setFrameShape(QFrame::StyledPanel);
    label->setStyleSheet(QStringLiteral("QLabel { color: navy; }"));
    // The QPointer becomes null if the source is destroyed; refresh then shows an empty text.
    QPointer<DataSource> src = source;
    auto refresh = [label, src, fieldName] {
        QString text;
        // The text stays empty unless the data set is active and on a row. The field is looked up
        // by name on each refresh, so an unknown name also shows nothing.
        if (src && src->dataSet() && src->dataSet()->isActive() && src->dataSet()->currentRow() >= 0) {
            if (Field *f = src->dataSet()->findField(fieldName))
                text = f->displayText();
        }
        label->setText(text);
    };
    // The label is the context of each connection, so the connections end when the label is
    // destroyed.
    QObject::connect(source, &DataSource::dataSetChanged, label, refresh);
    QObject::connect(source, &DataSource::scrolled, label, refresh);
    QObject::connect(source, &DataSource::reset, label, refresh);
    QObject::connect(source, &DataSource::fieldChanged, label, [refresh, fieldName](Field *f) {
        // A null field counts as a change to any field. Otherwise only the named field, compared
        // without case, refreshes the label.
        if (!f || f->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            refresh();
    });
    // A screen built over a row already open shows its description at once.
    refresh();
    return label;
}

TkxPesquisa *lookupButton(const QString &name, QWidget *parent)
{
    auto *button = new TkxPesquisa(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Pesquisar (F3)"));
    return button;
}

QWidget *codeRow(QWidget *edit, QWidget *button, QWidget *description, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each piece is reparented into the row. The edit is capped at 110 pixels and the description
    // gets stretch 1, so the description takes the spare width.
    edit->setParent(row);
    edit->setMaximumWidth(110);
    button->setParent(row);
    description->setParent(row);
    layout->addWidget(edit);
    layout->addWidget(button);
    layout->addWidget(description, 1);
    return row;
}

TkxDBEdit *codeEdit(const QString &name, DataSource *source, const QString &field)
{
    // The edit is created without a parent; codeRow or a layout gives it one. Number mode limits
    // typing to digits and a single decimal separator.
    auto *edit = new TkxDBEdit;
    edit->setObjectName(name);
    edit->bind(source, field);
    edit->MerivantOptions()->setNumber(true);
    return edit;
}

void displayOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    // With NoFocus, Tab never stops here, and the grey base marks the field as not editable.
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    edit->setPalette(p);
}

DBNumericEdit *numberEdit(const QString &name, DataSource *source, const QString &field, int decimals,
                          QWidget *parent)
{
    auto *edit = new DBNumericEdit(source, field, decimals, parent);
    edit->setObjectName(name);
    edit->setThousandsSeparator(true);
    edit->setMaximumWidth(160);
    return edit;
}

} // namespace record_layout
