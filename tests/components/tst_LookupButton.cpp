/*
 * Drives the lookup button and its search dialog through a record screen, as a user would: typing
 * a code and leaving the edit looks up its description, while a click or Shift+F3 opens the
 * dialog. The color table is created once per run. init builds a new TestScreen and prompt
 * recorder for every test, so handlers set in one test are gone in the next, and cleanup fails if
 * any window is still visible. Dialog steps are registered with onModal before the action that
 * opens the dialog, and recorded prompt texts show which messages the user would have seen.
 */
#include "ComponentsFixture.h"

#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "ui/PromptService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using namespace kavro;

namespace {

// Column 1 is the code and column 2 the name. The buttons take their result from 1 and their
// description from 2, and start the search on column 2, titled "Cor".
const QString colorLookup = QStringLiteral("SELECT C.CODIGO \"Código\", C.NOME \"Cor\" FROM kx_cor C");

// A record screen as the module's screens build them: a data-aware code edit with its
// lookup button and description label, a plain edit with another, and one more edit.
class TestScreen : public QDialog
{
public:
    // Builds the item data chain Query, Provider, ClientDataSet, DataSource, then the two lookup
    // rows. The data set is opened last, in Browse state, with the data-aware edit already bound
    // to COD_COR.
    explicit TestScreen(Connection &c)
    {
        setObjectName(QStringLiteral("F_Teste"));
        Q_Item = new Query(&c, this);
        Q_Item->setSql(QStringLiteral("SELECT ID, COD_COR, DESCRICAO FROM kx_item ORDER BY ID"));
        DSP_Item = new Provider(Q_Item, this);
        CDS_Item = new ClientDataSet(this);
        CDS_Item->setObjectName(QStringLiteral("CDS_Item"));
        CDS_Item->setProvider(DSP_Item);
        DTS_Item = new DataSource(CDS_Item, this);

        auto *layout = new QVBoxLayout(this);
        // Lays out one edit, button and label, and gives the button the same connection, statement
        // and columns. The edit receives the chosen code; the label receives its description or
        // the not-found text.
        auto row = [&](QLineEdit *edit, TkxPesquisa *button, QLabel *label) {
            auto *h = new QHBoxLayout;
            h->addWidget(edit);
            h->addWidget(button);
            h->addWidget(label, 1);
            layout->addLayout(h);
            TMerivant *o = button->MerivantOptions();
            o->setConnection(&c);
            o->setSQL(colorLookup);
            o->setResult(1);
            o->setResultDesc(2);
            o->setDefault(2);
            o->setMsgNotFound(QStringLiteral("Cor não encontrada"));
            o->setReturn(edit);
            o->setDescription(label);
        };
        DBEdit_CodCor = new DBEdit(DTS_Item, QStringLiteral("COD_COR"), this);
        DBEdit_CodCor->setObjectName(QStringLiteral("DBEdit_CodCor"));
        Pesq_CodCor = new TkxPesquisa(this);
        Pesq_CodCor->setObjectName(QStringLiteral("Pesq_CodCor"));
        Label_CodCor = new QLabel(this);
        row(DBEdit_CodCor, Pesq_CodCor, Label_CodCor);

        Edit_Cor = new QLineEdit(this);
        Edit_Cor->setObjectName(QStringLiteral("Edit_Cor"));
        Pesq_Cor = new TkxPesquisa(this);
        Pesq_Cor->setObjectName(QStringLiteral("Pesq_Cor"));
        Label_Cor = new QLabel(this);
        row(Edit_Cor, Pesq_Cor, Label_Cor);

        Edit_Outro = new QLineEdit(this);
        Edit_Outro->setObjectName(QStringLiteral("Edit_Outro"));
        layout->addWidget(Edit_Outro);
        CDS_Item->open();
    }

    Query *Q_Item;
    Provider *DSP_Item;
    ClientDataSet *CDS_Item;
    DataSource *DTS_Item;
    DBEdit *DBEdit_CodCor;
    TkxPesquisa *Pesq_CodCor;
    QLabel *Label_CodCor;
    QLineEdit *Edit_Cor;
    TkxPesquisa *Pesq_Cor;
    QLabel *Label_Cor;
    QLineEdit *Edit_Outro;
};

} // namespace

