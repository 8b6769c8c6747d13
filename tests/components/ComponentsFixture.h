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
    const char *statements[] = {
        "CREATE TABLE kx_cor (codigo numeric(9) PRIMARY KEY, nome varchar(40), sigla varchar(10), "
        "valor numeric(15,2))",
        "INSERT INTO kx_cor VALUES (1, 'AZUL', 'AZ', 10.5), (2, 'JOÃO', 'JO', 20), (3, 'joão', 'jo', 30), "
        "(4, 'VERDE', 'VD', 12), (5, 'AZUL MARINHO', 'AM', 15), (6, '100% ALGODÃO', 'AL', 1), "
        "(7, 'A_B', 'AB', 2), (10, 'CINZA', 'CZ', 100), (11, NULL, 'NU', NULL)",
        "CREATE TABLE kx_item (id numeric(9) PRIMARY KEY, cod_cor numeric(9), descricao varchar(40))",
        "INSERT INTO kx_item VALUES (1, NULL, 'MESA'), (2, 4, 'CADEIRA')",
    };
    for (const char *s : statements)
        c.exec(QString::fromUtf8(s));
}

inline int colorCount(kavro::Connection &c)
{
    return int(c.exec(QStringLiteral("SELECT count(*) FROM kx_cor")).int64At(0, 0));
}
