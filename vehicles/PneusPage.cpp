/*
 * Shows the tyres mounted on the vehicle on a map of its fleet type and opens a mounted tyre's
 * details or history from a place's context menu. Q_PneusMontados holds the mounted tyres of the
 * vehicle row's CODIGO_EQUIPAMENTO. DesenhaPneus asks TyreLayout for the type's positions, lets
 * MapaPneus show those places, and records each one's code, button and label in listaPneus. All
 * later lookups by code or widget go through listaPneus, so they only find positions of the last
 * drawn layout. The selected place's POSICAO row then leads back to the mounted tyre by its sigla.
 */
#include "vehicles/PneusPage.h"

#include "assets/AssetRecordHost.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/Query.h"
#include "module/ErrorGuard.h"
#include "ui/PromptService.h"
#include "ui/TyreArtwork.h"
#include "vehicles/TyreLayout.h"
#include "vehicles/TyreMapView.h"
#include "vehicles/U_BemVeiculoDetalhePneu.h"
#include "vehicles/U_BemVeiculoHistoricoPneu.h"
#include "vehicles/VehicleRecordHost.h"
#include "vehicles/VehicleSilhouette.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace kavro;

namespace {

// Column names of Q_PneusMontados, read by name for each row, and also used to match a row to a
// map position.
const QString kCodigoPneu = QStringLiteral("CODIGO_PNEU");
const QString kSiglaPosicao = QStringLiteral("SIGLA_POSICAO");

// A mounted tyre's code on its dark picture, or "Vazio" on an empty place.
const QString kMountedLabelStyle = QStringLiteral(
    "color: white; background: rgba(12, 12, 12, 190); border-radius: 3px; padding: 0 2px;");
// An empty place's label: plain black text with no background, unlike the dark badge of a mounted
// tyre.
const QString kEmptyLabelStyle = QStringLiteral("color: black; background: transparent;");

} // namespace

