// The asset row's defaults, depreciation figures, checks before a save and the work after
// it, driven through a real asset list (its Main_CDS) without showing the record.
#include "AssetsFixture.h"

#include "assets/U_Bem.h"
#include "assets/U_BemDetalhe.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "framework/UReconcilie.h"
#include "module/DatabaseRoutines.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using kavro::ClientDataSet;
using kavro::DataSetState;
using kavro::PromptService;
using kavro::RecordingPromptService;

namespace {

// The acquisition date shared by plainAsset and the date checks: the writeOffDate and
// activationDate tables build their cases from it by adding days or seconds, so every case stays
// relative to 2024-03-10 at midnight.
const QDateTime acquired(QDate(2024, 3, 10), QTime(0, 0));

// What a user types for a plain new asset of company 1 that passes every check.
QVariantMap plainAsset()
{
    // Brand 101 and model 1001 are codes that the save turns into keys: newAssetDefaults expects
    // id_marca_bem 1 and id_modelo_bem 1 once saved. Activation equals acquisition so the
    // activation check passes, and VALOR_AQUISICAO 1000 is the value the depreciation base is
    // taken from.
    return {{QStringLiteral("DESCRICAO"), QStringLiteral("MESA DE REUNIAO")},
            {QStringLiteral("ID_CATEGORIA"), 1},
            {QStringLiteral("CODIGO_MARCA_BEM"), 101},
            {QStringLiteral("CODIGO_MODELO_BEM"), 1001},
            {QStringLiteral("DATA_AQUISICAO"), acquired},
            {QStringLiteral("DATA_ATIVACAO"), acquired},
            {QStringLiteral("VALOR_AQUISICAO"), 1000.0}};
}

// A field holds what was typed (numbers of any width, dates to the second).
bool holds(const kavro::Field &field, const QVariant &typed)
{
    // A null expected value matches only a null field. Any other value is compared by its own
    // type, so the field is read the way the value was typed.
    if (typed.isNull())
        return field.isNull();
    // Date-times are compared as whole instants, so a time of day lost on the way makes the check
    // fail.
    if (typed.metaType().id() == QMetaType::QDateTime)
        return field.asDateTime() == typed.toDateTime();
    if (typed.metaType().id() == QMetaType::QString)
        return field.asString() == typed.toString();
    // Everything else is compared as a double, so a typed int 1 matches a field read back as 1.0,
    // whatever integer or float width the field has.
    return field.asFloat() == typed.toDouble();
}

// A date cell of a table of cases: an invalid date stands for an empty field.
QVariant dateOrEmpty(const QDateTime &date)
{
    // Table cells cannot hold a null QVariant of date type, so QDateTime() in a row turns into a
    // null QVariant here, and setValue receives null for that field.
    return date.isValid() ? QVariant(date) : QVariant();
}

// Keys in more overwrite the same keys in base. base is taken by value, so the caller's map is
// untouched. For example, merged(plainAsset(), {CODIGO_MARCA_BEM: 999}) keeps the other six
// entries and replaces 101 with 999.
QVariantMap merged(QVariantMap base, const QVariantMap &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Prompts that run a step when a question comes (to act between a post and its apply).
class ScriptedPrompts : public RecordingPromptService
{
public:
    // Empty by default, and then ask behaves exactly like RecordingPromptService.
    // lostConnectionKeepsRow sets it to cut the database session while a question is on screen.
    std::function<void()> onQuestion;

protected:
    // The hook runs before the base call records and answers the question, so whatever it does
    // happens while the question is still open, in the middle of the save.
    Answer ask(const QString &text, bool withCancel, Answer defaultButton) override
    {
        if (onQuestion)
            onQuestion();
        return RecordingPromptService::ask(text, withCancel, defaultButton);
    }
};

} // namespace

// Each slot gets a fresh database and prompt log from init and loses them in cleanup. Rows seed
// data through db->adminExec or assets_fixture::insertAsset before openList, so the list reads
// them when it opens.
class tst_AssetSaveRules : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row, so no row sees another
    // row's assets, configuration changes or messages.
    void init();
    // The list is deleted while the prompts and database still exist. After that the module is
    // disconnected, and only then is the database dropped.
    void cleanup();

    void newAssetDefaults();
    void newAssetCode_data();
    void newAssetCode();
    void existingAssetCode_data();
    void existingAssetCode();
    void writeOffDate_data();
    void writeOffDate();
    void activationDate_data();
    void activationDate();
    void vehicleNeedsCostObject_data();
    void vehicleNeedsCostObject();
    void ciapOriginalValue_data();
    void ciapOriginalValue();
    void stopCreditDate_data();
    void stopCreditDate();
    void unknownBrand();
    void depreciationFigures_data();
    void depreciationFigures();
    void writeOffBlockedByFleet_data();
    void writeOffBlockedByFleet();
    void aggregatedWriteOffAskedOnce();
    void refusedSaveKeepsTypedValues_data();
    void refusedSaveKeepsTypedValues();
    void refusedApplyKeepsRow();
    void lostConnectionKeepsRow();

private:
    // The asset list over company 1, "Ativos" and "Baixados" checked, read.
    TF_Bem &openList();
    // Main_CDS->insert()/edit() of the asset, then the given values.
    ClientDataSet &newAsset(const QVariantMap &values);
    // The asset must already be in the database before openList, because it is found in the rows
    // the list read.
    ClientDataSet &editAsset(double idBem, const QVariantMap &values);
    // post() as the record's "Grava" does it; false when a rule refused (Abort).
    bool save();
    // Runs on the admin connection, not the list's. Returns the first column of the first row, or
    // a null QVariant when there are no rows.
    QVariant dbValue(const QString &sql, const kavro::Params &params = {});
    // Reads the table directly, bypassing the list, so it shows what was really written. It is
    // null when the asset row does not exist.
    QVariant stored(double idBem, const QString &column);
    // The value the next nextval of KAVRO_FRO.SQ_EQUIPAMENTO gives, without taking it.
    double peekNextCode();

    // Recreated for each test function and row in init and released last in cleanup.
    std::unique_ptr<TestDatabase> db;
    // The tests read the save's messages, icons and question flags from texts() and entries. They
    // script answers through answers.
    std::unique_ptr<ScriptedPrompts> prompts;
    // Owned here. It stays null until openList and is deleted in cleanup.
    TF_Bem *list = nullptr;
};

void tst_AssetSaveRules::init()
{
    KAVRO_OPEN_ASSET_DATABASE(db);
    prompts = std::make_unique<ScriptedPrompts>();
}

