#pragma once

// A small code table for the lookup components' tests, and the helpers that drive their
// modal dialogs as a user does.
#include "data/Connection.h"
#include "data/DatabaseError.h"

#include "TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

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

// Runs fn on the modal window named `name` from inside its own event loop, once it is up
// and active. A window a failed check leaves open is closed, so the test ends.
inline void onModal(const QString &name, std::function<void(QWidget *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, fn] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> guard = modal;
        modal->activateWindow();
        QApplication::setActiveWindow(modal);
        if (!QTest::qWaitForWindowActive(modal))
            qWarning("window %s not active", qPrintable(name));
        fn(modal);
        if (QTest::currentTestFailed() && guard && guard->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                dialog->done(QDialog::Rejected);
        }
    });
    // Never outlive a test that did not open the dialog.
    QTimer::singleShot(30000, timer, [timer] { timer->deleteLater(); });
    timer->start();
}

// Types text key by key; letters outside ASCII arrive as the key events of a keyboard
// layout that has them (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
}

template <class T = QWidget>
T *child(QWidget *parent, const QString &name)
{
    T *w = parent->findChild<T *>(name);
    if (!w)
        qWarning("no child %s", qPrintable(name));
    return w;
}
