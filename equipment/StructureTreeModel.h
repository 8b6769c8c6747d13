#pragma once

#include <QIcon>
#include <QStandardItemModel>
#include <QString>

#include <vector>

namespace kavro {
class Result;
}

// What each node of the structure tree carries about its object.
struct TOption
{
    double vSequencialObjetoIndustria = 0;
    double vSequencialObjetoPai = 0; // 0 for a top-level object
    double vTipo = 0;                // the node's level in the tree statement
    QString vDescricao;
    double vIdBem = 0;
    double vAtivo = 0; // 1: the asset is not written off
};
Q_DECLARE_METATYPE(TOption)

// The nodes of the equipment structure tree, built from the rows of
// EquipmentStructure::rows in their order. Each row hangs under the node of its parent,
// found through a key → node map; a row whose parent is not in the tree (filtered out) is
// left out with everything below it. A node's picture is that of its level.
class StructureTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Role { OptionRole = Qt::UserRole + 1 };

    explicit StructureTreeModel(QObject *parent = nullptr);

    // Replaces the nodes by those of the rows; returns the node of currentKey (the current
    // equipment), invalid when it is not in the tree.
    QModelIndex build(const kavro::Result &rows, double currentKey);

    static TOption option(const QModelIndex &index);
    // The node added last by build (CurrentNode).
    QModelIndex currentNode() const;
    // The node of an object; invalid when it is not in the tree.
    QModelIndex nodeOf(double objectKey) const;

    // A node can be picked up, but no node is ever moved by dragging: nothing takes a drop.
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }

private:
    const QIcon &levelPicture(int level);

    QHash<qint64, QStandardItem *> m_byKey;
    QStandardItem *m_lastAdded = nullptr;
    std::vector<QIcon> m_pictures;
};
