#pragma once

#include "data/DataSet.h"
#include "data/Field.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QFrame;
class QKeySequence;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// Ancestor of every screen of the module: the white tool bar strip, the Enter rule and
// the provider flags a screen sets when one of its queries opens. A screen is a QDialog
// so that it can be shown modally (exec) or not (show); Escape, the window frame,
// reject() and a "Sair" button all pass through the one close check.
class TCF_Global_Form7 : public QDialog
{
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Panel_Separator_1 = nullptr;
    QFrame *Bevel_Panel = nullptr;

    // Where a screen puts its own controls, below the tool bar.
    QWidget *clientArea() const { return m_client; }
    QVBoxLayout *clientLayout() const { return m_clientLayout; }

    // A flat tool-bar command button (not a push button, so Enter never clicks it).
    QToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint);
    void addToolSeparator(const QString &name = QString());

    // The close check: runs before the screen closes, by any road; clearing canClose
    // keeps it open. A component may replace it, keeping the screen's own to chain.
    using CloseHandler = std::function<void(bool &canClose)>;
    void setCloseHandler(CloseHandler handler) { m_closeHandler = std::move(handler); }
    const CloseHandler &closeHandler() const { return m_closeHandler; }
    // Runs the close check (inside the error guard); true when the screen may close.
    bool runCloseCheck();

    // The key fields get in-update, in-where and in-key; every other field loses
    // in-where. Names are compared exactly; names matching no field are ignored.
    static void SetFlagKey(kavro::DataSet &dataSet, const QStringList &keys);
    // Each named field gets exactly these flags and is no longer required; an unknown
    // name throws the data layer's "field not found" error.
    static void SetFlagField(kavro::DataSet &dataSet, const QStringList &fields,
                             kavro::ProviderFlags flags = {});

    void done(int result) override;

protected:
    // The screen's show handler: runs each time the screen is shown (inside the guard).
    virtual void FormShow() {}
    // A context-menu item that is also a shortcut of this window.
    QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption,
                         const QKeySequence &shortcut, std::function<void()> action);
    // A context menu for the screen's own background.
    void setScreenMenu(QMenu *menu);
    // The first filter panel among the screen's children lends its apply and clear
    // commands to these items; without one both are hidden (and their keys do nothing).
    bool LocalizaFiltro(QAction *search, QAction *clear);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The Enter rule; true when the key was consumed.
    virtual bool FormKeyPress(QKeyEvent *event);
    // Makes this form's filter see key presses of a widget and its descendants.
    void watchWidget(QWidget *widget);

private:
    QWidget *m_client = nullptr;
    QVBoxLayout *m_clientLayout = nullptr;
    CloseHandler m_closeHandler;
    bool m_closeApproved = false;
};
