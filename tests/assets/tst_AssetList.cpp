// The asset register list: check boxes and order, visibility profiles, company choice,
// the delete's question and its refusals, exit-note text, the manual write-off and its
// cancellation, refresh keeping the position, the filter panel and the record screen
// shown for "Novo" and "Altera".
#include "AssetsFixture.h"

#include "assets/U_Bem.h"
#include "assets/U_BemDetalhe.h"
#include "framework/UReconcilie.h"
#include "components/kxFiltro.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "module/Module.h"
#include "ui/DBGrid.h"
#include "ui/GridPrinter.h"
#include "ui/DBLookupComboBox.h"

#include <QCheckBox>
#include <QSettings>
#include <QHeaderView>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QProgressDialog>
#include <QToolButton>

using namespace kavro;
using namespace assets_fixture;
using Answer = PromptService::Answer;

// Lets Answer and a list of Answers be columns of the QTest data tables below.
Q_DECLARE_METATYPE(kavro::PromptService::Answer)
Q_DECLARE_METATYPE(QList<kavro::PromptService::Answer>)

namespace {

// One fixed write-off date for every row built by writtenOff.
const QDateTime kBaixa(QDate(2024, 6, 1), QTime(0, 0));

// Columns that make an asset written off: date, write-off type and user. Entries in `more` replace
// these or add to them, because QMap::insert overwrites shared keys.
QVariantMap writtenOff(const QVariantMap &more = {})
{
    QVariantMap row{{QStringLiteral("data_baixa"), kBaixa},
                    {QStringLiteral("id_tipo_baixa_bem"), 1},
                    {QStringLiteral("usuario_baixa"), QStringLiteral("alguem")}};
    row.insert(more);
    return row;
}

void click(QWidget *w)
{
    // Clicks 6 px from the left edge at half height instead of the widget's centre.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

// Records what a progress window said when it came up and may press its "Cancelar".
class ProgressWatcher : public QObject
{
public:
    // When set, the first show of the progress window presses its cancel.
    bool cancel = false;
    // The label text of each progress window, taken when it is shown.
    QStringList shown;

protected:
    // Only a Show event of the object named "ProgressoBens" counts. Returning false lets every
    // event go on to its target.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("ProgressoBens")) {
            // The object name alone decides that this object is the progress dialog.
            auto *dialog = static_cast<QProgressDialog *>(o);
            shown << dialog->labelText();
            if (cancel)
                dialog->cancel();
        }
        return false;
    }
};

} // namespace

class tst_AssetList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void checkBoxesAndOrder_data();
    void checkBoxesAndOrder();
    void uncheckingAtivosGoesToFirstRow();
    void visibility_data();
    void visibility();
    void noVisibilityWarns();
    void company_data();
    void company();
    void choosingAnotherCompanyReReads();
    void gridFitsTheWindowAndKeepsWidths();
    void printoutSaysWhatWhenAndWho();
    void deleteAsset_data();
    void deleteAsset();
    void writeOffColumns_data();
    void writeOffColumns();
    void listedOncePerExitNoteItem();
    void cancelWriteOff_data();
    void cancelWriteOff();
    void refresh_data();
    void refresh();
    void cancelWriteOffOfVanishedAsset();
    void saveShowsWhatFullReadShows_data();
    void saveShowsWhatFullReadShows();
    void saveOnSchemaWithoutChangeRecord();
    void clearFilter();
    void recordShownModally_data();
    void recordShownModally();
    void longReadShowsProgress_data();
    void longReadShowsProgress();
    void newAssetWithoutSequence();

private:
    // Builds a new list window, shows it and waits until it reports itself loaded.
    void openList();
    // The ID_BEM of every row in the list's order, or an empty list when the data set is closed.
    QList<double> ids() const;
    // Every value of every row, in the list's order.
    QList<QVariantList> allRows() const;
    // ID_BEM of the list's current row.
    double currentId() const { return m_list->Main_CDS->value(u"ID_BEM").toDouble(); }
    // Moves the list to the asset's row and reports whether it was found.
    bool locate(double id) { return m_list->Main_CDS->locate(QStringLiteral("ID_BEM"), id); }
    // Clicks a box only when its state differs, then checks that both boxes ended up as asked.
    void setBoxes(bool ativos, bool baixados);
    // Counts every full read of the list from now on.
    void countFullReads(int &count);
    // Changes the current asset's description and posts it as "Grava" does; empty when
    // saved, else the messages of the rule that refused it.
    QString saveDescription(const QString &text);
    // Asks isVisibleTo the list window, so the answer depends on the button alone and not on the
    // window's own show state.
    bool cancelVisible() const
    {
        QCoreApplication::processEvents(); // the tool bar lays its buttons out
        return m_list->b_CancelarBaixa->isVisibleTo(m_list.get());
    }
    // First column of the first row of an admin query.
    QVariant dbValue(const QString &sql) { return m_db->adminExec(sql).value(0, 0); }
    void exec(const QString &sql) { m_db->adminExec(sql); }
    // An exit note of `value` on an order category; returns its sequence.
    int exitNote(int number, double value, int controle, const QString &operacao, const QString &situacao = {});
    // Links the asset to the note through a service item with its own fresh sequence.
    void exitNoteItem(int note, double idBem);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
    std::unique_ptr<TF_Bem> m_list;
    // Source of every key made by exitNote and exitNoteItem, so keys do not collide.
    int m_seq = 0;
};

