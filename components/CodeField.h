#pragma once

#include <QString>

#include <tuple>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TkxDBEdit;
class TkxPesquisa;

namespace kavro {
class DataSource;
}

// How a record screen draws a code field: a number edit, its lookup button and the
// description label beside them, and the lookup's statement and messages.
namespace codefield {

// A code field on its grid row: caption, code edit "DBE_<name>", lookup button `buttonName`
// and description label "L_Desc<name>".
std::tuple<TkxDBEdit *, TkxPesquisa *, QLabel *>
addCodeField(QGridLayout *grid, int row, const QString &caption, const QString &name, const QString &buttonName,
             kavro::DataSource *source, const QString &codeField, const QString &descriptionField, QWidget *parent);

// A lookup's statement and columns (1-based), its not-found message and its return control
// and description label, searched on the module's connection with every row fetched.
struct LookupSetup
{
    TkxPesquisa *button;
    QLineEdit *edit;
    QLabel *label;
    const char *sql;
    int result, def, desc;
    const char *notFound;
    int width = 468;
};
void setUp(const LookupSetup &setup);

} // namespace codefield
