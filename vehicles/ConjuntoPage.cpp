/*
 * Runs the vehicle record's set tab. The current page edits the vehicle's driver and bonus
 * category and lists up to three linked vehicles, and each link is written to
 * EQUIPAMENTO_VINCULADO as soon as it is posted. The history page reads past set changes for a
 * date range. The link list is an editable list: its beforeInsert hook enforces the limit, and its
 * beforePost hook saves the vehicle first and fills in the link's description and plate. Driver
 * and category codes are checked by the event filter when their edit loses focus, and again after
 * a pick from the global search. showVehicle resets the period to the last 180 days and rereads
 * the links and names for the current vehicle.
 */
#include "vehicles/ConjuntoPage.h"

#include "assets/AssetRecordHost.h"
#include "components/C_PesquisaGlobal7.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "data/Result.h"
#include "framework/C_Global_Form7.h"
#include "framework/ClickAction.h"
#include "framework/EditableList.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "ui/FieldDataLink.h"
#include "ui/PromptService.h"
#include "vehicles/VehicleRecordHost.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {

const QString kCodigoEquipamento = QStringLiteral("CODIGO_EQUIPAMENTO");
const QString kVinculado = QStringLiteral("CODIGO_EQUIPAMENTO_VINCULADO");
const QString kMotorista = QStringLiteral("ID_ENTIDADE_MOTORISTA");
const QString kCategoria = QStringLiteral("ID_CATEGORIA_META");

const QString kMsgLimite = QStringLiteral("Não é possível vincular mais de 3 veículos, por favor verifique!");
const QString kMsgMotoristaInativo =
    QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString kMsgMotoristaNaoEncontrado = QStringLiteral("Motorista não encontrado, verifique");
const QString kMsgCategoriaNaoEncontrada = QStringLiteral("Categoria Meta Bonus não encontrada verifique");

// This is compared with recordCount before each insert, so a fourth link is refused.
constexpr int kMaxLinks = 3;

// One selection of the history: `own` is the column that holds this vehicle, `other` the
// column of the other vehicle of the set.
QString historySelection(const QString &own, const QString &other)
{
    return QStringLiteral(
               "SELECT EH.ID_EQUIPAMENTO_HISTORICO, EH.DATA,"
               "       CAST(CASE EH.OPERACAO WHEN 'I' THEN 'Inserido' WHEN 'E' THEN 'Excluído' ELSE 'Alterado' END"
               "            AS varchar(10)) OPERACAO,"
               "       F.CODIGO_FUNCIONARIO CODIGO_MOTORISTA, F.NOME NOME_MOTORISTA,"
               "       EH.ID_CATEGORIA_META, CM.DESCRICAO DESCRICAO_META,"
               "       EH.%1 CODIGO_EQUIPAMENTO, EH.%2 CODIGO_EQUIPAMENTO_CONJUNTO,"
               "       CAST(SUBSTR(KAVRO_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 100) AS varchar(100))"
               "            DESCRICAO_EQUIPAMENTO,"
               "       EH.USUARIO, EH.ORIGEM, EH.OBSERVACAO"
               "  FROM KAVRO_FRO.EQUIPAMENTO_HISTORICO EH"
               "  LEFT JOIN KAVRO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = EH.%2"
               "  LEFT JOIN KAVRO_RH.FUNCIONARIO F ON F.ID_ENTIDADE = EH.ID_ENTIDADE_MOTORISTA"
               "  LEFT JOIN KAVRO_FIS.CATEGORIA_META CM ON CM.ID_CATEGORIA_META = EH.ID_CATEGORIA_META"
               " WHERE EH.%1 = :CODIGO_EQUIPAMENTO"
               "   AND EH.DATA >= :DATA_INICIAL"
               // The whole last day, up to its last second.
               "   AND EH.DATA < :DATA_FINAL + interval '1 day'")
        .arg(own, other);
}

QPushButton *pageButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Turning auto-default off keeps the button from becoming the default one that Enter presses.
    button->setAutoDefault(false);
    return button;
}

