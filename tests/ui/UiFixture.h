#pragma once

// A client data set built in code, for widget and grid tests that need no database.
#include "data/ClientDataSet.h"
#include "data/DataSource.h"

#include "GuiTestHelpers.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

inline kavro::Column column(const QString &name, kavro::FieldType type, unsigned oid = 0, int typmod = -1)
{
    kavro::Column c;
    c.serverName = name.toLower();
    c.name = name;
    c.type = type;
    c.oid = oid;
    c.typmod = typmod;
    return c;
}

struct ItemRow
{
    int id;
    QString nome;
    QVariant valor;
    QVariant data;
    QVariant ativo;
    QString situacao;
};

// ITEM: ID, NOME varchar(10), VALOR numeric(15,4), DATA timestamp, ATIVO numeric(1),
// OBS text, FOTO bytea, SITUACAO varchar(10), ID_GRUPO numeric(8).
inline void fillItems(kavro::ClientDataSet &ds, const QList<ItemRow> &rows)
{
    using namespace kavro;
    ds.setObjectName(QStringLiteral("CDS_Item"));
    ds.createDataSet({column(QStringLiteral("ID"), FieldType::Int32, pgtype::Numeric),
                      column(QStringLiteral("NOME"), FieldType::String, pgtype::VarChar, 10 + 4),
                      column(QStringLiteral("VALOR"), FieldType::Double, pgtype::Numeric),
                      column(QStringLiteral("DATA"), FieldType::DateTime, pgtype::Timestamp),
                      column(QStringLiteral("ATIVO"), FieldType::Int8, pgtype::Numeric),
                      column(QStringLiteral("OBS"), FieldType::String, pgtype::Text),
                      column(QStringLiteral("FOTO"), FieldType::Blob, pgtype::Bytea),
                      column(QStringLiteral("SITUACAO"), FieldType::String, pgtype::VarChar, 14),
                      column(QStringLiteral("ID_GRUPO"), FieldType::Int32, pgtype::Numeric)});
    ds.disableControls();
    for (const ItemRow &r : rows) {
        ds.append();
        ds.fieldByName(u"ID").setValue(r.id);
        ds.fieldByName(u"NOME").setValue(r.nome);
        ds.fieldByName(u"VALOR").setValue(r.valor);
        ds.fieldByName(u"DATA").setValue(r.data);
        ds.fieldByName(u"ATIVO").setValue(r.ativo);
        ds.fieldByName(u"SITUACAO").setValue(r.situacao);
        ds.post();
    }
    ds.mergeChangeLog();
    ds.enableControls();
    ds.first();
}

inline QList<ItemRow> threeItems()
{
    return {
        {1, QStringLiteral("MESA"), 33.3333, QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC), 1, QStringLiteral("ATIVOS")},
        {2, QStringLiteral("CADEIRA"), 80.0, QVariant(), 0, QStringLiteral("BAIXADOS")},
        {3, QStringLiteral("ARMÁRIO"), 1234.5, QVariant(), 1, QStringLiteral("ATIVOS")},
    };
}

// The start both widget tests share: the three items in a data set, a data source over it
// and an empty window with a vertical layout for the controls under test.
inline void openItemsWindow(std::unique_ptr<kavro::ClientDataSet> &ds, std::unique_ptr<kavro::DataSource> &source,
                            std::unique_ptr<QWidget> &window)
{
    ds = std::make_unique<kavro::ClientDataSet>();
    fillItems(*ds, threeItems());
    source = std::make_unique<kavro::DataSource>(ds.get());
    window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
}

// Window first: its controls still point at the data source.
inline void closeItemsWindow(std::unique_ptr<kavro::ClientDataSet> &ds, std::unique_ptr<kavro::DataSource> &source,
                             std::unique_ptr<QWidget> &window)
{
    window.reset();
    source.reset();
    ds.reset();
}
