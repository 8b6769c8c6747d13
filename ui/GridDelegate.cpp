/*
 * Chooses and feeds the cell editors of a DBGrid. createEditor picks by the column's field:
 * date-time and numeric fields get their own editors unless the column is a lookup, every other
 * column gets the default editor, and a lookup line edit gains a search action. setEditorData
 * loads the raw FieldRole value; writeEditor sends edited text to the model's setData.
 * setModelData and editorEvent run that work under runGuarded, so a refused value shows its
 * message instead of propagating.
 */
#include "ui/GridDelegate.h"

#include "data/Field.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"
#include "ui/GridDateEditor.h"
#include "ui/GridNumberEditor.h"

#include <QAction>
#include <QLineEdit>

namespace kavro {

namespace {

// Integer fields edit with zero decimals whatever their format says.
bool isIntegerType(FieldType type)
{
    return type == FieldType::Int8 || type == FieldType::Int16 || type == FieldType::Int32
           || type == FieldType::Int64;
}

} // namespace

GridDelegate::GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const GridColumn &c = m_grid->dataModel()->column(index.column());
    const Field *f = m_grid->dataModel()->fieldAt(index.column());
    // A column whose field cannot be resolved falls through to the default editor.
    if (f && !c.lookup && f->type() == FieldType::DateTime) {
        auto *editor = new GridDateEditor(parent);
        // createEditor is const in Qt's interface; the signal belongs to this delegate.
        auto *self = const_cast<GridDelegate *>(this);
        // picked emits commitData, so the view writes the date at once instead of waiting for the
        // editor to close.
        connect(editor, &GridDateEditor::picked, self, [self, editor] { emit self->commitData(editor); });
        return editor;
    }
    if (f && !c.lookup && f->isNumeric()) {
        // The column's format wins over the field's: ",0.00" gives 2 decimals, and an empty format
        // gives -1, free decimals.
        const QString &format = c.displayFormat.isEmpty() ? f->displayFormat() : c.displayFormat;
        const int decimals = isIntegerType(f->type()) ? 0 : GridNumberEditor::formatDecimals(format);
        return new GridNumberEditor(decimals, parent);
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only a default editor that is a line edit gets the search button.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && c.lookup) {
        QAction *search = line->addAction(m_grid->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
        search->setObjectName(QStringLiteral("lookup"));
        // Row and field name are copied into the lambda; the model index itself is not kept.
        const int row = index.row();
        const QString name = c.fieldName;
        DBGrid *grid = m_grid;
        connect(search, &QAction::triggered, grid, [grid, row, name] { emit grid->lookupRequested(row, name); });
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // FieldRole gives the field's raw value, not its display text, so editors start from the
    // unformatted value.
    const QVariant value = index.data(DataSetModel::FieldRole);
    if (auto *date = qobject_cast<GridDateEditor *>(editor))
        date->setDate(value.isNull() ? QDate() : value.toDateTime().date());
    else if (auto *number = qobject_cast<GridNumberEditor *>(editor))
        number->setValue(value);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::writeEditor(QWidget *editor, const QModelIndex &index) const
{
    QAbstractItemModel *model = m_grid->model();
    if (auto *date = qobject_cast<GridDateEditor *>(editor)) {
        // An untouched date editor writes nothing, so merely entering and leaving a cell calls no
        // setData.
        if (date->isModified())
            model->setData(index, date->dateText(), Qt::EditRole);
    } else if (auto *number = qobject_cast<GridNumberEditor *>(editor)) {
        // Untouched, it holds the value rounded as shown: writing that back would lose
        // the decimals the column hides.
        if (number->isModified())
            model->setData(index, number->text(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    runGuarded([&] { writeEditor(editor, index); });
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    bool result = false;
    // The default handling of a checkable cell calls the model's setData, which may throw; the
    // guard shows that error.
    runGuarded([&] { result = QStyledItemDelegate::editorEvent(event, model, option, index); });
    return result;
}

} // namespace kavro