QToolButton *searchButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    // NoFocus means a click leaves the focus in the code edit, so pressing the button does not
    // first trigger the edit's focus-out check.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLineEdit *periodEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The mask takes eight digits in the dd/mm/yyyy shape, with '_' marking blank positions.
    edit->setInputMask(QStringLiteral("99/99/9999;_"));
    edit->setMaximumWidth(100);
    return edit;
}

// The date a period edit holds; invalid when it is empty or no date.
QDate periodDate(const QLineEdit *edit)
{
    bool ok = false;
    const QDate date = DBDateEdit::parseDate(edit->text(), &ok);
    // Text that does not parse, including a mask that is only half typed, gives an invalid date.
    // readHistory then skips the read.
    return ok ? date : QDate();
}

bool filled(const QVariant &value)
{
    // A null or an invalid QVariant both count as not filled.
    return !value.isNull() && value.isValid();
}

// Each link row comes with its partner's description, cut to 30 characters, and its plate. The
// inner join leaves out any link whose partner has no EQUIPAMENTO row.
const QString conjuntoSelect = QStringLiteral(
    "SELECT /*PRG# 7691*/ EV.*,"
    "       CAST(SUBSTR(KAVRO_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30) AS varchar(30))"
    "            DESC_EQUIPAMENTO_VINCULADO,"
    "       EQ.NUMERO_PLACA PLACA_EQUIPAMENTO_VINCULADO"
    "  FROM KAVRO_FRO.EQUIPAMENTO_VINCULADO EV"
    "  JOIN KAVRO_FRO.EQUIPAMENTO EQ ON EV.CODIGO_EQUIPAMENTO_VINCULADO = EQ.CODIGO_EQUIPAMENTO"
    " WHERE EV.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO"
    " ORDER BY EV.ID_EQUIPAMENTO_VINCULADO");

} // namespace

ConjuntoPage::ConjuntoPage(VehicleRecordHost &host, QWidget *parent)
    : VehiclePage(host, parent)
{
    setObjectName(QStringLiteral("ConjuntoPage"));

    // The list's parts land in the four members in this order: query, provider, client set, data
    // source.
    std::tie(qryConjunto, dspConjunto, cdsConjunto, dsConjunto) =
        makeEditableList(connection(), this,
                         {QStringLiteral("qryConjunto"), QStringLiteral("dspConjunto"),
                          QStringLiteral("cdsConjunto"), QStringLiteral("dsConjunto")}, conjuntoSelect,
                         QStringLiteral("KAVRO_FRO.EQUIPAMENTO_VINCULADO")).parts();
    // This runs on every open. The pair of vehicle codes is the key, and the two joined columns
    // are passed to SetFlagField separately.
    qryConjunto->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {kVinculado, kCodigoEquipamento});
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("DESC_EQUIPAMENTO_VINCULADO"),
                                            QStringLiteral("PLACA_EQUIPAMENTO_VINCULADO")});
    };
    cdsConjunto->events.beforeInsert = [this](DataSet &) { cdsConjuntoBeforeInsert(); };
    cdsConjunto->events.beforePost = [this](DataSet &) { cdsConjuntoBeforePost(); };
    // Each posted or deleted link is applied at once rather than held for a later save.
    applyEachChange(cdsConjunto);
    // With auto-edit off, typing in the grid does not start an edit, so links change only through
    // the page's buttons and menu.
    dsConjunto->setAutoEdit(false);

    // The history has no provider and is only read. It is sorted newest first, with ties broken by
    // the higher history id.
    Q_HistoricoConjunto = new Query(&connection(), this);
    Q_HistoricoConjunto->setObjectName(QStringLiteral("Q_HistoricoConjunto"));
    Q_HistoricoConjunto->setSql(QStringLiteral("SELECT /*PRG# 7691*/ * FROM (")
                                + historySelection(kCodigoEquipamento, QStringLiteral("CODIGO_EQUIPAMENTO_CONJUNTO"))
                                + QStringLiteral(" UNION ")
                                + historySelection(QStringLiteral("CODIGO_EQUIPAMENTO_CONJUNTO"), kCodigoEquipamento)
                                + QStringLiteral(") H ORDER BY H.DATA DESC, H.ID_EQUIPAMENTO_HISTORICO DESC"));
    DS_HistoricoConjunto = new DataSource(Q_HistoricoConjunto, this);
    DS_HistoricoConjunto->setObjectName(QStringLiteral("DS_HistoricoConjunto"));
    DS_HistoricoConjunto->setAutoEdit(false);

    auto *layout = new QVBoxLayout(this);
    pcConjunto = new QTabWidget(this);
    pcConjunto->setObjectName(QStringLiteral("pcConjunto"));
    layout->addWidget(pcConjunto);
    buildCurrentPage();
    buildHistoryPage();
    // The history is read every time its tab is chosen, using whatever period the edits hold at
    // that moment, and any error is handled by runGuarded.
    connect(pcConjunto, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcConjunto->widget(index) == tsHistorico)
            runGuarded([this] { readHistory(); });
    });

    // Any reset, insert or removal in the link list rechecks the buttons, because the exclude
    // button depends on the list not being empty.
    connect(cdsConjunto, &DataSet::reset, this, [this] { updateButtons(); });
    connect(cdsConjunto, &DataSet::rowInserted, this, [this] { updateButtons(); });
    connect(cdsConjunto, &DataSet::rowRemoved, this, [this] { updateButtons(); });
    updateButtons();
}