void tst_AssetList::init()
{
    KAVRO_OPEN_ASSET_DATABASE(m_db);
    // Prompts go to this recorder, which answers from its queue and records each text for the
    // tests to compare.
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_AssetList::cleanup()
{
    // Pending modal dialogs are closed first so that destroying the list does not wait on them.
    // The list then goes before the prompt recorder and before the module disconnects.
    cancelPendingModals();
    m_list.reset();
    m_prompt.reset();
    disconnectModule();
    m_db.reset();
}

void tst_AssetList::openList()
{
    m_list = std::make_unique<TF_Bem>();
    QVERIFY(showActive(*m_list));
    // The rows arrive after the window is shown, so the test waits for isLoaded before reading
    // them.
    QVERIFY(QTest::qWaitFor([&] { return m_list->isLoaded(); }));
}

void tst_AssetList::countFullReads(int &count)
{
    // The existing afterOpen handler is copied and called from the wrapper, so the list's own
    // reaction to a read still runs after the count goes up.
    DataSetEvent afterOpen = m_list->Main_CDS->events.afterOpen;
    m_list->Main_CDS->events.afterOpen = [&count, afterOpen](DataSet &ds) {
        ++count;
        afterOpen(ds);
    };
}

// Edits and posts the current row the way the list's save does. An Abort raised by a save rule is
// caught, and the recorded prompt texts are joined with '|' so the caller can print them.
QString tst_AssetList::saveDescription(const QString &text)
{
    m_list->Main_CDS->edit();
    m_list->Main_CDS->fieldByName(u"DESCRICAO").setValue(text);
    try {
        m_list->Main_CDS->post();
    } catch (const Abort &) {
        return m_prompt->texts().join(u'|');
    }
    return {};
}

QList<double> tst_AssetList::ids() const
{
    QList<double> out;
    ClientDataSet &rows = *m_list->Main_CDS;
    if (!rows.isActive())
        return out;
    // The field index is looked up once and then each row is read by index.
    const int f = rows.fieldByName(u"ID_BEM").index();
    for (int i = 0; i < rows.recordCount(); ++i)
        out << rows.valueAt(i, f).toDouble();
    return out;
}

// Compares whole rows, so a save that updates the list must match a full read in every column.
QList<QVariantList> tst_AssetList::allRows() const
{
    QList<QVariantList> out;
    ClientDataSet &rows = *m_list->Main_CDS;
    for (int i = 0; i < rows.recordCount(); ++i) {
        QVariantList row;
        for (int f = 0; f < rows.fieldCount(); ++f)
            row << rows.valueAt(i, f);
        out << row;
    }
    return out;
}

void tst_AssetList::setBoxes(bool ativos, bool baixados)
{
    if (m_list->CheckBox1->isChecked() != ativos)
        click(m_list->CheckBox1);
    if (m_list->CheckBox2->isChecked() != baixados)
        click(m_list->CheckBox2);
    QCOMPARE(m_list->CheckBox1->isChecked(), ativos);
    QCOMPARE(m_list->CheckBox2->isChecked(), baixados);
}

int tst_AssetList::exitNote(int number, double value, int controle, const QString &operacao, const QString &situacao)
{
    // The returned sequence is the value that exitNoteItem needs as `note`.
    const int seq = ++m_seq;
    m_db->adminExec(QStringLiteral("INSERT INTO kavro_ven.categoria_pedido (sequencial_categoria_pedido, descricao,"
                                   " controle_patrimonial, operacao_controle_patrimonial) VALUES (:s, 'CAT', :c, :o)"),
                    {{QStringLiteral("s"), seq}, {QStringLiteral("c"), controle}, {QStringLiteral("o"), operacao}});
    m_db->adminExec(QStringLiteral("INSERT INTO kavro_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                   " valor_total, situacao, sequencial_categoria_pedido) VALUES (:s, 1, :n, :v, :sit, :s)"),
                    {{QStringLiteral("s"), seq},
                     {QStringLiteral("n"), number},
                     {QStringLiteral("v"), value},
                     {QStringLiteral("sit"), situacao}});
    return seq;
}

void tst_AssetList::exitNoteItem(int note, double idBem)
{
    m_db->adminExec(QStringLiteral("INSERT INTO kavro_mat.item_nota_servico (sequencial_item_nota_servico,"
                                   " sequencial_nota_saida, id_bem) VALUES (:i, :n, :b)"),
                    {{QStringLiteral("i"), ++m_seq}, {QStringLiteral("n"), note}, {QStringLiteral("b"), idBem}});
}

// Assets: A1 and A3 active, B2 written off, all of company 1 (in ID_BEM order A1 < B2 < A3),
// and one active asset of company 2 that never shows.
void tst_AssetList::checkBoxesAndOrder_data()
{
    QTest::addColumn<bool>("ativos");
    QTest::addColumn<bool>("baixados");
    // Expected rows in ID_BEM order: "active" gives A1 and A3 (indexes 0 and 2).
    QTest::addColumn<QList<int>>("expected"); // indexes into {A1, B2, A3}
    QTest::newRow("none") << false << false << QList<int>{};
    QTest::newRow("active") << true << false << QList<int>{0, 2};
    QTest::newRow("written off") << false << true << QList<int>{1};
    QTest::newRow("both, by ID_BEM") << true << true << QList<int>{0, 1, 2};
}

void tst_AssetList::checkBoxesAndOrder()
{
    QFETCH(bool, ativos);
    QFETCH(bool, baixados);
    QFETCH(QList<int>, expected);
    // The fourth asset belongs to company 2. It never shows because the list reads one company's
    // assets at a time.
    const QList<double> assets{insertAsset(*m_db), insertAsset(*m_db, writtenOff()), insertAsset(*m_db)};
    insertAsset(*m_db, {{QStringLiteral("codigo_empresa"), 2}});
    openList();
    // At start: "Ativos" checked, "Baixados" not.
    QCOMPARE(ids(), (QList<double>{assets[0], assets[2]}));
    setBoxes(ativos, baixados);
    QList<double> want;
    for (int i : expected)
        want << assets[i];
    QCOMPARE(ids(), want);

    // Blue for active rows, red for written-off ones; the footer counts the rows.
    DBGrid *grid = m_list->cxGrid1;
    // SITUACAO "ATIVOS" rows are blue and the others red, with index 1 (B2) the only written-off
    // one.
    for (int row = 0; row < want.size(); ++row) {
        const bool active = m_list->Main_CDS->valueAt(row, m_list->Main_CDS->fieldByName(u"SITUACAO").index())
                            == QLatin1String("ATIVOS");
        QCOMPARE(active, want[row] != assets[1]);
        const QColor text = grid->model()->data(grid->model()->index(row, 0), Qt::ForegroundRole).value<QColor>();
        QCOMPARE(text, active ? QColor(Qt::blue) : QColor(Qt::red));
    }
    // The total is shown under the DATA_ATIVACAO column, so that column's index is found first.
    int footerColumn = -1;
    for (size_t c = 0; c < grid->columns().size(); ++c) {
        if (grid->columns()[c].fieldName == QLatin1String("DATA_ATIVACAO"))
            footerColumn = int(c);
    }
    // For "both" the footer reads "Total: 3".
    QCOMPARE(grid->footerText(footerColumn), QStringLiteral("Total: %1").arg(want.size()));
}

void tst_AssetList::uncheckingAtivosGoesToFirstRow()
{
    insertAsset(*m_db);
    const double b = insertAsset(*m_db, writtenOff());
    const double b2 = insertAsset(*m_db, writtenOff());
    const double a = insertAsset(*m_db);
    openList();
    setBoxes(true, true);
    // The cursor is on the last active asset before "Ativos" is unchecked.
    QVERIFY(locate(a));
    click(m_list->CheckBox1);
    // The current row is gone from the list, so the cursor lands on row 0, the first written-off
    // asset.
    QCOMPARE(ids(), (QList<double>{b, b2}));
    QCOMPARE(currentId(), b);
    QCOMPARE(m_list->Main_CDS->currentRow(), 0);
}

// Each flag is passed to setVisibility for the user. Asset 1 gets a fleet vehicle row and asset 2
// a maintenance equipment row, so each asset falls under one profile.
void tst_AssetList::visibility_data()
{
    QTest::addColumn<int>("plain");
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<int>("equipment");
    QTest::addColumn<QList<int>>("expected"); // indexes into {plain, vehicle, equipment}
    QTest::newRow("only vehicles") << 0 << 1 << 0 << QList<int>{1};
    QTest::newRow("only plain") << 1 << 0 << 0 << QList<int>{0};
    QTest::newRow("only equipment") << 0 << 0 << 1 << QList<int>{2};
    QTest::newRow("everything") << 1 << 1 << 1 << QList<int>{0, 1, 2};
}

void tst_AssetList::visibility()
{
    QFETCH(int, plain);
    QFETCH(int, vehicles);
    QFETCH(int, equipment);
    QFETCH(QList<int>, expected);
    const QList<double> assets{insertAsset(*m_db), insertAsset(*m_db), insertAsset(*m_db)};
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem)"
                                                    " VALUES (1, :b)"),
                                     {{QStringLiteral("b"), assets[1]}}));
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("INSERT INTO kavro_man.objeto_industria (sequencial_objeto_industria,"
                                                    " id_bem) VALUES (1, :b)"),
                                     {{QStringLiteral("b"), assets[2]}}));
    setVisibility(*m_db, plain, vehicles, equipment);
    openList();
    QList<double> want;
    for (int i : expected)
        want << assets[i];
    QCOMPARE(ids(), want);
    // As long as any profile is allowed, opening the list raises no prompt.
    QVERIFY(m_prompt->entries.isEmpty());
    const ClientDataSet &rows = *m_list->Main_CDS;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const double id = rows.valueAt(row, rows.fieldByName(u"ID_BEM").index()).toDouble();
        // VEICULO is 1 only for the asset with a vehicle row, and EQUIPAMENTO only for the asset
        // with an equipment row.
        QCOMPARE(rows.valueAt(row, rows.fieldByName(u"VEICULO").index()).toInt(), id == assets[1] ? 1 : 0);
        QCOMPARE(rows.valueAt(row, rows.fieldByName(u"EQUIPAMENTO").index()).toInt(), id == assets[2] ? 1 : 0);
    }
}

