/*
 * Reads the structure of an equipment through one connection. The self-parent repair runs first,
 * then a climb up the parent chain to the top object, then one read of the tree below that top
 * through arvore_objeto_industria. structureOf runs these steps in that order. topOf throws
 * LoopError when the chain comes back on itself.
 */
#include "equipment/EquipmentStructure.h"

#include "data/Connection.h"

#include <QSet>

using namespace kavro;

EquipmentStructure::EquipmentStructure(Connection &connection)
    : m_connection(connection)
{
}

void EquipmentStructure::repairSelfParents()
{
    // One statement clears the parent of every object that names itself as its parent. Without it,
    // topOf would stop at that object with a LoopError.
    m_connection.exec(QStringLiteral(" UPDATE /*PRG# 7690*/ kavro_man.objeto_industria \n"
                                     "    SET sequencial_objeto_pai = NULL \n"
                                     "  WHERE sequencial_objeto_pai = sequencial_objeto_industria "));
}

double EquipmentStructure::topOf(double objectKey)
{
    const QString climb = QStringLiteral(" SELECT /*PRG# 7690*/ sequencial_objeto_pai , sequencial_objeto_industria \n"
                                         "   FROM kavro_man.objeto_industria \n"
                                         "  WHERE sequencial_objeto_industria = :sequencial_objeto_industria ");
    // Only self-parents are repaired; a longer loop written behind the database's back
    // would keep this climb going for ever.
    QSet<double> passed;
    double top = 0;
    double current = objectKey;
    // A parent read as 0 ends the climb. For example, if 30 has parent 20 and 20 has no parent,
    // the result is 20.
    while (current != 0) {
        // Any key met twice means the chain loops, so the climb throws instead of running on.
        if (passed.contains(current))
            throw LoopError(loopMessage(current));
        passed.insert(current);
        const Result r = m_connection.exec(climb, {{QStringLiteral("sequencial_objeto_industria"), current}});
        // A key not found ends the climb. When the first key is missing, top stays 0.
        if (r.rowCount() == 0)
            break;
        top = r.doubleAt(0, 1);
        current = r.doubleAt(0, 0); // a null parent reads as 0
    }
    return top;
}

Result EquipmentStructure::rows(double root, bool listAll, WriteOffFilter filter)
{
    // "Ativos" shows the active objects, "Baixados" alone the written-off ones, both all;
    // with neither, the unset filter matches nothing.
    QVariant baixados(QMetaType::fromType<double>());
    // Active alone sends 0 and ambos 0. Written-off alone sends 1. Both send 0 with ambos 1.
    // Neither leaves a null double.
    if (filter.active)
        baixados = 0;
    else if (filter.writtenOff)
        baixados = 1;
    const int ambos = filter.active && filter.writtenOff ? 1 : 0;
    return m_connection.exec(
        QStringLiteral("SELECT A.NIVEL, A.SEQUENCIAL_OBJETO_INDUSTRIA, A.SEQUENCIAL_OBJETO_PAI, A.TIPO,"
                       "       A.DESCRICAO, A.ID_BEM, A.DATA_BAIXA"
                       "  FROM kavro_man.arvore_objeto_industria(:sequencial_objeto_industria, :sequencial_objeto_pai,"
                       "       :pListarTodosEquipamentos, :pBaixados, :pAmbos) A"
                       " ORDER BY A.NIVEL, A.SEQUENCIAL_OBJETO_PAI, A.SEQUENCIAL_OBJETO_INDUSTRIA, A.TIPO"),
        {{QStringLiteral("sequencial_objeto_industria"), root},
         {QStringLiteral("sequencial_objeto_pai"), root},
         {QStringLiteral("pListarTodosEquipamentos"), listAll ? 1 : 0},
         {QStringLiteral("pBaixados"), baixados},
         {QStringLiteral("pAmbos"), ambos}});
}

Result EquipmentStructure::structureOf(double objectKey, WriteOffFilter filter)
{
    repairSelfParents();
    double root = topOf(objectKey);
    // An equipment not saved yet has no structure: -1 matches no object.
    if (root == 0)
        root = -1;
    return rows(root, false, filter);
}

QString EquipmentStructure::loopMessage(double objectKey)
{
    return QStringLiteral("A estrutura do equipamento está em ciclo: o objeto %1 aparece acima de si mesmo "
                          "na cadeia de SubConjuntos. Corrija o equipamento pai desses objetos para abrir a estrutura.")
        .arg(qint64(objectKey));
}