ConjuntoPage::~ConjuntoPage() = default;

void ConjuntoPage::buildCurrentPage()
{
    tsAtual = new QWidget;
    tsAtual->setObjectName(QStringLiteral("tsAtual"));
    pcConjunto->addTab(tsAtual, QStringLiteral("Atual"));
    auto *layout = new QVBoxLayout(tsAtual);

    auto *people = new QGridLayout;
    DataSource *vehicle = &host().vehicleSource();
    // Both edits are bound to the vehicle row, not to the link list, so a typed code lands in the
    // vehicle's own columns.
    edtMotorista = new DBEdit(vehicle, kMotorista, tsAtual);
    edtMotorista->setObjectName(QStringLiteral("edtMotorista"));
    BTN_Motorista = searchButton(tsAtual, QStringLiteral("BTN_Motorista"));
    lblMotorista = new QLabel(tsAtual);
    lblMotorista->setObjectName(QStringLiteral("lblMotorista"));
    edtCategoriaMeta = new DBEdit(vehicle, kCategoria, tsAtual);
    edtCategoriaMeta->setObjectName(QStringLiteral("edtCategoriaMeta"));
    BTN_CategoriaMeta = searchButton(tsAtual, QStringLiteral("BTN_CategoriaMeta"));
    lblCategoriaMeta = new QLabel(tsAtual);
    lblCategoriaMeta->setObjectName(QStringLiteral("lblCategoriaMeta"));
    people->addWidget(new QLabel(QStringLiteral("Motorista"), tsAtual), 0, 0);
    people->addWidget(edtMotorista, 0, 1);
    people->addWidget(BTN_Motorista, 0, 2);
    people->addWidget(lblMotorista, 0, 3);
    people->addWidget(new QLabel(QStringLiteral("Categoria Meta Bônus"), tsAtual), 1, 0);
    people->addWidget(edtCategoriaMeta, 1, 1);
    people->addWidget(BTN_CategoriaMeta, 1, 2);
    people->addWidget(lblCategoriaMeta, 1, 3);
    people->setColumnStretch(3, 1);
    layout->addLayout(people);
    // The page filters these edits to handle F3 and focus-out (see eventFilter).
    edtMotorista->installEventFilter(this);
    edtCategoriaMeta->installEventFilter(this);
    setClickAction(BTN_Motorista, [this] { BTN_MotoristaClick(); });
    setClickAction(BTN_CategoriaMeta, [this] { BTN_CategoriaMetaClick(); });

    auto *buttons = new QHBoxLayout;
    btnIncluiConjunto = pageButton(tsAtual, QStringLiteral("btnIncluiConjunto"), QStringLiteral("Inclui"));
    btnExcluiConjunto = pageButton(tsAtual, QStringLiteral("btnExcluiConjunto"), QStringLiteral("Exclui"));
    buttons->addWidget(btnIncluiConjunto);
    buttons->addWidget(btnExcluiConjunto);
    buttons->addStretch();
    layout->addLayout(buttons);
    setClickAction(btnIncluiConjunto, [this] { btnIncluiConjuntoClick(); });
    setClickAction(btnExcluiConjunto, [this] { btnExcluiConjuntoClick(); });

    gridConjunto = new DBGrid(tsAtual);
    gridConjunto->setObjectName(QStringLiteral("gridConjunto"));
    gridConjunto->addColumn(QStringLiteral("ID_EQUIPAMENTO_VINCULADO"), QStringLiteral("Chave"), 70);
    gridConjunto->addColumn(kVinculado, QStringLiteral("Cód. Equipamento"), 125);
    gridConjunto->addColumn(QStringLiteral("DESC_EQUIPAMENTO_VINCULADO"), QStringLiteral("Descrição"), 240);
    gridConjunto->addColumn(QStringLiteral("PLACA_EQUIPAMENTO_VINCULADO"), QStringLiteral("Placa"), 90);
    gridConjunto->applyColumns();
    gridConjunto->setDataSource(dsConjunto);
    layout->addWidget(gridConjunto);

    PopupMenu_Conjunto = new QMenu(this);
    PopupMenu_Conjunto->setObjectName(QStringLiteral("PopupMenu_Conjunto"));
    // Each menu item only presses its button when the button is enabled. updateButtons also
    // enables and disables the items to match.
    auto item = [this](const char *name, const char *caption, QPushButton *button) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        PopupMenu_Conjunto->addAction(action);
        return action;
    };
    Adiciona1 = item("Adiciona1", "&Adiciona", btnIncluiConjunto);
    Exclui1 = item("Exclui1", "&Exclui", btnExcluiConjunto);
    gridConjunto->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, so the viewport maps it to the screen.
    connect(gridConjunto, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu_Conjunto->popup(gridConjunto->viewport()->mapToGlobal(pos));
    });
}

