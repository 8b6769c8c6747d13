// The update-error dialog over rows that PostgreSQL really refuses: its columns and
// offered actions for each kind of change, editing under "Corrigir", its "Cancelar"
// button stopping the whole apply, and what each action does to data set and database.
#include "FrameworkFixture.h"

#include "framework/C_Global_Form7.h"
#include "framework/UReconcilie.h"
#include "data/RecordName.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace kavro;

namespace {

// Text the dialog shows in the new-value column for a field the change did not touch.
const QString unchanged = QStringLiteral("<Inalterado>");

QStringList headers(const TReconcileErrorForm *form)
{
    // Reads each column caption of UpdateData from left to right, so a test compares the whole
    // column layout at once.
    QStringList out;
    for (int c = 0; c < form->UpdateData->columnCount(); ++c)
        out << form->UpdateData->horizontalHeaderItem(c)->text();
    return out;
}

QStringList offered(const TReconcileErrorForm *form)
{
    QStringList out;
    // Captions of the radio buttons under ActionGroup, in the order findChildren returns them.
    // Tests compare this list with an expected order.
    for (QRadioButton *b : form->ActionGroup->findChildren<QRadioButton *>())
        out << b->text();
    return out;
}

int rowOf(const TReconcileErrorForm *form, const QString &field)
{
    // Column 0 holds the field name. The first matching row is returned, or -1 when the field is
    // not listed, for example after ChangedOnly filters it out.
    for (int r = 0; r < form->UpdateData->rowCount(); ++r) {
        if (form->UpdateData->item(r, 0) && form->UpdateData->item(r, 0)->text() == field)
            return r;
    }
    return -1;
}

QString cell(const TReconcileErrorForm *form, const QString &field, int column)
{
    const int r = rowOf(form, field);
    // "<no row>" covers both a missing field and a missing cell, so a comparison fails with
    // readable text instead of dereferencing null.
    return r < 0 || !form->UpdateData->item(r, column) ? QStringLiteral("<no row>")
                                                       : form->UpdateData->item(r, column)->text();
}

void choose(TReconcileErrorForm *form, const QString &caption)
{
    for (QRadioButton *b : form->ActionGroup->findChildren<QRadioButton *>()) {
        // On the indicator, where a radio button takes clicks.
        if (b->text() == caption)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
}

// Types into a cell as a user does: select it, F2, type, Tab away.
bool typeInto(TReconcileErrorForm *form, const QString &field, int column, const QString &text)
{
    const int r = rowOf(form, field);
    if (r < 0)
        return false;
    form->UpdateData->setFocus();
    form->UpdateData->setCurrentCell(r, column);
    // F2 opens an editor only on an editable cell. On a locked cell focus stays on the table, the
    // cast or the ancestry check below fails, and false is returned. This is how tests prove a
    // cell takes no typing.
    QTest::keyClick(form->UpdateData, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor || !form->UpdateData->viewport()->isAncestorOf(editor))
        return false;
    // Selecting all first makes the typed text replace the cell's value instead of being inserted
    // into it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // QPointer turns null if the editor is deleted, so the wait below never touches a destroyed
    // widget.
    QPointer<QLineEdit> open = editor;
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from a queued call.
    return QTest::qWaitFor([&] { return !open || !open->isVisible(); });
}

} // namespace

class tst_ReconcileDialog : public QObject, protected ItemChainTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void deletionRefusedByForeignKey();
    void insertionRefusedByCheckCorrected();
    void modificationOfRowChangedElsewhere();
    void actionsOnChangedRow_data();
    void actionsOnChangedRow();
    void modificationOfRowDeletedElsewhere();
    void dialogCancelStopsWholeApply();
    void correctRefusesValueOfWrongType();

private:
    void openChain();
    // Changes DESCRICAO and VALOR of row 1 in the data set, after another session changed
    // DESCRICAO and CODIGO in the database.
    void changeRowBehindBack();
};

void tst_ReconcileDialog::initTestCase()
{
    KAVRO_OPEN_TEST_DATABASE(m_db);
}

void tst_ReconcileDialog::init()
{
    KAVRO_VERIFY_SQL(startItemTest());
    KAVRO_VERIFY_SQL(openChain());
}

void tst_ReconcileDialog::cleanup()
{
    endItemTest();
}

void tst_ReconcileDialog::cleanupTestCase() { m_db.reset(); }

