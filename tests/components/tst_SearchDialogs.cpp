/*
 * Tests title extraction, the predicate and LIKE rules, ASCII-only case changes, and the search
 * dialogs in memory, server and global modes. Open takes the statement, the 1-based result column,
 * the default search column, the starting operator (1 Iniciado, 2 Finalizado, 3 Contendo, then =,
 * <, <=, >, >=, <>) and the style. TF_PesquisaGlobal_kx takes one more argument: -1 filters loaded
 * rows in memory, and a packet size searches the server. Dialog steps are registered with onModal
 * before Open, and cleanup fails a passing test that left a prompt or a visible window.
 */
#include "ComponentsFixture.h"

#include "components/C_PesquisaGlobal7.h"
#include "components/C_PesquisaGlobal_kx.h"
#include "data/Field.h"
#include "module/Module.h"
#include "module/U_Global_Library.h"
#include "ui/DBGrid.h"
#include "ui/PromptService.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace kavro;
using namespace kavro::pesquisa;

namespace {

// Titles Código, Cor and Valor name columns 1 to 3, which Open's column arguments refer to.
const QString colors = QStringLiteral("SELECT /*PRG# 9997*/ C.CODIGO \"Código\", C.NOME \"Cor\", C.VALOR \"Valor\" "
                                      "FROM kx_cor C");

// Returns the values of one column for every loaded record, as text, in the data set's current
// order; filtered-out records are not counted.
QStringList rowsOf(ClientDataSet &ds, int column)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.valueAt(r, column).toString());
    return out;
}

// Counts lines containing the text anywhere, used to show that a marker or condition appears once.
int linesWith(const QStringList &lines, QStringView text)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.contains(text) ? 1 : 0;
    return n;
}

// Select-all and Delete empty the search text through key events, then the word is typed, so the
// dialog reacts as it would to a user's keys.
void typeWord(PesquisaDialog *d, const QString &word)
{
    d->Word_Search->setFocus();
    d->Word_Search->selectAll();
    QTest::keyClick(d->Word_Search, Qt::Key_Delete);
    typeText(d->Word_Search, word);
}

} // namespace

class tst_SearchDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<RecordingPromptService> prompts;
    Connection &conn() { return db->admin(); }