void ConjuntoPage::buildHistoryPage()
{
    tsHistorico = new QWidget;
    tsHistorico->setObjectName(QStringLiteral("tsHistorico"));
    pcConjunto->addTab(tsHistorico, QStringLiteral("Histórico"));
    auto *layout = new QVBoxLayout(tsHistorico);

    auto *period = new QHBoxLayout;
    edtDataInicial = periodEdit(tsHistorico, QStringLiteral("edtDataInicial"));
    edtDataFinal = periodEdit(tsHistorico, QStringLiteral("edtDataFinal"));
    period->addWidget(new QLabel(QStringLiteral("Período"), tsHistorico));
    period->addWidget(edtDataInicial);
    period->addWidget(new QLabel(QStringLiteral("a"), tsHistorico));
    period->addWidget(edtDataFinal);
    period->addStretch();
    layout->addLayout(period);
    // Leaving either period edit rereads the history (see eventFilter).
    edtDataInicial->installEventFilter(this);
    edtDataFinal->installEventFilter(this);

    gridHistorico = new DBGrid(tsHistorico);
    gridHistorico->setObjectName(QStringLiteral("gridHistorico"));
    gridHistorico->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 130);
    gridHistorico->addColumn(QStringLiteral("OPERACAO"), QStringLiteral("Operação"), 80);
    gridHistorico->addColumn(QStringLiteral("CODIGO_MOTORISTA"), QStringLiteral("Código"), 70);
    gridHistorico->addColumn(QStringLiteral("NOME_MOTORISTA"), QStringLiteral("Nome Motorista"), 180);
    gridHistorico->addColumn(kCategoria, QStringLiteral("Categoria Meta"), 90);
    gridHistorico->addColumn(QStringLiteral("DESCRICAO_META"), QStringLiteral("Descrição Categoria Meta"), 170);
    gridHistorico->addColumn(QStringLiteral("CODIGO_EQUIPAMENTO_CONJUNTO"), QStringLiteral("Código Equipamento"), 110);
    gridHistorico->addColumn(QStringLiteral("DESCRICAO_EQUIPAMENTO"), QStringLiteral("Descrição"), 220);
    gridHistorico->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário Alteração"), 110);
    // ORIGEM is read but hidden.
    gridHistorico->addColumn(QStringLiteral("ORIGEM"), QStringLiteral("Origem Alteração"), 120).visible = false;
    gridHistorico->addColumn(QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), 240);
    gridHistorico->applyColumns();
    gridHistorico->setDataSource(DS_HistoricoConjunto);
    layout->addWidget(gridHistorico);
}

