/*
 * Seeds tyre data: seedFleet writes fixed lookup rows, insertVehicle adds an asset-backed vehicle
 * of a fleet type, and mountTyre and mountRetreadedTyre add a tyre, its lives, its mounting row
 * and its ledger movements. The tyre helpers use codes seedFleet inserts: brand, size, type and
 * location 1, states 1 and 2, location 3, reason 2, cause 1, service 3, tread 1 and design 2. Run
 * seedFleet first. Positions are read from kavro_fro.posicao by abbreviation and are never
 * inserted by these helpers.
 */
#include "TyresFixture.h"

namespace tyres_fixture {

void seedFleet(TestDatabase &db)
{
    // Codes are not always contiguous (locations 1 and 3, reason 2, service 3, design 2) because
    // the movement and life rows below refer to exactly these values.
    static const char *const statements[] = {
        "INSERT INTO kavro_fro.tipo_frota (codigo_tipo, descricao, tipo) VALUES (1, 'CAMINHAO TOCO', 3),"
        " (2, 'SEM MAPA', 30), (3, 'MOTOCICLETA', 0), (4, 'AUTOMOVEL', 1), (5, 'SEMIRREBOQUE', 17)",
        "INSERT INTO kavro_fro.marca_pneu (codigo_marca_pneu, descricao) VALUES (1, 'RODABEM')",
        "INSERT INTO kavro_fro.medida (codigo_medida, descricao) VALUES (1, '295/80 R22.5')",
        "INSERT INTO kavro_fro.tipo_pneu (codigo_tipo_pneu, descricao) VALUES (1, 'RADIAL')",
        "INSERT INTO kavro_fro.estado_pneu (codigo_estado, descricao) VALUES (1, 'NOVO'), (2, 'RECAPADO')",
        "INSERT INTO kavro_fro.localizacao_pneu (codigo_localizacao, descricao) VALUES (1, 'MONTADO'),"
        " (3, 'RECAPAGEM')",
        "INSERT INTO kavro_fro.motivo_pneu (codigo_motivo, descricao) VALUES (2, 'DESGASTE')",
        "INSERT INTO kavro_fro.causa_pneu (codigo_causa, descricao) VALUES (1, 'DESGASTE IRREGULAR')",
        "INSERT INTO kavro_fro.servico_pneu (codigo_servico, descricao) VALUES (3, 'RECAPAGEM')",
        "INSERT INTO kavro_fro.sucateamento_pneu (codigo_sucateamento, descricao) VALUES (1, 'CARCACA DANIFICADA')",
        "INSERT INTO kavro_fro.banda_rodagem (codigo_banda_rodagem, descricao) VALUES (1, 'PRE-MOLDADA 220')",
        "INSERT INTO kavro_fro.desenho_banda_rodagem (codigo_desenho_banda, descricao) VALUES (2, 'BORRACHUDO')",
    };
    // One adminExec per statement.
    for (const char *sql : statements)
        db.adminExec(QString::fromUtf8(sql));
}

double insertVehicle(TestDatabase &db, int codigoTipo)
{
    const double id = assets_fixture::insertAsset(db);
    // :id is bound once and used for both the code and id_bem. Plate, reading kind 'O' and last
    // reading 65000 are fixed for every vehicle.
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem, codigo_tipo,"
                                " numero_placa, odometro_horimetro, ultimo_odometro_horimetro)"
                                " VALUES (:id, :id, :tipo, 'ABC1D23', 'O', 65000)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("tipo"), codigoTipo}});
    return id;
}

namespace {

// Brand, size, type and location are fixed at 1. The series number is 'SN-' joined to the code by
// the database. The state and current life come from the caller.
void insertTyre(TestDatabase &db, double codigoPneu, int estado, int vidas)
{
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.pneu (codigo_pneu, codigo_marca_pneu, codigo_medida,"
                                " codigo_tipo_pneu, codigo_estado, codigo_localizacao, nr_serie, nr_lonas, numero_raia,"
                                " altura_pneu, sulco_minimo, pressao_minima, pressao_maxima, nr_vida_atual)"
                                " VALUES (:p, 1, 1, 1, :estado, 1, 'SN-' || :p, 16, 4, 104.5, 1.6, 100, 120, :vidas)"),
                 {{QStringLiteral("p"), codigoPneu}, {QStringLiteral("estado"), estado},
                  {QStringLiteral("vidas"), vidas}});
}

// INSERT ... SELECT takes the position code from the abbreviation; an unknown abbreviation inserts
// no row instead of failing.
void mount(TestDatabase &db, double codigoPneu, double vehicle, const QString &sigla)
{
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.pneu_equipamento (codigo_pneu, codigo_equipamento,"
                                " codigo_posicao, data_montagem)"
                                " SELECT :p, :v, codigo_posicao, TIMESTAMP '2024-02-01' FROM kavro_fro.posicao"
                                " WHERE sigla_posicao = :sigla"),
                 {{QStringLiteral("p"), codigoPneu}, {QStringLiteral("v"), vehicle},
                  {QStringLiteral("sigla"), sigla}});
}