void tst_AssetList::noVisibilityWarns()
{
    insertAsset(*m_db);
    setVisibility(*m_db, 0, 0, 0);
    openList();
    // With all three profiles off, a single warning names where the permissions are set. New, the
    // filter panel and the menu entry are disabled, but the window stays open and empty.
    QCOMPARE(m_prompt->texts(),
             QStringList{QStringLiteral("Atenção! Você não tem permissão para visualizar Patrimônios.\n"
                                        "Verifique suas permissões no Cadastro de Entidades - Funcionários - Aba "
                                        "\"Permissões\" -> \"Patrimônio\"")});
    QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Warning);
    QCOMPARE(m_prompt->entries.first().title, QStringLiteral("Atenção"));
    QVERIFY(!m_list->B_Novo->isEnabled());
    QVERIFY(!m_list->Novo1->isEnabled());
    QVERIFY(!m_list->kxFiltro1->isEnabled());
    QVERIFY(m_list->isVisible());
    QCOMPARE(ids(), QList<double>{});
    // F9 cannot fill it either.
    QTest::keyClick(m_list.get(), Qt::Key_F9);
    QCOMPARE(ids(), QList<double>{});
    QVERIFY(!m_list->B_Novo->isEnabled());

    // A login without an employee row is told which row is missing.
    m_list->close();
    // The warning of the first opening is dropped so that only the second opening's message is
    // counted.
    m_prompt->entries.clear();
    // With the username cleared, the login matches no employee row. The next opening must give one
    // message that names the login and ends with how the row is added.
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("UPDATE kavro_rh.funcionario SET username = NULL WHERE username = lower(:login)"),
                                     {{QStringLiteral("login"), TestDatabase::fullUser()}}));
    openList();
    QCOMPARE(m_prompt->entries.size(), 1);
    QVERIFY2(m_prompt->entries.first().text.endsWith(QStringLiteral("o administrador o cadastra com scripts/add-login.")),
             qPrintable(m_prompt->entries.first().text));
    QVERIFY(m_prompt->entries.first().text.contains(TestDatabase::fullUser()));
}

// Session company 7 is not one of the user's companies, so the list falls back to the first one by
// name.
void tst_AssetList::company_data()
{
    QTest::addColumn<double>("session");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("code");
    QTest::newRow("session company") << 2.0 << QStringLiteral("02 - EMPRESA DOIS") << 2;
    QTest::newRow("not one of the user's: first by name") << 7.0 << QStringLiteral("01 - EMPRESA UM") << 1;
}

void tst_AssetList::company()
{
    QFETCH(double, session);
    QFETCH(QString, shown);
    QFETCH(int, code);
    const double one = insertAsset(*m_db);
    const double two = insertAsset(*m_db, {{QStringLiteral("codigo_empresa"), 2}});
    module::setEmpresa(session);
    openList();
    QCOMPARE(m_list->dblEmpresa->currentText(), shown);
    QCOMPARE(m_list->companyCode().toInt(), code);
    QCOMPARE(m_list->companyName(), shown);
    QCOMPARE(ids(), QList<double>{code == 1 ? one : two});
    // The combo shows "code - name" with two digits, so mid(5) drops "02 - " and leaves the
    // company's name as RAZAO_SOCIAL_EMPRESA holds it.
    QCOMPARE(m_list->Main_CDS->value(u"RAZAO_SOCIAL_EMPRESA").toString(), shown.mid(5));
}