Connection &ConjuntoPage::connection() const
{
    return host().assetRecord().connection();
}

QVariant ConjuntoPage::vehicleCode() const
{
    // The code is read from the vehicle row on every call, so a vehicle that was just saved gives
    // its current code.
    return host().vehicleRow().value(kCodigoEquipamento);
}

QString ConjuntoPage::linkSearchStatement()
{
    // Candidates for a link are activated assets other than this one (:ID_BEM) whose equipment is
    // not yet a linked partner of any vehicle.
    return QStringLiteral("SELECT /*PRG# 7687*/ b.codigo_bem \"Código\", b.descricao \"Descrição\"\n"
                          "  FROM KAVRO_FIS.BEM B, KAVRO_FRO.EQUIPAMENTO E\n"
                          " WHERE B.ID_BEM = E.ID_BEM\n"
                          "   AND B.ID_BEM <> :ID_BEM\n"
                          "   AND DATA_ATIVACAO IS NOT NULL \n"
                          "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FRO.EQUIPAMENTO_VINCULADO A \n"
                          "WHERE A.CODIGO_EQUIPAMENTO_VINCULADO = E.CODIGO_EQUIPAMENTO )");
}

void ConjuntoPage::showVehicle()
{
    // The period ends on the server's date rather than the local one, and starts 180 days earlier.
    const QDate today = ServerDateTime(connection()).date();
    setPeriod(today.addDays(-180), today);
    readLinks();
    showNames();
}

void ConjuntoPage::showEvent(QShowEvent *event)
{
    // Coming back to the tab starts on what the vehicle is now, not on its past.
    if (!event->spontaneous())
        pcConjunto->setCurrentWidget(tsAtual);
    VehiclePage::showEvent(event);
}

void ConjuntoPage::setPeriod(const QDate &first, const QDate &last)
{
    // Written in the dd/MM/yyyy shape that the input mask expects.
    edtDataInicial->setText(first.toString(u"dd/MM/yyyy"));
    edtDataFinal->setText(last.toString(u"dd/MM/yyyy"));
}

void ConjuntoPage::readLinks()
{
    // The list is closed first, so the new parameter takes effect when it opens again.
    cdsConjunto->close();
    qryConjunto->setParam(kCodigoEquipamento, numberParam(vehicleCode()));
    cdsConjunto->open();
    updateButtons();
}

void ConjuntoPage::readHistory()
{
    const QDate first = periodDate(edtDataInicial);
    const QDate last = periodDate(edtDataFinal);
    // If either date is blank or invalid, the history from the last read stays on screen.
    if (!first.isValid() || !last.isValid())
        return;
    Q_HistoricoConjunto->close();
    Q_HistoricoConjunto->setParam(kCodigoEquipamento, numberParam(vehicleCode()));
    // Both bounds are midnights. The statement adds one day to the final bound, so the whole last
    // day is included.
    Q_HistoricoConjunto->setParam(QStringLiteral("DATA_INICIAL"), QDateTime(first, QTime(0, 0)));
    Q_HistoricoConjunto->setParam(QStringLiteral("DATA_FINAL"), QDateTime(last, QTime(0, 0)));
    Q_HistoricoConjunto->open();
}

