/*
 * Walks every descendant of a screen to find the first enabled data-aware editor bound to the
 * given source and field (field names compared without case). It switches each enclosing tab
 * widget to the page that holds the editor, then focuses it.
 */
#include "framework/FieldFocus.h"

#include "ui/DataAware.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace kavro {

bool focusFieldEditor(QWidget *screen, const DataSource *source, const QString &fieldName)
{
    if (!screen)
        return false;
    for (QWidget *w : screen->findChildren<QWidget *>()) {
        const DataAware *aware = DataAware::of(w);
        if (!aware || aware->dataSource() != source
            || aware->dataField().compare(fieldName, Qt::CaseInsensitive) != 0 || !w->isEnabled())
            continue;
        // The pages it sits on come forward, outermost last so each one is visible.
        for (QWidget *page = w; page && page != screen; page = page->parentWidget()) {
            auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
            auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
            // Only a page that is a direct tab of its tab widget is selected; other levels of the
            // parent chain are passed over.
            if (tabs && tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
        // An editor still hidden after the tabs switch, for example inside a hidden panel, is
        // skipped and the search goes on to the next match.
        if (!w->isVisible())
            continue;
        w->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

} // namespace kavro