void tst_AssetSaveRules::cleanup()
{
    // Each test function calls openList once, so this single delete matches its single new.
    delete list;
    // Null again, so a row that never opened the list leaves nothing for the next delete.
    list = nullptr;
    prompts.reset();
    // Runs before db.reset, while the database still exists.
    assets_fixture::disconnectModule();
    db.reset();
}

TF_Bem &tst_AssetSaveRules::openList()
{
    list = new TF_Bem;
    // The company dataset is opened only when it is not already active, so a second open is not
    // attempted.
    if (!list->cdsEmpresa->isActive())
        list->cdsEmpresa->open();
    // Company 1 is the one the new asset's CODIGO_EMPRESA defaults to, and the one the code checks
    // compare against.
    list->cdsEmpresa->locate(QStringLiteral("Código"), 1);
    // With both filters checked, the list reads assets in either situation.
    list->CheckBox1->setChecked(true);
    list->CheckBox2->setChecked(true);
    // Reads the list only after the company and filters are set, because those choose what is
    // read.
    list->Atualizar();
    return *list;
}

// The insert comes first so the defaults are in place. The typed values then overwrite them, in
// QVariantMap order, which is sorted by key: CODIGO_MARCA_BEM is set before CODIGO_MODELO_BEM, for
// example.
ClientDataSet &tst_AssetSaveRules::newAsset(const QVariantMap &values)
{
    ClientDataSet &cds = *list->Main_CDS;
    cds.insert();
    for (auto it = values.begin(); it != values.end(); ++it)
        cds.fieldByName(it.key()).setValue(it.value());
    return cds;
}

// editAsset behaves like newAsset, but it positions the list on the asset by ID_BEM and puts that
// row in edit.
ClientDataSet &tst_AssetSaveRules::editAsset(double idBem, const QVariantMap &values)
{
    ClientDataSet &cds = *list->Main_CDS;
    if (!cds.locate(QStringLiteral("ID_BEM"), idBem))
        qWarning("asset %g not in the list", idBem);
    cds.edit();
    for (auto it = values.begin(); it != values.end(); ++it)
        cds.fieldByName(it.key()).setValue(it.value());
    return cds;
}

// Only kavro::Abort, the refusal of a save rule, becomes false. Database errors propagate to
// KAVRO_VERIFY_SQL, which is why lostConnectionKeepsRow calls post() itself.
bool tst_AssetSaveRules::save()
{
    try {
        list->Main_CDS->post();
        return true;
    } catch (const kavro::Abort &) {
        return false;
    }
}

QVariant tst_AssetSaveRules::dbValue(const QString &sql, const kavro::Params &params)
{
    const kavro::Result r = db->adminExec(sql, params);
    // rowCount() being zero gives a null QVariant, which lets stored(...).isNull() tell an unsaved
    // asset from a saved one.
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

QVariant tst_AssetSaveRules::stored(double idBem, const QString &column)
{
    // The column is pasted into the SQL with arg and the id is bound as a parameter. Database
    // columns are lowercase, whereas the list's fields are uppercase.
    return dbValue(QStringLiteral("SELECT %1 FROM kavro_fis.bem WHERE id_bem = :id").arg(column),
                   {{QStringLiteral("id"), idBem}});
}

double tst_AssetSaveRules::peekNextCode()
{
    // In PostgreSQL, is_called false means last_value has not been handed out yet, so the next
    // nextval returns it. Otherwise nextval returns last_value + 1. A fresh sequence (1, false)
    // gives 1; after one nextval, (1, true) gives 2. Selecting from the sequence does not advance
    // it.
    return dbValue(QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END"
                                  "  FROM kavro_fro.sq_equipamento")).toDouble();
}

// ---------------------------------------------------------------------------------------

void tst_AssetSaveRules::newAssetDefaults()
{
    openList();
    // Read before the insert. The new row's CODIGO_BEM and the stored codigo_bem must both equal
    // it.
    const double nextCode = peekNextCode();
    ClientDataSet *cds = nullptr;
    // An empty map, so only the defaults the insert sets are in the row.
    KAVRO_VERIFY_SQL(cds = &newAsset({}));
    QVERIFY(!cds->fieldByName(u"ID_BEM").isNull());
    QCOMPARE(cds->fieldByName(u"CODIGO_BEM").asFloat(), nextCode);
    QCOMPARE(cds->fieldByName(u"CODIGO_EMPRESA").asInteger(), 1);
    QCOMPARE(cds->fieldByName(u"ORIGEM").asString(), QStringLiteral("C"));
    QCOMPARE(cds->fieldByName(u"SITUACAO").asString(), QStringLiteral("ATIVOS"));
    // Each field must be a real zero, not null: a null default fails the QVERIFY2, which names the
    // field.
    for (const char *name : {"VEICULO", "EQUIPAMENTO", "VALOR_AQUISICAO", "VALOR_MERCADO", "VALOR_BASE_DEPRECIACAO",
                             "VIDA_UTIL", "TAXA_DEPRECIACAO", "VALOR_DEPRECIACAO_ACUMULADA", "DEPRECIADO",
                             "VALOR_TOTAL_DEPRECIACAO"}) {
        const kavro::Field &f = cds->fieldByName(QString::fromLatin1(name));
        // The field name is passed as the failure text, so a failing default says which field it
        // was.
        QVERIFY2(!f.isNull() && f.asFloat() == 0, name);
    }

    // Saved as typed, with the completions: keys, descriptions, base from the value.
    for (auto [k, v] : plainAsset().asKeyValueRange())
        cds->fieldByName(k).setValue(v);
    // Taken before the save, so stored() can find the row afterwards.
    const double id = cds->fieldByName(u"ID_BEM").asFloat();
    bool saved = false;
    KAVRO_VERIFY_SQL(saved = save());
    // On a refusal, the failure text is every message the save showed, one per line.
    QVERIFY2(saved, qPrintable(prompts->texts().join(u'\n')));
    // A plain asset saves without a single prompt, not even a question.
    QVERIFY(prompts->entries.isEmpty());
    // Brand code 101 and model code 1001 are stored as keys 1 and 1.
    QCOMPARE(stored(id, QStringLiteral("id_marca_bem")).toInt(), 1);
    QCOMPARE(stored(id, QStringLiteral("id_modelo_bem")).toInt(), 1);
    // The base was left at its default 0 and is stored as 1000, the acquisition value.
    QCOMPARE(stored(id, QStringLiteral("valor_base_depreciacao")).toDouble(), 1000.0);
    QCOMPARE(stored(id, QStringLiteral("codigo_bem")).toDouble(), nextCode);
    // After the save, the list stays on the same asset in Browse, with the brand's description
    // filled in.
    QCOMPARE(list->Main_CDS->fieldByName(u"ID_BEM").asFloat(), id);
    QCOMPARE(list->Main_CDS->state(), DataSetState::Browse);
    QCOMPARE(list->Main_CDS->fieldByName(u"DESC_MARCA").asString(), QStringLiteral("MARCA UM"));
}

