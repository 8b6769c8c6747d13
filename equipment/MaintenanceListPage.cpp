/*
 * Builds one equipment list tab around a query, provider, client data set and data source, with a
 * grid, a pop-up menu and a data control bound to the list. The list's events tie rows to the
 * equipment: a new row gets the equipment key and a sequence key, and a post saves the equipment
 * before the subclass hook runs. reopen() reloads the list for the host's current equipment. A
 * code column is filled by search or by typing; both paths end in chooseCode, which a flag keeps
 * from re-entering.
 */
#include "equipment/MaintenanceListPage.h"

#include "components/C_PesquisaGlobal7.h"
#include "assets/AssetRecordHost.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "equipment/EquipmentRecordHost.h"
#include "framework/C_Global_Form7.h"
#include "framework/EditableList.h"
#include "framework/kxDataControl.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {
// Names both the query parameter and the list field that tie a row to its equipment.
const QString equipmentKeyName = QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA");
}

MaintenanceListPage::MaintenanceListPage(EquipmentRecordHost &host, const Setup &setup, QWidget *parent)
    : EquipmentPage(host, parent)
    , m_setup(setup)
{
    setObjectName(QStringLiteral("TS_") + setup.name);
    setWindowTitle(setup.caption);

    std::tie(m_query, m_provider, m_list, m_source) =
        makeEditableList(host.assetRecord().connection(), this, EditableListNames::prefixed(setup.name),
                         setup.statement, setup.table).parts();
    // The parameter stays null until reopen() binds the current equipment's key.
    m_query->setParam(equipmentKeyName, numberParam(QVariant()));
    // Runs on every open, so the key and joined-field flags are set again after each reopen().
    m_query->events.afterOpen = [this](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {m_setup.keyField});
        TCF_Global_Form7::SetFlagField(ds, m_setup.joinedFields);
    };
    m_list->events.afterInsert = [this](DataSet &ds) { newRow(ds); };
    m_list->events.beforePost = [this](DataSet &ds) {
        // The equipment is in the database before any row that refers to it.
        this->host().saveEquipmentKeepEditing();
        beforePost(ds);
    };
    // Among these pages, Ferramenta and Processo set writeOnPost, so each post there is written at
    // once.
    m_list->events.afterPost = [this](DataSet &) {
        if (m_setup.writeOnPost)
            m_list->applyUpdates(-1);
    };
    m_list->events.beforeDelete = [this](DataSet &ds) { beforeDelete(ds); };

    m_grid = new DBGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid_") + setup.name);
    m_grid->setDataSource(m_source);
    // The row index is ignored; the pick fills the list's current row.
    connect(m_grid, &DBGrid::lookupRequested, this,
            [this](int, const QString &fieldName) { runGuarded([&] { searchCode(fieldName); }); });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu_") + setup.name);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });

    m_control = new TkxDataControl(this);
    m_control->setObjectName(QStringLiteral("MainData_") + setup.name);
    m_control->setMainTable(m_list);

    m_buttons = new QHBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_buttons);
    layout->addWidget(m_grid);
    // The stretch stays the last item, so addCommand inserts each button before it and the buttons
    // stay on the left in the order they are added.
    m_buttons->addStretch();
}

MaintenanceListPage::~MaintenanceListPage()
{
    // No event of the list may reach a page half destroyed.
    m_list->events = DataSetEvents();
    m_list->setReconcileHandler({});
    m_list->setKeptChangesHandler({});
}

QVariant MaintenanceListPage::equipmentKey() const
{
    return host().equipmentRow().value(equipmentKeyName);
}

// Closes before rebinding the key, then opens, so the rows shown belong to the host's current
// equipment. The written-off rule is applied again because that equipment may differ.
void MaintenanceListPage::reopen()
{
    m_list->close();
    m_query->setParam(equipmentKeyName, numberParam(equipmentKey()));
    m_list->open();
    applyWrittenOffRule();
}

void MaintenanceListPage::postPending()
{
    if (!m_list->isActive())
        return;
    // The grid's open cell editor is written into its field first; otherwise a value still being
    // typed would be left out of the post.
    m_grid->commitCellEdit();
    if (m_list->isEditing())
        m_list->post();
}

void MaintenanceListPage::applyWrittenOffRule()
{
    const bool enabled = !host().equipmentWrittenOff();
    // Null buttons and items, for commands a list did not add, are skipped.
    for (QToolButton *button : {m_insert, m_edit, m_delete})
        if (button)
            button->setEnabled(enabled);
    for (QAction *item : {m_insertItem, m_editItem, m_deleteItem})
        if (item)
            item->setEnabled(enabled);
}

