/*
 * Builds the frame shared by both search dialogs: a search panel (column list, operator list,
 * search text, case buttons), a grid, and a row of buttons, with window shortcuts F3, Enter and
 * Escape and a widget shortcut for Enter in the search text. Subclasses supply B_LocalizaClick.
 * setupStyle decides whether the panel shows and fills the column list, keeping m_entryColumn in
 * step with its entries. serverSearch turns column, operator, case and word into the condition
 * line of m_statement, binds the base parameters and the word, and reopens through reopen.
 * eventFilter routes Enter: in the search text it runs Localizar2, and in an open drop-down list
 * the list keeps it.
 */
#include "components/PesquisaDialog.h"

#include "data/Field.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace kavro;
using namespace kavro::pesquisa;

// The override cursor is pushed here and popped by the destructor when the scope ends, also when
// an exception leaves it, so a failing search still restores the cursor.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

// A button that is neither auto-default nor default is never pressed by Enter, so Enter reaches
// only OK1 or Localizar2.
static QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false); // Enter has its own meaning here
    b->setDefault(false);
    return b;
}

PesquisaDialog::PesquisaDialog(QWidget *parent, const QString &gridName) : QDialog(parent)
{
    resize(468, 360);
    auto *layout = new QVBoxLayout(this);

    Panel_Pesquisa = new QWidget(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    auto *search = new QGridLayout(Panel_Pesquisa);
    search->setContentsMargins(0, 0, 0, 0);
    m_campoLabel = new QLabel(QStringLiteral("Campo"), Panel_Pesquisa);
    ComboBox1 = new QComboBox(Panel_Pesquisa);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox2 = new QComboBox(Panel_Pesquisa);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operatorCaptions());
    Word_Search = new QLineEdit(Panel_Pesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel_Pesquisa);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel_Pesquisa);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel_Pesquisa);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    search->addWidget(m_campoLabel, 0, 0);
    search->addWidget(new QLabel(QStringLiteral("Operador"), Panel_Pesquisa), 0, 1);
    search->addWidget(new QLabel(QStringLiteral("Procurar por"), Panel_Pesquisa), 0, 2);
    search->addWidget(ComboBox1, 1, 0);
    search->addWidget(ComboBox2, 1, 1);
    search->addWidget(Word_Search, 1, 2);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    radios->addStretch();
    search->addLayout(radios, 2, 0, 1, 3);
    layout->addWidget(Panel_Pesquisa);

    Grid = new DBGrid(this);
    Grid->setObjectName(gridName);
    Grid->setHeaderSorting(false); // each dialog orders by a title click in its own way
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    B_Localiza = makeButton(this, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // It stays disabled until Word_SearchChange sees some text in Word_Search.
    B_Localiza->setEnabled(false);
    B_Tabela = makeButton(this, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->hide();
    B_OK = makeButton(this, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = makeButton(this, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    buttons->addWidget(B_Localiza);
    buttons->addWidget(B_Tabela);
    buttons->addStretch();
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancela);
    layout->addLayout(buttons);

    // The dialog's menu.
    Localizar1 = new QAction(QStringLiteral("&Localizar"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    // setupStyle disables this action in single style, so F3 does nothing there.
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    OK1 = new QAction(QStringLiteral("OK"), this);
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Window context lets these keys fire anywhere in the dialog, and adding the actions to the
    // dialog makes them active without any visible menu.
    for (QAction *a : {Localizar1, OK1, Cancela1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // The search text's own menu: its Enter is taken by the text before any shortcut.
    Localizar2 = new QAction(QStringLiteral("Localizar"), Word_Search);
    Localizar2->setObjectName(QStringLiteral("Localizar2"));
    // Widget context means this fires only while Word_Search has the focus. The keypad Enter
    // reaches it through eventFilter, which triggers it for both Enter keys.
    Localizar2->setShortcut(QKeySequence(Qt::Key_Return));
    Localizar2->setShortcutContext(Qt::WidgetShortcut);
    // The line edit's standard context menu is replaced by one that holds only Localizar2.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(Word_Search);
        menu.addAction(Localizar2);
        menu.exec(Word_Search->mapToGlobal(pos));
    });
    Word_Search->installEventFilter(this);
    // Enter in an open drop-down list only chooses the entry; the dialog's "OK" on Enter must
    // not take the row behind it. The list's window is made at its first opening: its view
    // is watched then, after the list's own filter, so ours runs first.
    for (QComboBox *combo : {ComboBox1, ComboBox2})
        combo->installEventFilter(this);

    // Each wrapped slot runs through runGuarded. The inner lambda keeps its own copy of f, so the
    // wrapper outlives the constructor.
    auto guarded = [](auto f) { return [f] { runGuarded(f); }; };
    connect(B_Localiza, &QPushButton::clicked, this, guarded([this] { B_LocalizaClick(); }));
    // The search runs only while the action is enabled, which setupStyle allows only in
    // word-search style.
    connect(Localizar1, &QAction::triggered, this, guarded([this] {
                if (Localizar1->isEnabled())
                    B_LocalizaClick();
            }));
    connect(Localizar2, &QAction::triggered, this, guarded([this] {
                // After the search the focus moves to the grid, as long as the dialog is still
                // shown. Enter there then goes to OK1 and takes the row.
                B_LocalizaClick();
                if (isVisible())
                    Grid->setFocus(Qt::OtherFocusReason);
            }));
    connect(B_OK, &QPushButton::clicked, this, guarded([this] { B_OKClick(); }));
    connect(OK1, &QAction::triggered, this, guarded([this] { B_OKClick(); }));
    connect(B_Cancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(Cancela1, &QAction::triggered, this, &QDialog::reject);
    // A double-click on a row acts like OK.
    connect(Grid, &DBGrid::cellDoubleClicked, this, guarded([this] { B_OKClick(); }));
    connect(Word_Search, &QLineEdit::textChanged, this, guarded([this] { Word_SearchChange(); }));
}

PesquisaDialog::~PesquisaDialog() = default;

// Only trims the word; unlike serverSearch, it applies no letter case.
Predicate PesquisaDialog::Predicado(int op, const QString &word)
{
    return predicate(op, trimWord(word));
}

void PesquisaDialog::Word_SearchChange()
{
    // The raw text counts, so a text of blanks alone still enables the button; the search trims it
    // later.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void PesquisaDialog::B_OKClick()
{
    accept();
}

void PesquisaDialog::setupStyle(pgStyle style, const QStringList &columns, int defaultColumn,
                                int defaultOperator)
{
    // Single style leaves m_entryColumn and the column list empty, so selectedColumn returns 0.
    // Tag 0 makes showEvent focus the grid.
    m_entryColumn.clear();
    ComboBox1->clear();
    if (style != pgWordSearch) {
        B_Localiza->hide();
        Panel_Pesquisa->hide();
        Localizar1->setEnabled(false);
        Tag = 0;
        return;
    }
    B_Localiza->show();
    Panel_Pesquisa->show();
    Localizar1->setEnabled(true);
    ComboBox1->addItems(columns);
    // This starts as an identity map, entry i to statement column i, before any ROWID entry is
    // removed.
    for (int i = 0; i < columns.size(); ++i)
        m_entryColumn.append(i);
    int rowid = -1;
    // The name is compared upper-cased, so "rowid" also matches. If several entries match, the
    // last one is used.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].toUpper() == u"ROWID")
            rowid = i;
    }
    // The default counts the ROWID entry; the entry goes after the choice.
    ComboBox1->setCurrentIndex(defaultColumn - 1 < ComboBox1->count() ? defaultColumn - 1 : -1);
    if (rowid >= 0) {
        ComboBox1->removeItem(rowid);
        m_entryColumn.removeAt(rowid);
    }
    // The operator default is 1-based. An out-of-range value gives -1, which m_operatorIndex reads
    // as Igual.
    ComboBox2->setCurrentIndex(defaultOperator - 1 >= 0 && defaultOperator - 1 < ComboBox2->count()
                                   ? defaultOperator - 1
                                   : -1);
    // Tag 1 makes showEvent put the focus on the search text.
    Tag = 1;
}

int PesquisaDialog::selectedColumn() const
{
    const int entry = ComboBox1->currentIndex();
    // This returns 0 when no entry is selected or when the list is empty, as in single style.
    if (entry < 0 || entry >= m_entryColumn.size())
        return 0;
    return m_entryColumn[entry];
}

int PesquisaDialog::m_operatorIndex() const
{
    const int i = ComboBox2->currentIndex();
    // Combo index i maps to operator number i + 1, because Operador starts at 1; for example index
    // 2 is Contendo. With no selection the result is Igual.
    return i < 0 ? int(Igual) : i + 1;
}

LetterCase PesquisaDialog::letterCase() const
{
    // The constructor checks Maiúsculas. Only if no button is checked does the result fall back to
    // Identical.
    if (RadioMaiuscula->isChecked())
        return LetterCase::Upper;
    if (RadioMinuscula->isChecked())
        return LetterCase::Lower;
    return LetterCase::Identical;
}

void PesquisaDialog::reopen(Query &query, ClientDataSet &dataSet)
{
    // The data set is closed before the SQL changes, so the next open runs the new text, which is
    // the statement's lines joined by newlines.
    dataSet.close();
    query.setSql(m_statement.text());
    dataSet.open();
}

void PesquisaDialog::serverSearch(Query &query, ClientDataSet &dataSet)
{
    WaitCursor wait;
    const QString title = ComboBox1->currentText();
    QString serverName = title;
    FieldType type = FieldType::String;
    unsigned oid = pgtype::VarChar;
    // When the result set has no field with this title, the title itself is the server column and
    // the column is treated as VarChar text.
    if (const Field *f = dataSet.findField(title)) {
        serverName = f->serverName();
        type = f->type();
        oid = f->column().oid;
    }
    const int op = selectedOperator();
    const LetterCase lc = letterCase();
    // The word is trimmed, then cased, before the predicate builds its value; for example " abc "
    // under Maiúsculas becomes "ABC".
    const QString word = applyCase(trimWord(Word_Search->text()), lc);
    const Predicate p = predicate(op, word);
    QVariant bound = p.value;
    bool valid = true;
    // Only an Identical comparison binds a typed value. Under Upper or Lower the column expression
    // is a case function on text, so the cased string is bound.
    if (lc == LetterCase::Identical && !isLikeOperator(op)) {
        // A comparison keeps the column's own type: a word that is no value of it finds nothing.
        const QVariant typed = comparisonValue(word, type, oid, &valid);
        // A null result means a text column, so the string value from the predicate is kept.
        if (typed.isValid())
            bound = typed;
    }
    // Example: "WHERE <column expression> = :KX_PALAVRA". A word that is not a value of the column
    // gives a condition that matches no row.
    const QString condition = valid ? QStringLiteral("WHERE %1 %2").arg(columnExpression(serverName, type, lc, op), p.sql)
                                    : QStringLiteral("WHERE 1 = 0");
    // setCondition replaces the previous condition line, so repeated searches do not pile up.
    m_statement.setCondition(condition);
    // Only parameters the statement names may be bound (a statement without any takes
    // its values by position).
    query.clearParams();
    for (const Param &param : m_baseParams)
        query.setParam(param.name, param.value);
    // The word is bound only when the condition names it; the "1 = 0" condition has no parameter.
    if (valid)
        query.setParam(wordParam.toString(), bound);
    reopen(query, dataSet);
}

void PesquisaDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Tag was set by setupStyle: in word-search style the text is selected, so typing replaces the
    // last word.
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        Grid->setFocus(Qt::OtherFocusReason);
    }
}

bool PesquisaDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildPolished && (watched == ComboBox1 || watched == ComboBox2)) {
        // The drop-down's own window, polished as it first opens.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow())
            static_cast<QComboBox *>(watched)->view()->installEventFilter(this);
        // Returning false lets the combo box handle the event as usual.
        return false;
    }
    // The only item views this dialog watches are its drop-down lists.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QAbstractItemView *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Accepting a ShortcutOverride tells Qt the widget wants the key, so the OK1 shortcut does
        // not fire and the key arrives as an ordinary key press.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            event->accept(); // the key stays with the list, which picks the entry
        // The list itself still receives the event.
        return false;
    }
    if (watched == Word_Search) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Accepting the override keeps OK1 from firing. On the key press that follows,
            // Localizar2 runs and the key is consumed, so the line edit never sees it. With Ctrl
            // or Alt held, the key takes the normal path.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                event->accept();
                if (event->type() == QEvent::KeyPress)
                    Localizar2->trigger();
                return true;
            }
        }
    }
    // All other events go to the base handling.
    return QDialog::eventFilter(watched, event);
}
