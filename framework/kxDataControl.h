#pragma once

#include "framework/ClickAction.h"

#include "data/ClientDataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QWidget;
class TCF_Global_Form7;

// The standard insert, edit, delete and save of a child list: takes over the screen's
// buttons, shows the record screen modally, saves by posting and applying, deletes in a
// read-committed transaction that brings every pending change back when it fails, and
// asks whether to save when the record screen closes with a row pending. It does not
// enable or disable the buttons; the screens do that.
class TkxDataControl : public QObject
{
    Q_OBJECT
public:
    // Makes the record screen; the parent is the screen that owns the component.
    using FormFactory = std::function<TCF_Global_Form7 *(QWidget *parent)>;

    explicit TkxDataControl(QObject *owner = nullptr);
    ~TkxDataControl() override;

    kavro::ClientDataSet *MainTable() const { return m_mainTable; }
    void setMainTable(kavro::ClientDataSet *table) { m_mainTable = table; }

    // The record screen class; a record screen that already exists stays in use.
    void setFormDetail(FormFactory factory) { m_factory = std::move(factory); }

    void setButtonInsert(QAbstractButton *button);
    void setButtonEdit(QAbstractButton *button);
    void setButtonDelete(QAbstractButton *button);
    void setButtonPost(QAbstractButton *button);
    void setButtonPostInsert(QAbstractButton *button);
    void setFirstTabField(QWidget *control) { m_firstTabField = control; }
    QAbstractButton *ButtonInsert() const { return m_buttons[RoleInsert].button; }
    QAbstractButton *ButtonEdit() const { return m_buttons[RoleEdit].button; }
    QAbstractButton *ButtonDelete() const { return m_buttons[RoleDelete].button; }
    QAbstractButton *ButtonPost() const { return m_buttons[RolePost].button; }
    QAbstractButton *ButtonPostInsert() const { return m_buttons[RolePostInsert].button; }
    QWidget *FirstTabField() const { return m_firstTabField; }

    // Controls of the record screen named by their objectName; they are attached when
    // the record screen is created, as if assigned then.
    void setButtonPostName(const QString &name) { m_postName = name; }
    void setButtonPostInsertName(const QString &name) { m_postInsertName = name; }
    void setFirstTabFieldName(const QString &name) { m_firstTabFieldName = name; }

    void OpenDataSet();
    void Insert(bool ShowFormDetail);
    void Edit();
    // False when the user declined; throws (after rolling back) when the deletion failed.
    bool Delete();
    void Post();
    void CreateFormDetail();
    void FirstFucus();

    // The record screen, null until first shown.
    TCF_Global_Form7 *formDetail() const { return vFormDetail; }

private:
    enum Role { RoleInsert, RoleEdit, RoleDelete, RolePost, RolePostInsert, RoleCount };
    struct Held
    {
        QPointer<QAbstractButton> button;
        kavro::ClickAction previous;
    };
    void takeOver(Role role, QAbstractButton *button);
    void runPrevious(Role role);
    void click(Role role);
    void closeCheck(bool &canClose);

    QPointer<kavro::ClientDataSet> m_mainTable;
    FormFactory m_factory;
    Held m_buttons[RoleCount];
    QPointer<QWidget> m_firstTabField;
    QString m_postName;
    QString m_postInsertName;
    QString m_firstTabFieldName;
    QPointer<TCF_Global_Form7> vFormDetail;
};
