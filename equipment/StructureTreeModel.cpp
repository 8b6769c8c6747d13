#include "equipment/StructureTreeModel.h"

#include "data/Result.h"

#include <QPainter>
#include <QPixmap>

using namespace kavro;

namespace {

enum Column { Nivel, Sequencial, Pai, Tipo, Descricao, IdBem, DataBaixa };

// Darker and smaller the deeper the level: the top equipment stands out.
QIcon paintLevel(int level)
{
    static const QColor colours[] = {QColor(0x1F, 0x4E, 0x9A), QColor(0x2E, 0x7D, 0x32), QColor(0xEF, 0x8F, 0x00),
                                     QColor(0x8E, 0x24, 0xAA), QColor(0x60, 0x60, 0x60)};
    const int count = int(std::size(colours));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colours[qBound(0, level - 1, count - 1)]);
    const int inset = qMin(level, 4);
    if (level <= 1)
        painter.drawRect(QRectF(1.5, 1.5, 13, 13));
    else
        painter.drawEllipse(QRectF(inset + 0.5, inset + 0.5, 15 - 2 * inset, 15 - 2 * inset));
    return QIcon(pixmap);
}

} // namespace

StructureTreeModel::StructureTreeModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

const QIcon &StructureTreeModel::levelPicture(int level)
{
    const size_t index = size_t(qMax(level, 0));
    while (m_pictures.size() <= index)
        m_pictures.push_back(paintLevel(int(m_pictures.size())));
    return m_pictures[index];
}

QModelIndex StructureTreeModel::build(const Result &rows, double currentKey)
{
    clear();
    m_byKey.clear();
    m_lastAdded = nullptr;
    const int count = rows.rowCount();
    m_byKey.reserve(count);
    // Nodes are put together away from the model and the top ones added at the end, so
    // a view attached to it sees one insertion per top node, not one per node.
    QList<QStandardItem *> top;
    QStandardItem *current = nullptr;
    const qint64 currentObject = qint64(currentKey);
    for (int r = 0; r < count; ++r) {
        const qint64 key = rows.int64At(r, Sequencial);
        const qint64 parentKey = rows.int64At(r, Pai);
        QStandardItem *parentNode = parentKey != 0 ? m_byKey.value(parentKey) : nullptr;
        if (parentKey != 0 && !parentNode)
            continue; // its parent was filtered out: so is it, with all below it

        TOption o;
        o.vSequencialObjetoIndustria = double(key);
        o.vSequencialObjetoPai = double(parentKey);
        o.vTipo = rows.doubleAt(r, Nivel);
        o.vDescricao = rows.stringAt(r, Descricao);
        o.vIdBem = rows.doubleAt(r, IdBem);
        o.vAtivo = rows.isNull(r, DataBaixa) ? 1 : 0;

        auto *node = new QStandardItem(levelPicture(int(o.vTipo)), o.vDescricao);
        node->setEditable(false);
        node->setDropEnabled(false);
        node->setData(QVariant::fromValue(o), OptionRole);
        if (parentNode)
            parentNode->appendRow(node);
        else
            top.append(node);
        if (!m_byKey.contains(key))
            m_byKey.insert(key, node);
        m_lastAdded = node;
        if (key == currentObject)
            current = node;
    }
    // One by one: adding a list of rows leaves the model unknown to their descendants.
    for (QStandardItem *node : std::as_const(top))
        invisibleRootItem()->appendRow(node);
    return current ? current->index() : QModelIndex();
}

TOption StructureTreeModel::option(const QModelIndex &index)
{
    return index.data(OptionRole).value<TOption>();
}

QModelIndex StructureTreeModel::currentNode() const
{
    return m_lastAdded ? m_lastAdded->index() : QModelIndex();
}

QModelIndex StructureTreeModel::nodeOf(double objectKey) const
{
    QStandardItem *node = m_byKey.value(qint64(objectKey));
    return node ? node->index() : QModelIndex();
}
