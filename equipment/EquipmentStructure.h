#pragma once

#include "data/Result.h"

#include <QString>

#include <stdexcept>

namespace kavro {
class Connection;
}

// The statements behind the equipment structure tree: the repair of objects that are their
// own parent, the climb from an equipment to the top of its structure, and the one
// statement that reads the whole structure below that top. No widgets: the tree's nodes
// are built from the rows by StructureTreeModel.
class EquipmentStructure
{
public:
    // The asset list's "Ativos" and "Baixados" check boxes.
    struct WriteOffFilter
    {
        bool active = true;
        bool writtenOff = false;
    };

    // A chain of parents that comes back to an object it has passed (A above B above A):
    // the climb would never reach a top.
    class LoopError : public std::runtime_error
    {
    public:
        explicit LoopError(const QString &message)
            : std::runtime_error(message.toStdString())
        {
        }
    };

    explicit EquipmentStructure(kavro::Connection &connection);

    // Every object that is its own parent becomes a top-level object.
    void repairSelfParents();
    // The top of the structure the object belongs to; 0 when the object is not in the
    // database (a new equipment). Throws LoopError for a chain of parents that loops.
    double topOf(double objectKey);
    // The structure below `root` and `root` itself (unless listAll), as the filter keeps
    // it, ordered by level, parent and key: columns NIVEL, SEQUENCIAL_OBJETO_INDUSTRIA,
    // SEQUENCIAL_OBJETO_PAI (0 at the top), TIPO, DESCRICAO, ID_BEM, DATA_BAIXA.
    kavro::Result rows(double root, bool listAll, WriteOffFilter filter);

    // Repair, climb and read for the structure of this object, as the tree is built.
    kavro::Result structureOf(double objectKey, WriteOffFilter filter);

    static QString loopMessage(double objectKey);

private:
    kavro::Connection &m_connection;
};