void tst_AssetSaveRules::newAssetCode_data()
{
    // 0 means no asset holds the typed code. Otherwise it is the company of the asset inserted
    // with it.
    QTest::addColumn<int>("takenBy");     // company of the asset holding the typed code (0: none)
    QTest::addColumn<bool>("nextTaken"); // the sequence's next value is taken in company 1
    QTest::addColumn<QString>("message");
    QTest::newRow("free code kept") << 0 << false << QString();
    QTest::newRow("another company's code: next value") << 2 << false << QString();
    QTest::newRow("own company's code: next value") << 1 << false << QString();
    // Company 2 holds the typed code, so the save moves to the sequence's next value. That value
    // is also taken in company 1, so the save is refused with one message.
    QTest::newRow("next value taken in the company") << 2 << true
                                                     << QStringLiteral("ATENÇÃO: Código do bem já cadastrado!");
}

void tst_AssetSaveRules::newAssetCode()
{
    QFETCH(int, takenBy);
    QFETCH(bool, nextTaken);
    QFETCH(QString, message);
    // A code far from the sequence's values, so only the seeded rows can clash with it.
    const double typed = 777001;
    if (takenBy)
        assets_fixture::insertAsset(*db, {{QStringLiteral("codigo_empresa"), takenBy},
                                          {QStringLiteral("codigo_bem"), typed}});
    openList();
    ClientDataSet *cds = nullptr;
    KAVRO_VERIFY_SQL(cds = &newAsset(merged(plainAsset(), {{QStringLiteral("CODIGO_BEM"), typed}})));
    // Peeked after the insert. This is the value a taken code is replaced with.
    const double next = peekNextCode();
    // Seeded only after the row is typed, so just the save can see the clash. No company is given;
    // the row's name expects company 1.
    if (nextTaken)
        assets_fixture::insertAsset(*db, {{QStringLiteral("codigo_bem"), next}});
    const double id = cds->fieldByName(u"ID_BEM").asFloat();

    bool saved = false;
    KAVRO_VERIFY_SQL(saved = save());
    // The save shows either nothing or exactly the one message.
    QCOMPARE(prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(saved, message.isEmpty());
    if (saved) {
        // A taken code, in either company, ends as next; a free code is stored as typed.
        QCOMPARE(stored(id, QStringLiteral("codigo_bem")).toDouble(), takenBy ? next : typed);
    } else {
        // Refused: the row is still inserting and holds next. The save does not draw yet another
        // value.
        QCOMPARE(cds->state(), DataSetState::Insert);
        QCOMPARE(cds->fieldByName(u"CODIGO_BEM").asFloat(), next); // replaced once, not again
        // Nothing was stored for the asset.
        QVERIFY(stored(id, QStringLiteral("codigo_bem")).isNull());
    }
}

void tst_AssetSaveRules::existingAssetCode_data()
{
    // Empty leaves the code as it is; "own" moves it to 600 in company 1; "other" moves it to 700,
    // held in company 2.
    QTest::addColumn<QString>("change"); // "", "own", "other"
    QTest::addColumn<QString>("message");
    QTest::newRow("code untouched") << QString() << QString();
    QTest::newRow("code of the same company") << QStringLiteral("own")
                                              << QStringLiteral("ATENÇÃO: Código do bem já cadastrado!");
    QTest::newRow("code of another company") << QStringLiteral("other") << QString();
}

void tst_AssetSaveRules::existingAssetCode()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    // Two assets of company 1 sharing a code, as old data may hold: the company check would
    // refuse either of them, so an untouched code proves it is not run.
    db->adminExec(QStringLiteral("ALTER TABLE kavro_fis.bem DROP CONSTRAINT uk_bem_codigo"));
    // The edited asset is the first of the pair sharing code 500.
    const double id = assets_fixture::insertAsset(*db, {{QStringLiteral("codigo_bem"), 500}});
    assets_fixture::insertAsset(*db, {{QStringLiteral("codigo_bem"), 500}});
    // 600 is held in company 1 and makes the "own" row clash. 700 is held only by company 2.
    assets_fixture::insertAsset(*db, {{QStringLiteral("codigo_bem"), 600}});
    assets_fixture::insertAsset(*db, {{QStringLiteral("codigo_bem"), 700}, {QStringLiteral("codigo_empresa"), 2}});
    openList();
    QVariantMap values{{QStringLiteral("DESCRICAO"), QStringLiteral("NOVA DESCRICAO")},
                       {QStringLiteral("DATA_ATIVACAO"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}};
    if (change == QLatin1String("own"))
        values.insert(QStringLiteral("CODIGO_BEM"), 600);
    else if (change == QLatin1String("other"))
        values.insert(QStringLiteral("CODIGO_BEM"), 700);
    KAVRO_VERIFY_SQL(editAsset(id, values));
    bool saved = false;
    KAVRO_VERIFY_SQL(saved = save());
    QCOMPARE(prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(saved, message.isEmpty());
    // A refused save leaves the description the fixture stored, "BEM <id>".
    QCOMPARE(stored(id, QStringLiteral("descricao")).toString(),
             saved ? QStringLiteral("NOVA DESCRICAO") : QStringLiteral("BEM %1").arg(id));
    // Code 700 is stored although company 2 holds it, so the check looks only inside the asset's
    // own company.
    if (change == QLatin1String("other"))
        QCOMPARE(stored(id, QStringLiteral("codigo_bem")).toInt(), 700);
}

void tst_AssetSaveRules::writeOffDate_data()
{
    QTest::addColumn<QDateTime>("baixa");
    QTest::addColumn<bool>("saved");
    // The same day is refused too, so the write-off date must be strictly after the acquisition
    // date.
    QTest::newRow("same day as acquisition") << acquired << false;
    QTest::newRow("day before acquisition") << acquired.addDays(-1) << false;
    QTest::newRow("day after acquisition") << acquired.addDays(1) << true;
}

void tst_AssetSaveRules::writeOffDate()
{
    QFETCH(QDateTime, baixa);
    QFETCH(bool, saved);
    openList();
    ClientDataSet *cds = nullptr;
    // A write-off type is given with the date, so that only the date can be what refuses the save.
    KAVRO_VERIFY_SQL(cds = &newAsset(merged(plainAsset(), {{QStringLiteral("DATA_BAIXA"), baixa},
                                                           {QStringLiteral("ID_TIPO_BAIXA_BEM"), 1}})));
    const double id = cds->fieldByName(u"ID_BEM").asFloat();
    bool ok = false;
    KAVRO_VERIFY_SQL(ok = save());
    QCOMPARE(ok, saved);
    QCOMPARE(prompts->texts(),
             saved ? QStringList()
                   : QStringList{QStringLiteral("Por favor verifique, a Data de Baixa deve ser posterior a Data de Aquisição.")});
    // A refused save stores nothing: the null column reads back as QDateTime().
    QCOMPARE(stored(id, QStringLiteral("data_baixa")).toDateTime(), saved ? baixa : QDateTime());
}

void tst_AssetSaveRules::activationDate_data()
{
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("categoria");
    QTest::addColumn<QDateTime>("ativacao");
    QTest::addColumn<bool>("saved");
    QTest::newRow("day before acquisition") << true << 1 << acquired.addDays(-1) << false;
    // Category 1 requires an activation date. Category 3 accepts an empty one.
    QTest::newRow("empty, category needs it") << true << 1 << QDateTime() << false;
    QTest::newRow("empty, category lets it be") << true << 3 << QDateTime() << true;
    // Category 3 only excuses an empty date, so an activation on the day before is still refused.
    QTest::newRow("day before, category lets it be empty") << true << 3 << acquired.addDays(-1) << false;
    // 08:00 on the acquisition day, earlier than the noon acquisition, yet saved.
    QTest::newRow("same day, earlier hour") << true << 1 << acquired.addSecs(8 * 3600) << true;
    QTest::newRow("same day, later hour") << true << 1 << QDateTime(acquired.date(), QTime(23, 59)) << true;
    // With the panel hidden, the empty date is not checked even for category 1.
    QTest::newRow("panel hidden, empty") << false << 1 << QDateTime() << true;
}

void tst_AssetSaveRules::activationDate()
{
    QFETCH(bool, panel);
    QFETCH(int, categoria);
    QFETCH(QDateTime, ativacao);
    QFETCH(bool, saved);
    // Acquired at noon: a same-day activation earlier in the day still counts as the same day.
    const QDateTime noon(acquired.date(), QTime(12, 0));
    // Set before openList, because the record reads the configuration when it opens.
    db->adminExec(QStringLiteral("UPDATE kavro.config_kavro SET ativar_bem_aquisicao = 0"));
    openList();
    // The record shows or hides the panel by the configuration when it opens.
    list->BemDetalhe()->Panel_Ativacao->setVisible(panel);
    QCOMPARE(list->BemDetalhe()->activationPanelVisible(), panel);
    ClientDataSet *cds = nullptr;
    KAVRO_VERIFY_SQL(cds = &newAsset(merged(plainAsset(), {{QStringLiteral("ID_CATEGORIA"), categoria},
                                                           {QStringLiteral("DATA_AQUISICAO"), noon},
                                                           {QStringLiteral("DATA_ATIVACAO"), dateOrEmpty(ativacao)}})));
    const double id = cds->fieldByName(u"ID_BEM").asFloat();
    bool ok = false;
    KAVRO_VERIFY_SQL(ok = save());
    QCOMPARE(ok, saved);
    QCOMPARE(prompts->texts(),
             saved ? QStringList()
                   : QStringList{QStringLiteral("Atenção a Data da Aquisição não pode ser Maior que a Data da Ativação!")});
    // The asset row exists exactly when the save went through.
    QCOMPARE(!stored(id, QStringLiteral("id_bem")).isNull(), saved);
}

void tst_AssetSaveRules::vehicleNeedsCostObject_data()
{
    QTest::addColumn<bool>("vehicle");
    QTest::addColumn<QVariant>("objetoCusto");
    QTest::addColumn<bool>("saved");
    QTest::newRow("vehicle without cost object") << true << QVariant() << false;
    // A cost object of 0 is refused just like an empty one.
    QTest::newRow("vehicle with cost object 0") << true << QVariant(0) << false;
    QTest::newRow("vehicle with cost object") << true << QVariant(1) << true;
    // Without the vehicle option, an empty cost object is accepted.
    QTest::newRow("plain asset without cost object") << false << QVariant() << true;
}

void tst_AssetSaveRules::vehicleNeedsCostObject()
{
    QFETCH(bool, vehicle);
    QFETCH(QVariant, objetoCusto);
    QFETCH(bool, saved);
    openList();
    // The option on the record decides the rule, not a field typed into the row.
    list->BemDetalhe()->RB_Veiculo->setChecked(vehicle);
    KAVRO_VERIFY_SQL(newAsset(merged(plainAsset(), {{QStringLiteral("CODIGO_OBJETO_CUSTO"), objetoCusto}})));
    bool ok = false;
    KAVRO_VERIFY_SQL(ok = save());
    QCOMPARE(ok, saved);
    QCOMPARE(prompts->texts(),
             saved ? QStringList()
                   : QStringList{QStringLiteral("É Necessário informar o Objeto de Custo, Verifique a Aba \"Localização\"!")});
    // The refusal is shown as a warning, unlike the fleet refusals, which use the error icon.
    if (!saved)
        QCOMPARE(prompts->entries.first().icon, PromptService::Icon::Warning);
}

void tst_AssetSaveRules::ciapOriginalValue_data()
{
    QTest::addColumn<int>("parcelas");
    QTest::addColumn<double>("original");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("originalAfter"); // in the row (saved or not)
    // With 48 parcels, an original of 0 is accepted and ends as 1000, the CIAP base.
    QTest::newRow("48, original 0") << 48 << 0.0 << QString() << 1000.0;
    // With fewer than 48 parcels, the original value is required.
    QTest::newRow("24, original 0") << 24 << 0.0 << QStringLiteral("Por Favor Informe o Valor Original do CIAP!") << 0.0;
    // It must also be strictly greater than the base. The typed 1000 is not kept: the row
    // afterwards holds 0.
    QTest::newRow("24, original equal to base")
        << 24 << 1000.0
        << QStringLiteral("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de "
                          "Parcelas é menor que 48. Por Favor Verifique!")
        << 0.0;
    // An original above the base is stored as typed.
    QTest::newRow("24, original above base") << 24 << 1500.0 << QString() << 1500.0;
}

void tst_AssetSaveRules::ciapOriginalValue()
{
    QFETCH(int, parcelas);
    QFETCH(double, original);
    QFETCH(QString, message);
    QFETCH(double, originalAfter);
    openList();
    ClientDataSet *cds = nullptr;
    KAVRO_VERIFY_SQL(cds = &newAsset(merged(plainAsset(), {{QStringLiteral("NUMERO_PARCELA_CIAP"), parcelas},
                                                           {QStringLiteral("VALOR_BASE_CIAP"), 1000.0},
                                                           {QStringLiteral("VALOR_ORIGINAL_CIAP"), original}})));
    const double id = cds->fieldByName(u"ID_BEM").asFloat();
    bool saved = false;
    KAVRO_VERIFY_SQL(saved = save());
    QCOMPARE(prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(saved, message.isEmpty());
    if (saved) {
        QCOMPARE(stored(id, QStringLiteral("valor_original_ciap")).toDouble(), originalAfter);
    } else {
        QCOMPARE(cds->state(), DataSetState::Insert);
        // Refused: the row is still inserting, with the original value the table expects.
        QCOMPARE(cds->fieldByName(u"VALOR_ORIGINAL_CIAP").asFloat(), originalAfter);
    }
}

void tst_AssetSaveRules::stopCreditDate_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QDateTime>("typed");
    QTest::addColumn<QDateTime>("kept");
    // A date on the 17th is stored as the 1st of the same month.
    QTest::newRow("new, the 17th") << false << QDateTime(QDate(2024, 5, 17), QTime(0, 0))
                                   << QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    // An empty date stays empty, with no error.
    QTest::newRow("new, empty") << false << QDateTime() << QDateTime();
    // The same move to the 1st applies when an existing asset is edited.
    QTest::newRow("changed, the 17th") << true << QDateTime(QDate(2024, 6, 17), QTime(0, 0))
                                       << QDateTime(QDate(2024, 6, 1), QTime(0, 0));
}

void tst_AssetSaveRules::stopCreditDate()
{
    QFETCH(bool, existing);
    QFETCH(QDateTime, typed);
    QFETCH(QDateTime, kept);
    double id = 0;
    // Seeded with an activation date so that editing it passes the activation check.
    if (existing)
        id = assets_fixture::insertAsset(*db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    openList();
    const QVariantMap value{{QStringLiteral("DATA_INATIVACAO_CREDITO_PC"), dateOrEmpty(typed)}};
    if (existing) {
        KAVRO_VERIFY_SQL(editAsset(id, value));
    } else {
        KAVRO_VERIFY_SQL(newAsset(merged(plainAsset(), value)));
        // Read after newAsset, because the id only exists once the insert gave it one.
        id = list->Main_CDS->fieldByName(u"ID_BEM").asFloat();
    }
    bool saved = false;
    KAVRO_VERIFY_SQL(saved = save());
    // Every row must save; on failure, the messages are shown.
    QVERIFY2(saved, qPrintable(prompts->texts().join(u'\n')));
    QCOMPARE(stored(id, QStringLiteral("data_inativacao_credito_pc")).toDateTime(), kept);
}

void tst_AssetSaveRules::unknownBrand()
{
    openList();
    ClientDataSet *cds = nullptr;
    // There is no brand with code 999.
    KAVRO_VERIFY_SQL(cds = &newAsset(merged(plainAsset(), {{QStringLiteral("CODIGO_MARCA_BEM"), 999}})));
    bool saved = true;
    KAVRO_VERIFY_SQL(saved = save());
    QVERIFY(!saved);
    // An unknown brand is reported as a missing model.
    QCOMPARE(prompts->texts(), QStringList{QStringLiteral("Por favor informe o Modelo do Bem.")});
    QCOMPARE(cds->state(), DataSetState::Insert);
    // Neither key is filled, while the typed code 999 stays in the row for the user to correct.
    QVERIFY(cds->fieldByName(u"ID_MARCA_BEM").isNull());
    QVERIFY(cds->fieldByName(u"ID_MODELO_BEM").isNull());
    QCOMPARE(cds->fieldByName(u"CODIGO_MARCA_BEM").asInteger(), 999);
}

void tst_AssetSaveRules::depreciationFigures_data()
{
    // Entries: (revaluation 0 = own base, value, from a depreciation run). Asset: base 1000,
    // life 10 years. Revaluation 1 is older than 2; 2 has a depreciable value of 500.
    QTest::addColumn<QString>("entries"); // "reav:value:run;..."
    QTest::addColumn<int>("considera");   // the company adds the accumulated transfer value
    QTest::addColumn<double>("base");
    QTest::addColumn<int>("depreciado");
    QTest::addColumn<double>("tempo");
    QTest::addColumn<double>("residual");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("calculou");
    // With no entries, every figure is 0 and no date is found.
    QTest::newRow("no entries") << QString() << 0 << 1000.0 << 0 << 0.0 << 0.0 << 0.0 << 0;
    // 10 - 10 × 5.5 / 1000 = 9.945: a half, rounded away from zero.
    QTest::newRow("own entries, half rounds up") << QStringLiteral("0:2.75:1;0:2.75:0") << 0 << 1000.0 << 0 << 9.95
                                                 << 994.5 << 5.5 << 1;
    // 10 - 10 × (300 + 50) / (1000 + 500) = 7.666…; the older revaluation's 40 does not count.
    QTest::newRow("with revaluations") << QStringLiteral("0:100:1;0:100:1;0:100:1;1:40:1;2:50:1") << 0 << 1000.0 << 0
                                       << 7.67 << 700.0 << 300.0 << 5;
    // With the transfer value (200) in the base: 10 - 10 × 100 / 1200 = 9.1666…
    QTest::newRow("accumulated transfer value") << QStringLiteral("0:100:1") << 1 << 1000.0 << 0 << 9.17 << 1100.0
                                                << 100.0 << 1;
    // And in the revaluation's base (500 + 80): 10 - 10 × 350 / 1780 = 8.0337…
    QTest::newRow("accumulated, with revaluations") << QStringLiteral("0:100:1;0:100:1;0:100:1;1:40:1;2:50:1") << 1
                                                    << 1000.0 << 0 << 8.03 << 900.0 << 300.0 << 5;
    // The residual life is 10 − 10 × 1000 / 1000 = 0 and the residual value is 1000 − 1000 = 0.
    QTest::newRow("fully depreciated") << QStringLiteral("0:1000:1") << 0 << 1000.0 << 1 << 0.0 << 0.0 << 1000.0 << 1;
    // No base to spread: residual life 0 instead of a division by zero.
    QTest::newRow("zero base") << QStringLiteral("0:10:0") << 0 << 0.0 << 0 << 0.0 << -10.0 << 10.0 << 0;
}

void tst_AssetSaveRules::depreciationFigures()
{
    QFETCH(QString, entries);
    QFETCH(int, considera);
    QFETCH(double, base);
    QFETCH(int, depreciado);
    QFETCH(double, tempo);
    QFETCH(double, residual);
    QFETCH(double, total);
    QFETCH(int, calculou);
    // The transfer value 200 is seeded only in the rows where the company parameter adds it.
    const double id = assets_fixture::insertAsset(
        *db, {{QStringLiteral("valor_base_depreciacao"), base}, {QStringLiteral("vida_util"), 10},
              {QStringLiteral("valor_depreciacao_acumulada"), considera ? 200 : 0},
              {QStringLiteral("taxa_depreciacao"), 10}, {QStringLiteral("depreciado"), depreciado}});
    KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral("UPDATE kavro_fis.parametro_patrimonio"
                                                  " SET considera_depreciacao_acum = :c"),
                                   {{QStringLiteral("c"), considera}}));
    // Run 1, which every entry marked with run 1 points to.
    KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral(
        "INSERT INTO kavro_fis.historico_depreciacao (id_historico_depreciacao, mes_referencia) VALUES (1, '2024-01-01')")));
    // Revaluation 1 (300, transfer 0) is older than revaluation 2 (500, transfer 80). Only
    // revaluation 2's value and transfer reach the residual life.
    if (entries.contains(QLatin1String("2:")))
        KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral(
        "INSERT INTO kavro_fis.bem_reavaliacao (id_bem_reavaliacao, id_bem, data_reavaliacao,"
        " valor_depreciacao_reavaliacao, valor_depreciacao_acumulada) VALUES"
        " (1, :id, '2024-02-01', 300, 0), (2, :id, '2024-03-01', 500, 80)"), {{QStringLiteral("id"), id}}));
    QDateTime latest;
    int month = 0;
    // Each entry falls one month after the previous one, from 2024-01-01. latest ends as the date
    // of the last entry, which DATA_ACUMULADA must equal. With no entries it stays invalid and the
    // field stays null.
    for (const QString &entry : entries.split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = entry.split(u':');
        latest = QDateTime(QDate(2024, 1, 1).addMonths(month++), QTime(0, 0));
        KAVRO_VERIFY_SQL(db->adminExec(
            QStringLiteral("INSERT INTO kavro_fis.conta_corrente_depreciacao (id_conta_corrente_depreciacao, id_bem,"
                           " id_bem_reavaliacao, data_referencia, valor, id_historico_depreciacao)"
                           " VALUES (:n, :id, NULLIF(:reav, 0), :data, :valor, NULLIF(:run, 0))"),
            {{QStringLiteral("n"), month}, {QStringLiteral("id"), id}, {QStringLiteral("reav"), p[0].toInt()},
             {QStringLiteral("data"), latest}, {QStringLiteral("valor"), p[1].toDouble()},
             {QStringLiteral("run"), p[2].toInt()}}));
    }
    openList();
    ClientDataSet *cds = nullptr;
    // No value is typed: the figures are read from the row just put in edit, without any save.
    KAVRO_VERIFY_SQL(cds = &editAsset(id, {}));
    QCOMPARE(cds->fieldByName(u"TEMPO_RESIDUAL").asFloat(), tempo);
    QCOMPARE(cds->fieldByName(u"VALOR_RESIDUAL").asFloat(), residual);
    QCOMPARE(cds->fieldByName(u"VALOR_TOTAL_DEPRECIACAO").asFloat(), total);
    QCOMPARE(cds->fieldByName(u"CALCULOU_DEPRECIACAO").asInteger(), calculou);
    QCOMPARE(cds->fieldByName(u"DATA_ACUMULADA").asDateTime(), latest);
    QVERIFY(cds->fieldByName(u"DATA_ACUMULADA").isNull() == entries.isEmpty());
}