void tst_AssetList::choosingAnotherCompanyReReads()
{
    const double one = insertAsset(*m_db);
    const double two = insertAsset(*m_db, {{QStringLiteral("codigo_empresa"), 2}});
    module::setEmpresa(1);
    openList();
    QCOMPARE(ids(), QList<double>{one});
    QComboBox *combo = m_list->dblEmpresa;
    // Company 2 sits after the current one, so Down presses reach it as a user would choose it.
    const int second = combo->findText(QStringLiteral("02 - EMPRESA DOIS"));
    QVERIFY(second > combo->currentIndex());
    combo->setFocus();
    while (combo->currentIndex() < second)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(m_list->companyCode().toInt(), 2);
    // Moving to company 2 reads its assets again without any prompt.
    QCOMPARE(ids(), QList<double>{two});
    QVERIFY(m_prompt->entries.isEmpty());
}

// At first start every column and the total show in the window (the description takes what
// is left); a width the user gives a column comes back in the next list.
void tst_AssetList::gridFitsTheWindowAndKeepsWidths()
{
    // Clears the widths saved under this settings scope so the first-start layout is what gets
    // checked.
    QSettings(QSettings::UserScope, QStringLiteral("KAVRO"), QStringLiteral("bens")).clear();
    insertAsset(*m_db);
    openList();
    DBGrid *grid = m_list->cxGrid1;
    QHeaderView *header = grid->horizontalHeader();
    const int ativacao = grid->dataModel()->columnOf(u"DATA_ATIVACAO");
    const int categoria = grid->dataModel()->columnOf(u"DESC_CATEGORIA");
    // QTRY retries until the layout settles and the right edge of DATA_ATIVACAO fits in the
    // viewport.
    QTRY_VERIFY(header->sectionViewportPosition(ativacao) + header->sectionSize(ativacao)
                <= grid->viewport()->width());
    QVERIFY(header->sectionSize(grid->dataModel()->columnOf(u"DESCRICAO")) >= 100);

    // A width set by hand must survive a re-read and a new window.
    header->resizeSection(categoria, 160);
    m_list->Atualizar(); // a new reading keeps it
    QCOMPARE(header->sectionSize(categoria), 160);
    m_list.reset();
    openList();
    QCOMPARE(m_list->cxGrid1->horizontalHeader()->sectionSize(categoria), 160);
}

// The printout is A4 in Brazil and its header names the company, the filter and the user.
void tst_AssetList::printoutSaysWhatWhenAndWho()
{
    insertAsset(*m_db);
    openList();
    QTest::mouseClick(m_list->B_Print, Qt::LeftButton);
    // The preview opens asynchronously, so the test waits for it.
    QTRY_VERIFY(m_list->printPreview());
    const GridPageSetup &setup = m_list->PrintPageSetup;
    QCOMPARE(setup.pageSize.id(), QPageSize::A4);
    // The title starts with the company's name and the checked box ("Ativos") and ends with the
    // full user name.
    QVERIFY2(setup.title.startsWith(QStringLiteral("Bem - Empresa %1 - Ativos - ").arg(m_list->companyName())),
             qPrintable(setup.title));
    QVERIFY2(setup.title.endsWith(QStringLiteral("Usuário: ") + TestDatabase::fullUser()), qPrintable(setup.title));
    m_list->printPreview()->close();
}

// An entry note refuses before any question. CIAP instalments refuse after a Yes, through the
// reconcile error form.
void tst_AssetList::deleteAsset_data()
{
    QTest::addColumn<bool>("entryNote");
    QTest::addColumn<bool>("ciap");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("entry note of its company") << true << false << Answer::Yes << false;
    QTest::newRow("answered No") << false << false << Answer::No << false;
    QTest::newRow("answered Yes") << false << false << Answer::Yes << true;
    QTest::newRow("CIAP instalments") << false << true << Answer::Yes << false;
}

void tst_AssetList::deleteAsset()
{
    QFETCH(bool, entryNote);
    QFETCH(bool, ciap);
    QFETCH(Answer, answer);
    QFETCH(bool, deleted);
    const double keep = insertAsset(*m_db);
    const double id = insertAsset(*m_db, {{QStringLiteral("codigo_bem"), 1501},
                                          {QStringLiteral("descricao"), QStringLiteral("NOTEBOOK DELL")}});
    // What the asset owns: a location history row and its link as an aggregate of `keep`.
    exec(QStringLiteral("UPDATE kavro_fis.bem SET responsavel = 'JOSE' WHERE id_bem = %1").arg(id));
    exec(QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado) VALUES (1, %1, %2)")
             .arg(keep)
             .arg(id));
    // A chain from entry note 10 (company 1, document 4567) through item 20 to the link 30 on the
    // asset. Company and document are what the refusal names.
    if (entryNote) {
        exec(QStringLiteral("INSERT INTO kavro_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada,"
                            " data_entrada) VALUES (10, 1, 4567, '2024-01-10')"));
        exec(QStringLiteral("INSERT INTO kavro_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada)"
                            " VALUES (20, 10)"));
        exec(QStringLiteral("INSERT INTO kavro_mat.item_entrada_bem (id_item_entrada_bem, sequencial_item_entrada,"
                            " id_bem) VALUES (30, 20, %1)")
                 .arg(id));
    }
    if (ciap)
        exec(QStringLiteral("CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(%1, '2024-01-10', 480, 48)").arg(id));
    // The single queued answer goes to the delete question.
    m_prompt->answers = {answer};
    openList();
    QVERIFY(locate(id));
    QVERIFY(m_list->B_Exclui->isEnabled());
    QString refusal;
    if (ciap) {
        // The CIAP refusal shows in a ReconcileErrorForm. Its text is captured and the form is
        // cancelled so the click returns.
        onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *dialog) {
            auto *form = static_cast<TReconcileErrorForm *>(dialog);
            refusal = form->ErrorMsg->toPlainText();
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
    }
    click(m_list->B_Exclui);
    const auto count = [&](const QString &table) {
        return dbValue(QStringLiteral("SELECT count(*) FROM %1 WHERE id_bem = %2").arg(table).arg(id)).toInt();
    };
    // Counts the whole link table, which holds only the one link to `keep`.
    const int agregados = dbValue(QStringLiteral("SELECT count(*) FROM kavro_fis.bem_agregado")).toInt();
    if (entryNote) {
        QCOMPARE(m_prompt->texts(),
                 QStringList{QStringLiteral("Não é permitido a exclusão do Bem, pois está relacionado a um item de "
                                            "Nota de Entrada de Materiais.\n Empresa:1, Documento: 4567")});
        QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Error);
    } else {
        // The question names codigo_bem and the description, and its default button is No.
        QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Excluir o bem 1501 – NOTEBOOK DELL?")});
        QVERIFY(m_prompt->entries.first().isQuestion);
        QCOMPARE(m_prompt->entries.first().defaultButton, Answer::No);
    }
    QCOMPARE(refusal.contains(QStringLiteral("O bem 1501 não pode ser excluído: possui parcelas de CIAP.")), ciap);
    if (deleted) {
        QCOMPARE(count(QStringLiteral("kavro_fis.bem")), 0);
        QCOMPARE(count(QStringLiteral("kavro_fis.historico_bem")), 0);
        QCOMPARE(agregados, 0);
        QVERIFY(!m_list->Main_CDS->hasChanges());
    } else {
        QCOMPARE(count(QStringLiteral("kavro_fis.bem")), 1);
        QCOMPARE(count(QStringLiteral("kavro_fis.historico_bem")), 1);
        QCOMPARE(agregados, 1);
        QCOMPARE(count(QStringLiteral("kavro_fis.conta_corrente_ciap")), ciap ? 48 : 0);
    }
    // In the CIAP case the rows after the refused delete are not checked.
    if (!ciap) {
        // A refused or declined delete leaves the cursor on the asset.
        QCOMPARE(ids(), deleted ? QList<double>{keep} : (QList<double>{keep, id}));
        if (!deleted)
            QCOMPARE(currentId(), id);
    }
}

