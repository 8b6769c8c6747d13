#pragma once

// The asset screens' test database: a clone of the schema with a few reference rows
// (two companies, categories, brands, models, suppliers, cost objects, locations and the
// test login's employee row), and the module loaded and connected to it in company 1.
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "module/Module.h"
#include "ui/PromptService.h"

#include <QStandardPaths>

#include "GuiTestHelpers.h"
#include "TestDatabase.h"

#include <QVariantMap>
#include <QtTest>

#include <memory>

namespace assets_fixture {

// Reference rows, by the keys the tests use:
//  companies 1 "EMPRESA UM" and 2 "EMPRESA DOIS", both with a patrimony parameter (0);
//  categories 1 rate 10 (depreciates), 2 rate 0 (depreciates, rates typed by hand),
//   3 no depreciation and no activation date needed, 4 rate 20;
//  brands 1 (code 101) and 2 (code 102); models 1 (code 1001, brand 1) and 2 (code 2001,
//   brand 2); cost objects 1 and 2; locations 1 (cost object 1) and 2 (none);
//  write-off type 1; suppliers 1 (active) and 2 (inactive entity);
//  employees: the test login (sees every kind of asset), "JOSE ATIVO" and "MARIA INATIVA".
void seedReferenceData(TestDatabase &db);

// Sets the three visibility flags of the test login's employee row.
void setVisibility(TestDatabase &db, int plain, int vehicles, int equipment);

// Inserts an asset of company 1, category 1, brand 1, model 1, acquired 10/01/2024 for
// 1000.00, and returns its ID_BEM. `overrides` sets other columns (lower-case names).
double insertAsset(TestDatabase &db, const QVariantMap &overrides = {});

// Loads the module and connects it to db as the full login in `company`.
inline void connectModule(TestDatabase &db, const QString &company = QStringLiteral("1"))
{
    kavro::module::ensureLoaded();
    kavro::module::dbSyncXE(db.settingsText(company).toUtf8().constData());
}

// Closes every window and unloads the module (so the database can be dropped).
inline void disconnectModule()
{
    cancelPendingModals();
    closeAllWindows();
    kavro::module::libExit();
}

} // namespace assets_fixture

// A test case's start: skips without a test cluster, else clones, seeds and connects.
#define KAVRO_OPEN_ASSET_DATABASE(db)                                                    \
    do {                                                                                 \
        /* the list keeps the user's settings: a test's go to Qt's test folders */       \
        QStandardPaths::setTestModeEnabled(true);                                        \
        KAVRO_OPEN_TEST_DATABASE(db);                                                    \
        KAVRO_VERIFY_SQL(assets_fixture::seedReferenceData(*(db)));                     \
        KAVRO_VERIFY_SQL(assets_fixture::connectModule(*(db)));                         \
    } while (false)