void tst_ReconcileDialog::openChain()
{
    m_query = std::make_unique<Query>(&conn());
    m_query->setObjectName(QStringLiteral("Main_QRY"));
    m_query->setSql(fwItemSelect);
    m_query->setParam(QStringLiteral("DESDE"), 0);
    // Runs after every open, the reopen during reconciling included. It makes ID the key and takes
    // DESC_GRUPO out of the update.
    m_query->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID")});
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("DESC_GRUPO")});
    };
    m_provider = std::make_unique<Provider>(m_query.get());
    // With WhereAll, the update compares the columns flagged InWhere against their original
    // values. A row another session changed no longer matches.
    m_provider->setUpdateMode(UpdateMode::WhereAll);
    m_provider->setUpdateTableName(QStringLiteral("FW_ITEM"));
    // SetFlagKey leaves only the key in where; where-all here compares every column again.
    m_cds = std::make_unique<ClientDataSet>();
    m_cds->setObjectName(QStringLiteral("Main_CDS"));
    m_cds->setProvider(m_provider.get());
    // Each change the server refuses during applyUpdates is passed to ShowReconcileError, which
    // opens the ReconcileErrorForm dialog answered by the onModal callbacks.
    m_cds->setReconcileHandler(&ShowReconcileError);
    m_cds->open();
    // Runs after open, so after the hook. It adds InWhere back to every field but DESC_GRUPO,
    // including fields the hook left without it.
    for (Field *f : m_cds->fields()) {
        if (f->name() != u"DESC_GRUPO")
            f->setProviderFlags(f->providerFlags() | ProviderFlag::InWhere);
    }
}

void tst_ReconcileDialog::changeRowBehindBack()
{
    auto other = secondSession(*m_db);
    // The other session writes first, so the data set's originals are still DESCRICAO "MESA" and
    // CODIGO 101, while the database now holds "MESA REDONDA" and 111.
    other->exec(QStringLiteral("UPDATE fw_item SET descricao = 'MESA REDONDA', codigo = 111 WHERE id = 1"));
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 1));
    m_cds->edit();
    m_cds->fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA GRANDE"));
    // VALOR changes only here, while DESCRICAO changes on both sides. DESCRICAO is the conflicting
    // field; CODIGO changed only in the database.
    m_cds->fieldByName(u"VALOR").setValue(200.25);
    m_cds->post();
}