void MaintenanceListPage::newRow(DataSet &ds)
{
    ds.fieldByName(equipmentKeyName).setValue(equipmentKey());
    // The key comes from the Setup's sequence, for example KAVRO_MAN.SQ_FERRAMENTA_OBJETO, read on
    // the host's connection when the row is inserted.
    ds.fieldByName(m_setup.keyField).setValue(NextSequenceValue(m_setup.sequence, host().assetRecord().connection()));
}

QToolButton *MaintenanceListPage::addCommand(const QString &name, const QString &caption, const QString &item,
                                             const QString &itemCaption, const QKeySequence &key, QAction *&action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(90);
    // count() - 1 is the stretch's index. With only the stretch it is 0; after Inclui it is 1, so
    // Exclui lands after Inclui.
    m_buttons->insertWidget(m_buttons->count() - 1, button);

    action = new QAction(itemCaption, this);
    action->setObjectName(item);
    action->setShortcut(key);
    // The shortcut fires only while focus is within a widget that holds the action. The action is
    // added to the grid, so the keys work from the grid.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The menu item and shortcut click the button only when it is enabled, so a disabled button
    // cannot be reached through them.
    connect(action, &QAction::triggered, button, [button] {
        if (button->isEnabled())
            button->click();
    });
    m_menu->addAction(action);
    m_grid->addAction(action);
    return button;
}

QToolButton *MaintenanceListPage::addInsertCommand()
{
    m_insert = addCommand(QStringLiteral("B_Inclui") + m_setup.name, QStringLiteral("Inclui"), QStringLiteral("Adiciona1"),
                          QStringLiteral("&Adiciona"), QKeySequence(Qt::CTRL | Qt::Key_Insert), m_insertItem);
    return m_insert;
}

QToolButton *MaintenanceListPage::addEditCommand(bool onDoubleClick)
{
    m_edit = addCommand(QStringLiteral("B_Modifica") + m_setup.name, QStringLiteral("Modifica"), QStringLiteral("Modifica1"),
                        QStringLiteral("&Modifica"), QKeySequence(Qt::CTRL | Qt::Key_Return), m_editItem);
    if (onDoubleClick)
        connect(m_grid, &DBGrid::cellDoubleClicked, this, [this] {
            if (m_edit->isEnabled())
                m_edit->click();
        });
    return m_edit;
}

QToolButton *MaintenanceListPage::addDeleteCommand()
{
    m_delete = addCommand(QStringLiteral("B_Exclui") + m_setup.name, QStringLiteral("Exclui"), QStringLiteral("Exclui1"),
                          QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), m_deleteItem);
    return m_delete;
}

void MaintenanceListPage::setCodeLookup(const CodeLookup &lookup)
{
    m_lookup = lookup;
    // A code typed in its cell is taken when the cell writes it, as a picked one is.
    connect(m_source, &DataSource::fieldChanged, this, [this](Field *field) {
        // m_choosing is set while chooseCode writes the code itself, so that write does not start
        // chooseCode again. Changes to other fields are ignored; names are compared without case.
        if (m_choosing || !field || field->name().compare(m_lookup.codeField, Qt::CaseInsensitive) != 0)
            return;
        const QVariant code = field->value();
        runGuarded([&] { chooseCode(code); });
    });
}

void MaintenanceListPage::searchCode(const QString &fieldName)
{
    // Requests from other columns, or on a page with no code lookup set, do nothing.
    if (m_lookup.codeField.isEmpty() || fieldName.compare(m_lookup.codeField, Qt::CaseInsensitive) != 0)
        return;
    // What the cell holds is written first, so it cannot overwrite the pick afterwards.
    m_grid->commitCellEdit();
    // The dialog returns the picked row's code, the statement's 2nd column. A null result leaves
    // the row as it was.
    const QVariant code = F_PesquisaGlobal7->Open(m_lookup.statement, 2, 1, 3, pgWordSearch);
    if (code.isNull())
        return;
    chooseCode(code);
}

void MaintenanceListPage::chooseCode(const QVariant &code)
{
    {
        // m_choosing returns to its earlier value when this block ends, including on an exception,
        // and before codeChosen() runs.
        QScopedValueRollback guard(m_choosing, true);
        if (!m_list->isEditing())
            m_list->edit();
        m_list->fieldByName(m_lookup.codeField).setValue(code);
        // The description is read from the code table on the host's connection, with the code
        // passed as a number.
        m_list->fieldByName(m_lookup.descriptionField)
            .setValue(LookupValue(m_lookup.table, m_lookup.descriptionColumn, m_lookup.codeColumn, numberParam(code),
                                  QString(), host().assetRecord().connection()));
    }
    codeChosen();
}
