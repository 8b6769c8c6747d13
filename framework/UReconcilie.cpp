/*
 * Shows a refused database update as a modal dialog and turns the user's choice into a
 * ReconcileResult. The constructor formats each field's new, current and old values into text
 * once, into FDataFields, with m_fieldIndex kept parallel. It picks the table's columns from the
 * update kind and from whether any current value exists, and offers the matching actions.
 * DisplayFieldValues rebuilds the table from that text whenever the action or a filter changes.
 * Text typed under Correct is parsed into values when OK is clicked and again when result() is
 * read.
 */
#include "framework/UReconcilie.h"

#include "data/ClientDataSet.h"
#include "data/DatabaseErrorText.h"
#include "data/RecordName.h"
#include "data/Field.h"
#include "module/ModuleLocale.h"
#include "ui/PromptService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace kavro;

namespace {

// Stands for a value the error did not carry (an empty optional); the filters and the Merge and
// Refresh display compare formatted text against it.
const QString unchanged = QStringLiteral("<Inalterado>");

bool isIntegerType(FieldType type)
{
    return type == FieldType::Int8 || type == FieldType::Int16 || type == FieldType::Int32
        || type == FieldType::Int64;
}

// Order matters: a missing value reads "<Inalterado>" even for a blob, a present blob is never
// shown, and a null value gives an empty cell. A true Bool gives "True", and dates and doubles go
// through the module's formats.
QString valueText(const Field *field, const std::optional<QVariant> &value)
{
    if (!value)
        return unchanged;
    if (field->isBlob())
        return QStringLiteral("(Binary)");
    const QVariant &v = *value;
    if (!v.isValid() || v.isNull())
        return QString();
    switch (field->type()) {
    case FieldType::DateTime:
        return formatDateTime(v.toDateTime());
    case FieldType::Double:
        return formatNumber(v.toDouble());
    case FieldType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// The refused row as the user knows it ("o bem 1234"): by the field the data set names for
// users, with the value the change carries, else the stored one.
QString recordText(const ReconcileError &error)
{
    const RecordName name = error.dataSet ? RecordName::of(*error.dataSet) : RecordName();
    if (name.isEmpty())
        return QString();
    QString key;
    for (const ReconcileField &rf : error.fields) {
        if (!rf.field || rf.field->name().compare(name.userKeyField, Qt::CaseInsensitive) != 0)
            continue;
        // Takes the first present, non-null value in this order: new, stored, then the server's
        // current. If the key field has none of these, key stays empty.
        for (const std::optional<QVariant> &v : {rf.newValue, rf.oldValue, rf.curValue}) {
            if (v && v->isValid() && !v->isNull()) {
                key = valueText(rf.field, v);
                break;
            }
        }
    }
    return DatabaseErrorText::recordText(name.noun, name.feminine, key);
}

DatabaseErrorText::Operation operationOf(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insertion:
        return DatabaseErrorText::Operation::Insert;
    case UpdateKind::Deletion:
        return DatabaseErrorText::Operation::Delete;
    case UpdateKind::Modification:
        // Modification breaks out to the shared return, which also covers any value outside the
        // three cases.
        break;
    }
    return DatabaseErrorText::Operation::Update;
}

} // namespace

QString TReconcileErrorForm::actionCaption(ReconcileAction action)
{
    switch (action) {
    case ReconcileAction::Skip:
        return QStringLiteral("Pular");
    case ReconcileAction::Abort:
        return QStringLiteral("Abortar");
    case ReconcileAction::Merge:
        return QStringLiteral("Juntar");
    case ReconcileAction::Correct:
        return QStringLiteral("Corrigir");
    case ReconcileAction::Cancel:
        return QStringLiteral("Cancelar");
    case ReconcileAction::Refresh:
        return QStringLiteral("Atualizar");
    }
    return QString();
}

QString TReconcileErrorForm::kindCaption(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Modification:
        return QStringLiteral("Alteração");
    case UpdateKind::Insertion:
        return QStringLiteral("Inclusão");
    case UpdateKind::Deletion:
        return QStringLiteral("Exclusão");
    }
    return QString();
}

