#pragma once

#include <QObject>
#include "data/DataSource.h"
#include <QPointer>
#include <QString>
#include <QVariant>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace kavro {

class DataSet;
class DataSource;
class Field;

// The common part of every data-aware widget: the binding to one field of a data source,
// the "modified" flag of what the user typed, and the rules that all widgets share.
//
// - Typing first puts the data set into edit (DataSource::edit); when it cannot (read-only
//   field, inactive data set, autoEdit off while browsing) the keystroke is dropped.
// - Pending text is written when the user leaves the widget for another widget of the same
//   window, when the data set posts (DataSource::updateData) or on writePending().
//   Focus lost to a message box, a popup or another window is not leaving.
// - Escape with pending text shows the field's value again (the key goes no further);
//   without pending text Escape passes on to the form.
// - Scrolling, cancelling, reopening or a change of the field by code shows the field anew.
class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    // What the link asks of its widget.
    struct Control
    {
        virtual ~Control() = default;
        // Shows the field's value; field null (unbound, inactive): shows empty.
        virtual void showField(const Field *field) = 0;
        // The value to write for what the user typed. Throws DatabaseError for text that is
        // not a value of the field ("'31/02/2024' não é uma data válida").
        virtual QVariant pendingValue(const Field &field) const = 0;
        // The data side allows editing or not (read-only field, no data set); widgets may
        // show it. The widget's own read-only setting is separate.
        virtual void dataReadOnlyChanged(bool) {}
    };

    FieldDataLink(QWidget *widget, Control *control);
    // Stops talking to the widget (its data-aware part is going away).
    void detach();

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    const QString &fieldName() const { return m_fieldName; }

    // The bound field (looked up by name each time: a reopen may rebuild fields); null when
    // unbound. activeField() is null as well while the data set is inactive.
    Field *field() const;
    Field *activeField() const;
    DataSet *dataSet() const;

    // Whether a change of the user can go into the field now or after an automatic edit.
    bool canModify() const;
    // The field cannot be changed at all (read-only field, read-only data set, unbound).
    bool isDataReadOnly() const;

    // Call before applying a user's change: puts the data set into edit; false when the
    // change must be dropped. Errors of the edit (an Abort of a before-edit rule, a database
    // error) are shown through the module's guard and give false.
    bool beginChange();
    // Call after the widget's content changed by the user.
    void markModified();
    // The widget's text changed (typed, pasted, dropped): the first change of a pending
    // text puts the data set into edit. Ignored while the link loads the widget.
    void contentEdited();
    // A value chosen in one go (a check, a list item, a calendar day) is written at once;
    // a refused one is shown through the guard and the field's value comes back.
    void writeChoice();
    bool isModified() const { return m_modified; }

    // Writes the pending value into the field (nothing when not modified). Throws on a value
    // the field refuses; the text stays pending then.
    void writePending();
    // Drops the pending value and shows the field's value.
    void reset();
    // Shows the field anew (keeps nothing pending).
    void refresh();

    // For the widget's event handlers: true when the focus-out means leaving (see above);
    // writes then, showing an error through the guard and putting the focus back when the
    // value is refused.
    void focusOut(QFocusEvent *event);
    // Escape: true when the key was used to restore the field.
    bool escape(QKeyEvent *event);
    // A keystroke that changes text: true when it may go on (the data set is in edit).
    bool keyMayEdit(QKeyEvent *event);

    // True while the link itself puts values into the widget (widgets ignore their own
    // change signals then).
    bool isLoading() const { return m_loading > 0; }

    // Leaving in the sense above: the focus went, for a user's reason, to another widget of
    // the same window.
    static bool isLeaving(const QWidget *widget, const QFocusEvent *event);

private:
    void connectSource();
    void onFieldChanged(Field *field);
    void show();

    QWidget *m_widget;
    Control *m_control;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    int m_loading = 0;
    int m_entering = 0; // inside our own beginChange: the data set's signals must not reset us
    bool m_lastReadOnly = false;
};

} // namespace kavro