void tst_ReconcileDialog::deletionRefusedByForeignKey()
{
    // The user knows the row as "o item 103" of the items, not by its key nor as Main_CDS.
    RecordName::set(*m_cds, {QStringLiteral("Item"), QStringLiteral("CODIGO"), false});
    // Row 3, CODIGO 103, is referenced from another table through fw_filho_item_fk, so the server
    // refuses its deletion.
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 3));
    m_cds->deleteRecord();
    bool seen = false;
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        auto *form = qobject_cast<TReconcileErrorForm *>(w);
        seen = true;
        // The title uses the record name "Item" set through RecordName, not the object name
        // Main_CDS.
        QCOMPARE(form->windowTitle(), QStringLiteral("Erro na Atualização - Item"));
        QCOMPARE(form->UpdateType->text(), QStringLiteral("Exclusão"));
        QCOMPARE(form->ErrorMsg->toPlainText(),
                 QStringLiteral("Não foi possível excluir o item 103: existem registros de outros cadastros ligados "
                                "a ele. Exclua ou desvincule esses registros primeiro."));
        // The server's words wait behind "Detalhes".
        QVERIFY(!form->ErrorDetails->isVisible());
        QTest::mouseClick(form->DetailsBtn, Qt::LeftButton);
        QVERIFY(form->ErrorDetails->isVisible());
        QVERIFY(form->ErrorDetails->toPlainText().contains(QStringLiteral("fw_filho_item_fk")));
        // A deletion has no new values, so only the field name and the original value are shown.
        QCOMPARE(headers(form), (QStringList{QStringLiteral("Nome do Campo"), QStringLiteral("Valor Original")}));
        QCOMPARE(offered(form), (QStringList{QStringLiteral("Pular"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir")}));
        // Neither filter check box applies to a deletion; both are disabled.
        QVERIFY(!form->ConflictsOnly->isEnabled());
        QVERIFY(!form->ChangedOnly->isEnabled());
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FOldColIdx), QStringLiteral("CAMINHÃO"));
        // VALOR 250000 is shown without a decimal part.
        QCOMPARE(cell(form, QStringLiteral("VALOR"), form->FOldColIdx), QStringLiteral("250000"));
        choose(form, QStringLiteral("Cancelar"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    int refused = 0;
    // applyUpdates returns how many changes were refused: 1 here, even though the user chose
    // Cancelar.
    KAVRO_VERIFY_SQL(refused = m_cds->applyUpdates(-1));
    QVERIFY(seen);
    QCOMPARE(refused, 1);
    // Cancel dropped the deletion: the row is back and nothing is pending.
    QVERIFY(!m_cds->hasChanges());
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 3));
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT count(*) FROM fw_item WHERE id = 3")).toInt(), 1);
}

void tst_ReconcileDialog::insertionRefusedByCheckCorrected()
{
    m_cds->append();
    m_cds->fieldByName(u"ID").setValue(10);
    m_cds->fieldByName(u"CODIGO").setValue(110);
    m_cds->fieldByName(u"DESCRICAO").setValue(QStringLiteral("BANCO"));
    // A negative VALOR breaks the fw_item_valor_ck check, as the error message must show.
    m_cds->fieldByName(u"VALOR").setValue(-5.0);
    m_cds->post();
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        auto *form = qobject_cast<TReconcileErrorForm *>(w);
        QCOMPARE(form->UpdateType->text(), QStringLiteral("Inclusão"));
        QVERIFY(form->ErrorMsg->toPlainText().contains(QStringLiteral("fw_item_valor_ck")));
        QCOMPARE(headers(form), (QStringList{QStringLiteral("Nome do Campo"), QStringLiteral("Inclusão do Valor")}));
        QCOMPARE(offered(form), (QStringList{QStringLiteral("Pular"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir")}));
        QVERIFY(!form->ConflictsOnly->isEnabled());
        // Unlike a deletion, an insertion allows the ChangedOnly filter, but still not
        // ConflictsOnly.
        QVERIFY(form->ChangedOnly->isEnabled());
        QCOMPARE(cell(form, QStringLiteral("VALOR"), form->FNewColIdx), QStringLiteral("-5"));
        // Nothing is editable until "Corrigir" is chosen.
        QVERIFY(!typeInto(form, QStringLiteral("VALOR"), form->FNewColIdx, QStringLiteral("1")));
        choose(form, QStringLiteral("Corrigir"));
        // Under "Corrigir" the field-name column stays locked; only the new-value column takes
        // typing.
        QVERIFY(!typeInto(form, QStringLiteral("VALOR"), 0, QStringLiteral("X")));
        // The comma decimal "12,5" is accepted and read back below as 12.5.
        QVERIFY(typeInto(form, QStringLiteral("VALOR"), form->FNewColIdx, QStringLiteral("12,5")));
        QCOMPARE(cell(form, QStringLiteral("VALOR"), form->FNewColIdx), QStringLiteral("12,5"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    // The corrected row still counts as refused in this apply (1) and stays pending.
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 1));
    // Corrected, still pending; the next apply writes it.
    QVERIFY(m_cds->hasChanges());
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 10));
    QCOMPARE(m_cds->fieldByName(u"VALOR").asFloat(), 12.5);
    // The second apply writes the corrected row with nothing refused.
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 0));
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT valor FROM fw_item WHERE id = 10")).toDouble(), 12.5);
}

void tst_ReconcileDialog::modificationOfRowChangedElsewhere()
{
    KAVRO_VERIFY_SQL(changeRowBehindBack());
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        auto *form = qobject_cast<TReconcileErrorForm *>(w);
        QCOMPARE(form->UpdateType->text(), QStringLiteral("Alteração"));
        QVERIFY(form->ErrorMsg->toPlainText().contains(QStringLiteral("Registro não encontrado ou alterado por outro usuário")));
        // Four columns for a modification: the data set's new value, the value now in the database
        // (the conflicting value), and the original.
        QCOMPARE(headers(form), (QStringList{QStringLiteral("Nome do Campo"), QStringLiteral("Alteração do Valor"),
                                             QStringLiteral("Valor Conflitante"), QStringLiteral("Valor Original")}));
        QCOMPARE(offered(form), (QStringList{QStringLiteral("Pular"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir"),
                                             QStringLiteral("Atualizar"), QStringLiteral("Juntar")}));
        QVERIFY(form->ConflictsOnly->isEnabled());
        // Starts with ConflictsOnly enabled and checked.
        QVERIFY(form->ConflictsOnly->isChecked());
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FNewColIdx), QStringLiteral("MESA GRANDE"));
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FCurColIdx), QStringLiteral("MESA REDONDA"));
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FOldColIdx), QStringLiteral("MESA"));
        QCOMPARE(cell(form, QStringLiteral("CODIGO"), form->FNewColIdx), unchanged);
        // The 200.25 set in the data set is shown with a decimal comma.
        QCOMPARE(cell(form, QStringLiteral("VALOR"), form->FNewColIdx), QStringLiteral("200,25"));
        // Only changed fields when asked.
        form->ConflictsOnly->click();
        QTest::mouseClick(form->ChangedOnly, Qt::LeftButton);
        QCOMPARE(rowOf(form, QStringLiteral("CODIGO")), -1);
        QVERIFY(rowOf(form, QStringLiteral("DESCRICAO")) >= 0);
        // "Cancelar" shows no new values; "Atualizar" shows the database's as original.
        choose(form, QStringLiteral("Cancelar"));
        // Choosing an action updates the grid at once: under Cancelar the new-value column shows
        // nothing as changed.
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FNewColIdx), unchanged);
        choose(form, QStringLiteral("Atualizar"));
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FOldColIdx), QStringLiteral("MESA REDONDA"));
        // Under "Corrigir" the original-value column takes no typing.
        choose(form, QStringLiteral("Corrigir"));
        QVERIFY(!typeInto(form, QStringLiteral("DESCRICAO"), form->FOldColIdx, QStringLiteral("X")));
        QVERIFY(!typeInto(form, QStringLiteral("DESCRICAO"), form->FCurColIdx, QStringLiteral("X")));
        // "Pular" leaves the change pending, as checked after the apply.
        choose(form, QStringLiteral("Pular"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 1));
    QVERIFY(m_cds->hasChanges());
}

