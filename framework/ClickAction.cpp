#include "framework/ClickAction.h"

#include "module/ErrorGuard.h"

#include <QPointer>

namespace kavro {

namespace {

// Child of the button: holds the action and is connected to clicked once.
class ClickSlot : public QObject
{
public:
    explicit ClickSlot(QAbstractButton *button) : QObject(button)
    {
        setObjectName(QStringLiteral("kx_clickAction"));
        QObject::connect(button, &QAbstractButton::clicked, this, [this] {
            // A copy: the action may replace itself while it runs.
            const ClickAction run = action;
            if (run)
                runGuarded(run);
        });
    }
    ClickAction action;
};

ClickSlot *slotOf(const QAbstractButton *button)
{
    // Found by name: the class has no meta-object of its own to cast by.
    QObject *child = button ? button->findChild<QObject *>(QStringLiteral("kx_clickAction"),
                                                           Qt::FindDirectChildrenOnly)
                            : nullptr;
    return static_cast<ClickSlot *>(child);
}

} // namespace

void setClickAction(QAbstractButton *button, ClickAction action)
{
    if (!button)
        return;
    ClickSlot *slot = slotOf(button);
    if (!slot)
        slot = new ClickSlot(button);
    slot->action = std::move(action);
}

ClickAction clickAction(const QAbstractButton *button)
{
    const ClickSlot *slot = slotOf(button);
    return slot ? slot->action : ClickAction();
}

} // namespace kavro