void tst_AssetSaveRules::writeOffBlockedByFleet_data()
{
    QTest::addColumn<QStringList>("fleet");
    QTest::addColumn<QString>("message");
    // An order without a closing date blocks the write-off, with this exact message.
    QTest::newRow("open service order")
        << QStringList{QStringLiteral("INSERT INTO kavro_fro.ordem_servico (sequencial_ordem_servico,"
                                      " codigo_equipamento, data_abertura) VALUES (1, 900, '2024-04-01')")}
        << QStringLiteral("Não foi possível realizar a baixa tendo em vista que existem Ordens de Serviço em aberto "
                          "para o Bem.");
    // A closed order does not block it.
    QTest::newRow("closed service order")
        << QStringList{QStringLiteral("INSERT INTO kavro_fro.ordem_servico (sequencial_ordem_servico,"
                                      " codigo_equipamento, data_abertura, data_encerramento)"
                                      " VALUES (1, 900, '2024-04-01', '2024-04-02')")}
        << QString();
    // Tyre 31 sits on axle 2, 32 on axle 1, 33 is a spare (axle 0), 34 is scrapped.
    QTest::newRow("active tyres")
        << QStringList{QStringLiteral("INSERT INTO kavro_fro.tipo_pneu VALUES (1, 'RADIAL')"),
                       QStringLiteral("INSERT INTO kavro_fro.localizacao_pneu VALUES (1, 'NO VEICULO')"),
                       QStringLiteral("INSERT INTO kavro_fro.pneu (codigo_pneu, codigo_tipo_pneu, codigo_localizacao,"
                                      " data_sucateamento) VALUES (31, 1, 1, NULL), (32, 1, 1, NULL),"
                                      " (33, 1, 1, NULL), (34, 1, 1, '2024-01-01')"),
                       QStringLiteral("INSERT INTO kavro_fro.pneu_equipamento (codigo_pneu, codigo_equipamento,"
                                      " codigo_posicao) SELECT p.c, 900, (SELECT codigo_posicao FROM"
                                      " kavro_fro.posicao WHERE sigla_posicao = p.s)"
                                      "   FROM (VALUES (31, '2E'), (32, '1E'), (33, '0ET1'), (34, '1D')) p (c, s)")}
        << QStringLiteral(" Não foi possível baixar o Bem porque ele possui Pneus ativos(Códigos: 33,32,31) Por "
                          "favor, realize a baixa dos pneus primeiro!");
}

