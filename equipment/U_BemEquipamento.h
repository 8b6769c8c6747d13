#pragma once

#include "framework/C_DetailGrid7.h"

#include "equipment/EquipmentRecordHost.h"
#include "equipment/EquipmentStructure.h"

#include <QList>
#include <QModelIndex>

class AnexosPage;
class AssetRecordHost;
class CaracteristicasPage;
class ClassificacaoPage;
class ComponentesPage;
class EquipmentPage;
class FerramentaPage;
class ItensVerificacaoPage;
class LubrificantePage;
class PreventivaPage;
class ProcessoPage;
class QLabel;
class QTabWidget;
class QTreeView;
class StructureTreeModel;
class TkxDBEdit;
class TkxPesquisa;

namespace kavro {
class DBEdit;
class DBMemo;
class DBRadioGroup;
class Field;
}

// The equipment record ("Equipamento: <code> - <description>"): the maintenance data of
// an asset that is industrial equipment. It edits the asset record's equipment row in
// place, shows the structure the equipment belongs to as a tree on the left (picking a
// node makes that node's asset the current equipment) and hangs the equipment's lists on
// its tabs.
class TF_BemEquipamento : public TCF_DetailGrid7, public EquipmentRecordHost
{
    Q_OBJECT
public:
    explicit TF_BemEquipamento(AssetRecordHost &record);
    ~TF_BemEquipamento() override;

    // True while the equipment row shown at opening is new and not saved by "Grava": the
    // tree does not navigate then.
    bool vInserindoEquipamento = false;

    // Structure tree and its "Equipamento" / "SubConjunto" choice.
    QTreeView *TV_Estrutura = nullptr;
    StructureTreeModel *Estrutura = nullptr;
    kavro::DBRadioGroup *RG_TipoBem = nullptr;

    kavro::DBEdit *DBE_Tag = nullptr;
    TkxDBEdit *DBE_Tipo = nullptr;
    QLabel *L_DescTipo = nullptr;

    QTabWidget *PageControl1 = nullptr;
    CaracteristicasPage *TS_Caracteristicas = nullptr;
    ItensVerificacaoPage *TS_ItensVerificacao = nullptr;
    ComponentesPage *TS_Componentes = nullptr;
    QWidget *TS_Observacao = nullptr;
    PreventivaPage *TS_Preventiva = nullptr;
    QWidget *TS_Recomendacoes = nullptr;
    FerramentaPage *TS_Ferramenta = nullptr;
    LubrificantePage *TS_Lubrificante = nullptr;
    ClassificacaoPage *TS_Classificacao = nullptr;
    ProcessoPage *TS_Processo = nullptr;
    AnexosPage *TS_Anexos = nullptr;

    // "Observação".
    kavro::DBMemo *DBM_Observacao = nullptr;
    // "Recomendações".
    TkxDBEdit *DBE_Risco = nullptr;
    QLabel *L_DescRisco = nullptr;
    TkxDBEdit *DBE_Prioridade = nullptr;
    QLabel *L_DescPrioridade = nullptr;
    TkxDBEdit *DBE_Seguranca = nullptr;
    QLabel *L_DescSeguranca = nullptr;
    TkxDBEdit *DBE_Providencia = nullptr;
    QLabel *L_DescProvidencia = nullptr;
    TkxDBEdit *DBE_ProcedimentoPadrao = nullptr;
    QLabel *L_DescProcedimentoPadrao = nullptr;
    kavro::DBMemo *DBM_ItensSeguranca = nullptr;

    // Lookups: type, risk, priority, safety, action and standard procedure.
    TkxPesquisa *kxPesquisa1 = nullptr;
    TkxPesquisa *kxPesquisa2 = nullptr;
    TkxPesquisa *kxPesquisa3 = nullptr;
    TkxPesquisa *kxPesquisa4 = nullptr;
    TkxPesquisa *kxPesquisa5 = nullptr;
    TkxPesquisa *kxPesquisa6 = nullptr;

    // The refresh: caption, lists and write-off locks follow the current equipment.
    void Atualiza();

    // EquipmentRecordHost
    AssetRecordHost &assetRecord() override { return m_record; }
    kavro::ClientDataSet &equipmentRow() override;
    kavro::DataSource &equipmentSource() override;
    void saveEquipmentKeepEditing() override;
    bool equipmentWrittenOff() const override;
    QWidget *recordWindow() override { return this; }

protected:
    void FormShow() override;

private:
    // Screen building (BemEquipamentoLayout.cpp).
    void buildScreen();
    QWidget *buildStructurePanel();
    QWidget *buildHeader();
    void buildTabs();
    QWidget *buildObservacao();
    QWidget *buildRecomendacoes();
    void setupLookups();

    // Behaviour (U_BemEquipamento.cpp).
    kavro::Field &assetField(QStringView name) const;
    void applyLocks();
    void generateCharacteristics();
    void buildTree();
    // The question before the tree moves; false keeps the old node.
    bool confirmLeavingEquipment();
    void nodeChanged(const QModelIndex &current, const QModelIndex &previous);
    void moveToNode(const QModelIndex &node);
    void B_GravaClick();
    void postPendingLists();

    AssetRecordHost &m_record;
    // The lists on the tabs, in the order they are refreshed and posted.
    QList<EquipmentPage *> m_pages;
    // Set while the tree's current node is moved back or set by the screen itself.
    bool m_settingNode = false;
};
