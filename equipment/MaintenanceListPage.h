#pragma once

#include "equipment/EquipmentPage.h"

#include <QStringList>
#include <QVariant>

class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;
class TkxDataControl;

namespace kavro {
class ClientDataSet;
class DBGrid;
class DataSet;
class DataSource;
class Provider;
class Query;
}

// A tab of the equipment record that keeps one list of the current equipment: its data
// chain (Q_<name>, DSP_<name>, CDS_<name>, DTS_<name>), its grid, the "Inclui", "Modifica"
// and "Exclui" buttons a data control drives, and the grid's pop-up menu whose items and
// double-click click a button only while it is enabled. A written-off asset disables the
// buttons and their items; the grid's editable cells still accept typing.
class MaintenanceListPage : public EquipmentPage
{
    Q_OBJECT
public:
    struct Setup
    {
        QString name;     // "Ferramenta": names the chain, the grid, buttons and menu
        QString caption;  // the tab's caption, the page's window title
        QString statement;
        QString table;    // the table a row is written to
        QString keyField;
        QStringList joinedFields; // shown only: never written nor required
        QString sequence; // new keys; empty where the list never inserts
        bool writeOnPost = false; // the list is written after every post
    };

    MaintenanceListPage(EquipmentRecordHost &host, const Setup &setup, QWidget *parent = nullptr);
    ~MaintenanceListPage() override;

    void reopen() override;
    void postPending() override;

    kavro::Provider *provider() const { return m_provider; }
    kavro::ClientDataSet *list() const { return m_list; }
    kavro::DataSource *source() const { return m_source; }
    kavro::DBGrid *grid() const { return m_grid; }
    TkxDataControl *dataControl() const { return m_control; }
    // The command buttons and their menu items; null where the list has no such command.
    QToolButton *insertButton() const { return m_insert; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    QAction *insertItem() const { return m_insertItem; }
    QAction *editItem() const { return m_editItem; }
    QAction *deleteItem() const { return m_deleteItem; }

protected:
    // A code column of the grid chosen by its lookup (F3 or the cell's button) or by typing
    // and leaving the cell: the code and its description from the table of codes.
    struct CodeLookup
    {
        QString codeField;
        QString descriptionField;
        QString statement;         // of the search dialog; the code is its 2nd column
        QString table;             // where the description is read
        QString descriptionColumn;
        QString codeColumn;
    };

    // The commands, in the order they stand on the page ("Inclui", "Modifica", "Exclui").
    QToolButton *addInsertCommand();
    QToolButton *addEditCommand(bool onDoubleClick);
    QToolButton *addDeleteCommand();
    // Any other command with its menu item, placed after the commands added before it.
    QToolButton *addCommand(const QString &name, const QString &caption, const QString &item,
                            const QString &itemCaption, const QKeySequence &key, QAction *&action);
    void setCodeLookup(const CodeLookup &lookup);
    // Picks the code as the lookup would: the row goes into edit, gets the code and its
    // description, then codeChosen() runs.
    void chooseCode(const QVariant &code);

    QVariant equipmentKey() const;

    // A new row's key and equipment; lists override to add their own defaults.
    virtual void newRow(kavro::DataSet &ds);
    // The list's own rule before a row is posted (after the equipment is saved).
    virtual void beforePost(kavro::DataSet &) {}
    virtual void beforeDelete(kavro::DataSet &) {}
    virtual void codeChosen() {}

private:
    void searchCode(const QString &fieldName);
    void applyWrittenOffRule();

    Setup m_setup;
    CodeLookup m_lookup;
    bool m_choosing = false;
    kavro::Query *m_query = nullptr;
    kavro::Provider *m_provider = nullptr;
    kavro::ClientDataSet *m_list = nullptr;
    kavro::DataSource *m_source = nullptr;
    kavro::DBGrid *m_grid = nullptr;
    TkxDataControl *m_control = nullptr;
    QMenu *m_menu = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QToolButton *m_insert = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    QAction *m_insertItem = nullptr;
    QAction *m_editItem = nullptr;
    QAction *m_deleteItem = nullptr;
};