void tst_AssetSaveRules::writeOffBlockedByFleet()
{
    QFETCH(QStringList, fleet);
    QFETCH(QString, message);
    // Activated in January, so the June write-off passes the date checks and only the fleet data
    // decides.
    const double id = assets_fixture::insertAsset(*db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    // Equipment 900 ties the asset to the service orders and tyres of each row.
    KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral("INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem)"
                                                  " VALUES (900, :id)"),
                                   {{QStringLiteral("id"), id}}));
    for (const QString &sql : fleet)
        KAVRO_VERIFY_SQL(db->adminExec(sql));
    openList();
    KAVRO_VERIFY_SQL(editAsset(id, {{QStringLiteral("DATA_BAIXA"), QDateTime(QDate(2024, 6, 1), QTime(0, 0))},
                                    {QStringLiteral("ID_TIPO_BAIXA_BEM"), 1}}));
    bool saved = false;
    KAVRO_VERIFY_SQL(saved = save());
    QCOMPARE(prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(saved, message.isEmpty());
    QCOMPARE(stored(id, QStringLiteral("data_baixa")).isNull(), !saved);
    // A fleet refusal is shown with the error icon.
    if (!saved)
        QCOMPARE(prompts->entries.first().icon, PromptService::Icon::Error);
}