TReconcileErrorForm::TReconcileErrorForm(const ReconcileError &error, QWidget *parent)
    : TCF_Global_Form7(parent)
    , FDataSet(error.dataSet)
    , FError(error.error)
    , FUpdateKind(error.kind)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Erro"));
    setModal(true);
    // The dialog uses the global form's frame without its tool bar; its own OK and Cancel buttons
    // close it.
    Panel_ToolBar->hide();
    Bevel_Panel->hide();

    QVBoxLayout *layout = clientLayout();
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(clientArea());
    icon->setObjectName(QStringLiteral("IconImage"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *kindLine = new QHBoxLayout;
    auto *kindLabel = new QLabel(QStringLiteral("Tipo de Atualização:"), clientArea());
    kindLabel->setObjectName(QStringLiteral("UpdateTypeLabel"));
    UpdateType = new QLabel(clientArea());
    UpdateType->setObjectName(QStringLiteral("UpdateType"));
    QFont bold = UpdateType->font();
    bold.setBold(true);
    UpdateType->setFont(bold);
    kindLine->addWidget(kindLabel);
    kindLine->addWidget(UpdateType, 1);
    texts->addLayout(kindLine);
    auto *messageLabel = new QLabel(QStringLiteral("Mensagem de Erro:"), clientArea());
    messageLabel->setObjectName(QStringLiteral("ErrorMsgLabel"));
    texts->addWidget(messageLabel);
    ErrorMsg = new QPlainTextEdit(clientArea());
    ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
    ErrorMsg->setReadOnly(true);
    ErrorMsg->setMaximumHeight(70);
    texts->addWidget(ErrorMsg);
    // The server's own words, for whoever supports the user, wait behind "Detalhes".
    ErrorDetails = new QPlainTextEdit(clientArea());
    ErrorDetails->setObjectName(QStringLiteral("ErrorDetails"));
    ErrorDetails->setReadOnly(true);
    ErrorDetails->setMaximumHeight(70);
    ErrorDetails->hide();
    texts->addWidget(ErrorDetails);
    DetailsBtn = new QPushButton(QStringLiteral("Detalhes"), clientArea());
    DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
    DetailsBtn->setCheckable(true);
    DetailsBtn->setAutoDefault(false);
    // Toggling shows or hides the details directly; the button itself is hidden later when there
    // are no details.
    connect(DetailsBtn, &QPushButton::toggled, ErrorDetails, &QWidget::setVisible);
    texts->addWidget(DetailsBtn, 0, Qt::AlignLeft);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    ActionGroup = new QGroupBox(QStringLiteral("Ação"), clientArea());
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    auto *actionLayout = new QHBoxLayout(ActionGroup);
    m_actions = new QButtonGroup(this);
    layout->addWidget(ActionGroup);

    UpdateData = new QTableWidget(clientArea());
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    UpdateData->verticalHeader()->hide();
    UpdateData->setSelectionMode(QAbstractItemView::SingleSelection);
    UpdateData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    UpdateData->horizontalHeader()->setStretchLastSection(false);
    UpdateData->verticalHeader()->setDefaultSectionSize(
        QFontMetrics(UpdateData->font()).boundingRect(QStringLiteral("SWgjp")).height() + 7);
    layout->addWidget(UpdateData, 1);

    auto *checks = new QHBoxLayout;
    ConflictsOnly = new QCheckBox(QStringLiteral("Mostrar somente campos conflitantes"), clientArea());
    ConflictsOnly->setObjectName(QStringLiteral("ConflictsOnly"));
    ChangedOnly = new QCheckBox(QStringLiteral("Mostrar todos campos alterados"), clientArea());
    ChangedOnly->setObjectName(QStringLiteral("ChangedOnly"));
    checks->addWidget(ConflictsOnly);
    checks->addWidget(ChangedOnly);
    checks->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), clientArea());
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), clientArea());
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Enter moves between controls here as on every screen; OK is a click, never a default.
    for (QPushButton *b : {OKBtn, CancelBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    checks->addWidget(OKBtn);
    checks->addWidget(CancelBtn);
    layout->addLayout(checks);

    // Value records.
    for (const ReconcileField &rf : error.fields) {
        if (!rf.field)
            continue;
        TFieldData data;
        data.Field = rf.field;
        // A deletion carries no new value and an insertion no old one, so those members keep their
        // default; the current value is always formatted.
        if (FUpdateKind != UpdateKind::Deletion)
            data.NewValue = valueText(rf.field, rf.newValue);
        data.CurValue = valueText(rf.field, rf.curValue);
        if (FUpdateKind != UpdateKind::Insertion)
            data.OldValue = valueText(rf.field, rf.oldValue);
        FDataFields.push_back(data);
        // Position i here matches position i in FDataFields, so a correction goes back under the
        // field's own index in the data set.
        m_fieldIndex.push_back(rf.field->index());
    }
    bool conflicts = false;
    // One field with a current value from the server is enough to add the conflict column for
    // every field.
    for (const ReconcileField &rf : error.fields)
        conflicts = conflicts || rf.curValue.has_value();

    // Columns.
    QStringList headers{QStringLiteral("Nome do Campo")};
    // Below, an index of 0 (the name column's) means the column is absent. For example, a
    // modification with a conflict gives name, "Alteração do Valor", "Valor Conflitante" and
    // "Valor Original", so new = 1, cur = 2 and old = 3. A deletion without a conflict has only
    // old = 1.
    if (FUpdateKind == UpdateKind::Deletion) {
        FOldColIdx = int(headers.size());
        headers << QStringLiteral("Valor Original");
    } else {
        FNewColIdx = int(headers.size());
        headers << kindCaption(FUpdateKind) + QStringLiteral(" do Valor");
    }
    if (conflicts) {
        FCurColIdx = int(headers.size());
        headers << QStringLiteral("Valor Conflitante");
    }
    if (FUpdateKind == UpdateKind::Modification) {
        FOldColIdx = int(headers.size());
        headers << QStringLiteral("Valor Original");
    }
    UpdateData->setColumnCount(int(headers.size()));
    UpdateData->setHorizontalHeaderLabels(headers);

    // The user knows the subject ("Bem"), not the data set's name in the code.
    const RecordName name = FDataSet ? RecordName::of(*FDataSet) : RecordName();
    // Falls back to the data set's object name, and to an empty subject when there is no data set.
    const QString subject = !name.isEmpty() ? name.noun : FDataSet ? FDataSet->objectName() : QString();
    setWindowTitle(QStringLiteral("Erro na Atualização - %1").arg(subject));
    UpdateType->setText(kindCaption(FUpdateKind));
    // A translated error becomes a sentence built from the record text and the operation;
    // otherwise the error's own display text is shown. The details are set the same way in both
    // cases.
    if (DatabaseErrorText::isTranslated(FError)) {
        ErrorMsg->setPlainText(DatabaseErrorText::sentence(FError, recordText(error), operationOf(FUpdateKind)));
        ErrorDetails->setPlainText(DatabaseErrorText::details(FError));
    } else {
        ErrorMsg->setPlainText(FError.displayText());
        ErrorDetails->setPlainText(DatabaseErrorText::details(FError));
    }
    DetailsBtn->setVisible(!ErrorDetails->toPlainText().isEmpty());

    // The conflict filter starts checked whenever a conflict column exists. The changed filter
    // starts unchecked and can be used only with a new-value column, so never for a deletion.
    ConflictsOnly->setEnabled(FCurColIdx != 0);
    ConflictsOnly->setChecked(FCurColIdx != 0);
    ChangedOnly->setEnabled(FNewColIdx != 0);

    // Abort is never a radio button: it is the answer when the dialog is left without OK.
    m_offered = {ReconcileAction::Skip, ReconcileAction::Cancel, ReconcileAction::Correct};
    if (FCurColIdx != 0)
        m_offered << ReconcileAction::Refresh << ReconcileAction::Merge;
    for (ReconcileAction action : m_offered) {
        auto *radio = new QRadioButton(actionCaption(action), ActionGroup);
        radio->setObjectName(QStringLiteral("Action_") + actionCaption(action));
        actionLayout->addWidget(radio);
        // The enum value is the button id, so selectedAction maps the checked id straight back.
        m_actions->addButton(radio, int(action));
    }
    setSelectedAction(ReconcileAction::Skip);

    // idToggled also fires for the button being turned off; rebuilding only for the one turned on
    // avoids a second refill.
    connect(m_actions, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            DisplayFieldValues();
    });
    connect(ConflictsOnly, &QCheckBox::clicked, this, &TReconcileErrorForm::DisplayFieldValues);
    connect(ChangedOnly, &QCheckBox::clicked, this, &TReconcileErrorForm::DisplayFieldValues);
    connect(UpdateData, &QTableWidget::itemChanged, this, &TReconcileErrorForm::UpdateDataSetEditText);
    // OK goes through accepted(), which keeps the dialog open while a correction does not parse.
    connect(OKBtn, &QPushButton::clicked, this, &TReconcileErrorForm::accepted);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 420);
}