class tst_LookupButton : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<RecordingPromptService> prompts;
    std::unique_ptr<TestScreen> screen;
    // Admin connection of the test database; it is valid between initTestCase and cleanupTestCase.
    Connection &conn() { return db->admin(); }

private slots:
    // The table is shared by all tests, so several of them count its rows afterwards to prove a
    // lookup changed nothing.
    void initTestCase()
    {
        KAVRO_OPEN_TEST_DATABASE(db);
        KAVRO_VERIFY_SQL(createColorTable(conn()));
    }
    void init()
    {
        prompts = std::make_unique<RecordingPromptService>();
        KAVRO_VERIFY_SQL(screen = std::make_unique<TestScreen>(conn()));
        QVERIFY(showActive(*screen));
    }
    // The screen is destroyed first, so the loop reports, by object name, any other top-level
    // window a test left visible.
    void cleanup()
    {
        screen.reset();
        prompts.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
    void cleanupTestCase() { db.reset(); }

    // Names start after a colon and end at a space, comma, closing parenthesis or line break. A
    // repeated name gives two entries, and a name at the very end of the text loses its last
    // character, so ":ID" yields "I".
    void parameterParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << "SELECT 1\n" << QStringList{};
        QTest::newRow("two") << "SELECT * FROM T WHERE A = :ID_MARCA AND B = :EMPRESA\n"
                             << QStringList{"ID_MARCA", "EMPRESA"};
        QTest::newRow("terminators") << "F(:A,:B) WHERE X IN (:C)\r\nAND Y = :D\n"
                                     << QStringList{"A", "B", "C", "D"};
        QTest::newRow("repeated") << "A >= :LIM AND A <= :LIM\n" << QStringList{"LIM", "LIM"};
        QTest::newRow("last character is no part of a name") << "A = :ID" << QStringList{"I"};
    }
    // Every parsed entry starts with no value, which isUnknown reports.
    void parameterParsing()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        TkxParams params;
        TMerivant::CriaParametros(text, params);
        QStringList got;
        for (int i = 0; i < params.Count(); ++i) {
            got.append(params.Items(i).Name);
            QVERIFY(params.Items(i).isUnknown());
        }
        QCOMPARE(got, names);
    }

    // Each entry's value goes to its own place, as a bound value; an entry without a value
    // leaves ":name" in the text.
    void repeatedParameterName()
    {
        TMerivant *o = screen->Pesq_Cor->MerivantOptions();
        // The same name twice gives two entries, filled here with 2 and 4.0.
        o->setSQL(colorLookup + QStringLiteral(" WHERE C.CODIGO >= :LIM AND C.CODIGO <= :LIM"));
        QCOMPARE(o->Params().Count(), 2);
        o->Params().Items(0).setValue(2);
        o->Params().Items(1).setValue(4.0);
        // MontaSQL renames the filled entries KX_P1 and KX_P2 in order and binds their values; 4.0
        // reads back as the integer 4.
        const TkxStatement s = o->MontaSQL(o->statementText());
        QVERIFY2(s.sql.endsWith(QStringLiteral("C.CODIGO >= :KX_P1 AND C.CODIGO <= :KX_P2\n")), qPrintable(s.sql));
        QCOMPARE(s.params.size(), size_t(2));
        QCOMPARE(s.params[0].value.toLongLong(), 2);
        QCOMPARE(s.params[1].value.toLongLong(), 4);

        int exits = 0;
        o->setOnExit([&](QWidget *) { ++exits; });
        // Code 3 lies within 2 to 4, so its name is shown. Code 5 lies outside, so the message is
        // prompted once and copied to the label.
        typeAndLeave(screen->Edit_Cor, QStringLiteral("3"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("joão"));
        typeAndLeave(screen->Edit_Cor, QStringLiteral("5"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("Cor não encontrada"));
        QCOMPARE(prompts->texts(), QStringList{"Cor não encontrada"});
        // Cleared so the next check sees a single prompt.
        prompts->clear();

        // No handler filled the second entry: the database layer refuses the statement.
        o->setSQL(o->SQL());
        o->Params().Items(0).setValue(2);
        QVERIFY(o->MontaSQL(o->statementText()).sql.endsWith(QStringLiteral(":KX_P1 AND C.CODIGO <= :LIM\n")));
        exits = 0;
        typeAndLeave(screen->Edit_Cor, QStringLiteral("3"), screen->Edit_Outro);
        QCOMPARE(prompts->entries.size(), 1);
        QVERIFY2(prompts->entries[0].text.contains(QStringLiteral(":LIM")), qPrintable(prompts->entries[0].text));
        // The exit handler is not called when the lookup fails.
        QCOMPARE(exits, 0);
    }

    // Screen values are bound, so a value with quotes is only a value.
    void parameterValuesAreBound()
    {
        TMerivant *o = screen->Pesq_Cor->MerivantOptions();
        o->setSQL(colorLookup + QStringLiteral(" WHERE C.NOME <> :NOME"));
        screen->Pesq_Cor->OnParam = [](TkxPesquisa *b) {
            // ParamByName finds ":NOME" from the lower-case "nome", so the name lookup ignores
            // case. The value set here is the one the lookup binds.
            b->MerivantOptions()->Params().ParamByName(QStringLiteral("nome")).setValue(
                QStringLiteral("x' OR '1'='1'; DROP TABLE kx_cor; --"));
        };
        // Code 4's name differs from the injected text, so VERDE is found, no prompt shows and the
        // table keeps its 9 rows.
        typeAndLeave(screen->Edit_Cor, QStringLiteral("4"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("VERDE"));
        QVERIFY(prompts->entries.isEmpty());
        QCOMPARE(colorCount(conn()), 9);
    }

    void typedCodeDescribes()
    {
        int exits = 0;
        // The exit handler receives the edit that was left.
        screen->Pesq_Cor->MerivantOptions()->setOnExit([&](QWidget *sender) {
            QCOMPARE(sender, static_cast<QWidget *>(screen->Edit_Cor));
            ++exits;
        });
        typeAndLeave(screen->Edit_Cor, QStringLiteral("2"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("JOÃO"));
        QCOMPARE(exits, 1);
        QVERIFY(prompts->entries.isEmpty());
        // On a found code the focus goes on to the widget the user moved to.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->Edit_Outro));

        // A null description shows empty.
        typeAndLeave(screen->Edit_Cor, QStringLiteral("11"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QString());
    }

    // Not found: message, the label shows it, the user goes back to the code.
    void codeNotFound_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("absent") << "99";
        QTest::newRow("not a number") << "abc";
        // Quote, statement and overflow rows must reach the lookup as values: each ends in the
        // plain not-found message and leaves the 9 rows.
        QTest::newRow("quote") << "1' OR '1'='1";
        QTest::newRow("statement") << "1; DROP TABLE kx_cor; --";
        QTest::newRow("overflow") << "1e999999";
        // A million digits, cut by the edit to its maximum length.
        QTest::newRow("megabyte") << QString(1 << 20, u'9');
    }
    void codeNotFound()
    {
        QFETCH(QString, code);
        // Text is set and the focus moved in and out instead of typed, so the megabyte row doesn't
        // take a million key presses.
        screen->Edit_Cor->setText(code);
        screen->Edit_Cor->setFocus(Qt::TabFocusReason);
        screen->Edit_Outro->setFocus(Qt::TabFocusReason);
        QCOMPARE(prompts->texts(), QStringList{"Cor não encontrada"});
        QCOMPARE(prompts->entries[0].icon, PromptService::Icon::Error);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("Cor não encontrada"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->Edit_Cor));
        // QLineEdit::setText cuts text to maxLength, so the edit keeps the first 32767 characters
        // of the megabyte row.
        QCOMPARE(screen->Edit_Cor->text(), code.left(screen->Edit_Cor->maxLength()));
        QCOMPARE(colorCount(conn()), 9);
    }

    // A code in a text column matches exactly: case counts, the text is not trimmed.
    void textCodeMatchesExactly()
    {
        TMerivant *o = screen->Pesq_Cor->MerivantOptions();
        // The result column is now the text SIGLA, where "jo" and "JO" are different codes.
        o->setSQL(QStringLiteral("SELECT C.SIGLA \"Sigla\", C.NOME \"Cor\" FROM kx_cor C"));
        typeAndLeave(screen->Edit_Cor, QStringLiteral("jo"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("joão"));
        typeAndLeave(screen->Edit_Cor, QStringLiteral("JO"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("JOÃO"));
        QVERIFY(prompts->entries.isEmpty());
        // A trailing space is kept, so "JO " matches no row.
        typeAndLeave(screen->Edit_Cor, QStringLiteral("JO "), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("Cor não encontrada"));
    }

    void emptyReturnDoesNothing()
    {
        int exits = 0;
        screen->Pesq_Cor->MerivantOptions()->setOnExit([&](QWidget *) { ++exits; });
        // The handler fails the test if an empty code starts any lookup.
        screen->Pesq_Cor->OnParam = [](TkxPesquisa *) { QFAIL("no lookup expected"); };
        screen->Label_Cor->setText(QStringLiteral("antes"));
        typeAndLeave(screen->Edit_Cor, QString(), screen->Edit_Outro);
        // The label keeps its old text and the exit handler is not called.
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("antes"));
        QCOMPARE(exits, 0);
        QVERIFY(prompts->entries.isEmpty());
    }

    // Shift+F3 in a data-aware code edit opens the search; the pick goes into the field
    // (the browsing data set goes into edit) and the label shows its description.
    void searchPicksIntoField()
    {
        QList<int> keys;
        TMerivant *o = screen->Pesq_CodCor->MerivantOptions();
        // Records the keys the screen's key-down handler receives from the code edit.
        o->setOnKeyDown([&](QWidget *, QKeyEvent *e) { keys.append(e->key()); });
        int clicks = 0;
        screen->Pesq_CodCor->OnClick = [&](TkxPesquisa *) { ++clicks; };
        QCOMPARE(screen->CDS_Item->state(), DataSetState::Browse);
        screen->DBEdit_CodCor->setFocus(Qt::TabFocusReason);
        // Registered before Shift+F3, these steps check the default column, search "verde" and
        // accept its one row with Enter in the grid.
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Cor"));
            QTest::keyClicks(d->Word_Search, QStringLiteral("verde"));
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            QTest::keyClick(d->Grid, Qt::Key_Return);
        });
        QTest::keyClick(screen->DBEdit_CodCor, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(keys.last(), int(Qt::Key_F3)); // after the shift key's own press
        // Code 4 is VERDE, and OnClick ran once for the pick.
        QCOMPARE(screen->CDS_Item->state(), DataSetState::Edit);
        QCOMPARE(screen->CDS_Item->fieldByName(u"COD_COR").value().toInt(), 4);
        QCOMPARE(screen->Label_CodCor->text(), QStringLiteral("VERDE"));
        QCOMPARE(clicks, 1);
        QVERIFY(o->PesquisaBanco);
        // The dialog's data set is closed once the pick is returned.
        QVERIFY(!screen->Pesq_CodCor->searchDialog()->cdsPesquisa->isActive());
        // The code edit is the screen's focus again (the screen becomes active once the
        // dialog has gone).
        QCOMPARE(screen->focusWidget(), static_cast<QWidget *>(screen->DBEdit_CodCor));
        QVERIFY(prompts->entries.isEmpty());
        // Activation is asynchronous, so QTRY waits for the focus to arrive.
        QApplication::setActiveWindow(screen.get());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen->DBEdit_CodCor));

        // Other keys reach the screen's handler unchanged.
        QTest::keyClick(screen->DBEdit_CodCor, Qt::Key_A);
        QCOMPARE(keys.last(), int(Qt::Key_A));
    }

    // A plain edit gets the value as text; a cancel writes nothing yet OnClick runs.
    void plainEditAndCancel()
    {
        int clicks = 0;
        screen->Pesq_Cor->OnClick = [&](TkxPesquisa *) { ++clicks; };
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            QTest::keyClicks(d->Word_Search, QStringLiteral("cinza"));
            // One row, CINZA, is left; OK returns its code, 10, as the edit's text.
            QTest::mouseClick(d->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(screen->Pesq_Cor, Qt::LeftButton);
        QCOMPARE(screen->Edit_Cor->text(), QStringLiteral("10"));
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("CINZA"));

        // Escape cancels, so the edit and label keep CINZA's values. OnClick still runs, making
        // two clicks.
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        QTest::mouseClick(screen->Pesq_Cor, Qt::LeftButton);
        QCOMPARE(screen->Edit_Cor->text(), QStringLiteral("10"));
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("CINZA"));
        QCOMPARE(clicks, 2);
        QVERIFY(prompts->entries.isEmpty());
    }

    // An OnParam handler that refuses ends the search silently, before any dialog.
    void onParamAbortIsSilent()
    {
        int clicks = 0;
        screen->Pesq_Cor->OnClick = [&](TkxPesquisa *) { ++clicks; };
        // Throwing Abort stops the search before the dialog exists, so searchDialog stays null and
        // OnClick is not called.
        screen->Pesq_Cor->OnParam = [](TkxPesquisa *) { throw Abort(); };
        QTest::mouseClick(screen->Pesq_Cor, Qt::LeftButton);
        QVERIFY(!screen->Pesq_Cor->searchDialog());
        QCOMPARE(clicks, 0);
        int exits = 0;
        screen->Pesq_Cor->MerivantOptions()->setOnExit([&](QWidget *) { ++exits; });
        screen->Label_Cor->setText(QStringLiteral("antes"));
        // The same handler stops a typed-code lookup: the label is unchanged, and there is no exit
        // and no prompt.
        typeAndLeave(screen->Edit_Cor, QStringLiteral("2"), screen->Edit_Outro);
        QCOMPARE(screen->Label_Cor->text(), QStringLiteral("antes"));
        QCOMPARE(exits, 0);
        QVERIFY(prompts->entries.isEmpty());
    }

    void activeRunsOnce()
    {
        TMerivant *o = screen->Pesq_Cor->MerivantOptions();
        // Setting Active runs the statement at once, prompts the success text and leaves Active
        // false.
        o->setActive(true);
        QVERIFY(!o->Active());
        QCOMPARE(prompts->texts(), QStringList{"SQL Executado com Sucesso !"});
    }

    void assignCopiesSome()
    {
        TkxPesquisa other;
        TMerivant *src = screen->Pesq_Cor->MerivantOptions();
        // The source gets one parameter, packet size 20 and the Iniciado operator.
        src->setSQL(colorLookup + QStringLiteral(" WHERE C.CODIGO > :MIN"));
        src->setPacketRecords(20);
        src->setOperator(TOperador::Iniciado);
        // Copies statement, entries, connection, packet size, operator and description target. The
        // return edit, result column and not-found message take their defaults.
        other.setMerivantOptions(*src);
        TMerivant *o = other.MerivantOptions();
        QCOMPARE(o->SQL(), src->SQL());
        QCOMPARE(o->Params().Count(), 1);
        QCOMPARE(o->Connection(), src->Connection());
        QCOMPARE(o->PacketRecords(), 20);
        QCOMPARE(o->Operator(), TOperador::Iniciado);
        QCOMPARE(o->Description(), src->Description());
        QCOMPARE(o->Return(), nullptr);
        QCOMPARE(o->Result(), 0);
        QCOMPARE(o->MsgNotFound(), QStringLiteral("...Não Encontrado"));
    }
};

QTEST_MAIN(tst_LookupButton)
#include "tst_LookupButton.moc"