// How each asset left: the exit-note text, whether the write-off counts as manual, and
// with it whether "Cancelar Baixa" shows.
void tst_AssetList::writeOffColumns_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("controle");  // -1: no exit note
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<bool>("byReturn"); // the note reaches the asset through a return
    QTest::addColumn<QString>("situacao"); // of the exit note
    QTest::addColumn<QString>("nota");
    QTest::addColumn<bool>("manual");
    // Note number, two spaces, then the total in reais in Brazilian format: 1234.5 becomes "R$
    // 1.234,50".
    const QString nota = QStringLiteral("123  - R$ 1.234,50");
    QTest::newRow("active") << true << -1 << QString() << false << QString() << QString() << false;
    QTest::newRow("by hand, no note") << false << -1 << QString() << false << QString() << QString() << true;
    QTest::newRow("sale invoice") << false << 1 << "B" << false << QString() << nota << false;
    QTest::newRow("transfer invoice") << false << 1 << "T" << false << QString() << nota << false;
    QTest::newRow("note outside patrimony control") << false << 0 << "B" << false << QString() << nota << true;
    QTest::newRow("note through a return") << false << 1 << "B" << true << "N" << nota << true;
    QTest::newRow("return of a cancelled note") << false << 1 << "B" << true << "C" << QString() << true;
}

void tst_AssetList::writeOffColumns()
{
    QFETCH(bool, active);
    QFETCH(int, controle);
    QFETCH(QString, operacao);
    QFETCH(bool, byReturn);
    QFETCH(QString, situacao);
    QFETCH(QString, nota);
    QFETCH(bool, manual);
    const double other = insertAsset(*m_db);
    QVariantMap columns = active ? QVariantMap() : writtenOff();
    // The return chain runs note → return 1 → return entry 1 → return item 1, and the asset points
    // at return item 1 and not at the note.
    if (byReturn) {
        const int note = exitNote(123, 1234.5, controle, operacao, situacao);
        exec(QStringLiteral("INSERT INTO kavro_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida)"
                            " VALUES (1, %1)").arg(note));
        exec(QStringLiteral("INSERT INTO kavro_mat.entrada_nota_devolucao (id_entrada_nota_devolucao,"
                            " id_nota_devolucao) VALUES (1, 1)"));
        exec(QStringLiteral("INSERT INTO kavro_mat.item_nota_devolucao (id_item_nota_devolucao,"
                            " id_entrada_nota_devolucao) VALUES (1, 1)"));
        columns.insert(QStringLiteral("id_item_nota_devolucao"), 1);
    }
    const double id = insertAsset(*m_db, columns);
    // A direct service item is added only when there is a note and it is not reached through a
    // return.
    if (controle >= 0 && !byReturn)
        exitNoteItem(exitNote(123, 1234.5, controle, operacao), id);
    openList();
    setBoxes(true, true);
    // Starts on the active asset, where the button is hidden, so the check after moving to `id`
    // tells whether the row change shows it.
    QVERIFY(locate(other));
    QVERIFY(!cancelVisible());
    QVERIFY(locate(id));
    QCOMPARE(m_list->Main_CDS->value(u"SITUACAO").toString(), QString::fromLatin1(active ? "ATIVOS" : "BAIXADOS"));
    QCOMPARE(m_list->Main_CDS->value(u"NOTA_SAIDA").toString(), nota);
    QCOMPARE(m_list->Main_CDS->value(u"BAIXA_MANUAL").toInt(), manual ? 1 : 0);
    QCOMPARE(cancelVisible(), manual);
}

void tst_AssetList::listedOncePerExitNoteItem()
{
    const double id = insertAsset(*m_db, writtenOff());
    exitNoteItem(exitNote(123, 1234.5, 1, QStringLiteral("B")), id);
    exitNoteItem(exitNote(456, 99, 1, QStringLiteral("B")), id);
    openList();
    setBoxes(false, true);
    QCOMPARE(ids(), (QList<double>{id, id}));
    const ClientDataSet &rows = *m_list->Main_CDS;
    const int nota = rows.fieldByName(u"NOTA_SAIDA").index();
    QStringList notes{rows.valueAt(0, nota).toString(), rows.valueAt(1, nota).toString()};
    notes.sort();
    QCOMPARE(notes, (QStringList{QStringLiteral("123  - R$ 1.234,50"), QStringLiteral("456  - R$ 99,00")}));
}