PneusPage::PneusPage(VehicleRecordHost &host, QWidget *parent)
    : VehiclePage(host, parent)
{
    setObjectName(QStringLiteral("TS_Pneus"));

    // The query runs on the asset record's connection and is parented to the page, so it is freed
    // with it.
    Q_PneusMontados = new Query(&host.assetRecord().connection(), this);
    Q_PneusMontados->setObjectName(QStringLiteral("Q_PneusMontados"));
    // Tyres on the vehicle that are neither scrapped nor at an outside repair still
    // waiting for its return.
    Q_PneusMontados->setSql(QStringLiteral(
        "SELECT /*PRG# 7691*/ P.CODIGO_PNEU, PE.CODIGO_EQUIPAMENTO, PE.CODIGO_POSICAO,\n"
        "       PO.DESCRICAO_POSICAO POSICAO, PO.SIGLA_POSICAO,\n"
        "       CONCAT(MA.DESCRICAO, '-', ME.DESCRICAO, '-', TP.DESCRICAO) DESCRICAO,\n"
        "       P.NR_VIDA_ATUAL,\n"
        "       COALESCE(KAVRO_FRO.KMHS_VIDA_PNEU(P.CODIGO_PNEU, P.NR_VIDA_ATUAL), 0) KMHS_VIDA,\n"
        "       KAVRO_FRO.KMHS_ACUMULADOS_PNEUS(P.CODIGO_PNEU) ACUMULADO\n"
        "  FROM KAVRO_FRO.PNEU_EQUIPAMENTO PE\n"
        "  JOIN KAVRO_FRO.PNEU P ON P.CODIGO_PNEU = PE.CODIGO_PNEU\n"
        "  JOIN KAVRO_FRO.TIPO_PNEU TP ON TP.CODIGO_TIPO_PNEU = P.CODIGO_TIPO_PNEU\n"
        "  LEFT JOIN KAVRO_FRO.MARCA_PNEU MA ON MA.CODIGO_MARCA_PNEU = P.CODIGO_MARCA_PNEU\n"
        "  LEFT JOIN KAVRO_FRO.MEDIDA ME ON ME.CODIGO_MEDIDA = P.CODIGO_MEDIDA\n"
        "  LEFT JOIN KAVRO_FRO.POSICAO PO ON PO.CODIGO_POSICAO = PE.CODIGO_POSICAO\n"
        " WHERE PE.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO\n"
        "   AND P.DATA_SUCATEAMENTO IS NULL\n"
        "   AND NOT EXISTS (SELECT 1\n"
        "                     FROM KAVRO_FRO.MANUTENCAO_EXTERNA MX\n"
        "                    WHERE MX.CODIGO_PNEU = P.CODIGO_PNEU\n"
        "                      AND NOT EXISTS (SELECT 1\n"
        "                                        FROM KAVRO_FRO.RETORNO_MANUTENCAO_EXTERNA RX\n"
        "                                       WHERE RX.SEQUENCIAL_MANUTENCAO_EXTERNA\n"
        "                                           = MX.SEQUENCIAL_MANUTENCAO_EXTERNA))\n"
        " ORDER BY PE.CODIGO_POSICAO"));

    // Created without a parent; QScrollArea::setWidget below takes ownership of it.
    MapaPneus = new TyreMapView;
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollPneus"));
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the map is stretched to the scroll area, and its minimum size
    // decides when scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->setWidget(MapaPneus);

    GB_Silhueta = new QGroupBox(QStringLiteral("Silhueta"), this);
    GB_Silhueta->setObjectName(QStringLiteral("GB_Silhueta"));
    // Hidden until DesenhaPneus finds a silhouette for the fleet type.
    GB_Silhueta->hide();
    auto *silhouetteLayout = new QVBoxLayout(GB_Silhueta);
    Silhueta = new VehicleSilhouette(GB_Silhueta);
    silhouetteLayout->addWidget(Silhueta, 0, Qt::AlignHCenter);

    auto *side = new QVBoxLayout;
    side->addWidget(GB_Silhueta);
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(side);

    PopupMenuPneus = new QMenu(this);
    PopupMenuPneus->setObjectName(QStringLiteral("PopupMenuPneus"));
    Detalhes1 = PopupMenuPneus->addAction(QStringLiteral("Detalhes"));
    Detalhes1->setObjectName(QStringLiteral("Detalhes1"));
    Historico1 = PopupMenuPneus->addAction(QStringLiteral("Histórico"));
    Historico1->setObjectName(QStringLiteral("Historico1"));
    connect(Detalhes1, &QAction::triggered, this, [this] { runGuarded([this] { DetalhesClick(); }); });
    connect(Historico1, &QAction::triggered, this, [this] { runGuarded([this] { HistoricoClick(); }); });
    // The view reports the right-clicked widget, either a button or a label, with a global
    // position; openPlaceMenu maps it back to its registered place.
    connect(MapaPneus, &TyreMapView::placeMenuRequested, this, [this](QWidget *place, const QPoint &pos) {
        runGuarded([&] { openPlaceMenu(place, pos); });
    });
    // Fleet type -1 has the empty layout, so no place is shown until a vehicle with a type is
    // drawn.
    MapaPneus->drawLayout(TyreLayout::forFleetType(-1));
}

PneusPage::~PneusPage() = default;

void PneusPage::showVehicle()
{
    // The query is reopened for every shown vehicle. With a null TIPO_FROTA the map is left as it
    // was drawn before.
    reopenMountedTyres();
    if (!host().vehicleRow().fieldByName(u"TIPO_FROTA").isNull())
        DesenhaPneus();
}

void PneusPage::vehicleTypeChanged()
{
    // Redraws from the row's current TIPO_FROTA, whether or not the row has been saved.
    DesenhaPneus();
}

void PneusPage::reopenMountedTyres()
{
    const Field &code = host().vehicleRow().fieldByName(u"CODIGO_EQUIPAMENTO");
    // Closed first so that the next open runs with the new parameter value.
    Q_PneusMontados->close();
    // A null vehicle code is bound as a null of type double, so the parameter keeps its float
    // type; comparing with NULL in SQL matches no row, so no tyres are listed.
    Q_PneusMontados->setParam(QStringLiteral("CODIGO_EQUIPAMENTO"),
                              code.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(code.asFloat()));
    Q_PneusMontados->open();
}