TReconcileErrorForm::~TReconcileErrorForm() = default;

ReconcileAction TReconcileErrorForm::selectedAction() const
{
    const int id = m_actions->checkedId();
    // With no button checked (id -1), the answer is Skip.
    return id < 0 ? ReconcileAction::Skip : ReconcileAction(id);
}

void TReconcileErrorForm::setSelectedAction(ReconcileAction action)
{
    if (QAbstractButton *b = m_actions->button(int(action)))
        b->setChecked(true);
}

void TReconcileErrorForm::showEvent(QShowEvent *event)
{
    TCF_Global_Form7::showEvent(event);
    // DisplayFieldValues does nothing while the dialog is hidden, so the first fill happens here,
    // after the base show.
    DisplayFieldValues();
}

void TReconcileErrorForm::resizeEvent(QResizeEvent *event)
{
    TCF_Global_Form7::resizeEvent(event);
    sizeColumns();
}

void TReconcileErrorForm::DisplayFieldValues()
{
    if (!isVisible())
        return;
    const ReconcileAction action = selectedAction();
    // Raised during the refill so that UpdateDataSetEditText ignores any itemChanged the refill
    // causes.
    m_filling = true;
    UpdateData->clearContents();
    // A placeholder row reading "<Sem Registros>" stays when the filters leave no field; the first
    // listed field overwrites it.
    UpdateData->setRowCount(1);
    const int columns = UpdateData->columnCount();
    auto cell = [](const QString &text, bool editable) {
        auto *item = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        return item;
    };
    UpdateData->setItem(0, 0, cell(QStringLiteral("<Sem Registros>"), false));
    for (int c = 1; c < columns; ++c)
        UpdateData->setItem(0, c, cell(QString(), false));

    int row = 0;
    for (size_t i = 0; i < FDataFields.size(); ++i) {
        const TFieldData &d = FDataFields[i];
        // Both filters test the formatted text against "<Inalterado>", that is, a value the error
        // did not carry.
        if (ConflictsOnly->isChecked() && d.CurValue == unchanged)
            continue;
        if (ChangedOnly->isChecked() && d.NewValue == unchanged)
            continue;
        if (row >= UpdateData->rowCount())
            UpdateData->setRowCount(row + 1);
        auto *name = cell(d.Field->displayLabel(), false);
        // The position in FDataFields is stored on the cell, since filtered rows no longer line up
        // with positions.
        name->setData(Qt::UserRole, int(i));
        UpdateData->setItem(row, 0, name);
        if (FNewColIdx) {
            QString text;
            // Under Correct, text the user typed wins over the carried new value, and only that
            // cell is editable. Cancel and Refresh show the change as dropped, while Skip and
            // Merge show the new value as it is.
            if (action == ReconcileAction::Correct)
                text = d.Edited ? d.EditValue : d.NewValue;
            else if (action == ReconcileAction::Cancel || action == ReconcileAction::Refresh)
                text = unchanged;
            else
                text = d.NewValue;
            auto *item = cell(text, action == ReconcileAction::Correct);
            item->setData(Qt::UserRole, int(i));
            UpdateData->setItem(row, FNewColIdx, item);
        }
        if (FCurColIdx)
            UpdateData->setItem(row, FCurColIdx, cell(d.CurValue, false));
        if (FOldColIdx) {
            QString text = d.OldValue;
            // Merge and Refresh put the server's current value in the original column wherever one
            // exists.
            if ((action == ReconcileAction::Merge || action == ReconcileAction::Refresh) && d.CurValue != unchanged)
                text = d.CurValue;
            UpdateData->setItem(row, FOldColIdx, cell(text, false));
        }
        ++row;
    }
    UpdateData->setCurrentCell(0, columns > 1 ? 1 : 0);
    m_filling = false;
    sizeColumns();
}

