#pragma once

#include "data/ClientDataSet.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QHBoxLayout;
class QToolButton;
class TkxFiltro;

// Options of a filter panel.
class Tmerivant : public QObject
{
    Q_OBJECT
public:
    explicit Tmerivant(TkxFiltro *owner);

    const QString &HintButton() const { return m_hint; }
    void setHintButton(const QString &hint);
    kavro::ClientDataSet *MainTable() const { return m_mainTable; }
    void setMainTable(kavro::ClientDataSet *table);
    // Stored only; nothing reads it.
    bool SearchChace() const { return m_searchCache; }
    void setSearchChace(bool on) { m_searchCache = on; }
    const QString &MsgNotFound() const { return m_msgNotFound; }
    void setMsgNotFound(const QString &text) { m_msgNotFound = text; }
    bool ShowMessage() const { return m_showMessage; }
    void setShowMessage(bool on) { m_showMessage = on; }

private:
    TkxFiltro *m_owner;
    QString m_hint;
    QPointer<kavro::ClientDataSet> m_mainTable;
    bool m_searchCache = false;
    QString m_msgNotFound = QStringLiteral("<...>");
    bool m_showMessage = false;
};

// The filter panel across the top of a list: the screen's filter controls (children of
// the panel, added with addControl) and, on its right edge, a button that applies the
// filter and one that clears it.
class TkxFiltro : public QFrame
{
    Q_OBJECT
public:
    explicit TkxFiltro(QWidget *parent = nullptr);
    ~TkxFiltro() override;

    Tmerivant *MerivantOptions() const { return m_options; }

    // Raised before the list is reopened: the screen copies its filter controls into the
    // query's parameters; it may throw to stop the search.
    std::function<void(TkxFiltro *)> OnParam;

    QToolButton *Button = nullptr;   // applies the filter
    QToolButton *BtnClear = nullptr; // clears it
    QFrame *Panel = nullptr;         // holds both buttons

    // Places a filter control on the panel, left of the buttons.
    void addControl(QWidget *control, int stretch = 0);

    // Applies the filter: parameters from the screen, the list reopened. Throws
    // "Propriedade MainTable não Informada" without a list and MsgNotFound when the
    // result is empty and ShowMessage is on.
    virtual void Param(QObject *sender);
    // Empties the list and resets the panel's plain edits, date edits and combo boxes.
    void Clear(QObject *sender);

private:
    Tmerivant *m_options;
    QHBoxLayout *m_layout;
};