void PneusPage::DesenhaPneus()
{
    const int tipoFrota = host().vehicleRow().fieldByName(u"TIPO_FROTA").asInteger();
    const TyreLayout::Layout &layout = TyreLayout::forFleetType(tipoFrota);

    // Rebuilt from scratch, so a code of the previous layout that this type lacks is no longer
    // found by registered().
    listaPneus.clear();
    MapaPneus->drawLayout(layout);
    for (const QString &code : layout.positions) {
        TyreLayout::Place place;
        // Codes the map has no place for are skipped, so listaPneus can hold fewer entries than
        // layout.positions.
        if (TyreLayout::placeOf(code, &place))
            listaPneus.append({code, MapaPneus->button(place), MapaPneus->label(place)});
    }
    // Every registered place is first reset to empty and unpressed, so a tyre of the previous
    // vehicle or type does not stay on the map.
    for (const RegisteredPlace &p : std::as_const(listaPneus)) {
        p.button->setMounted(false);
        p.button->setChecked(false);
        p.button->setToolTip(QString());
        p.label->setText(QStringLiteral("Vazio"));
        p.label->setStyleSheet(kEmptyLabelStyle);
    }
    // The tyres are only reread when the query was already open. The silhouette's type is set only
    // here, so the visibility test below uses the last type set.
    if (Q_PneusMontados->isActive()) {
        reopenMountedTyres();
        showMountedTyres();
        Silhueta->setFleetType(tipoFrota);
    }
    GB_Silhueta->setVisible(TyreArtwork::hasSilhouette(Silhueta->fleetType()));
    // An immediate repaint, skipped while the map is not on screen.
    if (MapaPneus->isVisible())
        MapaPneus->repaint();
}

void PneusPage::showMountedTyres()
{
    // Rows are read by index, so the query's current row does not move.
    for (int row = 0; row < Q_PneusMontados->recordCount(); ++row) {
        // A tyre at a position the layout does not have stays off the map.
        const RegisteredPlace *place = registered(mountedValue(row, kSiglaPosicao).toString());
        if (!place)
            continue;
        // The tooltip joins the tyre code and DESCRICAO, the brand, size and type joined by
        // hyphens: code P1 with DESCRICAO B-M-T gives "P1 - B-M-T".
        const QString code = mountedValue(row, kCodigoPneu).toString();
        place->button->setMounted(true);
        place->button->setToolTip(code + QStringLiteral(" - ") + mountedValue(row, u"DESCRICAO").toString());
        place->label->setText(code);
        place->label->setStyleSheet(kMountedLabelStyle);
    }
}

QAbstractButton *PneusPage::PosicaoSelecionada() const
{
    // The view unchecks the other buttons when one is pressed, so normally at most one is checked
    // here.
    for (const RegisteredPlace &p : listaPneus)
        if (p.button->isChecked())
            return p.button;
    return nullptr;
}

PneusPage::PositionRecord PneusPage::DadosPosicao(QWidget *place) const
{
    // A widget of no registered place gives the default record: codigo -1 and an empty sigla.
    const RegisteredPlace *p = registered(place);
    if (!p)
        return {};
    // A new query for each call looks the place's code up in POSICAO by SIGLA_POSICAO.
    Query q(&host().assetRecord().connection());
    q.setSql(QStringLiteral("SELECT P.CODIGO_POSICAO, P.SIGLA_POSICAO, P.DESCRICAO_POSICAO \n"
                            "  FROM KAVRO_FRO.POSICAO P \n"
                            " WHERE SIGLA_POSICAO = :SIGLA_POSICAO"));
    q.setParam(QStringLiteral("SIGLA_POSICAO"), p->code);
    q.open();
    // The warning is followed by Abort, so DetalhesClick and HistoricoClick stop here before a
    // dialog opens.
    if (q.isEmpty()) {
        PromptService::instance().warning(
            QStringLiteral("ATENÇÃO!  Não existe Posição do Pneu cadastrado para a Sigla Posição (") + p->code
            + QStringLiteral(") .Por favor verifique."));
        throw Abort();
    }
    // The sigla is cut to 4 characters and the description to 30.
    return {q.fieldByName(u"CODIGO_POSICAO").asFloat(), q.fieldByName(u"SIGLA_POSICAO").asString().left(4),
            q.fieldByName(u"DESCRICAO_POSICAO").asString().left(30)};
}

