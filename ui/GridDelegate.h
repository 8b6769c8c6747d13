#pragma once

#include <QStyledItemDelegate>

namespace kavro {

class DBGrid;

// Cell editors of a DBGrid: a date editor for date-time columns, a number editor that
// keeps to the column's decimals for numeric ones, plain text otherwise; a lookup column
// keeps its text editor with a search button. What a cell editor holds is written through
// the data set, under the module's guard (a refused value shows its message and the cell
// keeps the field's value).
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(DBGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // As setModelData, but a value the field refuses is thrown to the caller (a post).
    void writeEditor(QWidget *editor, const QModelIndex &index) const;

private:
    DBGrid *m_grid;
};

} // namespace kavro
