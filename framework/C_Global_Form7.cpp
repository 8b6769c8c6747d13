/*
 * Builds the frame every screen shares and enforces its rules: a white tool-bar strip above a
 * client area, tool buttons and window-wide menu items, and an event filter on the form and every
 * descendant, renewed at each show and for each added child. The filter greys read-only editors
 * and turns Enter into a move to the next control, except in grids. Any close runs the close
 * handler first, either through done() with a non-accepted result or through a close event.
 * m_closeApproved keeps one request from being checked twice. Two static helpers set provider
 * flags on a data set's fields.
 */
#include "framework/C_Global_Form7.h"

#include "components/kxFiltro.h"
#include "framework/CommandState.h"
#include "framework/ToolIcons.h"
#include "module/ErrorGuard.h"
#include "module/ModuleLocale.h"
#include "ui/DBGrid.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {

QFrame *whitePanel(const QString &name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    // Without auto-fill the palette's Window colour is not painted, and the panel would show the
    // dialog's background.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    return panel;
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CF_Global_Form7"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setSizeGripEnabled(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Numbers, dates and Qt's own editors of every screen follow the module's pt-BR locale,
    // whatever the host's is; children inherit it.
    setLocale(moduleLocale());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_ToolBar = whitePanel(QStringLiteral("Panel_ToolBar"), this);
    // Room for a 24-pixel picture above each caption.
    Panel_ToolBar->setFixedHeight(58);
    auto *barLayout = new QVBoxLayout(Panel_ToolBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    Panel_TopToolBar = whitePanel(QStringLiteral("Panel_TopToolBar"), Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    barLayout->addWidget(Panel_TopToolBar);

    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The 5-pixel top strip plus the 53-pixel tool bar fill the 58 pixels of Panel_ToolBar
    // exactly.
    ToolBar1->setFixedHeight(53);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    QAction *first = ToolBar1->addSeparator();
    first->setObjectName(QStringLiteral("Template_Separator1"));
    barLayout->addWidget(ToolBar1);

    // Kept for screens that place it in their tool bar; hidden until they do.
    Panel_Separator_1 = new QFrame(Panel_ToolBar);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    Panel_Separator_1->setFrameShape(QFrame::VLine);
    Panel_Separator_1->hide();

    outer->addWidget(Panel_ToolBar);
    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);
    outer->addWidget(Bevel_Panel);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_clientLayout = new QVBoxLayout(m_client);
    // Stretch factor 1 gives the client area all the height left after the fixed 58-pixel strip
    // and the 3-pixel bevel.
    outer->addWidget(m_client, 1);

    watchWidget(this);
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

QToolButton *TCF_Global_Form7::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setMinimumSize(70, 26);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The icon is chosen from the object name passed in, not from the caption.
    button->setIcon(toolIcon(name));
    button->setIconSize(QSize(24, 24));
    // Tool-bar commands never take the focus: Tab and Enter move among the input controls.
    button->setFocusPolicy(Qt::NoFocus);
    // A disabled command must look disabled: the navy caption would hide its state.
    button->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"
                                         "QToolButton:disabled { color: #9a9a9a; }"));
    ToolBar1->addWidget(button);
    return button;
}

void TCF_Global_Form7::addToolSeparator(const QString &name)
{
    QAction *separator = ToolBar1->addSeparator();
    if (!name.isEmpty())
        separator->setObjectName(name);
}

void TCF_Global_Form7::watchWidget(QWidget *widget)
{
    // Qt keeps a single entry per filter object, so calling this again on widgets already watched
    // does not make the filter run twice.
    widget->installEventFilter(this);
    applyReadOnlyLook(widget);
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        child->installEventFilter(this);
        applyReadOnlyLook(child);
    }
}