void tst_AssetSaveRules::aggregatedWriteOffAskedOnce()
{
    const QDateTime ativo(QDate(2024, 1, 10), QTime(0, 0));
    const double id = assets_fixture::insertAsset(*db, {{QStringLiteral("data_ativacao"), ativo}});
    const double agregado = assets_fixture::insertAsset(*db, {{QStringLiteral("data_ativacao"), ativo}});
    // Links agregado to id, so writing off id leads to the question about aggregated assets.
    KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem,"
                                                  " id_agregado) VALUES (1, :id, :ag)"),
                                   {{QStringLiteral("id"), id}, {QStringLiteral("ag"), agregado}}));
    openList();
    // The time 14:30 checks that the aggregated asset receives the full date and time.
    const QDateTime baixa(QDate(2024, 6, 1), QTime(14, 30));
    KAVRO_VERIFY_SQL(editAsset(id, {{QStringLiteral("DATA_BAIXA"), baixa},
                                    {QStringLiteral("ID_TIPO_BAIXA_BEM"), 1},
                                    {QStringLiteral("OBSERVACAO_BAIXA"), QStringLiteral("VENDIDO")}}));
    // One Yes for the single question.
    prompts->answers = {PromptService::Answer::Yes};
    bool saved = false;
    KAVRO_VERIFY_SQL(saved = save());
    QVERIFY(saved);
    QCOMPARE(prompts->texts(), QStringList{QStringLiteral("Deseja efetuar a baixa dos bens agregados? ")});
    // The message was a question, not a plain notice.
    QVERIFY(prompts->entries.first().isQuestion);
    // The aggregated asset gets the same date and observation.
    QCOMPARE(stored(agregado, QStringLiteral("data_baixa")).toDateTime(), baixa);
    QCOMPARE(stored(agregado, QStringLiteral("observacao_baixa")).toString(), QStringLiteral("VENDIDO"));
    QCOMPARE(stored(id, QStringLiteral("data_baixa")).toDateTime(), baixa);

    // Saved again later: the write-off date is already stored, nothing is asked.
    prompts->clear();
    KAVRO_VERIFY_SQL(editAsset(id, {{QStringLiteral("OBSERVACAO_BAIXA"), QStringLiteral("VENDIDO A PRAZO")}}));
    KAVRO_VERIFY_SQL(saved = save());
    QVERIFY(saved);
    QVERIFY(prompts->entries.isEmpty());
    QCOMPARE(stored(id, QStringLiteral("observacao_baixa")).toString(), QStringLiteral("VENDIDO A PRAZO"));
}