void TReconcileErrorForm::sizeColumns()
{
    const int columns = UpdateData->columnCount();
    if (columns < 2)
        return;
    // Spreads the width right of the name column evenly over the value columns. For example, with
    // a 600-pixel viewport, a 150-pixel name column and three value columns, each gets
    // (600-150)/3-1 = 149 pixels, and never less than 40.
    const int width = (UpdateData->viewport()->width() - UpdateData->columnWidth(0)) / (columns - 1) - 1;
    for (int c = 1; c < columns; ++c)
        UpdateData->setColumnWidth(c, qMax(width, 40));
}

void TReconcileErrorForm::UpdateDataSetEditText(QTableWidgetItem *item)
{
    // Ignores refills and edits outside the new-value column; with no such column, index 0 would
    // otherwise match the name column.
    if (m_filling || !item || item->column() != FNewColIdx || FNewColIdx == 0)
        return;
    const QVariant index = item->data(Qt::UserRole);
    if (!index.isValid())
        return;
    TFieldData &d = FDataFields[size_t(index.toInt())];
    d.EditValue = item->text();
    d.Edited = true;
}

// Goes through the fields the user edited and turns each typed text into a value, keyed by the
// field's data-set index. At the first invalid text it shows an error and returns false; entries
// already added to out stay there.
bool TReconcileErrorForm::corrections(QHash<int, QVariant> *out) const
{
    for (size_t i = 0; i < FDataFields.size(); ++i) {
        const TFieldData &d = FDataFields[i];
        if (!d.Edited)
            continue;
        const Field *field = d.Field;
        QVariant value;
        const QString text = d.EditValue.trimmed();
        // Blank or whitespace-only text sets the field to null.
        if (text.isEmpty()) {
            value = QVariant();
        } else if (field->type() == FieldType::Double || isIntegerType(field->type())) {
            // Typed the way the dialog shows numbers: decimal comma.
            bool ok = false;
            const double n = parseNumber(text, &ok);
            // Integer fields refuse fractions: "12,5" parses to 12.5, which differs from its floor
            // and is refused, while "12" passes and is stored as a double.
            if (!ok || (isIntegerType(field->type()) && n != std::floor(n))) {
                PromptService::instance().error(
                    QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(d.EditValue, field->displayLabel()));
                return false;
            }
            value = n;
        } else {
            bool ok = true;
            // Only checks that the text converts to the field's type; the untrimmed text itself is
            // what gets stored.
            convertToFieldType(d.EditValue, field->type(), &ok);
            if (!ok) {
                PromptService::instance().error(
                    QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(d.EditValue, field->displayLabel()));
                return false;
            }
            value = d.EditValue;
        }
        out->insert(m_fieldIndex[i], value);
    }
    return true;
}

