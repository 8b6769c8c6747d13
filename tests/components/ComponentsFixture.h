/*
 * Builds the tables the component tests search and counts the color rows, so a test can check that
 * a lookup left the table whole.
 */
#pragma once

// A small code table for the lookup components' tests.
#include "data/Connection.h"
#include "data/DatabaseError.h"

#include "GuiTestHelpers.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QtTest>

inline void createColorTable(kavro::Connection &c)
{
    // Color codes skip 8 and 9, and names mix accents, case and the wildcard characters % and _.
    // Code 11 has a null name and value. Item 1 has no color and item 2 points to color 4.
    const char *statements[] = {
        "CREATE TABLE kx_cor (codigo numeric(9) PRIMARY KEY, nome varchar(40), sigla varchar(10), "
        "valor numeric(15,2))",
        "INSERT INTO kx_cor VALUES (1, 'AZUL', 'AZ', 10.5), (2, 'JOÃO', 'JO', 20), (3, 'joão', 'jo', 30), "
        "(4, 'VERDE', 'VD', 12), (5, 'AZUL MARINHO', 'AM', 15), (6, '100% ALGODÃO', 'AL', 1), "
        "(7, 'A_B', 'AB', 2), (10, 'CINZA', 'CZ', 100), (11, NULL, 'NU', NULL)",
        "CREATE TABLE kx_item (id numeric(9) PRIMARY KEY, cod_cor numeric(9), descricao varchar(40))",
        "INSERT INTO kx_item VALUES (1, NULL, 'MESA'), (2, 4, 'CADEIRA')",
    };
    // Statements run in order, so each table exists before its rows are inserted.
    for (const char *s : statements)
        c.exec(QString::fromUtf8(s));
}

// Text with accents, wildcards, an empty text and nulls beside numbers and dates, for the
// memory search.
inline void createSearchTable(kavro::Connection &c)
{
    c.exec(QStringLiteral("CREATE TABLE kx_busca (codigo numeric(9) PRIMARY KEY, nome varchar(40), "
                          "valor numeric(15,2), data timestamp)"));
    c.exec(QStringLiteral("INSERT INTO kx_busca VALUES (1, 'JOÃO', 10.5, '2024-02-01'), "
                          "(2, 'joão', 20, '2024-02-15 10:30'), (3, 'AÇÃO', -3, '2023-12-31'), "
                          "(4, 'ação', 100, NULL), (5, 'Ação 100%', NULL, '2024-02-15'), "
                          "(6, NULL, 10.5, '2024-03-02'), (7, 'JO_ÃO', 0, '2024-02-01 00:00:01'), "
                          "(8, '', 20.25, NULL), (9, 'JOANA', 7, '2024-02-15 10:30')"));
}

// Gives nine rows after createColorTable; tests compare against 9 after feeding hostile text to a
// lookup.
inline int colorCount(kavro::Connection &c)
{
    return int(c.exec(QStringLiteral("SELECT count(*) FROM kx_cor")).int64At(0, 0));
}