void ConjuntoPage::showNames()
{
    const QVariant driver = host().vehicleRow().value(kMotorista);
    // Labels are looked up only for filled values. An empty driver or category clears its label.
    lblMotorista->setText(
        filled(driver)
            ? LookupValue(QStringLiteral("KAVRO_RH.FUNCIONARIO"), QStringLiteral("NOME"),
                          QStringLiteral("CODIGO_FUNCIONARIO"), numberParam(driver), QString(), connection())
                  .toString()
            : QString());
    const QVariant category = host().vehicleRow().value(kCategoria);
    lblCategoriaMeta->setText(
        filled(category)
            ? LookupValue(QStringLiteral("KAVRO_FIS.CATEGORIA_META"), QStringLiteral("DESCRICAO"),
                          QStringLiteral("ID_CATEGORIA_META"), numberParam(category), QString(), connection())
                  .toString()
            : QString());
}

void ConjuntoPage::updateButtons()
{
    // A written-off asset disables every action on the page. Exclude also needs an open list that
    // is not empty.
    const bool open = !host().assetWrittenOff();
    btnIncluiConjunto->setEnabled(open);
    btnExcluiConjunto->setEnabled(open && cdsConjunto->isActive() && !cdsConjunto->isEmpty());
    Adiciona1->setEnabled(btnIncluiConjunto->isEnabled());
    Exclui1->setEnabled(btnExcluiConjunto->isEnabled());
    BTN_Motorista->setEnabled(open);
    BTN_CategoriaMeta->setEnabled(open);
}

void ConjuntoPage::btnIncluiConjuntoClick()
{
    // Without the global search form, the click does nothing.
    if (!F_PesquisaGlobal7)
        return;
    const QVariant idBem = host().assetRecord().assetRow().value(u"ID_BEM");
    // The search leaves out the vehicle's own asset through :ID_BEM. A cancelled search returns
    // null.
    const QVariant picked = F_PesquisaGlobal7->Open(linkSearchStatement(), 1, 2, 3, pgWordSearch, QString(),
                                                    {{QStringLiteral("ID_BEM"), numberParam(idBem)}});
    if (picked.isNull()) {
        // An edit already under way in the list is dropped along with the cancelled search.
        if (cdsConjunto->isEditing())
            cdsConjunto->cancel();
        return;
    }
    // append runs beforeInsert, which throws Abort once three links exist, so a fourth is refused
    // before any sequence value is taken.
    if (!cdsConjunto->isEditing())
        cdsConjunto->append();
    try {
        // The key is taken only now: a refused insert costs no sequence value.
        if (cdsConjunto->value(u"ID_EQUIPAMENTO_VINCULADO").isNull())
            cdsConjunto->fieldByName(u"ID_EQUIPAMENTO_VINCULADO")
                .setValue(NextSequenceValue(QStringLiteral("KAVRO_FRO.SQ_EQUIPAMENTO_VINCULADO"), connection()));
        // Both codes are set on every call. post then runs beforePost, which saves the vehicle and
        // fills in the partner's description and plate.
        cdsConjunto->fieldByName(kCodigoEquipamento).setValue(vehicleCode());
        cdsConjunto->fieldByName(kVinculado).setValue(picked);
        cdsConjunto->post();
    } catch (...) {
        // No half-made link stays behind in the list.
        if (cdsConjunto->state() == DataSetState::Insert)
            cdsConjunto->cancel();
        throw;
    }
}

void ConjuntoPage::cdsConjuntoBeforeInsert()
{
    // The count covers the rows the list holds now. Throwing Abort stops the append after the
    // message has been shown.
    if (cdsConjunto->recordCount() >= kMaxLinks) {
        PromptService::instance().information(kMsgLimite);
        throw Abort();
    }
}