void TReconcileErrorForm::accepted()
{
    // The corrections are parsed here only to validate them; result() parses them again.
    if (selectedAction() == ReconcileAction::Correct) {
        QHash<int, QVariant> values;
        if (!corrections(&values))
            return;
    }
    accept();
}

ReconcileResult TReconcileErrorForm::result() const
{
    ReconcileResult answer;
    answer.action = selectedAction();
    if (answer.action == ReconcileAction::Correct)
        corrections(&answer.corrections);
    return answer;
}

ReconcileResult ShowReconcileError(const ReconcileError &error)
{
    TReconcileErrorForm form(error, QApplication::activeWindow());
    // Any way of leaving other than OK, such as Cancel or closing the window, answers Abort with
    // no corrections.
    if (form.exec() != QDialog::Accepted)
        return {ReconcileAction::Abort, {}};
    return form.result();
}

bool AskToSendKeptChanges(int rows)
{
    // Only an explicit Yes sends the kept rows; for example, 3 rows gives "(3 registro(s))" in the
    // question.
    return PromptService::instance().question(
               QStringLiteral("Há alterações de uma gravação anterior que não foram gravadas (%1 registro(s)). "
                              "Deseja gravá-las agora também?")
                   .arg(rows))
           == PromptService::Answer::Yes;
}