private slots:
    // Both tables are created once and shared; the hostile-word tests count kx_cor afterwards.
    void initTestCase()
    {
        KAVRO_OPEN_TEST_DATABASE(db);
        KAVRO_VERIFY_SQL(createColorTable(conn()));
        KAVRO_VERIFY_SQL(createSearchTable(conn()));
    }
    void init() { prompts = std::make_unique<RecordingPromptService>(); }
    // A passing test fails if any prompt was shown. After a failure the check is skipped so the
    // first message stands.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            QVERIFY2(prompts->entries.isEmpty(), qPrintable(prompts->texts().join(u'\n')));
        prompts.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
    void cleanupTestCase() { db.reset(); }

    // A double-quoted title moves into campos and leaves its space behind, hence the two spaces
    // before FROM. A title contained in an earlier one is dropped from the list but still cut from
    // the text. An unclosed title loses its last character and stays in the text.
    void titleExtraction_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QString>("select");
        QTest::newRow("two titles") << "SELECT C.CODIGO \"Código\", C.NOME \"Cor\" FROM T C"
                                    << QStringList{"Código", "Cor"} << "SELECT C.CODIGO , C.NOME  FROM T C";
        QTest::newRow("contained in an earlier title")
            << "SELECT A \"Código Produto\", B \"Código\", C \"Nome\" FROM T"
            << QStringList{"Código Produto", "Nome"} << "SELECT A , B , C  FROM T";
        QTest::newRow("unclosed") << "SELECT A \"Cor\", B \"Nome" << QStringList{"Cor", "Nom"}
                                  << "SELECT A , B \"Nome";
        QTest::newRow("none") << "SELECT A FROM T" << QStringList{} << "SELECT A FROM T";
    }
    void titleExtraction()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, campos);
        QFETCH(QString, select);
        // extractTitles returns the listed titles and the statement with them removed.
        const Titles t = extractTitles(statement);
        QCOMPARE(t.campos, campos);
        QCOMPARE(t.select, select);
    }

    void predicates_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        // Operators 1 to 3 use LIKE with an empty escape, so % and _ in the word stay wildcards;
        // the word is trimmed, so " AZ\t" gives "%AZ".
        const QString like = QStringLiteral("LIKE :KX_PALAVRA ESCAPE ''");
        QTest::newRow("Iniciado") << 1 << "AZ" << like << "AZ%";
        QTest::newRow("Finalizado") << 2 << " AZ\t" << like << "%AZ";
        QTest::newRow("Contendo") << 3 << "A_B%" << like << "%A_B%%";
        // The remaining operators bind the word as it is, a quote included.
        QTest::newRow("=") << 4 << "x'y" << "= :KX_PALAVRA" << "x'y";
        QTest::newRow("<") << 5 << "1" << "< :KX_PALAVRA" << "1";
        QTest::newRow("<=") << 6 << "1" << "<= :KX_PALAVRA" << "1";
        QTest::newRow(">") << 7 << "1" << "> :KX_PALAVRA" << "1";
        QTest::newRow(">=") << 8 << "1" << ">= :KX_PALAVRA" << "1";
        QTest::newRow("<>") << 9 << "1" << "<> :KX_PALAVRA" << "1";
    }
    void predicates()
    {
        QFETCH(int, op);
        QFETCH(QString, word);
        QFETCH(QString, sql);
        QFETCH(QString, value);
        const Predicate p = PesquisaDialog::Predicado(op, word);
        QCOMPARE(p.sql, sql);
        QCOMPARE(p.value, value);
    }

    // % matches any run, including an empty one, and _ matches one character. A backslash is a
    // plain character, and an accented letter counts as one.
    void likePattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::newRow("contains") << "%ZU%" << "AZUL" << true;
        QTest::newRow("starts") << "AZ%" << "AZUL" << true;
        QTest::newRow("starts, no") << "ZU%" << "AZUL" << false;
        QTest::newRow("ends") << "%UL" << "AZUL" << true;
        QTest::newRow("underscore") << "A_UL" << "AZUL" << true;
        QTest::newRow("underscore is one") << "A_L" << "AZUL" << false;
        QTest::newRow("percent alone") << "%" << "" << true;
        QTest::newRow("inner percent") << "A%L" << "AZUL" << true;
        QTest::newRow("overlap") << "%AB%AB%" << "ABAB" << true;
        // The two ABA would have to share the middle A of ABABA, which a match doesn't allow.
        QTest::newRow("overlap, no") << "%ABA%ABA%" << "ABABA" << false;
        QTest::newRow("backslash literal") << "%a\\" << "xa\\" << true;
        QTest::newRow("longer than text") << "%AZULAZUL%" << "AZUL" << false;
        QTest::newRow("accents are letters") << "%ÃO" << "JOÃO" << true;
    }
    void likePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, match);
        // The pattern covers the whole text: without a leading % it must match from the first
        // character.
        QCOMPARE(LikePattern(pattern).matches(text), match);
    }

    // The word's case changes only for A to Z.
    void caseOfWord()
    {
        QCOMPARE(upperAscii(QStringLiteral("joão ç")), QStringLiteral("JOãO ç"));
        QCOMPARE(lowerAscii(QStringLiteral("JOÃO Ç")), QStringLiteral("joÃo Ç"));
    }

    void cancelReturnsNull()
    {
        TF_PesquisaGlobal_kx dialog;
        dialog.qryPesquisa->setConnection(&conn());
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [](QWidget *w) {
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // Escape returns a null value.
        const QVariant v = dialog.Open(colors, 1, 2, 3, pgWordSearch, -1);
        QVERIFY(v.isNull());

        // Accepting a row whose result column is null is the same as a cancel.
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            // Code 11's name is null, and the result column here is 2, the name.
            QVERIFY(d->cdsPesquisa->locate(QStringLiteral("CODIGO"), 11));
            QTest::mouseClick(d->B_OK, Qt::LeftButton);
        });
        QVERIFY(dialog.Open(colors, 2, 2, 3, pgWordSearch, -1).isNull());
    }

    // Memory mode: each keystroke filters the loaded rows; OK returns the typed value.
    void memorySearchPicksRow()
    {
        TF_PesquisaGlobal_kx dialog;
        dialog.qryPesquisa->setConnection(&conn());
        QStringList seen;
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Cor"));
            QCOMPARE(d->ComboBox2->currentText(), QStringLiteral("Contendo"));
            QCOMPARE(QApplication::focusWidget(), d->Word_Search);
            // Localizar is off until the word has text.
            QVERIFY(!d->B_Localiza->isEnabled());
            QTest::keyClicks(d->Word_Search, QStringLiteral("azul"));
            QVERIFY(d->B_Localiza->isEnabled());
            seen = rowsOf(*d->cdsPesquisa, 1);
            // Enter in the search text searches and moves to the grid; Enter there accepts.
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            QVERIFY(d->isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Grid));
            // The filtered rows are AZUL and AZUL MARINHO; the last one is code 5.
            d->cdsPesquisa->last();
            QTest::keyClick(d->Grid, Qt::Key_Return);
        });
        const QVariant v = dialog.Open(colors, 1, 2, 3, pgWordSearch, -1);
        QCOMPARE(seen, (QStringList{"AZUL", "AZUL MARINHO"}));
        QCOMPARE(v.toInt(), 5);
        QVERIFY(v.typeId() != QMetaType::QString); // a number stays a number
        // After Open returns, the dialog's loaded rows are closed.
        QVERIFY(!dialog.cdsPesquisa->isActive());
    }

    // "Contendo" on a numeric column finds equal values only, in memory.
    void memorySearchOnNumber()
    {
        TF_PesquisaGlobal_kx dialog;
        dialog.qryPesquisa->setConnection(&conn());
        QStringList byCode, byBadWord;
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Código"));
            // Code 1 is found but not 10 or 11. "1x" is no number and finds nothing, and an empty
            // word brings back all 9 rows.
            typeWord(d, QStringLiteral("1"));
            byCode = rowsOf(*d->cdsPesquisa, 0);
            typeWord(d, QStringLiteral("1x"));
            byBadWord = rowsOf(*d->cdsPesquisa, 0);
            typeWord(d, QString());
            QCOMPARE(d->cdsPesquisa->recordCount(), 9);
            d->reject();
        });
        dialog.Open(colors, 1, 1, 3, pgWordSearch, -1);
        QCOMPARE(byCode, QStringList{"1"});
        QVERIFY(byBadWord.isEmpty());
    }

    // Keystroke by keystroke (\b is a backspace), then on the next column and with the next
    // operator, the memory search shows exactly the rows that the rule, applied to each
    // loaded value on its own, accepts. The rows' texts lie side by side in memory: a word
    // may run from one row's end into the next row's start without being found.
    void memorySearchFollowsRule_data()
    {
        QTest::addColumn<int>("entry"); // 0 Código, 1 Nome, 2 Valor, 3 Data
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("letterCase");
        QTest::addColumn<QString>("keys");
        const int upper = int(LetterCase::Upper), lower = int(LetterCase::Lower), same = int(LetterCase::Identical);
        QTest::newRow("contains, accents") << 1 << int(Contendo) << upper << QStringLiteral("ão\b\bÃO ");
        // Row 6's null name sits between rows that contain JO.
        QTest::newRow("contains, past a null") << 1 << int(Contendo) << same << QStringLiteral("JO\b\bO");
        // AÇÃO ends with ÃO and the next row, ação, starts with aç, so the full word spans the two
        // rows and must match neither.
        QTest::newRow("contains, across rows") << 1 << int(Contendo) << same << QStringLiteral("ÃOaç");
        QTest::newRow("starts, identical") << 1 << int(Iniciado) << same << QStringLiteral("joão\b\b\bOÃ");
        QTest::newRow("ends, lower") << 1 << int(Finalizado) << lower << QStringLiteral("AO\b\bçÃO");
        QTest::newRow("wildcards") << 1 << int(Contendo) << same << QStringLiteral("%_O\b\b\b_Ç");
        QTest::newRow("text below") << 1 << int(Menor) << same << QStringLiteral("JOÃO\bA");
        QTest::newRow("text equal") << 1 << int(Igual) << upper << QStringLiteral("joão");
        // Number words use a decimal comma, as in "10,5".
        QTest::newRow("number contains") << 2 << int(Contendo) << upper << QStringLiteral("10,5\b\b\bx");
        QTest::newRow("number at least") << 2 << int(MaiorIgual) << same << QStringLiteral("20");
        QTest::newRow("code differs") << 0 << int(Diferente) << same << QStringLiteral("2");
        // Date words are written day/month/year, so "/02/2" fits the February rows.
        QTest::newRow("date contains") << 3 << int(Contendo) << same << QStringLiteral("/02/2");
        QTest::newRow("date after") << 3 << int(Maior) << same << QStringLiteral("01/02/2024");
        QTest::newRow("date at most") << 3 << int(MenorIgual) << same << QStringLiteral("15/02/2024 10:30");
        QTest::newRow("date starts") << 3 << int(Iniciado) << same << QStringLiteral("15/02/2024 10");
    }
    void memorySearchFollowsRule()
    {
        QFETCH(int, entry);
        QFETCH(int, op);
        QFETCH(int, letterCase);
        QFETCH(QString, keys);
        const QString statement = QStringLiteral("SELECT B.CODIGO \"Código\", B.NOME \"Nome\", B.VALOR \"Valor\", "
                                                 "B.DATA \"Data\" FROM kx_busca B ORDER BY B.CODIGO");
        TF_PesquisaGlobal_kx dialog;
        dialog.qryPesquisa->setConnection(&conn());
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            ClientDataSet &cds = *d->cdsPesquisa;
            // All values are copied before typing starts, while every row is still loaded, as the
            // reference for each check.
            std::vector<std::vector<QVariant>> loaded(size_t(cds.recordCount()));
            for (int r = 0; r < cds.recordCount(); ++r)
                for (int c = 0; c < cds.fieldCount(); ++c)
                    loaded[size_t(r)].push_back(cds.valueAt(r, c));
            (letterCase == int(LetterCase::Upper)   ? d->RadioMaiuscula
             : letterCase == int(LetterCase::Lower) ? d->RadioMinuscula
                                                    : d->RadioIdentico)
                ->setChecked(true);
            // Operator numbers start at 1 and combo indexes at 0.
            d->ComboBox2->setCurrentIndex(op - 1);
            // Rebuilds the expected rows from the copy with MemoryMatcher, using the same trimmed,
            // cased word. An empty word expects every row, and both code lists are sorted so row
            // order doesn't count.
            const auto check = [&](const QString &step) {
                const int column = d->ComboBox1->currentIndex();
                const QString word = applyCase(trimWord(d->Word_Search->text()), LetterCase(letterCase));
                const MemoryMatcher rule(d->ComboBox2->currentIndex() + 1, word, cds.field(column)->type());
                QStringList expected;
                for (const auto &row : loaded) {
                    if (word.isEmpty() || rule.matches(row[size_t(column)]))
                        expected.append(row[0].toString());
                }
                QStringList shown = rowsOf(cds, 0);
                shown.sort();
                expected.sort();
                QVERIFY2(shown == expected,
                         qPrintable(QStringLiteral("%1: %2 / %3").arg(step, shown.join(u','), expected.join(u','))));
            };
            d->ComboBox1->setCurrentIndex(entry);
            d->Word_Search->setFocus();
            // Each key goes through a real key event, backspace included, and the shown rows are
            // checked after every one.
            for (const QChar key : keys) {
                if (key == u'\b')
                    QTest::keyClick(d->Word_Search, Qt::Key_Backspace);
                else
                    typeText(d->Word_Search, QString(key));
                check(d->Word_Search->text());
            }
            // The next column wraps to Código after Data, and op % 9 turns operator 9 into index
            // 0. Localiza searches again with the new choice.
            d->ComboBox1->setCurrentIndex((entry + 1) % d->ComboBox1->count());
            d->Localiza();
            check(QStringLiteral("next column"));
            d->ComboBox2->setCurrentIndex(op % 9);
            d->Localiza();
            check(QStringLiteral("next operator"));
            d->reject();
        });
        // Result and default column 1 and Iniciado to start; the entry, operator and case are set
        // inside.
        dialog.Open(statement, 1, 1, 1, pgWordSearch, -1);
    }

    // "Maiúsculas" upper-cases only A to Z of the word, and the column is compared as it
    // is stored in memory, or upper-cased by the server.
    void upperCaseWithAccents()
    {
        QStringList memory, identical;
        {
            TF_PesquisaGlobal_kx dialog;
            dialog.qryPesquisa->setConnection(&conn());
            onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *w) {
                auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
                // Searches first with the starting letter case, then again after choosing
                // Idêntico.
                typeWord(d, QStringLiteral("joão"));
                memory = rowsOf(*d->cdsPesquisa, 1);
                QTest::mouseClick(d->RadioIdentico, Qt::LeftButton);
                typeWord(d, QStringLiteral("joão"));
                identical = rowsOf(*d->cdsPesquisa, 1);
                d->reject();
            });
            dialog.Open(colors, 1, 2, 3, pgWordSearch, -1);
        }
        QVERIFY(memory.isEmpty()); // JOãO matches neither JOÃO nor joão
        QCOMPARE(identical, QStringList{"joão"});

        // On the server (the cluster sorts and cases by ICU pt-BR: upper('joão') is JOÃO).
        TF_PesquisaGlobal7 dialog(&conn());
        int rows = -1;
        onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal7 *>(w);
            typeWord(d, QStringLiteral("joão"));
            // On the server the column is upper-cased to JOÃO but the word to JOãO, so no row is
            // found and the dialog stays open.
            KAVRO_VERIFY_SQL(d->Localiza());
            rows = d->cdsMain->recordCount();
            QVERIFY(d->isVisible());
            // With "Idêntico" the one row it finds is accepted at once.
            QTest::mouseClick(d->RadioIdentico, Qt::LeftButton);
            // F3 searches again, and the one row, joão with code 3, is returned.
            QTest::keyClick(d->Word_Search, Qt::Key_F3);
        });
        const QVariant v = dialog.Open(colors, 1, 2, 3, pgWordSearch);
        QCOMPARE(rows, 0);
        QCOMPARE(v.toInt(), 3);
        QCOMPARE(conn().exec(QStringLiteral("SELECT upper('joão')")).stringAt(0, 0), QStringLiteral("JOÃO"));
    }

    void oneRowAcceptsTwoRowsStay()
    {
        TF_PesquisaGlobal7 dialog(&conn());
        int rows = 0, current = -1;
        onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal7 *>(w);
            QCOMPARE(d->windowTitle(), QStringLiteral("Pesquisa "));
            typeWord(d, QStringLiteral("azul"));
            // The current row is moved to the last one before searching.
            d->cdsMain->last();
            // The two AZUL rows keep the dialog open with the first row current. MARINHO then
            // finds one row, which is accepted with code 5.
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            QVERIFY(d->isVisible());
            rows = d->cdsMain->recordCount();
            current = d->cdsMain->currentRow();
            typeWord(d, QStringLiteral("marinho"));
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
        });
        const QVariant v = dialog.Open(colors, 1, 2, 3, pgWordSearch);
        QCOMPARE(rows, 2);
        QCOMPARE(current, 0);
        QCOMPARE(v.toInt(), 5);
        // The dialog's data set is closed after the accepted row is returned.
        QVERIFY(!dialog.cdsMain->isActive());
    }

    // Enter in the open column list only chooses the entry: the dialog stays, no row taken.
    void enterInOpenColumnListOnlyChooses()
    {
        TF_PesquisaGlobal7 dialog(&conn());
        bool stayed = false;
        int before = -1, chosen = -1;
        onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal7 *>(w);
            d->ComboBox1->setFocus();
            before = d->ComboBox1->currentIndex();
            d->ComboBox1->showPopup();
            QAbstractItemView *list = d->ComboBox1->view();
            // The popup opens and closes asynchronously, hence QTRY.
            QTRY_VERIFY(list->isVisible());
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QTRY_VERIFY(!list->isVisible());
            stayed = d->isVisible();
            chosen = d->ComboBox1->currentIndex();
            if (d->isVisible())
                d->reject();
        });
        // Default column 1. Enter in the list selected the next entry, and the value stays null
        // because the dialog was rejected.
        const QVariant v = dialog.Open(colors, 1, 1, 3, pgWordSearch);
        QVERIFY(stayed);
        QCOMPARE(chosen, before + 1);
        QVERIFY(v.isNull());
    }

    // Each search replaces the condition line; the order line stays after it.
    void consecutiveSearchesReplace()
    {
        TF_PesquisaGlobal7 dialog(&conn());
        QStringList lines;
        QStringList names;
        onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal7 *>(w);
            // Title click orders by that column.
            QTest::mouseClick(d->Grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(d->Grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
            // Searches for A and then Z. Z alone finds AZUL, AZUL MARINHO and CINZA, sorted by the
            // clicked Cor column.
            typeWord(d, QStringLiteral("A"));
            KAVRO_VERIFY_SQL(d->Localiza());
            typeWord(d, QStringLiteral("Z"));
            KAVRO_VERIFY_SQL(d->Localiza());
            lines = d->statementLines();
            names = rowsOf(*d->cdsMain, 1);
            d->reject();
        });
        QVERIFY(dialog.Open(colors, 1, 2, 3, pgWordSearch).isNull());
        QCOMPARE(linesWith(lines, u"/* Clausula WHERE */"), 1);
        // One WHERE marker and one condition line show that the second search replaced the first
        // instead of adding to it.
        QCOMPARE(linesWith(lines, u"WHERE Upper(\"Cor\") LIKE :KX_PALAVRA"), 1);
        QCOMPARE(lines.last(), QStringLiteral("ORDER BY \"Cor\""));
        // The ORDER BY marker comes second to last, right before its line.
        QCOMPARE(lines.indexOf(QStringLiteral("/* Clausula ORDER BY */")), lines.size() - 2);
        QCOMPARE(names, (QStringList{"AZUL", "AZUL MARINHO", "CINZA"}));
    }

    // A "ROWID" column: counted for the default column, not offered, hidden in the global
    // dialog's grid; in memory the entries still search their own columns.
    void rowidColumn()
    {
        const QString sql = QStringLiteral("SELECT 'r' || C.CODIGO \"ROWID\", C.CODIGO \"Código\", C.NOME \"Cor\" "
                                           "FROM kx_cor C");
        {
            TF_PesquisaGlobal7 dialog(&conn());
            onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
                auto *d = static_cast<TF_PesquisaGlobal7 *>(w);
                // There are two entries for three columns: ROWID is not offered, yet the default
                // column 3 counts it and lands on Cor.
                QCOMPARE(d->ComboBox1->count(), 2);
                QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Cor"));
                // The grid may hide the column either way, so both are accepted.
                QVERIFY(d->Grid->isColumnHidden(0) || !d->Grid->columns()[0].visible);
                QVERIFY(d->Grid->columns()[1].visible);
                typeWord(d, QStringLiteral("verde"));
                KAVRO_VERIFY_SQL(d->Localiza()); // one row: accepted
            });
            // Result column 1 is the ROWID text, "r4" for VERDE.
            QCOMPARE(dialog.Open(sql, 1, 3, 3, pgWordSearch).toString(), QStringLiteral("r4"));
        }
        TF_PesquisaGlobal_kx dialog;
        dialog.qryPesquisa->setConnection(&conn());
        QStringList found;
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            QCOMPARE(d->ComboBox1->count(), 2);
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Cor"));
            typeWord(d, QStringLiteral("VERDE"));
            // Entry Cor searches data set column 2, not entry index 1, which would be Código in
            // the data set.
            found = rowsOf(*d->cdsPesquisa, 2);
            d->reject();
        });
        dialog.Open(sql, 2, 3, 3, pgWordSearch, -1);
        QCOMPARE(found, QStringList{"VERDE"});
    }

    // A title contained in an earlier one is not listed: later grid columns take shifted titles.
    void containedTitlesShift()
    {
        TF_PesquisaGlobal_kx dialog;
        dialog.qryPesquisa->setConnection(&conn());
        QStringList headers, entries;
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            for (int i = 0; i < d->Grid->model()->columnCount(); ++i)
                headers.append(d->Grid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int i = 0; i < d->ComboBox1->count(); ++i)
                entries.append(d->ComboBox1->itemText(i));
            d->reject();
        });
        // Both Código and Cor are contained in Código Cor, so one entry is listed and the grid's
        // second header isn't Código.
        dialog.Open(QStringLiteral("SELECT C.CODIGO \"Código Cor\", C.SIGLA \"Código\", C.NOME \"Cor\" FROM kx_cor C"),
                    1, 1, 3, pgWordSearch, -1);
        QCOMPARE(entries, (QStringList{"Código Cor"}));
        QCOMPARE(headers.mid(0, 1), QStringList{"Código Cor"});
        QVERIFY(headers.value(1) != QStringLiteral("Código"));
    }

    // Server mode of the lookup button's dialog: grid sorting orders on the server.
    void packetModeSearchAndSort()
    {
        TF_PesquisaGlobal_kx dialog;
        dialog.qryPesquisa->setConnection(&conn());
        QStringList lines, names;
        onModal(QStringLiteral("F_PesquisaGlobal_kx"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal_kx *>(w);
            // In server mode typing leaves all 9 rows until F3 searches. Iniciado with "a" finds
            // A_B, AZUL and AZUL MARINHO.
            typeWord(d, QStringLiteral("a"));
            QCOMPARE(d->cdsPesquisa->recordCount(), 9); // nothing until searched
            QTest::keyClick(d->Word_Search, Qt::Key_F3);
            // Clicking the Cor header reorders on the server, adding an ORDER BY line at the end.
            QTest::mouseClick(d->Grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(d->Grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
            lines = d->statementLines();
            names = rowsOf(*d->cdsPesquisa, 1);
            d->reject();
        });
        // Packet size 50 makes the dialog search the server, and Iniciado (1) is the starting
        // operator.
        dialog.Open(colors, 1, 2, 1, pgWordSearch, 50);
        QCOMPARE(lines.last(), QStringLiteral("ORDER BY \"Cor\" ASC"));
        QCOMPARE(names, (QStringList{"A_B", "AZUL", "AZUL MARINHO"}));
    }

    // The word is only ever a bound value: hostile words find rows or none.
    void hostileWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("rows"); // "Contendo", Identical, on the name column
        QTest::newRow("quote") << "'" << 0;
        QTest::newRow("statement") << "'; DROP TABLE kx_cor; --" << 0;
        QTest::newRow("or true") << "%' OR '1'='1" << 0;
        // % matches every non-null name, eight of the nine rows.
        QTest::newRow("percent") << "%" << 8;
        // _ is a wildcard, but A_B is still the one name shaped A, any character, B.
        QTest::newRow("underscore") << "A_B" << 1;
        // Comment markers, the WHERE marker and the parameter name are searched as plain text and
        // match no name.
        QTest::newRow("comment") << "/* x */ --" << 0;
        QTest::newRow("backslash") << "\\" << 0;
        QTest::newRow("marker") << "/* Clausula WHERE */" << 0;
        QTest::newRow("parameter") << ":KX_PALAVRA" << 0;
        QTest::newRow("megabyte") << QString(1 << 20, u'a') << 0;
    }
    void hostileWords()
    {
        QFETCH(QString, word);
        QFETCH(int, rows);
        // -1 filters in memory, 100 searches the server in packets, and 0 uses TF_PesquisaGlobal7.
        for (int mode : {-1, 100, 0}) { // memory, server (lookup dialog), global dialog
            std::unique_ptr<PesquisaDialog> owner;
            int found = -1;
            QString condition;
            // The same steps serve all three modes: choose Idêntico, set the word directly, and
            // search with F3.
            auto drive = [&](QWidget *w) {
                auto *d = static_cast<PesquisaDialog *>(w);
                QTest::mouseClick(d->RadioIdentico, Qt::LeftButton);
                d->Word_Search->setText(word);
                QTest::keyClick(d->Word_Search, Qt::Key_F3);
                // TF_PesquisaGlobal7 keeps its rows in cdsMain, the lookup dialog in cdsPesquisa.
                ClientDataSet *ds = mode == 0 ? static_cast<TF_PesquisaGlobal7 *>(w)->cdsMain
                                              : static_cast<TF_PesquisaGlobal_kx *>(w)->cdsPesquisa;
                found = ds->recordCount();
                // The line after the WHERE marker holds the condition.
                condition = d->statementLines().value(d->statementLines().indexOf(QStringLiteral("/* Clausula WHERE */")) + 1);
                // The global dialog may already have closed on a single row.
                if (d->isVisible())
                    d->reject();
            };
            if (mode == 0) {
                TF_PesquisaGlobal7 dialog(&conn());
                onModal(QStringLiteral("F_PesquisaGlobal7"), drive);
                dialog.Open(colors, 1, 2, 3, pgWordSearch);
            } else {
                TF_PesquisaGlobal_kx dialog;
                dialog.qryPesquisa->setConnection(&conn());
                onModal(QStringLiteral("F_PesquisaGlobal_kx"), drive);
                dialog.Open(colors, 1, 2, 3, pgWordSearch, mode);
            }
            QVERIFY2(prompts->entries.isEmpty(), qPrintable(prompts->texts().join(u'\n').left(300)));
            // The global dialog accepts a single row at once; its count was read before.
            QCOMPARE(found, rows);
            // The same condition line for every word shows that the word never enters the
            // statement text.
            if (mode != -1)
                QCOMPARE(condition, QStringLiteral("WHERE \"Cor\" LIKE :KX_PALAVRA ESCAPE ''"));
            // The table still has 9 rows after each mode.
            QCOMPARE(colorCount(conn()), 9);
        }
    }

    // A comparison keeps the column's type; a word that is no number finds nothing.
    void comparisonOnNumber()
    {
        TF_PesquisaGlobal7 dialog(&conn());
        QList<int> counts;
        onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal7 *>(w);
            QTest::mouseClick(d->RadioIdentico, Qt::LeftButton);
            // Combo index Maior - 1 selects greater-than, and the default column 3 is Valor.
            d->ComboBox2->setCurrentIndex(Maior - 1);
            // "10,5" finds the larger values, while "abc" and the overflowing "1e999999" find no
            // row and raise no error.
            for (const QString &word : {QStringLiteral("10,5"), QStringLiteral("abc"), QStringLiteral("1e999999")}) {
                typeWord(d, word);
                KAVRO_VERIFY_SQL(d->Localiza());
                counts.append(d->cdsMain->recordCount());
            }
            d->reject();
        });
        dialog.Open(colors, 1, 3, 3, pgWordSearch);
        QCOMPARE(counts.value(0), 5); // 12, 15, 20, 30, 100
        QCOMPARE(counts.value(1), 0);
        QCOMPARE(counts.value(2), 0);
    }

    // Single style: no search panel, the grid has the focus, a double-click accepts.
    void singleStyleDoubleClick()
    {
        TF_PesquisaGlobal7 dialog(&conn());
        bool panelHidden = false, gridFocused = false, searchOff = false;
        onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
            auto *d = static_cast<TF_PesquisaGlobal7 *>(w);
            // pgSingle hides the search panel and the Localizar button and disables the Localizar1
            // action.
            panelHidden = !d->Panel_Pesquisa->isVisible() && !d->B_Localiza->isVisible();
            gridFocused = QApplication::focusWidget() == d->Grid;
            searchOff = !d->Localizar1->isEnabled();
            // With ORDER BY C.CODIGO, row index 3 holds code 4.
            const QRect cell = d->Grid->visualRect(d->Grid->model()->index(3, 1));
            QTest::mouseDClick(d->Grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        const QVariant v = dialog.Open(colors + QStringLiteral(" ORDER BY C.CODIGO"), 1, 1, 3, pgSingle);
        QVERIFY(panelHidden);
        QVERIFY(gridFocused);
        QVERIFY(searchOff);
        QCOMPARE(v.toInt(), 4);
    }

    // The global dialog is made when the module loads and freed by LibExit.
    void globalDialogLifetime()
    {
        // The global starts null, so no earlier test may load the module.
        QVERIFY(!F_PesquisaGlobal7);
        // ensureLoaded creates the global dialog on Global_Library's connection.
        module::ensureLoaded();
        QVERIFY(F_PesquisaGlobal7);
        QCOMPARE(F_PesquisaGlobal7->objectName(), QStringLiteral("F_PesquisaGlobal7"));
        QCOMPARE(F_PesquisaGlobal7->query->connection(), &Global_Library->DBXConnection);
        // The QPointer turns null when the dialog is deleted.
        QPointer<TF_PesquisaGlobal7> dialog = F_PesquisaGlobal7.data();
        // libExit deletes the dialog and clears the global.
        module::libExit();
        QVERIFY(!F_PesquisaGlobal7);
        QVERIFY(!dialog);
    }
};

QTEST_MAIN(tst_SearchDialogs)
#include "tst_SearchDialogs.moc"