void tst_ReconcileDialog::actionsOnChangedRow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dataSetDescricao");
    QTest::addColumn<int>("dataSetCodigo");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("databaseAfterNextApply");

    // Each row gives what the data set holds for DESCRICAO and CODIGO after the first apply,
    // whether a change is still pending, and DESCRICAO in the database after a second apply.
    QTest::newRow("Pular") << "Pular" << "MESA GRANDE" << 101 << true << "MESA REDONDA";
    // Cancelar goes back to the data set's originals, MESA and 101, not to the database's values.
    QTest::newRow("Cancelar") << "Cancelar" << "MESA" << 101 << false << "MESA REDONDA";
    QTest::newRow("Corrigir") << "Corrigir" << "MESA CORRIGIDA" << 101 << true << "MESA REDONDA";
    // Atualizar takes the row as the database holds it: MESA REDONDA and 111, with nothing
    // pending.
    QTest::newRow("Atualizar") << "Atualizar" << "MESA REDONDA" << 111 << false << "MESA REDONDA";
    // Merged onto the row as it now is: the next apply goes through.
    QTest::newRow("Juntar") << "Juntar" << "MESA GRANDE" << 111 << true << "MESA GRANDE";
}

void tst_ReconcileDialog::actionsOnChangedRow()
{
    QFETCH(QString, action);
    QFETCH(QString, dataSetDescricao);
    QFETCH(int, dataSetCodigo);
    QFETCH(bool, pending);
    QFETCH(QString, databaseAfterNextApply);

    KAVRO_VERIFY_SQL(changeRowBehindBack());
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        auto *form = qobject_cast<TReconcileErrorForm *>(w);
        choose(form, action);
        if (action == u"Corrigir")
            QVERIFY(typeInto(form, QStringLiteral("DESCRICAO"), form->FNewColIdx, QStringLiteral("MESA CORRIGIDA")));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    // Each action counts as one refused change in the first apply, whatever it did to the row.
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 1));
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 1));
    QCOMPARE(m_cds->fieldByName(u"DESCRICAO").asString(), dataSetDescricao);
    QCOMPARE(m_cds->fieldByName(u"CODIGO").asInteger(), dataSetCodigo);
    QCOMPARE(m_cds->hasChanges(), pending);

    // A later apply: a kept change still conflicts (skipped again) unless it was merged.
    int refusedAgain = 0;
    // The second apply's dialog, if any, is confirmed with OK on whatever action it preselects.
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        QTest::mouseClick(qobject_cast<TReconcileErrorForm *>(w)->OKBtn, Qt::LeftButton);
    });
    KAVRO_VERIFY_SQL(refusedAgain = m_cds->applyUpdates(-1));
    // Closes any window still open after the second apply.
    closeAllWindows();
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT descricao FROM fw_item WHERE id = 1")).toString(),
             databaseAfterNextApply);
    // CODIGO is 111 in every row, because only the other session changed it and no action writes
    // 101 back.
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT codigo FROM fw_item WHERE id = 1")).toInt(), 111);
    Q_UNUSED(refusedAgain);
}