void TCF_Global_Form7::showEvent(QShowEvent *event)
{
    // Screens may have built controls after construction: watch them all.
    watchWidget(this);
    QDialog::showEvent(event);
    // FormShow runs only for shows the program requests (show, exec), after the base handler;
    // spontaneous ones from the window system, such as a restore, do not rerun it.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

QAction *TCF_Global_Form7::addMenuItem(QMenu *menu, const QString &name, const QString &caption,
                                       const QKeySequence &shortcut, std::function<void()> action)
{
    auto *item = new QAction(caption, this);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    // Without an action the item still appears and its key still triggers, but nothing runs until
    // something is connected to it.
    if (action)
        connect(item, &QAction::triggered, this, [action] { runGuarded(action); });
    menu->addAction(item);
    addAction(item); // the key works without the menu open
    return item;
}

void TCF_Global_Form7::setScreenMenu(QMenu *menu)
{
    // The menu pops up where the click was; the position arrives in widget coordinates and is
    // mapped to the screen.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->popup(mapToGlobal(pos)); });
}

bool TCF_Global_Form7::LocalizaFiltro(QAction *search, QAction *clear)
{
    TkxFiltro *filter = findChild<TkxFiltro *>();
    search->setVisible(filter != nullptr);
    clear->setVisible(filter != nullptr);
    // Dropping earlier connections to this form first lets the method run twice, as the list
    // screen does, without an item clicking the panel twice.
    search->disconnect(this);
    clear->disconnect(this);
    if (!filter)
        return false;
    QPointer<TkxFiltro> panel = filter;
    connect(search, &QAction::triggered, this, [panel] {
        if (panel)
            panel->Button->click();
    });
    connect(clear, &QAction::triggered, this, [panel] {
        if (panel)
            panel->BtnClear->click();
    });
    return true;
}

bool TCF_Global_Form7::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange && watched->isWidgetType()) {
        // A locked editor reads as locked: grey, like the ones the screens grey themselves.
        applyReadOnlyLook(static_cast<QWidget *>(watched));
    } else if (event->type() == QEvent::ChildAdded) {
        // A new widget child is watched together with its descendants, so controls built after
        // construction get the filter at once.
        auto *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watchWidget(static_cast<QWidget *>(child));
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Only keys of this window (a screen shown over this one has its own rule), and
        // only where the key starts: an ignored key travels on to the parents.
        auto *target = static_cast<QWidget *>(watched);
        const QWidget *focus = focusWidget();
        // For example, Enter in a focused line edit is handled when watched is that edit; if it is
        // ignored and bubbles to the parent frame, watched is no longer the focus widget and the
        // rule is not applied again.
        if (target->window() == this && (target == focus || (!focus && target == this)))
            return FormKeyPress(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

bool TCF_Global_Form7::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Shift and the keypad modifier are not in the mask, so Shift+Enter and keypad Enter follow
    // the rule too.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QWidget *focus = focusWidget();
    // A cell editor of a grid: the grid's own delegate commits and moves on.
    for (QWidget *w = focus ? focus->parentWidget() : nullptr; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(w))
            return false;
    }
    // An editable grid moves to the next cell by itself.
    if (auto *grid = qobject_cast<kavro::DBGrid *>(focus); grid && grid->isEditable())
        return false;
    if (auto *grid = qobject_cast<QTableView *>(focus)) {
        // A grid keeps the key; the selected column moves right and wraps to the first.
        QAbstractItemModel *model = grid->model();
        if (model && model->columnCount() > 0) {
            const QModelIndex current = grid->currentIndex();
            const int row = current.isValid() ? current.row() : 0;
            // Example with four columns: current column 3 becomes 4, wraps to 0, and moves on to 1
            // if column 0 is hidden; with no current cell it starts at row 0, column 0.
            int column = current.isValid() ? current.column() + 1 : 0;
            const int columns = model->columnCount(grid->rootIndex());
            // Hidden columns are skipped, as the user never sees them.
            int tries = columns;
            // tries limits the search to one pass, so a grid whose columns are all hidden does not
            // loop forever.
            while (tries-- > 0) {
                if (column >= columns)
                    column = 0;
                if (!grid->isColumnHidden(column))
                    break;
                ++column;
            }
            if (row < model->rowCount(grid->rootIndex()))
                grid->setCurrentIndex(model->index(row, column, grid->rootIndex()));
        }
        // The key is not consumed, so the grid still receives it after the column move.
        return false;
    }
    // Anywhere else Enter acts like Tab and is consumed; tool buttons are passed over because they
    // take no focus.
    focusNextChild();
    return true;
}

bool TCF_Global_Form7::runCloseCheck()
{
    bool canClose = true;
    bool ran = false;
    runGuarded([&] {
        if (m_closeHandler)
            m_closeHandler(canClose);
        // ran is set after the handler, so a handler that throws out of the guard body leaves ran
        // false and the screen stays open.
        ran = true;
    });
    return ran && canClose;
}

void TCF_Global_Form7::done(int result)
{
    // An accepted result, such as OK, skips the check; rejection by Escape or Cancel goes through
    // it.
    if (m_closeApproved || result == QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    if (!runCloseCheck())
        return;
    // The flag is raised only while the base done runs, so a closeEvent reached from it is not
    // checked a second time; it is lowered again for the next request.
    m_closeApproved = true;
    QDialog::done(result);
    m_closeApproved = false;
}

void TCF_Global_Form7::closeEvent(QCloseEvent *event)
{
    if (m_closeApproved) {
        QDialog::closeEvent(event);
        return;
    }
    if (!runCloseCheck()) {
        // Ignoring the event keeps the window open, for example when the frame's close button is
        // pressed and the handler clears canClose.
        event->ignore();
        return;
    }
    m_closeApproved = true;
    QDialog::closeEvent(event);
    m_closeApproved = false;
}

void TCF_Global_Form7::SetFlagKey(DataSet &dataSet, const QStringList &keys)
{
    // Example with keys {ID}: field ID gets in-update, in-where and in-key, while a field NOME
    // keeps its other flags but loses in-where.
    const ProviderFlags all = ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere | ProviderFlag::InKey;
    for (Field *field : dataSet.fields()) {
        if (keys.contains(field->name(), Qt::CaseSensitive))
            field->setProviderFlags(all);
        else
            field->setProviderFlags(field->providerFlags() & ~ProviderFlags(ProviderFlag::InWhere));
    }
}

void TCF_Global_Form7::SetFlagField(DataSet &dataSet, const QStringList &fields, ProviderFlags flags)
{
    for (const QString &name : fields) {
        Field &field = dataSet.fieldByName(name);
        // The flags replace the field's own, so the default empty set clears every provider flag.
        field.setProviderFlags(flags);
        field.setRequired(false);
    }
}
