#pragma once

#include "vehicles/VehiclePage.h"

#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class TyreMapView;
class TyrePlaceButton;
class VehicleSilhouette;

namespace kavro {
class Query;
}

// The "Pneus" tab of the vehicle record: the tyre map of the vehicle's fleet type, each place
// showing the tyre mounted there, and from a place the tyre's details and history.
class PneusPage : public VehiclePage
{
    Q_OBJECT
public:
    explicit PneusPage(VehicleRecordHost &host, QWidget *parent = nullptr);
    ~PneusPage() override;

    // A place of the map as the position table describes it; code -1 for no place.
    struct PositionRecord
    {
        double codigo = -1;
        QString sigla;     // up to 4 characters
        QString descricao; // up to 30 characters
    };

    // Reads the mounted tyres and, when the vehicle row has a fleet type, draws the map.
    void showVehicle() override;
    // The record's type step changed TIPO_FROTA: the map follows at once, before any save.
    void vehicleTypeChanged();

    // Draws the map from the vehicle row's TIPO_FROTA with the mounted tyres.
    void DesenhaPneus();
    // The pressed place's button, the first in registration order; null when none.
    QAbstractButton *PosicaoSelecionada() const;
    // The position of a registered place (its button or its label). A code the position
    // table does not have is warned about and stops the caller (kavro::Abort).
    PositionRecord DadosPosicao(QWidget *place) const;

    // The registered place of a position code (letter case ignored); null when the fleet
    // type's layout has no such position.
    QAbstractButton *placeButton(const QString &code) const;
    QLabel *placeLabel(const QString &code) const;

    kavro::Query *Q_PneusMontados = nullptr;
    TyreMapView *MapaPneus = nullptr;
    QGroupBox *GB_Silhueta = nullptr; // "Silhueta", shown for a type that has one
    VehicleSilhouette *Silhueta = nullptr;
    QMenu *PopupMenuPneus = nullptr;
    QAction *Detalhes1 = nullptr;
    QAction *Historico1 = nullptr;

private:
    struct RegisteredPlace
    {
        QString code;
        TyrePlaceButton *button = nullptr;
        QLabel *label = nullptr;
    };

    const RegisteredPlace *registered(const QString &code) const;
    const RegisteredPlace *registered(const QWidget *buttonOrLabel) const;
    // The mounted tyre at exactly this position code, or -1.
    int mountedRow(const QString &sigla) const;
    QVariant mountedValue(int row, QStringView field) const;
    void reopenMountedTyres();
    void showMountedTyres();
    void openPlaceMenu(QWidget *place, const QPoint &globalPos);
    void DetalhesClick();
    void HistoricoClick();

    // Position code → its place's button and label, in the layout's order.
    QList<RegisteredPlace> listaPneus;
};
