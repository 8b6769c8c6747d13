#pragma once

// Fleet and maintenance rows over the asset fixture's reference data, for tests of an
// asset's vehicle and equipment data: brand 1 and model 1 of the register are visible in
// both modules (fleet brand 11, fleet model 21, maintenance model 31), brand 2 and model 2
// in neither. Denomination 1 fixes running gear 1 "TRUCK" and body 2 "FECHADA/BAÚ",
// denomination 2 fixes nothing; fleet types 1 (tipo 3) and 2 (tipo 5); group, colour,
// owner and fuel 1; tools 1 and 2; tyre 1, to mount on a position of the schema's own.
#include "TestDatabase.h"

namespace vehicle_seed {

inline void seedFleetAndMaintenance(TestDatabase &db)
{
    static const char *const statements[] = {
        "INSERT INTO kavro_fro.marca (codigo_marca, descricao, id_marca_bem) VALUES (11, 'FROTA MARCA', 1)",
        "INSERT INTO kavro_fro.modelo (codigo_modelo, descricao, codigo_marca, id_modelo_bem) VALUES"
        " (21, 'FROTA MODELO', 11, 1)",
        "INSERT INTO kavro_man.modelo (sequencial_modelo, codigo_modelo, descricao, id_modelo_bem) VALUES"
        " (31, 3100, 'MAN MODELO', 1)",
        "INSERT INTO kavro_fro.denominacao (codigo_denominacao, descricao, tipo_rodado, tipo_carroceria) VALUES"
        " (1, 'CAMINHAO', 1, 2), (2, 'LIVRE', NULL, NULL)",
        "INSERT INTO kavro_fro.grupo (codigo_grupo, descricao) VALUES (1, 'PESADOS')",
        "INSERT INTO kavro_fro.tipo_frota (codigo_tipo, descricao, tipo) VALUES (1, 'TRUCK 6X2', 3), (2, 'TOCO', 5)",
        "INSERT INTO kavro_fro.cor (codigo_cor, descricao) VALUES (1, 'BRANCA')",
        "INSERT INTO kavro_fro.proprietario (codigo_proprietario, descricao) VALUES (1, 'PROPRIA')",
        "INSERT INTO kavro_mat.material (codigo_material, nome, tipo_produto) VALUES (1, 'OLEO DIESEL', 'C')",
        "INSERT INTO kavro_fro.ferramenta (codigo_ferramenta, descricao) VALUES (1, 'MACACO'), (2, 'TRIANGULO')",
        "INSERT INTO kavro_fro.tipo_pneu (codigo_tipo_pneu, descricao) VALUES (1, 'RADIAL')",
        "INSERT INTO kavro_fro.localizacao_pneu (codigo_localizacao, descricao) VALUES (1, 'EM USO')",
        "INSERT INTO kavro_fro.pneu (codigo_pneu, codigo_tipo_pneu, codigo_localizacao) VALUES (1, 1, 1)",
    };
    for (const char *sql : statements)
        db.adminExec(QString::fromUtf8(sql));
}

// A vehicle row of the asset whose freight-document data are complete, with fleet type 1,
// plate ABC1D23 and the reception stamp given.
inline void insertVehicle(TestDatabase &db, double idBem, const QString &stamp = QString())
{
    db.adminExec(QStringLiteral(
                     "INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem, codigo_marca, codigo_modelo,"
                     " codigo_tipo, codigo_cor, rntrc, renavam, numero_chassis, ano_modelo, numero_placa,"
                     " carimbo_recepcao, data_aquisicao)"
                     " VALUES (:id, :id, 11, 21, 1, 1, '123', '456', 'CH1', '2020/2021', 'ABC1D23', :stamp,"
                     " timestamp '2024-01-10')"),
                 {{QStringLiteral("id"), idBem}, {QStringLiteral("stamp"), stamp}});
}

// Whether company 1 requires the vehicles' freight-document data.
inline void requireFreightData(TestDatabase &db, bool on)
{
    db.adminExec(QStringLiteral("INSERT INTO kavro_ven.parametros (codigo_empresa, obrigatorio_veiculo_cte)"
                                " VALUES (1, :on) ON CONFLICT (codigo_empresa) DO UPDATE"
                                " SET obrigatorio_veiculo_cte = EXCLUDED.obrigatorio_veiculo_cte"),
                 {{QStringLiteral("on"), on ? 1 : 0}});
}

} // namespace vehicle_seed
