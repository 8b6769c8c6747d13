/*
 * Runs the list-screen base. The constructor chains query, provider, client data set and data
 * source, builds the commands and menu, and links every row-changing signal to RefreshCommands.
 * Each program-requested show queues LoadData, which sets the connection if it is absent, rereads
 * the permissions and opens the data set if it is closed. The permissions and the row count then
 * decide which commands are enabled. The destructor silences the data set before closing it, and
 * the print command previews the grid named by the report link.
 */
#include "framework/C_EntryGrid7.h"

#include "framework/ClickAction.h"
#include "framework/CommandState.h"
#include "framework/UReconcilie.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QMenu>
#include <QPrintPreviewDialog>
#include <QShowEvent>
#include <QToolButton>

using namespace kavro;

TCF_EntryGrid7::TCF_EntryGrid7(QWidget *parent)
    : TCF_Global_Form7(parent)
{
    setObjectName(QStringLiteral("CF_EntryGrid7"));

    // The query starts without a connection; LoadData supplies the main one at the first show, so
    // a derived screen may set its own before then.
    Main_QRY = new Query(nullptr, this);
    Main_QRY->setObjectName(QStringLiteral("Main_QRY"));
    Main_DSP = new Provider(Main_QRY, this);
    Main_DSP->setObjectName(QStringLiteral("Main_DSP"));
    Main_DSP->setUpdateMode(UpdateMode::WhereKeyOnly);
    Main_CDS = new ClientDataSet(this);
    Main_CDS->setObjectName(QStringLiteral("Main_CDS"));
    Main_CDS->setProvider(Main_DSP);
    Main_DTS = new DataSource(Main_CDS, this);
    Main_DTS->setObjectName(QStringLiteral("Main_DTS"));

    // The callbacks call virtual methods, so a derived screen can extend each reaction without
    // reassigning them.
    Main_CDS->events.afterOpen = [this](DataSet &) { Main_CDSAfterOpen(); };
    Main_CDS->events.afterPost = [this](DataSet &) { Main_CDSAfterPost(); };
    Main_CDS->events.afterDelete = [this](DataSet &) { Main_CDSAfterDelete(); };
    Main_CDS->setReconcileHandler([this](const ReconcileError &e) { return Main_CDSReconcileError(e); });
    Main_CDS->setKeptChangesHandler(AskToSendKeptChanges);
    // Rows come and go outside the events too (apply, reconcile, cancelUpdates).
    connect(Main_CDS, &DataSet::reset, this, &TCF_EntryGrid7::RefreshCommands);
    connect(Main_CDS, &DataSet::rowRemoved, this, &TCF_EntryGrid7::RefreshCommands);
    connect(Main_CDS, &DataSet::rowInserted, this, &TCF_EntryGrid7::RefreshCommands);

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = addToolButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"));
    B_Exclui = addToolButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"));
    addToolSeparator(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"), QStringLiteral("Localiza um registro"));
    B_Print = addToolButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"));
    addToolSeparator(QStringLiteral("ToolButton2"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    setClickAction(B_Print, [this] { B_PrintClick(); });
    setClickAction(B_Sair, [this] { close(); });

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Novo1 = addMenuItem(Main_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                        QKeySequence(Qt::Key_Insert), [this] { B_Novo->click(); });
    Altera1 = addMenuItem(Main_PopupMenu, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                          QKeySequence(Qt::ALT | Qt::Key_Return), [this] { B_Altera->click(); });
    Exclui1 = addMenuItem(Main_PopupMenu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { B_Exclui->click(); });
    Main_PopupMenu->addSeparator();
    Localizar = addMenuItem(Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"),
                            QKeySequence(Qt::Key_F9), nullptr);
    LimparFiltro = addMenuItem(Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"),
                               QKeySequence(Qt::Key_F10), nullptr);
    Main_PopupMenu->addSeparator();
    Imprime1 = addMenuItem(Main_PopupMenu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P), [this] { B_Print->click(); });
    Main_PopupMenu->addSeparator();
    Sair1 = addMenuItem(Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                        QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { B_Sair->click(); });
    setScreenMenu(Main_PopupMenu);
    // No derived child exists yet here, so this call hides both filter items until showEvent wires
    // them again.
    LocalizaFiltro();
    // This first pass runs with Main_CDS closed, so any row command it reaches is disabled until
    // the data opens.
    RefreshCommands();
}

TCF_EntryGrid7::~TCF_EntryGrid7()
{
    // FormDestroy: the data goes before the screen's widgets.
    if (m_preview)
        delete m_preview.data();
    // Clearing the callbacks and signal links first keeps Main_CDS->close() from calling
    // RefreshCommands or the virtual handlers while the screen is being torn down. The preview
    // above is deleted only if its QPointer still tracks a live dialog.
    Main_CDS->events = DataSetEvents();
    disconnect(Main_CDS, nullptr, this, nullptr);
    runGuarded([this] { Main_CDS->close(); });
}

bool TCF_EntryGrid7::LocalizaFiltro()
{
    return TCF_Global_Form7::LocalizaFiltro(Localizar, LimparFiltro);
}

void TCF_EntryGrid7::showEvent(QShowEvent *event)
{
    // Only the first program-requested show rewires the filter items, because by then derived
    // constructors have built their panels; spontaneous shows from the window system skip it.
    if (!m_wired && !event->spontaneous()) {
        m_wired = true;
        LocalizaFiltro();
    }
    TCF_Global_Form7::showEvent(event);
}

// Every show queues a fresh LoadData, so the permissions are reread each time, while a data set
// that is already open is not reopened.
void TCF_EntryGrid7::FormShow()
{
    // Let the screen appear before its data is fetched.
    QMetaObject::invokeMethod(this, [this] { runGuarded([this] { LoadData(); }); }, Qt::QueuedConnection);
}

void TCF_EntryGrid7::LoadData()
{
    if (!Main_QRY->connection())
        Main_QRY->setConnection(&MainConnection());
    ReadPermissions();
    // Refreshing before open applies the new permissions even if opening throws, since m_loaded
    // and the second refresh are then skipped.
    RefreshCommands();
    if (!Main_CDS->isActive())
        Main_CDS->open();
    m_loaded = true;
    RefreshCommands();
}

void TCF_EntryGrid7::ReadPermissions()
{
    // COALESCE turns a NULL from any of the three functions into 0, which means the action is
    // allowed.
    const Result r = Main_QRY->connection()->exec(QStringLiteral(
        "SELECT COALESCE(kavro.pkg_kavro_get_no_insert(), 0) NO_INSERT, "
        "COALESCE(kavro.pkg_kavro_get_no_update(), 0) NO_UPDATE, "
        "COALESCE(kavro.pkg_kavro_get_no_delete(), 0) NO_DELETE"));
    // A flag is set only by a row whose value is exactly 1. An empty result, or a value of 0 or 2,
    // leaves the action allowed; NO_DELETE = 1 sets NO_Delete.
    auto flag = [&](const char *column) {
        return r.rowCount() > 0 && r.value(0, QString::fromLatin1(column)).toDouble() == 1.0;
    };
    NO_Insert = flag("no_insert");
    NO_Update = flag("no_update");
    NO_Delete = flag("no_delete");
}

void TCF_EntryGrid7::RefreshCommands()
{
    setCommandEnabled(B_Novo, !NO_Insert, QStringLiteral("Você não tem permissão para incluir registros."));
    // hasRows stays false while Main_CDS is closed, so the row-dependent commands stay off until
    // LoadData has opened it.
    const bool hasRows = Main_CDS->isActive() && Main_CDS->recordCount() > 0;
    const QString emptyList = QStringLiteral("A lista está vazia.");
    // A hidden button keeps its state.
    if (!B_Altera->isHidden())
        setCommandEnabled(B_Altera, hasRows, emptyList);
    if (!B_Print->isHidden())
        setCommandEnabled(B_Print, hasRows, emptyList);
    if (!B_Exclui->isHidden())
        setCommandEnabled(B_Exclui, hasRows && !NO_Delete,
                          hasRows ? QStringLiteral("Você não tem permissão para excluir registros.") : emptyList);
    // The menu items copy the buttons' state, so a hidden button's kept state also governs its
    // key; Localizar and LimparFiltro are handled by LocalizaFiltro instead.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TCF_EntryGrid7::Main_CDSAfterOpen() { RefreshCommands(); }
void TCF_EntryGrid7::Main_CDSAfterPost() { RefreshCommands(); }
void TCF_EntryGrid7::Main_CDSAfterDelete() { RefreshCommands(); }

ReconcileResult TCF_EntryGrid7::Main_CDSReconcileError(const ReconcileError &error)
{
    return ShowReconcileError(error);
}

void TCF_EntryGrid7::B_PrintClick()
{
    // Without a report link, or once that grid is destroyed and the QPointer clears, the command
    // does nothing.
    if (!m_reportLink)
        return;
    GridPrinter printer(m_reportLink, PrintPageSetup);
    QPrintPreviewDialog *dialog = printer.preview(this, true);
    dialog->setObjectName(QStringLiteral("PrintGrid"));
    // Only the latest preview is tracked; opening another replaces the pointer, and the destructor
    // deletes just that one if it is still open.
    m_preview = dialog;
    dialog->show();
}