void tst_ReconcileDialog::modificationOfRowDeletedElsewhere()
{
    auto other = secondSession(*m_db);
    // Row 2 is gone from the database while the data set still holds it with DESCRICAO "CADEIRA".
    KAVRO_VERIFY_SQL(other->exec(QStringLiteral("DELETE FROM fw_item WHERE id = 2")));
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 2));
    m_cds->edit();
    m_cds->fieldByName(u"DESCRICAO").setValue(QStringLiteral("POLTRONA"));
    m_cds->post();
    bool seen = false;
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        auto *form = qobject_cast<TReconcileErrorForm *>(w);
        seen = true;
        QVERIFY(form->ErrorMsg->toPlainText().contains(QStringLiteral("Registro não encontrado ou alterado por outro usuário")));
        // No current row to show: no conflicting column, no refresh or merge.
        QCOMPARE(headers(form), (QStringList{QStringLiteral("Nome do Campo"), QStringLiteral("Alteração do Valor"),
                                             QStringLiteral("Valor Original")}));
        QCOMPARE(offered(form), (QStringList{QStringLiteral("Pular"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir")}));
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FNewColIdx), QStringLiteral("POLTRONA"));
        QCOMPARE(cell(form, QStringLiteral("DESCRICAO"), form->FOldColIdx), QStringLiteral("CADEIRA"));
        choose(form, QStringLiteral("Cancelar"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 1));
    QVERIFY(seen);
    QVERIFY(!m_cds->hasChanges());
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 2));
    // Cancelar restores the data set's original value, and the row stays in the data set though
    // the database no longer has it.
    QCOMPARE(m_cds->fieldByName(u"DESCRICAO").asString(), QStringLiteral("CADEIRA"));
}

void tst_ReconcileDialog::dialogCancelStopsWholeApply()
{
    // Two refused rows: the dialog's own "Cancelar" button on the first stops asking.
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 3));
    // Two changes the server refuses: deleting row 3, which is still referenced, and an insertion
    // with a negative VALOR.
    m_cds->deleteRecord();
    m_cds->append();
    m_cds->fieldByName(u"ID").setValue(11);
    m_cds->fieldByName(u"CODIGO").setValue(111);
    m_cds->fieldByName(u"DESCRICAO").setValue(QStringLiteral("BANCO"));
    m_cds->fieldByName(u"VALOR").setValue(-1.0);
    m_cds->post();
    int dialogs = 0;
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        ++dialogs;
        QTest::mouseClick(qobject_cast<TReconcileErrorForm *>(w)->CancelBtn, Qt::LeftButton);
        // A second dialog would be answered here, and counted.
        onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w2) {
            ++dialogs;
            qobject_cast<TReconcileErrorForm *>(w2)->reject();
        });
    });
    // Both changes are counted as refused (2), although only one dialog appeared.
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 2));
    QCOMPARE(dialogs, 1);
    // The insertion stays pending; the deletion that did not happen shows its row again.
    QCOMPARE(m_cds->changeCount(), 1);
    // The one pending change left is the insertion.
    QCOMPARE(m_cds->updateStatus(), UpdateStatus::Inserted);
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 3));
    // Three rows in the database: neither change reached it.
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT count(*) FROM fw_item")).toInt(), 3);
    closeAllWindows();
}

void tst_ReconcileDialog::correctRefusesValueOfWrongType()
{
    m_cds->append();
    m_cds->fieldByName(u"ID").setValue(12);
    m_cds->fieldByName(u"CODIGO").setValue(112);
    m_cds->fieldByName(u"DESCRICAO").setValue(QStringLiteral("BANCO"));
    m_cds->fieldByName(u"VALOR").setValue(-1.0);
    m_cds->post();
    bool stayedOpen = false;
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *w) {
        auto *form = qobject_cast<TReconcileErrorForm *>(w);
        choose(form, QStringLiteral("Corrigir"));
        // "doze" is not a number the VALOR field accepts.
        QVERIFY(typeInto(form, QStringLiteral("VALOR"), form->FNewColIdx, QStringLiteral("doze")));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        // Read right after OK. The dialog must still be open after refusing the value, and the
        // prompt records the message checked below.
        stayedOpen = form->isVisible();
        // Cancelar then ends the dialog and drops the insertion, so nothing stays pending.
        choose(form, QStringLiteral("Cancelar"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    KAVRO_VERIFY_SQL(m_cds->applyUpdates(-1));
    QVERIFY(stayedOpen);
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("'doze' não é um valor válido para o campo 'VALOR'")});
    QVERIFY(!m_cds->hasChanges());
}

QTEST_MAIN(tst_ReconcileDialog)
#include "tst_ReconcileDialog.moc"