QAbstractButton *PneusPage::placeButton(const QString &code) const
{
    const RegisteredPlace *p = registered(code);
    return p ? p->button : nullptr;
}

QLabel *PneusPage::placeLabel(const QString &code) const
{
    const RegisteredPlace *p = registered(code);
    return p ? p->label : nullptr;
}

const PneusPage::RegisteredPlace *PneusPage::registered(const QString &code) const
{
    // Letter case is ignored, so "2ei" finds "2EI"; the first match in layout order wins.
    for (const RegisteredPlace &p : listaPneus)
        if (p.code.compare(code, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const PneusPage::RegisteredPlace *PneusPage::registered(const QWidget *buttonOrLabel) const
{
    if (!buttonOrLabel)
        return nullptr;
    // Either widget of a place finds it, as both emit the context-menu request.
    for (const RegisteredPlace &p : listaPneus)
        if (p.button == buttonOrLabel || p.label == buttonOrLabel)
            return &p;
    return nullptr;
}

int PneusPage::mountedRow(const QString &sigla) const
{
    // An empty sigla, such as the default record's, or a closed query gives -1 before any row is
    // read.
    if (!Q_PneusMontados->isActive() || sigla.isEmpty())
        return -1;
    // Unlike registered(), this comparison is exact and does take letter case into account.
    for (int row = 0; row < Q_PneusMontados->recordCount(); ++row)
        if (mountedValue(row, kSiglaPosicao).toString() == sigla)
            return row;
    return -1;
}

QVariant PneusPage::mountedValue(int row, QStringView field) const
{
    // The column index is looked up by name on each call.
    return Q_PneusMontados->valueAt(row, Q_PneusMontados->fieldByName(field).index());
}

void PneusPage::openPlaceMenu(QWidget *place, const QPoint &globalPos)
{
    const RegisteredPlace *p = registered(place);
    // A right click also presses the place, which makes it the selection that DetalhesClick and
    // HistoricoClick read through PosicaoSelecionada.
    if (p)
        p->button->setChecked(true);
    // Both actions are enabled only when a mounted tyre sits at the place's code; for an
    // unregistered widget the menu still opens, with both disabled.
    const bool mounted = p && mountedRow(p->code) >= 0;
    Detalhes1->setEnabled(mounted);
    Historico1->setEnabled(mounted);
    PopupMenuPneus->popup(globalPos);
}

void PneusPage::DetalhesClick()
{
    // The sigla comes from POSICAO, not from the map. With no tyre mounted at that sigla, no
    // dialog opens.
    const PositionRecord position = DadosPosicao(PosicaoSelecionada());
    const int row = mountedRow(position.sigla);
    if (row < 0)
        return;
    TF_BemVeiculoDetalhePneu::showFor(host().recordWindow(), mountedValue(row, kCodigoPneu));
}

void PneusPage::HistoricoClick()
{
    const PositionRecord position = DadosPosicao(PosicaoSelecionada());
    const int row = mountedRow(position.sigla);
    // The current row is moved to the matching tyre so that fieldByName below reads its code.
    if (row >= 0)
        Q_PneusMontados->setCurrentRow(row);
    // A closed or empty query passes an invalid QVariant to the history dialog.
    const QVariant codigoPneu = Q_PneusMontados->isActive() && !Q_PneusMontados->isEmpty()
        ? Q_PneusMontados->fieldByName(kCodigoPneu).value()
        : QVariant();
    TF_BemVeiculoHistoricoPneu::showFor(host().recordWindow(), codigoPneu);
}