void tst_AssetSaveRules::refusedSaveKeepsTypedValues_data()
{
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QString>("message");
    // In the fixture, supplier 2 and "MARIA INATIVA" are inactive, whereas supplier 1 and "JOSE
    // ATIVO" are active.
    QTest::newRow("inactive supplier")
        << QVariantMap{{QStringLiteral("CODIGO_FORNECEDOR"), 2}}
        << QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    QTest::newRow("inactive responsible")
        << QVariantMap{{QStringLiteral("RESPONSAVEL"), QStringLiteral("MARIA INATIVA")}}
        << QStringLiteral("Atenção! Esse Responsável encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    QTest::newRow("no description") << QVariantMap{{QStringLiteral("DESCRICAO"), QVariant()}}
                                    << QStringLiteral("Por favor informe a Descrição.");
}

void tst_AssetSaveRules::refusedSaveKeepsTypedValues()
{
    QFETCH(QVariantMap, typed);
    QFETCH(QString, message);
    openList();
    // typed is merged last, so a row's value replaces the active one: supplier 1 becomes 2, for
    // example.
    const QVariantMap values = merged(merged(plainAsset(), {{QStringLiteral("NUMERO_SERIE"), QStringLiteral("SN-1")},
                                                            {QStringLiteral("CODIGO_OBJETO_CUSTO"), 1},
                                                            {QStringLiteral("ID_LOCAL"), 1},
                                                            {QStringLiteral("RESPONSAVEL"), QStringLiteral("JOSE ATIVO")},
                                                            {QStringLiteral("CODIGO_FORNECEDOR"), 1},
                                                            {QStringLiteral("VALOR_MERCADO"), 1200.5}}),
                                      typed);
    ClientDataSet *cds = nullptr;
    KAVRO_VERIFY_SQL(cds = &newAsset(values));
    bool saved = true;
    KAVRO_VERIFY_SQL(saved = save());
    QVERIFY(!saved);
    QCOMPARE(prompts->texts(), QStringList{message});
    QCOMPARE(cds->state(), DataSetState::Insert);
    // Each typed value, including the null description, is still in the row after the refusal.
    for (auto [k, v] : values.asKeyValueRange())
        QVERIFY2(holds(cds->fieldByName(k), v), qPrintable(k));
    // Completions made before the refusal stay too.
    QCOMPARE(cds->fieldByName(u"ID_MARCA_BEM").asInteger(), 1);
    QCOMPARE(cds->fieldByName(u"DESC_MODELO").asString(), QStringLiteral("MODELO UM"));
    // Category, place and base completions are checked only in the rows refused for an inactive
    // entity.
    if (message != QStringLiteral("Por favor informe a Descrição.")) {
        QCOMPARE(cds->fieldByName(u"DESC_CATEGORIA").asString(), QStringLiteral("MOVEIS"));
        QCOMPARE(cds->fieldByName(u"DESC_LOCAL").asString(), QStringLiteral("SALA 1"));
        QCOMPARE(cds->fieldByName(u"VALOR_BASE_DEPRECIACAO").asFloat(), 1000.0);
    }
}

void tst_AssetSaveRules::refusedApplyKeepsRow()
{
    // The database refuses the row: nothing is refreshed away, the row stays in edit with
    // what was typed, and saving again once the cause is gone writes it.
    KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral(
        "CREATE FUNCTION kavro_fis.tst_recusa() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN IF NEW.numero_serie = 'RECUSAR' THEN RAISE EXCEPTION 'Recusado pelo teste'; END IF; RETURN NEW; END $$")));
    // The trigger refuses any insert or update whose serial number is RECUSAR, so only the
    // database refuses the row, after every save rule has passed.
    KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral(
        "CREATE TRIGGER tst_recusa BEFORE INSERT OR UPDATE ON kavro_fis.bem FOR EACH ROW"
        " EXECUTE FUNCTION kavro_fis.tst_recusa()")));
    openList();
    const QVariantMap values = merged(plainAsset(), {{QStringLiteral("NUMERO_SERIE"), QStringLiteral("RECUSAR")}});
    ClientDataSet *cds = nullptr;
    KAVRO_VERIFY_SQL(cds = &newAsset(values));
    const double id = cds->fieldByName(u"ID_BEM").asFloat();
    QString shown;
    // Handles the reconcile dialog the failed apply opens. It records the dialog's title and
    // presses OK.
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *dialog) {
        auto *form = static_cast<TReconcileErrorForm *>(dialog);
        shown = form->windowTitle();
        QTest::mouseClick(form->OKBtn, Qt::LeftButton); // "Ignorar": keep the change
    });
    bool saved = true;
    KAVRO_VERIFY_SQL(saved = save());
    QVERIFY(!saved);
    // A non-empty title proves the dialog was shown.
    QVERIFY(!shown.isEmpty());
    // Nothing reached the table, yet the row keeps its id, its edit state and every typed value.
    QVERIFY(stored(id, QStringLiteral("id_bem")).isNull());
    QVERIFY(cds->isEditing());
    QCOMPARE(cds->fieldByName(u"ID_BEM").asFloat(), id);
    for (auto [k, v] : values.asKeyValueRange())
        QVERIFY2(holds(cds->fieldByName(k), v), qPrintable(k));

    // The user corrects the cause and saves again.
    cds->fieldByName(u"NUMERO_SERIE").setValue(QStringLiteral("SN-2"));
    // Once the cause is gone, the same row saves under the same id.
    KAVRO_VERIFY_SQL(saved = save());
    QVERIFY(saved);
    QCOMPARE(stored(id, QStringLiteral("numero_serie")).toString(), QStringLiteral("SN-2"));
    QCOMPARE(stored(id, QStringLiteral("descricao")).toString(), QStringLiteral("MESA DE REUNIAO"));
    // No pending changes remain after the successful save.
    QVERIFY(!cds->hasChanges());
    QCOMPARE(cds->fieldByName(u"ID_BEM").asFloat(), id);
}