void tst_AssetList::cancelWriteOff_data()
{
    QTest::addColumn<bool>("ativos");
    // Questions is how many prompts come. The second prompt appears only when the aggregate is
    // written off and the first answer is Yes.
    QTest::addColumn<int>("aggregate"); // 0 none, 1 active, 2 written off
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("aggregateRestored");
    QTest::newRow("declined") << true << 2 << QList<Answer>{Answer::No} << 1 << false << false;
    QTest::newRow("no aggregates") << true << 0 << QList<Answer>{Answer::Yes} << 1 << true << false;
    QTest::newRow("aggregate still active") << true << 1 << QList<Answer>{Answer::Yes} << 1 << true << false;
    QTest::newRow("aggregate written off, kept") << true << 2 << QList<Answer>{Answer::Yes, Answer::No} << 2 << true
                                                 << false;
    QTest::newRow("aggregate written off, restored") << true << 2 << QList<Answer>{Answer::Yes, Answer::Yes} << 2
                                                     << true << true;
    // The asset leaves the list at the first refresh; the second question is still its own.
    QTest::newRow("\"Ativos\" unchecked") << false << 2 << QList<Answer>{Answer::Yes, Answer::Yes} << 2 << true
                                          << true;
}

void tst_AssetList::cancelWriteOff()
{
    QFETCH(bool, ativos);
    QFETCH(int, aggregate);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    QFETCH(bool, cancelled);
    QFETCH(bool, aggregateRestored);
    const double first = insertAsset(*m_db, writtenOff());
    const double id = insertAsset(*m_db, writtenOff({{QStringLiteral("descricao"), QStringLiteral("TRATOR AZUL")}}));
    double agg = 0;
    if (aggregate) {
        agg = insertAsset(*m_db, aggregate == 2 ? writtenOff() : QVariantMap());
        exec(QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado)"
                            " VALUES (1, %1, %2)").arg(id).arg(agg));
    }
    // Another asset with a written-off aggregate: the question must not be about it.
    const double otherAgg = insertAsset(*m_db, writtenOff());
    exec(QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado)"
                        " VALUES (2, %1, %2)").arg(first).arg(otherAgg));
    openList();
    setBoxes(ativos, true);
    QVERIFY(locate(id));
    QVERIFY(cancelVisible());
    // Answers are used in order. defaultAnswer covers any prompt beyond them.
    m_prompt->answers = answers;
    m_prompt->defaultAnswer = Answer::No;
    click(m_list->b_CancelarBaixa);

    QStringList expected{QStringLiteral("Deseja cancelar a baixa do bem \"TRATOR AZUL\" ?")};
    if (questions == 2)
        expected << QStringLiteral("Deseja cancelar a baixa dos bens agregados?");
    QCOMPARE(m_prompt->texts(), expected);
    for (const auto &e : m_prompt->entries)
        QVERIFY(e.isQuestion);

    // An asset counts as written off while its data_baixa is not null.
    auto writtenOffInDb = [&](double asset) {
        return !dbValue(QStringLiteral("SELECT data_baixa FROM kavro_fis.bem WHERE id_bem = %1").arg(asset)).isNull();
    };
    QCOMPARE(writtenOffInDb(id), !cancelled);
    if (cancelled) {
        // A cancelled write-off clears its user and type as well as its date.
        const QVariantList rest = {
            dbValue(QStringLiteral("SELECT usuario_baixa FROM kavro_fis.bem WHERE id_bem = %1").arg(id)),
            dbValue(QStringLiteral("SELECT id_tipo_baixa_bem FROM kavro_fis.bem WHERE id_bem = %1").arg(id))};
        for (const QVariant &v : rest)
            QVERIFY(v.isNull());
    }
    // The aggregate stays written off only when it was written off and the second answer kept it.
    if (aggregate)
        QCOMPARE(writtenOffInDb(agg), aggregate == 2 && !aggregateRestored);
    QVERIFY(writtenOffInDb(otherAgg));
    QVERIFY(writtenOffInDb(first));

    // The list shows the asset as it now is.
    const bool listed = !cancelled || ativos;
    QCOMPARE(ids().contains(id), listed);
    if (listed) {
        QCOMPARE(currentId(), id);
        QCOMPARE(m_list->Main_CDS->value(u"SITUACAO").toString(), QString::fromLatin1(cancelled ? "ATIVOS" : "BAIXADOS"));
        QCOMPARE(cancelVisible(), !cancelled);
    }
}

// Another user deleted the asset after the list was read: nothing is cancelled, the user is
// told so, and the list drops the row.
void tst_AssetList::cancelWriteOffOfVanishedAsset()
{
    const double id = insertAsset(*m_db, writtenOff({{QStringLiteral("descricao"), QStringLiteral("TRATOR AZUL")}}));
    openList();
    setBoxes(true, true);
    QVERIFY(locate(id));
    // The row is deleted over the admin connection after the list was read, so the list still
    // shows it.
    exec(QStringLiteral("DELETE FROM kavro_fis.bem WHERE id_bem = %1").arg(id));
    m_prompt->answers = {Answer::Yes};
    click(m_list->b_CancelarBaixa);
    // The Yes answer starts the cancel, and the follow-up message says the row is missing or
    // changed.
    QCOMPARE(m_prompt->texts(), (QStringList{QStringLiteral("Deseja cancelar a baixa do bem \"TRATOR AZUL\" ?"),
                                             QStringLiteral("Registro não encontrado ou alterado por outro usuário")}));
    QVERIFY(!ids().contains(id));
}

// A check box re-read keeps the current asset, while a search with F9 starts at the first row.
void tst_AssetList::refresh_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("keepsPosition");
    QTest::newRow("check box") << "CheckBox2" << true;
    QTest::newRow("Localizar (F9)") << "F9" << false;
}

void tst_AssetList::refresh()
{
    QFETCH(QString, how);
    QFETCH(bool, keepsPosition);
    const double first = insertAsset(*m_db);
    const double off = insertAsset(*m_db, writtenOff());
    const double middle = insertAsset(*m_db);
    insertAsset(*m_db);
    openList();
    QVERIFY(locate(middle));
    // Someone else adds an asset meanwhile; the refresh shows it.
    const double added = insertAsset(*m_db);
    if (how == QLatin1String("CheckBox2"))
        click(m_list->CheckBox2);
    else
        QTest::keyClick(m_list.get(), Qt::Key_F9);
    QVERIFY(ids().contains(added));
    // Only the check-box path turns "Baixados" on. F9 keeps "Ativos" alone, so the written-off
    // asset stays out.
    QCOMPARE(ids().contains(off), how == QLatin1String("CheckBox2"));
    QCOMPARE(currentId(), keepsPosition ? middle : first);
}

