// The equipment structure: its statements over a real database and the tree's nodes.
#include "EquipmentFixture.h"

#include "data/Result.h"
#include "equipment/EquipmentStructure.h"
#include "equipment/StructureTreeModel.h"
#include "module/DatabaseRoutines.h"

using namespace kavro;
using equipment_fixture::insertEquipment;

namespace {

// The tree as text: each node's description, its children in parentheses.
QString shape(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList nodes;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex node = model.index(r, 0, parent);
        const QString children = shape(model, node);
        nodes << node.data().toString() + (children.isEmpty() ? QString() : u'(' + children + u')');
    }
    return nodes.join(u',');
}

// Builds the tree of an object's structure as the screen does; the object's node.
QModelIndex read(StructureTreeModel &model, double key, bool active, bool writtenOff)
{
    EquipmentStructure structure(MainConnection());
    return model.build(structure.structureOf(key, {active, writtenOff}), key);
}

// PLANTA holds LINHA (active) and BOMBA (written off), which holds MOTOR, which holds
// ROTOR; returns MOTOR.
double plantWithWrittenOffMiddle(TestDatabase &db)
{
    const double planta = insertEquipment(db, QStringLiteral("PLANTA"));
    insertEquipment(db, QStringLiteral("LINHA"), planta);
    const double bomba = insertEquipment(db, QStringLiteral("BOMBA"), planta, true);
    const double motor = insertEquipment(db, QStringLiteral("MOTOR"), bomba);
    insertEquipment(db, QStringLiteral("ROTOR"), motor);
    return motor;
}

} // namespace

class tst_StructureTree : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KAVRO_OPEN_ASSET_DATABASE(m_db);
        KAVRO_VERIFY_SQL(equipment_fixture::seedMaintenance(*m_db));
    }
    void cleanup()
    {
        assets_fixture::disconnectModule();
        m_db.reset();
    }

    void writeOffFilter_data();
    void writeOffFilter();
    void nodesCarryTheirObject();
    void selfParentRepairedBeforeClimb();
    void unsavedEquipmentHasNoStructure();

private:
    std::unique_ptr<TestDatabase> m_db;
};

// The tree is read from MOTOR, below the written-off BOMBA.
void tst_StructureTree::writeOffFilter_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("writtenOff");
    QTest::addColumn<QString>("tree");

    QTest::newRow("Ativos") << true << false << "PLANTA(LINHA)";
    QTest::newRow("Ativos e Baixados") << true << true << "PLANTA(LINHA,BOMBA(MOTOR(ROTOR)))";
    // The top is active, so nothing below it can hang anywhere.
    QTest::newRow("Baixados") << false << true << "";
    QTest::newRow("nenhum") << false << false << "";
}

void tst_StructureTree::writeOffFilter()
{
    QFETCH(bool, active);
    QFETCH(bool, writtenOff);
    QFETCH(QString, tree);
    double motor = 0;
    KAVRO_VERIFY_SQL(motor = plantWithWrittenOffMiddle(*m_db));

    StructureTreeModel model;
    QModelIndex current;
    KAVRO_VERIFY_SQL(current = read(model, motor, active, writtenOff));
    QCOMPARE(shape(model), tree);
    QCOMPARE(current.isValid(), active && writtenOff);
}

void tst_StructureTree::nodesCarryTheirObject()
{
    double planta = 0, bomba = 0;
    KAVRO_VERIFY_SQL(planta = insertEquipment(*m_db, QStringLiteral("PLANTA")));
    KAVRO_VERIFY_SQL(bomba = insertEquipment(*m_db, QStringLiteral("BOMBA"), planta, true));
    StructureTreeModel model;
    QModelIndex node;
    KAVRO_VERIFY_SQL(node = read(model, bomba, true, true));

    const TOption o = StructureTreeModel::option(node);
    QCOMPARE(o.vSequencialObjetoIndustria, bomba);
    QCOMPARE(o.vSequencialObjetoPai, planta);
    QCOMPARE(o.vIdBem, equipment_fixture::assetOf(*m_db, bomba));
    QCOMPARE(o.vAtivo, 0.0);
    QCOMPARE(o.vDescricao, QStringLiteral("BOMBA"));
    // The top and its direct children share level 1, and so their picture.
    QCOMPARE(o.vTipo, 1.0);
    QCOMPARE(StructureTreeModel::option(node.parent()).vAtivo, 1.0);
    QCOMPARE(node.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             node.parent().data(Qt::DecorationRole).value<QIcon>().cacheKey());
    QCOMPARE(model.currentNode(), node);
    QVERIFY(!(model.flags(node) & Qt::ItemIsEditable));
}

void tst_StructureTree::selfParentRepairedBeforeClimb()
{
    double self = 0;
    KAVRO_VERIFY_SQL(self = insertEquipment(*m_db, QStringLiteral("PRENSA")));
    KAVRO_VERIFY_SQL(equipment_fixture::setParent(*m_db, self, self));
    StructureTreeModel model;
    KAVRO_VERIFY_SQL(read(model, self, true, false));
    QCOMPARE(shape(model), QStringLiteral("PRENSA"));
    QVERIFY(m_db->adminExec(QStringLiteral("SELECT sequencial_objeto_pai FROM kavro_man.objeto_industria"
                                           " WHERE sequencial_objeto_industria = :k"),
                            {{QStringLiteral("k"), self}})
                .isNull(0, 0));
}

void tst_StructureTree::unsavedEquipmentHasNoStructure()
{
    // Other structures exist; a key the table does not hold yet reads none of them.
    KAVRO_VERIFY_SQL(insertEquipment(*m_db, QStringLiteral("PLANTA")));
    StructureTreeModel model;
    KAVRO_VERIFY_SQL(read(model, 999999, true, true));
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(tst_StructureTree)
#include "tst_StructureTree.moc"
