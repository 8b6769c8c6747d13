/*
 * Implements a lookup button and its options. The options hold the statement as lines, parse its
 * ":name" parameters, and bind the filled ones as numbered placeholders. A click runs OnParam,
 * opens the search dialog with the bound statement and writes the picked code into the return
 * control, through its data field for a data-aware edit, then fills the description label from the
 * dialog's rows. Leaving the return control with a typed code, or posting its data set while a
 * typed code is still unresolved, instead looks the code up in the database with the same
 * statement wrapped in an outer select.
 */
#include "components/kxPesquisa.h"

#include "components/kxDBEdit.h"
#include "data/DataSource.h"
#include "data/DatabaseError.h"
#include "data/Field.h"
#include "data/Provider.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBEdit.h"
#include "ui/DataAware.h"
#include "ui/FieldDataLink.h"
#include "ui/PromptService.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimeZone>

#include <cmath>

using namespace kavro;

// ---------------------------------------------------------------------------------------
// TkxParams

TkxParam *TkxParams::FindParam(const QString &name)
{
    // Scans in order of appearance, so for a repeated name the first occurrence wins; letter case
    // is ignored, so ":Cod" and ":cod" are the same name.
    for (TkxParam &p : m_items) {
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// Same lookup as FindParam, but a missing name raises a DatabaseError instead of giving null.
TkxParam &TkxParams::ParamByName(const QString &name)
{
    if (TkxParam *p = FindParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

// ---------------------------------------------------------------------------------------
// TMerivant

TMerivant::TMerivant(TkxPesquisa *owner) : QObject(owner), FAOwner(owner)
{
    setObjectName(QStringLiteral("MerivantOptions"));
}

TMerivant::~TMerivant() = default;

void TMerivant::Assign(const TMerivant &source)
{
    // Goes through setSQL rather than a plain copy, so this object's Params are parsed again from
    // the copied lines; Result, ResultDesc, Width, the return control, the message, the handlers
    // and parameter values are not copied.
    setSQL(source.FSql);
    FConexao = source.FConexao;
    FDefault = source.FDefault;
    FPacketRecords = source.FPacketRecords;
    FDescricao = source.FDescricao;
    FOperador = source.FOperador;
}

QString TMerivant::statementText() const
{
    // Every line gets a trailing line break, the last one too, so {"SELECT a", "FROM t"} gives
    // "SELECT a\nFROM t\n".
    QString text;
    for (const QString &line : FSql)
        text += line + u'\n';
    return text;
}

void TMerivant::setSQL(const QStringList &lines)
{
    FSql = lines;
    // Values set on Params before this call are lost, because CriaParametros clears the list and
    // adds the names again with invalid values.
    CriaParametros(statementText(), FParametro);
}

void TMerivant::setActive(bool active)
{
    // Only switching on does anything, and Active() always reports false, so this acts as a
    // one-shot test that ends in a success prompt or a thrown error.
    if (!active)
        return;
    if (!FConexao)
        throw DatabaseError(QStringLiteral("Conexão não informada"));
    Query query(FConexao);
    // Sends the raw lines, not the MontaSQL form, so ":name" parameters are not substituted here.
    query.setSql(statementText());
    query.open();
    PromptService::instance().information(QStringLiteral("SQL Executado com Sucesso !"));
}

static bool endsName(QChar c)
{
    // A parameter name ends at a carriage return, line feed, space, closing parenthesis or comma;
    // other characters, such as a tab or a semicolon, stay in the name.
    return c == u'\r' || c == u'\n' || c == u' ' || c == u')' || c == u',';
}

void TMerivant::CriaParametros(const QString &text, TkxParams &params)
{
    params.Clear();
    const qsizetype n = text.size();
    // The text's last character is never part of a name (the line break that ends a
    // statement's text).
    const qsizetype limit = n - 1;
    // Each ':' starts a name that runs up to the next ending character; for "x = :cod)\n" the name
    // is "cod", and scanning resumes after the ')'.
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != u':') {
            ++i;
            continue;
        }
        qsizetype k = i + 1;
        while (k < limit && !endsName(text[k]))
            ++k;
        const QString name = pesquisa::trimWord(text.mid(i + 1, qMax<qsizetype>(0, k - i - 1)));
        // A ':' followed directly by an ending character gives an empty name, and nothing is added
        // for it.
        if (!name.isEmpty())
            params.Add(name);
        i = k + 1;
    }
}

static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The first ":name" at or after `from`, as a whole name, letter case ignored.
static qsizetype findName(const QString &text, const QString &name, qsizetype from)
{
    const QString needle = u':' + name;
    qsizetype at = from;
    while ((at = text.indexOf(needle, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype after = at + needle.size();
        // A hit counts only when the next character cannot continue the name, so ":cod" is not
        // found inside ":codigo"; when the name itself ends in a non-name character, the check is
        // waived.
        if (after >= text.size() || !isNameChar(text[after]) || !isNameChar(name.back()))
            return at;
        // Advancing by one character, not by the needle's length, also finds overlapping hits.
        at += 1;
    }
    return -1;
}

TkxStatement TMerivant::MontaSQL(const QString &text) const
{
    // Works on a copy. Each entry in turn replaces the first remaining whole ":name" with
    // ":KX_Pn", so two entries named cod bind the first and the second ":cod" in order.
    TkxStatement s;
    s.sql = text;
    for (int i = 0; i < FParametro.Count(); ++i) {
        const TkxParam &p = FParametro.Items(i);
        QVariant bound;
        // A value never set is an invalid QVariant and falls to default.
        switch (p.Value.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // A null integer is still bound, as a typed null, instead of being skipped.
            bound = p.Value.isNull() ? QVariant(QMetaType::fromType<qint64>()) : QVariant(p.Value.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            // Whole codes: a fraction is rounded, half away from zero.
            bound = p.Value.isNull() ? QVariant(QMetaType::fromType<qint64>())
                                     : QVariant(qint64(std::llround(p.Value.toDouble())));
            break;
        case QMetaType::QString:
        case QMetaType::QChar:
            bound = p.Value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(p.Value.toString());
            break;
        case QMetaType::QDate:
            // A date becomes a QDateTime at 00:00 UTC of that day.
            bound = p.Value.isNull() ? QVariant(QMetaType::fromType<QDateTime>())
                                     : QVariant(QDateTime(p.Value.toDate(), QTime(0, 0), Qt::UTC));
            break;
        case QMetaType::QDateTime:
            bound = p.Value;
            break;
        default:
            continue; // unknown kind: ":name" stays, and the database layer refuses it
        }
        const qsizetype at = findName(s.sql, p.Name, 0);
        if (at < 0)
            continue;
        // Numbered by the entry's position, not by the count replaced, so a skipped entry leaves a
        // gap (KX_P1, KX_P3).
        const QString placeholder = QStringLiteral("KX_P%1").arg(i + 1);
        s.sql.replace(at + 1, p.Name.size(), placeholder);
        s.params.push_back({placeholder, bound});
    }
    return s;
}

void TMerivant::setReturn(QLineEdit *control)
{
    if (FRetorno == control)
        return;
    // The event filter moves from the old control to the new one; FUnresolved is reset because a
    // pending typed code belonged to the old control.
    if (FRetorno)
        FRetorno->removeEventFilter(this);
    FRetorno = control;
    FUnresolved = QString();
    if (control) {
        control->installEventFilter(this);
        connect(control, &QLineEdit::textEdited, this, &TMerivant::userTyped, Qt::UniqueConnection);
    }
}

void TMerivant::userTyped()
{
    QLineEdit *control = FRetorno;
    // Edits of an earlier return control are still connected; the sender check ignores them.
    if (!control || sender() != control)
        return;
    // Recording the text marks the code as unresolved until a lookup finds it.
    FUnresolved = control->text();
    // The edit's data source may be bound or changed after the return control was set.
    if (auto *aware = dynamic_cast<DataAware *>(control)) {
        if (DataSource *source = aware->dataSource())
            connect(source, &DataSource::updateData, this, &TMerivant::lookUpBeforePost, Qt::UniqueConnection);
    }
}

void TMerivant::lookUpBeforePost()
{
    // Skips the lookup when nothing is pending, when the text is empty, or when the text no longer
    // equals what was typed; setText, which the search uses, does not emit textEdited.
    if (!FRetorno || FUnresolved.isNull() || FRetorno->text() != FUnresolved || FUnresolved.isEmpty())
        return;
    PesquisaBanco = true;
    // Throwing Abort stops the post; describeFromDatabase has already shown the not-found message.
    if (!describeFromDatabase())
        throw Abort();
}

bool TMerivant::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FRetorno)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // The control's own leave handling (a data-aware edit writes its field) comes first.
        QPointer<QLineEdit> control = FRetorno;
        // Hands the event to the control directly and then returns true, so the control gets
        // focus-out once, before the lookup.
        static_cast<QObject *>(control.data())->event(event);
        if (control && FieldDataLink::isLeaving(control, static_cast<QFocusEvent *>(event)))
            runGuarded([&] { RetornoExit(control); });
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (FOnkeyDown)
            runGuarded([&] { FOnkeyDown(FRetorno, key); });
        // F3 opens the search and is consumed, so the control does not also receive it.
        if (key->key() == Qt::Key_F3) {
            FAOwner->Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Same key handling as the event filter, for callers that forward key events themselves; there is
// no guard here, so exceptions reach the caller.
void TMerivant::RetornoKeyDown(QWidget *sender, QKeyEvent *event)
{
    if (FOnkeyDown)
        FOnkeyDown(sender, event);
    if (event->key() == Qt::Key_F3)
        FAOwner->Click();
}

void TMerivant::RetornoExit(QWidget *sender)
{
    // An empty control needs no lookup, and the description keeps its text.
    if (!FRetorno || FRetorno->text().isEmpty())
        return;
    PesquisaBanco = true;
    PesquisaDescricao();
    // Runs whenever describeFromDatabase returns, whether or not a row was found; a thrown error
    // skips it.
    if (FOnExit)
        FOnExit(sender);
}

void TMerivant::PesquisaDescricao()
{
    // Only search() sets PesquisaBanco false, just before calling this, and
    // describeFromResultSet's guard sets it back to true, so the result-set path serves a single
    // pick.
    if (PesquisaBanco)
        describeFromDatabase();
    else
        describeFromResultSet();
}

void TMerivant::setDescriptionText(const QString &text)
{
    if (FDescricao)
        FDescricao->setText(text);
}

bool TMerivant::describeFromDatabase()
{
    // OnParam runs first so the screen's values are in Params before MontaSQL binds them; it may
    // throw to stop the lookup.
    FAOwner->Param();
    if (!FConexao)
        throw DatabaseError(QStringLiteral("Conexão não informada"));
    const TkxStatement s = MontaSQL(statementText());
    // Wrapping the statement as the derived table Q lets the code column be filtered by its name
    // without parsing the screen's SQL.
    const QString w = QStringLiteral("SELECT * FROM (\n") + s.sql + QStringLiteral("\n) Q");
    // LIMIT 0 fetches only the column descriptions, which give the code column's type and server
    // name.
    const kavro::Result shape = FConexao->exec(w + QStringLiteral(" LIMIT 0"), s.params);
    // FResult is 1-based; 0, the default, or a number past the last column throws.
    if (FResult < 1 || FResult > shape.columnCount())
        throw DatabaseError(QStringLiteral("Coluna de retorno %1 não existe na pesquisa").arg(FResult));
    const Column &code = shape.column(FResult - 1);
    // The typed code is a bound value; for a column that is not text it must be a value
    // of that column, else no row can match.
    const QString typed = FRetorno ? FRetorno->text() : QString();
    QVariant value = typed;
    bool valid = true;
    if (code.type != FieldType::String) {
        const QVariant v = pesquisa::comparisonValue(typed, code.type, code.oid, &valid);
        if (valid && v.isValid())
            value = v;
    }
    kavro::Result found;
    // When the conversion reports the typed text invalid for the column, no query runs and the
    // code counts as not found.
    if (valid) {
        kavro::Params params = s.params;
        // The code is bound as "campo", alongside the statement's own placeholders.
        params.push_back({QStringLiteral("campo"), value});
        found = FConexao->exec(w + QStringLiteral(" WHERE ") + quoteIdentifier(code.serverName)
                                   + QStringLiteral(" = :campo "),
                               params);
    }
    if (valid && found.rowCount() > 0) {
        const int desc = FResultDesc - 1;
        // ResultDesc is 1-based; a number outside the columns clears the label.
        setDescriptionText(desc >= 0 && desc < found.columnCount() ? cellAsText(found, 0, desc).toString() : QString());
        // The code is resolved only if the control still shows the text that was looked up; if it
        // changed meanwhile, it stays pending for the post check.
        if (FRetorno && FRetorno->text() == typed)
            FUnresolved = QString();
        return true;
    }
    // Not found: error prompt, the message in the label, and focus back on the control.
    PromptService::instance().error(FMsgNotFound);
    setDescriptionText(FMsgNotFound);
    if (FRetorno)
        FRetorno->setFocus(Qt::OtherFocusReason);
    return false;
}

void TMerivant::describeFromResultSet()
{
    // The guard runs on every exit, including the early returns and throws, and closes the
    // dialog's data set once the description has been read from it.
    struct Finally
    {
        TMerivant *m;
        ~Finally()
        {
            m->PesquisaBanco = true;
            if (m->FClientDataSet)
                m->FClientDataSet->close();
        }
    } finally{this};
    ClientDataSet *cds = FClientDataSet;
    if (!cds)
        return;
    // Closed and reopened with no filter and no index, whatever the user set in the dialog.
    cds->close();
    cds->setFiltered(false);
    cds->setIndexFieldNames(QString());
    cds->open();
    if (FResult < 1 || FResult > cds->fieldCount())
        return;
    const Field *code = cds->field(FResult - 1);
    // The index on the code column orders the rows for the nearest-row scan below.
    cds->setIndexFieldNames(code->name());
    if (!cds->locate(code->name(), Codigo)) {
        // The nearest following row in the index order.
        for (int row = 0; row < cds->recordCount(); ++row) {
            const QVariant v = cds->valueAt(row, code->index());
            // Picks the first row whose code is not less than Codigo; when there is none, no row
            // is chosen here.
            if (!v.isNull() && QVariant::compare(v, Codigo) != QPartialOrdering::Less) {
                cds->setCurrentRow(row);
                break;
            }
        }
    }
    const int desc = FResultDesc - 1;
    if (desc >= 0 && desc < cds->fieldCount()) {
        const Field *f = cds->field(desc);
        setDescriptionText(valueEditText(f->type(), f->value()));
    }
}

// ---------------------------------------------------------------------------------------
// TkxPesquisa

TkxPesquisa::TkxPesquisa(QWidget *parent) : QToolButton(parent), m_options(new TMerivant(this))
{
    setAutoRaise(true); // flat
    // NoFocus keeps the focus on the return control while the button is clicked.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &TkxPesquisa::Click);
}

TkxPesquisa::~TkxPesquisa() = default;

void TkxPesquisa::Param()
{
    if (OnParam)
        OnParam(this);
}

void TkxPesquisa::Click()
{
    // Stays false when search throws, so OnClick follows a completed search, including a cancelled
    // one, but not an error.
    bool searched = false;
    runGuarded([&] {
        search();
        searched = true;
    });
    if (searched && OnClick)
        runGuarded([&] { OnClick(this); });
}

void TkxPesquisa::search()
{
    TMerivant &o = *m_options;
    Param();
    // The dialog of the previous press is destroyed before a new one is made.
    delete m_dialog.data();
    m_dialog = new TF_PesquisaGlobal_kx(this);
    m_dialog->resize(o.Width(), m_dialog->height());
    m_dialog->qryPesquisa->setConnection(o.Connection());
    const TkxStatement s = o.MontaSQL(o.statementText());
    // The ordinal plus one gives the dialog's operator number; Contendo, ordinal 2, is sent as 3.
    const QVariant picked = m_dialog->Open(s.sql, o.Result(), o.Default(), int(o.Operator()) + 1, pgWordSearch,
                                           o.PacketRecords(), QString(), s.params);
    // A null pick, a cancel, leaves the control and the description untouched.
    if (picked.isNull())
        return;
    o.FClientDataSet = m_dialog->cdsPesquisa;
    if (QLineEdit *r = o.Return()) {
        const QMetaObject *mo = r->metaObject();
        // Compares exact meta-objects, so only these two classes go through the data field;
        // subclasses of them are treated as plain edits and get setText.
        if (mo == &DBEdit::staticMetaObject || mo == &TkxDBEdit::staticMetaObject) {
            auto *edit = static_cast<DBEdit *>(r);
            DataSource *source = edit->dataSource();
            if (!source || !source->dataSet())
                throw DatabaseError(QStringLiteral("%1: sem fonte de dados").arg(r->objectName()));
            // Browse is switched to edit so the field can take the value; other states are left as
            // they are.
            if (source->state() == DataSetState::Browse)
                source->edit();
            source->dataSet()->fieldByName(edit->dataField()).setValue(picked);
        } else {
            r->setText(picked.toString());
        }
    }
    // Codigo, together with PesquisaBanco set to false, sends PesquisaDescricao to the dialog's
    // rows instead of a second database query.
    o.Codigo = picked;
    o.PesquisaBanco = false;
    o.PesquisaDescricao();
    if (QLineEdit *r = o.Return())
        r->setFocus(Qt::OtherFocusReason);
}
