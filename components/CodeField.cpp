#include "components/CodeField.h"

#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "module/DatabaseRoutines.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace kavro;

namespace codefield {

TkxPesquisa *lookupButton(const QString &name, QWidget *parent)
{
    auto *button = new TkxPesquisa(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Pesquisar (F3)"));
    return button;
}

QLabel *descriptionLabel(const QString &name, DataSource *source, const QString &fieldName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(220);
    label->setFrameShape(QFrame::StyledPanel);
    label->setStyleSheet(QStringLiteral("QLabel { color: navy; }"));
    QPointer<DataSource> src = source;
    auto refresh = [label, src, fieldName] {
        QString text;
        if (src && src->dataSet() && src->dataSet()->isActive() && src->dataSet()->currentRow() >= 0) {
            if (Field *f = src->dataSet()->findField(fieldName))
                text = f->displayText();
        }
        label->setText(text);
    };
    QObject::connect(source, &DataSource::dataSetChanged, label, refresh);
    QObject::connect(source, &DataSource::scrolled, label, refresh);
    QObject::connect(source, &DataSource::reset, label, refresh);
    QObject::connect(source, &DataSource::fieldChanged, label, [refresh, fieldName](Field *f) {
        if (!f || f->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            refresh();
    });
    return label;
}

std::tuple<TkxDBEdit *, TkxPesquisa *, QLabel *>
addCodeField(QGridLayout *grid, int row, const QString &caption, const QString &name, const QString &buttonName,
             DataSource *source, const QString &codeField, const QString &descriptionField, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new TkxDBEdit(line);
    edit->setObjectName(QStringLiteral("DBE_") + name);
    edit->bind(source, codeField);
    edit->MerivantOptions()->setNumber(true);
    edit->setMaximumWidth(110);
    TkxPesquisa *button = lookupButton(buttonName, line);
    QLabel *description = descriptionLabel(QStringLiteral("L_Desc") + name, source, descriptionField, line);
    layout->addWidget(edit);
    layout->addWidget(button);
    layout->addWidget(description, 1);
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(line, row, 1);
    return {edit, button, description};
}

void setUp(const LookupSetup &s)
{
    TMerivant &o = *s.button->MerivantOptions();
    o.setConnection(&kavro::MainConnection());
    o.setSQL(QString::fromUtf8(s.sql));
    o.setResult(s.result);
    o.setDefault(s.def);
    o.setResultDesc(s.desc);
    o.setDescription(s.label);
    o.setMsgNotFound(QString::fromUtf8(s.notFound));
    o.setWidth(s.width);
    o.setReturn(s.edit);
}

} // namespace codefield
