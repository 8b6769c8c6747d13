/*
 * A filter panel: a fixed-height frame that holds the caller's controls on the left and a sunken
 * panel with two buttons, filter and clear, on the right. Tmerivant holds the options: button
 * hint, main table and the not-found message. Param runs OnParam and then closes and reopens the
 * main table. It throws std::runtime_error when no table is set, or when ShowMessage is on and the
 * result is empty. Clear closes the table and resets the plain child controls.
 */
#include "components/kxFiltro.h"

#include "data/ClientDataSet.h"
#include "framework/ClickAction.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace kavro;

namespace {

[[noreturn]] void fail(const QString &text)
{
    // Failures leave as std::runtime_error carrying the text converted by toStdString.
    throw std::runtime_error(text.toStdString());
}

template <class T>
bool isExactly(const QObject *o)
{
    // Comparing meta-objects is true only for the exact class, never for a subclass, unlike
    // qobject_cast.
    return o->metaObject() == &T::staticMetaObject;
}

} // namespace

Tmerivant::Tmerivant(TkxFiltro *owner)
    : QObject(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("MerivantOptions"));
}

void Tmerivant::setHintButton(const QString &hint)
{
    // Setting the same hint again does nothing, so the tooltips are written only on a change. The
    // clear button always gets a fixed text.
    if (hint == m_hint)
        return;
    m_hint = hint;
    if (m_owner->Button)
        m_owner->Button->setToolTip(hint);
    if (m_owner->BtnClear)
        m_owner->BtnClear->setToolTip(QStringLiteral("Limpar Filtro"));
}

void Tmerivant::setMainTable(ClientDataSet *table)
{
    if (table != m_mainTable)
        m_mainTable = table;
}

TkxFiltro::TkxFiltro(QWidget *parent)
    : QFrame(parent)
    , m_options(new Tmerivant(this))
{
    setObjectName(QStringLiteral("kxFiltro"));
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameShape(QFrame::StyledPanel);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 2, 0, 2);
    // The layout starts as [stretch], and Panel is appended after it. addControl inserts controls
    // in front of the stretch.
    m_layout->addStretch(1);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFixedWidth(29);
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QVBoxLayout(Panel);
    buttons->setContentsMargins(1, 1, 1, 1);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    auto makeButton = [&](const QString &name, QStyle::StandardPixmap picture) {
        auto *b = new QToolButton(Panel);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(picture));
        b->setFixedSize(25, 20);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    Button = makeButton(QStringLiteral("Button"), QStyle::SP_FileDialogContentsView);
    BtnClear = makeButton(QStringLiteral("BtnClear"), QStyle::SP_DialogResetButton);
    setClickAction(Button, [this] { Param(Button); });
    setClickAction(BtnClear, [this] { Clear(BtnClear); });
    m_layout->addWidget(Panel);
}

TkxFiltro::~TkxFiltro() = default;

void TkxFiltro::addControl(QWidget *control, int stretch)
{
    control->setParent(this);
    // Before the stretch that keeps the buttons on the right edge.
    m_layout->insertWidget(m_layout->count() - 2, control, stretch);
}

void TkxFiltro::Param(QObject *)
{
    ClientDataSet *table = m_options->MainTable();
    if (!table)
        fail(QStringLiteral("Propriedade MainTable não Informada"));
    // OnParam, when set, runs before the table is closed and reopened.
    if (OnParam)
        OnParam(this);
    table->close();
    table->open();
    // An empty result raises an error only when ShowMessage is on, and the table stays open either
    // way.
    if (table->isEmpty() && m_options->ShowMessage())
        fail(m_options->MsgNotFound());
}

void TkxFiltro::Clear(QObject *)
{
    if (ClientDataSet *table = m_options->MainTable())
        table->close();
    // Reset by exact class: derived controls (data-aware ones among them) keep their state.
    for (QObject *child : children()) {
        if (isExactly<QLineEdit>(child))
            static_cast<QLineEdit *>(child)->clear();
        else if (isExactly<QSpinBox>(child) || isExactly<QDoubleSpinBox>(child))
            static_cast<QAbstractSpinBox *>(child)->clear();
        else if (isExactly<QDateEdit>(child))
            static_cast<QDateEdit *>(child)->clear();
        else if (isExactly<QComboBox>(child))
            static_cast<QComboBox *>(child)->setCurrentIndex(0);
    }
}
