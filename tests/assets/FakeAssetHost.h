/*
 * Implements AssetRecordHost over one kavro_fis.bem row opened at construction. A Query selects
 * the row, a Provider writes it back to KAVRO_FIS.BEM, and a ClientDataSet holds it, with a
 * DataSource and AssetDetailData on the main connection beside it. Pages go in as tabs of a dialog
 * that recordWindow returns. Public fields let a test count saves, see the last shown tab, and set
 * the written-off and list-filter answers.
 */
#pragma once

// A stand-in for the asset record, for tests of its tab pages and dialogs: the asset row is
// read straight from kavro_fis.bem (with the few list columns the pages read) and saved by a
// plain post and apply, without the register's save rules.
#include "assets/AssetDetailData.h"
#include "assets/AssetRecordHost.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "framework/C_Global_Form7.h"
#include "module/DatabaseRoutines.h"

#include <QDialog>
#include <QTabWidget>
#include <QVBoxLayout>

class FakeAssetHost : public AssetRecordHost
{
public:
    // Members are declared in the order query, provider, row, source, so each one's target is
    // built before the member that points at it.
    explicit FakeAssetHost(double idBem)
        : query(&kavro::MainConnection())
        , provider(&query)
        , source(&row)
        , data(kavro::MainConnection())
    {
        // The constant columns supply the list's computed values. The left join keeps the row when
        // the company has no patrimony parameter, and CONSIDERA_DEPRECIACAO_ACUM is then null.
        query.setSql(QStringLiteral(
            "SELECT B.*, 'ATIVOS' SITUACAO, CAST(NULL AS timestamp) DATA_ACUMULADA, 0 CALCULOU_DEPRECIACAO,"
            " 0 TEMPO_RESIDUAL, 0 VALOR_RESIDUAL, 0 VALOR_TOTAL_DEPRECIACAO, PP.CONSIDERA_DEPRECIACAO_ACUM"
            "  FROM KAVRO_FIS.BEM B LEFT JOIN KAVRO_FIS.PARAMETRO_PATRIMONIO PP ON PP.CODIGO_EMPRESA = B.CODIGO_EMPRESA"
            " WHERE B.ID_BEM = :ID_BEM"));
        query.setParam(QStringLiteral("ID_BEM"), idBem);
        // Installed before row.open() below, so the key and field flags apply from the first open.
        query.events.afterOpen = [](kavro::DataSet &ds) {
            TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID_BEM")});
            TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("SITUACAO"), QStringLiteral("DATA_ACUMULADA"),
                                                QStringLiteral("CALCULOU_DEPRECIACAO"), QStringLiteral("TEMPO_RESIDUAL"),
                                                QStringLiteral("VALOR_RESIDUAL"), QStringLiteral("VALOR_TOTAL_DEPRECIACAO"),
                                                QStringLiteral("CONSIDERA_DEPRECIACAO_ACUM"), QStringLiteral("USUARIO_CRIACAO"),
                                                QStringLiteral("DATA_CRIACAO")});
        };
        // Updates go to the base table, not to the joined query.
        provider.setUpdateTableName(QStringLiteral("KAVRO_FIS.BEM"));
        row.setProvider(&provider);
        row.open();
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(&tabs);
    }

    kavro::Connection &connection() override { return kavro::MainConnection(); }
    kavro::ClientDataSet &assetRow() override { return row; }
    kavro::DataSource &assetSource() override { return source; }
    AssetDetailData &detailData() override { return data; }
    // Every call is counted, even one with nothing to post. SaveMode::Always first puts a browsing
    // row into edit so it is posted and applied anyway. The final edit() leaves the row editing
    // either way.
    void saveAssetKeepEditing(SaveMode mode) override
    {
        ++saves;
        if (mode == SaveMode::Always && !row.isEditing())
            row.edit();
        if (row.isEditing()) {
            row.post();
            row.applyUpdates(-1);
        }
        row.edit();
    }
    // Only the name is kept; no tab is switched.
    void showTab(const QString &tabName) override { shownTab = tabName; }
    QWidget *recordWindow() override { return &window; }
    bool assetWrittenOff() const override { return writtenOff; }
    bool listShowsActive() const override { return showsActive; }
    bool listShowsWrittenOff() const override { return showsWrittenOff; }

    // Puts a page into the fake record's window, as a tab named by its objectName.
    void addPage(QWidget *page) { tabs.addTab(page, page->objectName()); }

    kavro::Query query;
    kavro::Provider provider;
    kavro::ClientDataSet row;
    kavro::DataSource source;
    AssetDetailData data;
    // The dialog holds the tab widget through the layout set in the constructor.
    QDialog window;
    QTabWidget tabs;
    QString shownTab;
    bool writtenOff = false;
    bool showsActive = true;
    bool showsWrittenOff = false;
    int saves = 0;
};