void tst_AssetSaveRules::lostConnectionKeepsRow()
{
    // The session dies between the post and the apply (while the aggregated write-off
    // question is open): the row stays, the error reaches the user, the next save works.
    const QDateTime ativo(QDate(2024, 1, 10), QTime(0, 0));
    const double id = assets_fixture::insertAsset(*db, {{QStringLiteral("data_ativacao"), ativo}});
    const double agregado = assets_fixture::insertAsset(*db, {{QStringLiteral("data_ativacao"), ativo}});
    KAVRO_VERIFY_SQL(db->adminExec(QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem,"
                                                  " id_agregado) VALUES (1, :id, :ag)"),
                                   {{QStringLiteral("id"), id}, {QStringLiteral("ag"), agregado}}));
    openList();
    const QDateTime baixa(QDate(2024, 6, 1), QTime(0, 0));
    ClientDataSet *cds = nullptr;
    KAVRO_VERIFY_SQL(cds = &editAsset(id, {{QStringLiteral("DATA_BAIXA"), baixa}, {QStringLiteral("ID_TIPO_BAIXA_BEM"), 1}}));
    // Two No answers, one per save. The question is asked again when the second save runs.
    prompts->answers = {PromptService::Answer::No, PromptService::Answer::No};
    bool terminated = false;
    // terminated stops the hook after its first run, so the second save asks the question without
    // cutting the connection again.
    prompts->onQuestion = [&] {
        if (terminated)
            return;
        terminated = true;
        // Every other client session on this database. The admin connection runs the query, so
        // pg_backend_pid() leaves it alive.
        const QString others = QStringLiteral(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"
            " AND backend_type = 'client backend'");
        db->adminExec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM (%1) s").arg(others));
        // Termination is asynchronous, so QTRY_VERIFY polls until the sessions are gone.
        QTRY_VERIFY(db->adminExec(others).rowCount() == 0);
    };
    bool lost = false;
    try {
        // post() is called directly, because save() would let a DatabaseError escape. An Abort is
        // tolerated, and only connectionLost() decides lost.
        list->Main_CDS->post();
    } catch (const kavro::DatabaseError &e) {
        lost = e.connectionLost();
    } catch (const kavro::Abort &) {
    }
    QVERIFY(terminated);
    QVERIFY(lost);
    // Nothing was written. The row is still in edit, with its id and the typed date.
    QVERIFY(stored(id, QStringLiteral("data_baixa")).isNull());
    QVERIFY(cds->isEditing());
    QCOMPARE(cds->fieldByName(u"ID_BEM").asFloat(), id);
    QCOMPARE(cds->fieldByName(u"DATA_BAIXA").asDateTime(), baixa);

    bool saved = false;
    // The second save goes through normally and stores both the date and the write-off type.
    KAVRO_VERIFY_SQL(saved = save());
    QVERIFY(saved);
    QCOMPARE(stored(id, QStringLiteral("data_baixa")).toDateTime(), baixa);
    QCOMPARE(stored(id, QStringLiteral("id_tipo_baixa_bem")).toInt(), 1);
}

// QTEST_MAIN supplies main(), which runs every private slot with init and cleanup around each.
QTEST_MAIN(tst_AssetSaveRules)
#include "tst_AssetSaveRules.moc"