void ConjuntoPage::cdsConjuntoBeforePost()
{
    // The vehicle is saved first, even when the partner code is empty, so a new vehicle is stored
    // before its link is written.
    host().saveVehicleKeepEditing();
    const QVariant linked = cdsConjunto->value(kVinculado);
    // A null or zero partner code skips the lookup and leaves the description and plate as they
    // are.
    if (!filled(linked) || linked.toDouble() == 0)
        return;
    const Result r = connection().exec(
        QStringLiteral("SELECT /*PRG# 7691*/ SUBSTR(KAVRO_FRO.DESCRICAO_EQUIPAMENTO(CODIGO_EQUIPAMENTO),1,30),"
                       "       NUMERO_PLACA"
                       "  FROM KAVRO_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO"),
        {{kCodigoEquipamento, numberParam(linked)}});
    // An unknown partner code leaves both joined columns null.
    cdsConjunto->fieldByName(u"DESC_EQUIPAMENTO_VINCULADO").setValue(r.rowCount() ? r.value(0, 0) : QVariant());
    cdsConjunto->fieldByName(u"PLACA_EQUIPAMENTO_VINCULADO").setValue(r.rowCount() ? r.value(0, 1) : QVariant());
}

void ConjuntoPage::btnExcluiConjuntoClick()
{
    if (cdsConjunto->isEmpty())
        return;
    // Only an explicit Yes deletes the link. The vehicle is saved first, and the delete is applied
    // at once.
    if (PromptService::instance().question(QStringLiteral("Deseja excluir o Veículo? ")) != PromptService::Answer::Yes)
        return;
    host().saveVehicleKeepEditing();
    cdsConjunto->deleteRecord();
}

void ConjuntoPage::setVehicleColumn(const QString &column, const QVariant &value)
{
    // Puts the vehicle row into edit through its data source when it is not already editing. If
    // that is refused, the caller stops with Abort.
    if (!host().vehicleRow().isEditing() && !host().vehicleSource().edit())
        throw Abort();
    host().vehicleRow().fieldByName(column).setValue(value);
}

void ConjuntoPage::BTN_MotoristaClick()
{
    if (!F_PesquisaGlobal7)
        return;
    // Only employees with SITUACAO 'A' and an entity row are offered. The value picked is column
    // 1, the employee code.
    const QVariant code = F_PesquisaGlobal7->Open(
        QStringLiteral("SELECT F.CODIGO_FUNCIONARIO \"Código\", F.NOME \"Nome\"\n"
                       "   FROM KAVRO_RH.FUNCIONARIO F                  ,    KAVRO_VEN.ENTIDADE E                   "
                       "WHERE F.ID_ENTIDADE = E.ID_ENTIDADE            AND F.SITUACAO    = 'A'                 "),
        1, 2, 2, pgWordSearch);
    if (code.isNull())
        return;
    // The pick is checked as the typed code is, not the driver it replaces.
    setVehicleColumn(kMotorista, code);
    // When the check fails, the focus goes back to the edit so the user can correct the code.
    if (!edtMotoristaExit())
        edtMotorista->setFocus(Qt::OtherFocusReason);
}

void ConjuntoPage::BTN_CategoriaMetaClick()
{
    if (!F_PesquisaGlobal7)
        return;
    const QVariant code = F_PesquisaGlobal7->Open(
        QStringLiteral("SELECT ID_CATEGORIA_META \"Código\", DESCRICAO \"Descrição\",\n"
                       "       TRANSLATE(TO_CHAR(VALOR_META, 'FM999,999,999,990.00'), ',.', '.,') \"Valor Meta\"\n"
                       "  FROM KAVRO_FIS.CATEGORIA_META\n"
                       " ORDER BY ID_CATEGORIA_META"),
        1, 2, 2, pgWordSearch);
    if (code.isNull())
        return;
    // The category pick is checked the same way as a typed id.
    setVehicleColumn(kCategoria, code);
    if (!edtCategoriaMetaExit())
        edtCategoriaMeta->setFocus(Qt::OtherFocusReason);
}

