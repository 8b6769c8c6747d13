/*
 * Builds a record screen's code field row and configures its lookup button. addCodeField puts the
 * caption in grid column 0 and, in column 1, one widget holding the bound number edit, the button
 * and the description label. It returns all three for setUp, which copies a LookupSetup into the
 * button's options.
 */
#include "components/CodeField.h"

#include "components/RecordLayout.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "module/DatabaseRoutines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using namespace kavro;

namespace codefield {

using record_layout::descriptionLabel;
using record_layout::lookupButton;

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
    // Stretch 1 gives the description all the width that the edit, capped at 110, and the button
    // leave.
    layout->addWidget(description, 1);
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(line, row, 1);
    return {edit, button, description};
}

void setUp(const LookupSetup &s)
{
    TMerivant &o = *s.button->MerivantOptions();
    o.setConnection(&kavro::MainConnection());
    // The statement and not-found message arrive as UTF-8 C strings, and the connection is always
    // the module's main one.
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