// Another user's change between the list's read and a save; %1 is a listed active asset,
// %2 a listed written-off one. After the save the list holds exactly what reading it all
// again holds, and it got there without reading it all.
void tst_AssetList::saveShowsWhatFullReadShows_data()
{
    // `baixados` sets the "Baixados" box before the save. `committedAfterRead` holds the change in
    // an open transaction of the other connection until after the list is read.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("baixados");
    QTest::addColumn<bool>("committedAfterRead");
    const QString novo = QStringLiteral(
        "INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem,"
        " id_modelo_bem, data_aquisicao, valor_aquisicao, origem)"
        " VALUES (nextval('kavro_fis.sq_bem'), %1, 90001, 'NOVO', 1, 1, 1, '2024-01-10', 500, 'C')");
    const QString alterado = QStringLiteral("UPDATE kavro_fis.bem SET descricao = 'ALTERADO', valor_aquisicao = 7"
                                            " WHERE id_bem = %1");
    QTest::newRow("insert") << novo.arg(1) << false << false;
    // An asset of company 2 must stay out of company 1's list after the save.
    QTest::newRow("insert of another company") << novo.arg(2) << true << false;
    QTest::newRow("update") << alterado << true << false;
    QTest::newRow("delete") << QStringLiteral("DELETE FROM kavro_fis.bem WHERE id_bem = %1") << true << false;
    QTest::newRow("written off while only Ativos is listed")
        << QStringLiteral("UPDATE kavro_fis.bem SET data_baixa = '2024-06-01', id_tipo_baixa_bem = 1,"
                          " usuario_baixa = 'alguem' WHERE id_bem = %1")
        << false << false;
    QTest::newRow("moved to another company")
        << QStringLiteral("UPDATE kavro_fis.bem SET codigo_empresa = 2 WHERE id_bem = %1") << true << false;
    // Three statements separated by ';'. changeIt runs them one at a time, and %2 is the
    // written-off asset being sold.
    QTest::newRow("sold by an exit note")
        << QStringLiteral("INSERT INTO kavro_ven.categoria_pedido (sequencial_categoria_pedido, descricao,"
                          " controle_patrimonial, operacao_controle_patrimonial) VALUES (900, 'CAT', 1, 'B');"
                          "INSERT INTO kavro_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                          " valor_total, sequencial_categoria_pedido) VALUES (900, 1, 555, 1234.5, 900);"
                          "INSERT INTO kavro_mat.item_nota_servico (sequencial_item_nota_servico,"
                          " sequencial_nota_saida, id_bem) VALUES (900, 900, %2)")
        << true << false;
    // Written before the list was read, committed after it: the read did not see it.
    QTest::newRow("committed after the read") << alterado << true << true;
    QTest::newRow("deleted, committed after the read")
        << QStringLiteral("DELETE FROM kavro_fis.bem WHERE id_bem = %1") << false << true;
}

void tst_AssetList::saveShowsWhatFullReadShows()
{
    QFETCH(QString, change);
    QFETCH(bool, baixados);
    QFETCH(bool, committedAfterRead);
    insertAsset(*m_db);
    const double other = insertAsset(*m_db);
    const double off = insertAsset(*m_db, writtenOff());
    const double saved = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    insertAsset(*m_db, {{QStringLiteral("codigo_empresa"), 2}});
    // The admin connection plays the other user, apart from the list's connection.
    Connection &otherUser = m_db->admin();
    const auto changeIt = [&] {
        QString sql = change;
        // %1 becomes the listed active asset and %2 the written-off one, then each ';'-separated
        // statement runs in turn.
        sql.replace(QStringLiteral("%1"), QString::number(other)).replace(QStringLiteral("%2"), QString::number(off));
        for (const QString &statement : sql.split(u';'))
            otherUser.exec(statement);
    };
    if (committedAfterRead) {
        // The change is written before openList but committed only after, so the read does not see
        // it even though it was written before.
        otherUser.beginTransaction();
        KAVRO_VERIFY_SQL(changeIt());
    }
    openList();
    setBoxes(true, baixados);
    if (committedAfterRead)
        otherUser.commit();
    else
        KAVRO_VERIFY_SQL(changeIt());

    // Counting starts only now, so the reads of opening and of setBoxes are not included.
    int fullReads = 0;
    countFullReads(fullReads);
    QVERIFY(locate(saved));
    const QString refused = saveDescription(QStringLiteral("GRAVADO"));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    // No afterOpen fired: the save brought the list up to date without reading it whole.
    QCOMPARE(fullReads, 0);
    QCOMPARE(currentId(), saved);
    const QList<QVariantList> afterSave = allRows();

    // A full read must give exactly the rows the save left, with the saved asset still current.
    m_list->Atualizar();
    QCOMPARE(fullReads, 1);
    QCOMPARE(afterSave, allRows());
    QCOMPARE(currentId(), saved);
    QCOMPARE(m_list->Main_CDS->value(u"DESCRICAO").toString(), QStringLiteral("GRAVADO"));
}

