#pragma once

#include "framework/C_Global_Form7.h"

#include "data/Reconcile.h"

#include <QList>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// One data field of the refused row as the dialog shows it.
struct TFieldData
{
    kavro::Field *Field = nullptr;
    QString NewValue;
    QString OldValue;
    QString CurValue;
    QString EditValue;
    bool Edited = false;
};

// The update-error dialog: the kind of change, the database's message and the row's values
// side by side; the user picks the reconcile action, correcting new values by hand if needed.
class TReconcileErrorForm : public TCF_Global_Form7
{
    Q_OBJECT
public:
    // CreateForm: builds the value records, the columns and the offered actions.
    explicit TReconcileErrorForm(const kavro::ReconcileError &error, QWidget *parent = nullptr);
    ~TReconcileErrorForm() override;

    QLabel *UpdateType = nullptr;
    QPlainTextEdit *ErrorMsg = nullptr;
    QPlainTextEdit *ErrorDetails = nullptr;
    QPushButton *DetailsBtn = nullptr;
    QGroupBox *ActionGroup = nullptr;
    QTableWidget *UpdateData = nullptr;
    QCheckBox *ConflictsOnly = nullptr;
    QCheckBox *ChangedOnly = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Grid columns of the new, conflicting and original values; 0 when absent.
    int FNewColIdx = 0;
    int FCurColIdx = 0;
    int FOldColIdx = 0;

    const std::vector<TFieldData> &dataFields() const { return FDataFields; }
    QList<kavro::ReconcileAction> offeredActions() const { return m_offered; }
    kavro::ReconcileAction selectedAction() const;
    void setSelectedAction(kavro::ReconcileAction action);
    // The answer for the data set: the action and, for Correct, the edited values.
    kavro::ReconcileResult result() const;

    // Refills the grid from the value records (nothing while the dialog is hidden).
    void DisplayFieldValues();

    static QString actionCaption(kavro::ReconcileAction action);
    static QString kindCaption(kavro::UpdateKind kind);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateDataSetEditText(QTableWidgetItem *item);
    void sizeColumns();
    void accepted();
    // The edited texts as field values; false (message shown) when one does not convert.
    bool corrections(QHash<int, QVariant> *out) const;

    kavro::DataSet *FDataSet = nullptr;
    kavro::DatabaseError FError;
    kavro::UpdateKind FUpdateKind = kavro::UpdateKind::Modification;
    std::vector<TFieldData> FDataFields;
    std::vector<int> m_fieldIndex; // data set field index of each record
    QList<kavro::ReconcileAction> m_offered;
    QButtonGroup *m_actions = nullptr;
    bool m_filling = false;
};

// The one update-error handler of the module's data sets: shows the dialog modally and
// answers Abort when it is closed with anything but OK.
kavro::ReconcileResult ShowReconcileError(const kavro::ReconcileError &error);

// The module's answer before an apply that would carry changes an earlier apply left
// pending: the user decides, through the prompt service, whether they go along.
bool AskToSendKeptChanges(int rows);
