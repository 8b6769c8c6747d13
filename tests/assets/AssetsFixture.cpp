/*
 * Fills a cloned test database through TestDatabase::adminExec and adds asset rows.
 * seedReferenceData inserts referenced rows before the rows naming them: companies before their
 * parameters, brands before models, entities before suppliers and employees. setVisibility
 * rewrites employee 1001, the test login's row from the seed, so it needs the seed first.
 * insertAsset builds a default company-1 asset, lays the caller's overrides over it and writes it
 * with one parameterised insert.
 */
#include "AssetsFixture.h"


namespace assets_fixture {

void seedReferenceData(TestDatabase &db)
{
    // Plain UTF-8 strings run one by one in this order. Only the employee statement carries a
    // parameter.
    static const char *const statements[] = {
        "INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA UM'), (2, 'EMPRESA DOIS')",
        "INSERT INTO kavro_fis.parametro_patrimonio (codigo_empresa, considera_depreciacao_acum) VALUES (1, 0), (2, 0)",
        "INSERT INTO kavro_fis.categoria (id_categoria, descricao, calcular_depreciacao, taxa_depreciacao, vida_util,"
        " nao_informar_data_ativacao) VALUES (1, 'MOVEIS', 1, 10, 10, 0), (2, 'DIVERSOS', 1, 0, NULL, 0),"
        " (3, 'TERRENOS', 0, 0, NULL, 1), (4, 'COMPUTADORES', 1, 20, 5, 0)",
        "INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 101, 'MARCA UM'),"
        " (2, 102, 'MARCA DOIS')",
        "INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES"
        " (1, 1, 1001, 'MODELO UM'), (2, 2, 2001, 'MODELO DOIS')",
        "INSERT INTO kavro_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (1, 'ADMINISTRACAO', 1),"
        " (2, 'FROTA', 1)",
        "INSERT INTO kavro_fis.local (id_local, descricao, codigo_objeto_custo) VALUES (1, 'SALA 1', 1),"
        " (2, 'DEPOSITO', NULL)",
        "INSERT INTO kavro_fis.tipo_baixa_bem (id_tipo_baixa_bem, descricao) VALUES (1, 'VENDA')",
        "INSERT INTO kavro_ven.entidade (id_entidade, nome, cgc, ativa) VALUES"
        " (1, 'FORNECEDOR ATIVO', '11.222.333/0001-81', 1), (2, 'FORNECEDOR INATIVO', '11.444.777/0001-61', 0),"
        " (1001, 'USUARIO DE TESTE', NULL, 1), (1002, 'JOSE ATIVO', NULL, 1), (1003, 'MARIA INATIVA', NULL, 0)",
        "INSERT INTO kavro_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) VALUES"
        " (1, 1, 'FORNECEDOR ATIVO'), (2, 2, 'FORNECEDOR INATIVO')",
        "INSERT INTO kavro_rh.funcionario (codigo_funcionario, id_entidade, nome, username, situacao,"
        " visualiza_bens_patrimoniais, visualiza_bens_veiculos, visualiza_bens_equipamentos) VALUES"
        " (1001, 1001, 'USUARIO DE TESTE', lower(:login), 'A', 1, 1, 1),"
        " (1002, 1002, 'JOSE ATIVO', NULL, 'A', 0, 0, 0), (1003, 1003, 'MARIA INATIVA', NULL, 'I', 0, 0, 0)",
    };
    for (const char *sql : statements) {
        const QString text = QString::fromUtf8(sql);
        kavro::Params params;
        // Only a statement naming :login gets a bound value; every other statement runs with an
        // empty parameter list. The server lower-cases the full test user into employee 1001's
        // username.
        if (text.contains(u":login"))
            params.push_back({QStringLiteral("login"), TestDatabase::fullUser()});
        db.adminExec(text, params);
    }
}

void setVisibility(TestDatabase &db, int plain, int vehicles, int equipment)
{
    // The flags are written as given to employee 1001 only. For example, (1, 0, 0) sets
    // visualiza_bens_patrimoniais to 1 and the other two to 0.
    db.adminExec(QStringLiteral("UPDATE kavro_rh.funcionario SET visualiza_bens_patrimoniais = :p,"
                                " visualiza_bens_veiculos = :v, visualiza_bens_equipamentos = :e"
                                " WHERE codigo_funcionario = 1001"),
                 {{QStringLiteral("p"), plain}, {QStringLiteral("v"), vehicles}, {QStringLiteral("e"), equipment}});
}

double insertAsset(TestDatabase &db, const QVariantMap &overrides)
{
    // The id is drawn from the sequence before the insert, so it can be returned, and it doubles
    // as the default codigo_bem and description. For example, id 7 gives codigo_bem 7 and "BEM 7".
    const double id = db.adminExec(QStringLiteral("SELECT nextval('kavro_fis.sq_bem')")).value(0, 0).toDouble();
    QVariantMap row{{QStringLiteral("id_bem"), id},
                    {QStringLiteral("codigo_empresa"), 1},
                    {QStringLiteral("codigo_bem"), id},
                    {QStringLiteral("descricao"), QStringLiteral("BEM %1").arg(id)},
                    {QStringLiteral("id_categoria"), 1},
                    {QStringLiteral("id_marca_bem"), 1},
                    {QStringLiteral("id_modelo_bem"), 1},
                    {QStringLiteral("data_aquisicao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))},
                    {QStringLiteral("valor_aquisicao"), 1000},
                    {QStringLiteral("origem"), QStringLiteral("C")}};
    // insert replaces an existing key, so overrides beat the defaults and may add columns. A key
    // must match the lower-case default exactly to replace it, since QVariantMap compares
    // case-sensitively.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        row.insert(it.key(), it.value());
    QStringList columns, params;
    kavro::Params values;
    // QVariantMap iterates in key order, so columns and placeholders come out alphabetical and
    // stay paired by position. Each key names both the column and its parameter.
    for (auto it = row.begin(); it != row.end(); ++it) {
        columns << it.key();
        params << QLatin1Char(':') + it.key();
        values.push_back({it.key(), it.value()});
    }
    // For example: INSERT INTO kavro_fis.bem (codigo_bem,codigo_empresa,...) VALUES
    // (:codigo_bem,:codigo_empresa,...).
    db.adminExec(QStringLiteral("INSERT INTO kavro_fis.bem (%1) VALUES (%2)").arg(columns.join(u','), params.join(u',')),
                 values);
    return id;
}

} // namespace assets_fixture