// A database installed before the change record existed: the save reads the list whole.
void tst_AssetList::saveOnSchemaWithoutChangeRecord()
{
    const double saved = insertAsset(*m_db, {{QStringLiteral("data_ativacao"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    // CASCADE also removes what depends on the trigger functions, and the change table goes last.
    exec(QStringLiteral("DROP FUNCTION kavro_fis.tg_bem_alteracao_novas() CASCADE"));
    exec(QStringLiteral("DROP FUNCTION kavro_fis.tg_bem_alteracao_antigas() CASCADE"));
    exec(QStringLiteral("DROP TABLE kavro_fis.bem_alteracao"));
    openList();
    int fullReads = 0;
    countFullReads(fullReads);
    QVERIFY(locate(saved));
    const QString refused = saveDescription(QStringLiteral("GRAVADO"));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QCOMPARE(m_prompt->texts(), QStringList{});
    // Without the change table, the save reads the list whole once and raises no prompt.
    QCOMPARE(fullReads, 1);
    QCOMPARE(currentId(), saved);
    QCOMPARE(m_list->Main_CDS->value(u"DESCRICAO").toString(), QStringLiteral("GRAVADO"));
}

void tst_AssetList::clearFilter()
{
    insertAsset(*m_db, {{QStringLiteral("codigo_empresa"), 2}});
    const double two = insertAsset(*m_db, {{QStringLiteral("codigo_empresa"), 2}});
    module::setEmpresa(2);
    openList();
    // Unchecking "Ativos" then checking it again makes both boxes set through clicks.
    setBoxes(false, true);
    setBoxes(true, true);
    QCOMPARE(ids().size(), 2);
    // F10 empties the list and disables "Altera" and "Cancelar Baixa" but keeps the company and
    // the boxes.
    QTest::keyClick(m_list.get(), Qt::Key_F10);
    QCOMPARE(ids(), QList<double>{});
    QVERIFY(!m_list->B_Altera->isEnabled());
    QVERIFY(!cancelVisible());
    // Company and check boxes as they were.
    QCOMPARE(m_list->dblEmpresa->currentText(), QStringLiteral("02 - EMPRESA DOIS"));
    QVERIFY(m_list->CheckBox1->isChecked());
    QVERIFY(m_list->CheckBox2->isChecked());
    QTest::keyClick(m_list.get(), Qt::Key_F9);
    QCOMPARE(ids().size(), 2);
    // The panel's clear button does the same; a check box fills it again.
    click(m_list->kxFiltro1->BtnClear);
    QCOMPARE(ids(), QList<double>{});
    // Both assets are active, so unchecking "Baixados" still reads both of them.
    click(m_list->CheckBox2);
    QCOMPARE(ids().size(), 2);
    QVERIFY(ids().contains(two));
    QVERIFY(m_prompt->entries.isEmpty());
}

void tst_AssetList::recordShownModally_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("cleared"); // "Limpar Filtro" first
    QTest::newRow("Novo") << "B_Novo" << int(DataSetState::Insert) << false;
    QTest::newRow("Novo on a cleared list") << "B_Novo" << int(DataSetState::Insert) << true;
    QTest::newRow("Altera") << "B_Altera" << int(DataSetState::Edit) << false;
    QTest::newRow("double click") << "grid" << int(DataSetState::Edit) << false;
}

void tst_AssetList::recordShownModally()
{
    QFETCH(QString, how);
    QFETCH(int, state);
    QFETCH(bool, cleared);
    insertAsset(*m_db);
    const double id = insertAsset(*m_db);
    openList();
    QVERIFY(locate(id));
    if (cleared)
        click(m_list->kxFiltro1->BtnClear);
    // Any unexpected prompt gets No. The entries check below shows that none came.
    m_prompt->defaultAnswer = Answer::No;
    bool shown = false;
    // The check runs while the record window is up modally, and hide() closes it so the click
    // returns.
    onModal(QStringLiteral("F_BemDetalhe"), [&](QWidget *w) {
        shown = true;
        QCOMPARE(w, static_cast<QWidget *>(m_list->BemDetalhe()));
        QVERIFY(w->isModal());
        QCOMPARE(int(m_list->Main_CDS->state()), state);
        if (cleared)
            QCOMPARE(m_list->Main_CDS->recordCount(), 3); // the two assets and the new row
        if (state == int(DataSetState::Edit))
            QCOMPARE(currentId(), id);
        w->hide();
    });
    if (how == QLatin1String("grid")) {
        DBGrid *grid = m_list->cxGrid1;
        // Double-clicks column 1 of the current row so that row is the one opened for edit.
        const QRect cell = grid->visualRect(grid->model()->index(m_list->Main_CDS->currentRow(), 1));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        click(m_list->findChild<QToolButton *>(how));
    }
    QVERIFY(shown);
    QVERIFY(m_prompt->entries.isEmpty());
    // Closed without saving: nothing stays half-edited, nothing was written.
    QVERIFY(!m_list->Main_CDS->isEditing());
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM kavro_fis.bem")).toInt(), 2);
}

void tst_AssetList::longReadShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("read to the end") << false;
    QTest::newRow("cancelled") << true;
}

void tst_AssetList::longReadShowsProgress()
{
    QFETCH(bool, cancel);
    for (int i = 0; i < 7; ++i)
        insertAsset(*m_db);
    openList();
    // With batches of two the read takes several fetches. Delay 0 brings the progress window up at
    // once.
    m_list->Main_CDS->setFetchBatchSize(2);
    m_list->setProgressDelay(0);
    ProgressWatcher watcher;
    watcher.cancel = cancel;
    qApp->installEventFilter(&watcher);
    click(m_list->CheckBox2);
    qApp->removeEventFilter(&watcher);
    // The window shows once, with the count after the first batch of two.
    QCOMPARE(watcher.shown, QStringList{QStringLiteral("Lendo os bens... 2")});
    QVERIFY(!m_list->progressDialog());
    QVERIFY(m_prompt->entries.isEmpty());
    // Cancelling leaves the list empty, not partly filled.
    QCOMPARE(ids().size(), cancel ? 0 : 7);
    if (cancel) {
        // Nothing lost: the next search reads everything.
        m_list->setProgressDelay(60000);
        click(m_list->kxFiltro1->Button);
        QCOMPARE(ids().size(), 7);
    }
}

void tst_AssetList::newAssetWithoutSequence()
{
    // The asset code comes from a sequence that is missing: "Novo" stops at the defaults.
    const double first = insertAsset(*m_db);
    const double second = insertAsset(*m_db);
    // Dropping the sequence makes "Novo" fail as it fills its defaults.
    exec(QStringLiteral("DROP SEQUENCE kavro_fro.sq_equipamento"));
    openList();
    QVERIFY(locate(second));
    const int shown = m_list->cxGrid1->model()->rowCount();
    bool recordShown = false;
    onModal(QStringLiteral("F_BemDetalhe"), [&](QWidget *w) {
        recordShown = true;
        w->hide();
    });
    click(m_list->B_Novo);
    // The message gives the missing sequence's name in upper case. The record window never opens
    // and the list stays in browse with the same rows, cursor and no pending change.
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Sequence KAVRO_FRO.SQ_EQUIPAMENTO não existe!")});
    QVERIFY(!recordShown);
    QCOMPARE(m_list->Main_CDS->state(), DataSetState::Browse);
    QCOMPARE(ids(), (QList<double>{first, second}));
    QCOMPARE(m_list->cxGrid1->model()->rowCount(), shown);
    QCOMPARE(currentId(), second);
    QVERIFY(!m_list->Main_CDS->hasChanges());
}

QTEST_MAIN(tst_AssetList)
#include "tst_AssetList.moc"
