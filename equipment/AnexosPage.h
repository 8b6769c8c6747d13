#pragma once

#include "equipment/MaintenanceListPage.h"

class TF_BemEquipamentoAnexo;

// "Anexos": the files attached to the equipment. The list never brings the files' bytes:
// one file is read from the database when it is viewed. Files are added and replaced in
// the "Anexo" dialog and viewed from a private temporary copy.
class AnexosPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit AnexosPage(EquipmentRecordHost &host, QWidget *parent = nullptr);

    QToolButton *B_VisualizarAnexo = nullptr;
    QAction *Visualizar1 = nullptr;
    TF_BemEquipamentoAnexo *F_BemEquipamentoAnexo = nullptr;

    // Writes the current attachment to the temporary copy and opens it.
    void VisualizaAnexo();
    // Adds an attachment (xInsert) or changes the current one in the dialog.
    void AbreAnexo(bool xInsert);
};