bool ConjuntoPage::edtMotoristaExit()
{
    // The code is read from the vehicle row, where the edit wrote it on focus-out or
    // setVehicleColumn stored the pick.
    const QVariant code = host().vehicleRow().value(kMotorista);
    if (!filled(code)) {
        lblMotorista->clear();
        return true;
    }
    const Result employee = connection().exec(
        QStringLiteral("SELECT /*PRG# 7691*/ F.NOME, F.ID_ENTIDADE FROM KAVRO_RH.FUNCIONARIO F"
                       " WHERE F.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO"),
        {{QStringLiteral("CODIGO_FUNCIONARIO"), numberParam(code)}});
    const bool found = employee.rowCount() > 0;
    const QVariant entity = found ? employee.value(0, 1) : QVariant();
    // The inactive check runs before the not-found one, and only for a non-zero code whose
    // employee has a filled entity. An EntityIsActive result of 0 counts as inactive.
    if (code.toDouble() != 0 && filled(entity) && EntityIsActive(entity.toDouble(), connection()) == 0) {
        PromptService::instance().error(kMsgMotoristaInativo);
        return false;
    }
    if (!found) {
        PromptService::instance().warning(kMsgMotoristaNaoEncontrado);
        return false;
    }
    // On success the label shows the name, and the column receives the employee's entity id in
    // place of the code that was typed.
    lblMotorista->setText(employee.value(0, 0).toString());
    setVehicleColumn(kMotorista, entity);
    return true;
}

bool ConjuntoPage::edtCategoriaMetaExit()
{
    const QVariant code = host().vehicleRow().value(kCategoria);
    if (!filled(code)) {
        lblCategoriaMeta->clear();
        return true;
    }
    const QVariant description = LookupValue(QStringLiteral("KAVRO_FIS.CATEGORIA_META"), QStringLiteral("DESCRICAO"),
                                             QStringLiteral("ID_CATEGORIA_META"), numberParam(code), QString(),
                                             connection());
    // A null description means no category has that id, and the label keeps its old text.
    if (description.isNull()) {
        PromptService::instance().warning(kMsgCategoriaNaoEncontrada);
        return false;
    }
    lblCategoriaMeta->setText(description.toString());
    return true;
}

bool ConjuntoPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const bool codeEdit = watched == edtMotorista || watched == edtCategoriaMeta;
    const bool periodEdit = watched == edtDataInicial || watched == edtDataFinal;
    // Only the four known line edits are handled here. Anything else goes to the base filter.
    if (!edit || !(codeEdit || periodEdit))
        return VehiclePage::eventFilter(watched, event);
    // F3 in a code edit presses its search button, and the key goes no further.
    if (codeEdit && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        (watched == edtMotorista ? BTN_Motorista : BTN_CategoriaMeta)->click();
        return true;
    }
    if (event->type() != QEvent::FocusOut)
        return VehiclePage::eventFilter(watched, event);
    // The edit's own leave comes first: a data-aware edit writes its column.
    QPointer<QLineEdit> control = edit;
    // The event is delivered to the edit by hand and then consumed by returning true, so it is not
    // handled twice.
    static_cast<QObject *>(edit)->event(event);
    // No check runs unless FieldDataLink confirms that the focus is really leaving the edit.
    if (!control || !FieldDataLink::isLeaving(control, static_cast<QFocusEvent *>(event)))
        return true;
    if (periodEdit) {
        runGuarded([this] { readHistory(); });
        return true;
    }
    // A value the column refused already sent the user back.
    if (DataAware::of(control)->isDataModified())
        return true;
    bool stays = false;
    // stays becomes true only when the check returns false. An exception inside runGuarded leaves
    // it false, so the focus is not forced back.
    runGuarded([&] { stays = !(watched == edtMotorista ? edtMotoristaExit() : edtCategoriaMetaExit()); });
    // The edit may have been destroyed while the check's prompts were shown, hence the test on the
    // QPointer.
    if (stays && control)
        control->setFocus(Qt::OtherFocusReason);
    return true;
}