// One ledger movement: type, date, life, location, and for a vehicle movement its reading.
void movement(TestDatabase &db, double codigoPneu, const QString &kind, const QString &date, int life,
              int location, const QVariantMap &more)
{
    // The base columns of every movement; `more` appends further columns, each key serving as both
    // column and parameter name.
    QString columns = QStringLiteral("sequencial_conta_corrente_pneu, codigo_pneu, tipo_movimento, data_movimento,"
                                     " nr_vida, codigo_localizacao");
    QString values = QStringLiteral("nextval('kavro_fro.sq_conta_corrente_pneu'), :p, :kind, CAST(:date AS timestamp),"
                                    " :life, :location");
    kavro::Params params{{QStringLiteral("p"), codigoPneu}, {QStringLiteral("kind"), kind},
                         {QStringLiteral("date"), date}, {QStringLiteral("life"), life},
                         {QStringLiteral("location"), location}};
    for (auto it = more.begin(); it != more.end(); ++it) {
        columns += QStringLiteral(", ") + it.key();
        values += QStringLiteral(", :") + it.key();
        params.push_back({it.key(), it.value()});
    }
    // Like the vehicle insert, keys go into the SQL text and values are bound.
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.conta_corrente_pneu (%1) VALUES (%2)").arg(columns, values),
                 params);
}

QVariant positionOf(TestDatabase &db, const QString &sigla)
{
    // The first column of the first row, used as codigo_posicao in the mounting movements.
    return db.adminExec(QStringLiteral("SELECT codigo_posicao FROM kavro_fro.posicao WHERE sigla_posicao = :s"),
                        {{QStringLiteral("s"), sigla}})
        .value(0, 0);
}

} // namespace

// A new tyre in state 1 on its first life with one life row worth 2350, mounted at `sigla`, and
// one 'M' movement at location 1 with reading 0.
void mountTyre(TestDatabase &db, double codigoPneu, double vehicle, const QString &sigla)
{
    insertTyre(db, codigoPneu, 1, 1);
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.pneus_vidas (codigo_pneu, nr_vida, data_vida, valor)"
                                " VALUES (:p, 1, TIMESTAMP '2024-01-10', 2350)"),
                 {{QStringLiteral("p"), codigoPneu}});
    mount(db, codigoPneu, vehicle, sigla);
    movement(db, codigoPneu, QStringLiteral("M"), QStringLiteral("2024-02-01"), 1, 1,
             {{QStringLiteral("codigo_equipamento"), vehicle},
              {QStringLiteral("codigo_posicao"), positionOf(db, sigla)},
              {QStringLiteral("kmhs_montagem"), 0}});
}

void mountRetreadedTyre(TestDatabase &db, double codigoPneu, double vehicle, const QString &sigla)
{
    // State 2 with current life 2, matching the second life row below.
    insertTyre(db, codigoPneu, 2, 2);
    // Life 1 has a warranty and no tread; life 2 uses tread 1 and design 2 from seedFleet, and a
    // smaller value and groove.
    db.adminExec(QStringLiteral("INSERT INTO kavro_fro.pneus_vidas (codigo_pneu, nr_vida, data_vida, valor,"
                                " codigo_banda_rodagem, codigo_desenho_banda, garantia, kmhs_previsto, km_aviso,"
                                " sulco_maximo, observacao) VALUES"
                                " (:p, 1, TIMESTAMP '2024-01-10', 2350, NULL, NULL, 60000, 120000, 110000, 16, NULL),"
                                " (:p, 2, TIMESTAMP '2024-07-20', 780, 1, 2, NULL, 80000, 70000, 14, 'RECAPAGEM A FRIO')"),
                 {{QStringLiteral("p"), codigoPneu}});
    // The mounting row keeps the first mounting day; only the ledger records the remount.
    mount(db, codigoPneu, vehicle, sigla);
    // Looked up once and reused by both vehicle movements.
    const QVariant position = positionOf(db, sigla);
    const QString equipment = QStringLiteral("codigo_equipamento");
    const QString place = QStringLiteral("codigo_posicao");
    // Ledger order: first mounting at reading 0, removal to location 3 at 40000 with reason 2 and
    // cause 1, service 3 with life 2, then remounting at 40000.
    movement(db, codigoPneu, QStringLiteral("M"), QStringLiteral("2024-02-01"), 1, 1,
             {{equipment, vehicle}, {place, position}, {QStringLiteral("kmhs_montagem"), 0}});
    movement(db, codigoPneu, QStringLiteral("D"), QStringLiteral("2024-07-01"), 1, 3,
             {{equipment, vehicle}, {place, position}, {QStringLiteral("kmhs_desmontagem"), 40000},
              {QStringLiteral("codigo_motivo"), 2}, {QStringLiteral("codigo_causa"), 1},
              {QStringLiteral("observacao"), QStringLiteral("RETIRADO PARA RECAPAGEM")}});
    // The retread movement carries no vehicle or position, only the service.
    movement(db, codigoPneu, QStringLiteral("R"), QStringLiteral("2024-07-20"), 2, 3,
             {{QStringLiteral("codigo_servico"), 3}});
    movement(db, codigoPneu, QStringLiteral("M"), QStringLiteral("2024-07-25"), 2, 1,
             {{equipment, vehicle}, {place, position}, {QStringLiteral("kmhs_montagem"), 40000}});
}

} // namespace tyres_fixture
