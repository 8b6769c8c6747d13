#pragma once

#include "data/Connection.h"
#include "framework/C_DetailGrid7.h"

class EquipmentRecordHost;
class QLabel;
class QPlainTextEdit;
class QToolButton;

// "Anexo": adds a file to the equipment or replaces an attachment's file and observation.
// The file is read whole when it is chosen and written by "Grava"; "Sair" writes nothing.
class TF_BemEquipamentoAnexo : public TCF_DetailGrid7
{
    Q_OBJECT
public:
    TF_BemEquipamentoAnexo(EquipmentRecordHost &host, QWidget *parent = nullptr);

    QLabel *L_NomeArquivo = nullptr;
    QToolButton *B_CarregarArquivo = nullptr;
    QPlainTextEdit *M_Observacao = nullptr;

    // Shown modally; true when "Grava" wrote the attachment.
    bool Adiciona();
    bool Modifica(const QVariant &idAnexo, const QString &nomeArquivo, const QString &observacao);
    // The attachment written last.
    QVariant idAnexo() const;

    bool xInsert = false;
    // A file was chosen in this opening.
    bool alterou_arquivo = false;

private:
    bool abre(const QString &nomeArquivo, const QString &observacao);
    void B_CarregarArquivoClick();
    void B_GravaClick();
    void prepare(const QString &name, const QVariant &value);

    EquipmentRecordHost &m_host;
    QVariant m_idAnexo;
    // The values of the insert or of the update with the file, prepared as the file is chosen.
    kavro::Params m_values;
};
