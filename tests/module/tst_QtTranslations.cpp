// Qt's own texts in the module's windows: Portuguese by the module's catalogue, or the
// host's language when the host installed a catalogue of its own.
#include "module/ModuleLocale.h"
#include "module/QtTranslations.h"
#include "GuiTestHelpers.h"
#include "ui/CalendarPopup.h"
#include "ui/PromptService.h"

#include <QtTest>
#include <QApplication>
#include <QCalendarWidget>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

using namespace kavro;
using kavro::module::QtTranslations;

class tst_QtTranslations : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void questionButtons_data();
    void questionButtons();
    void menuKeyNames_data();
    void menuKeyNames();
    void hostCatalogueWins();
    void calendarWeeksStartOnSunday();
    void countsUseThePointAsGroupSeparator();
};

// Removes the module's catalogue, drops any onModal handler not yet used and closes all windows,
// so each row starts from Qt's untranslated texts.
void tst_QtTranslations::cleanup()
{
    QtTranslations::remove();
    cancelPendingModals();
    closeAllWindows();
}

void tst_QtTranslations::questionButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("caption");
    // &Sim and &Não keep the mnemonic ampersand; Cancelar has none.
    QTest::newRow("yes") << int(QMessageBox::Yes) << "&Sim";
    QTest::newRow("no") << int(QMessageBox::No) << "&Não";
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << "Cancelar";
}

void tst_QtTranslations::questionButtons()
{
    QFETCH(int, button);
    QFETCH(QString, caption);
    // install returns true only when the module's own catalogue went in.
    QVERIFY(QtTranslations::install());
    QString seen;
    // The question box is modal. The handler reads the caption of the button under test, then
    // answers No, which question() must return.
    onModal(QStringLiteral("PromptQuestion"), [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        seen = box->button(QMessageBox::StandardButton(button))->text();
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(PromptService::standard().question(QStringLiteral("Deseja continuar?"), true),
             PromptService::Answer::No);
    QCOMPARE(seen, caption);
}

void tst_QtTranslations::menuKeyNames_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("text");
    // Qt's own names are Return, Ins and Del. With the catalogue they read Enter, Insert and
    // Delete, while F9 keeps its name.
    QTest::newRow("Alt+Enter") << QKeySequence(Qt::ALT | Qt::Key_Return) << "Alt+Enter";
    QTest::newRow("Insert") << QKeySequence(Qt::Key_Insert) << "Insert";
    QTest::newRow("Ctrl+Delete") << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "Ctrl+Delete";
    QTest::newRow("F9 unchanged") << QKeySequence(Qt::Key_F9) << "F9";
}

void tst_QtTranslations::menuKeyNames()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, text);
    QtTranslations::install();
    QCOMPARE(keys.toString(QKeySequence::NativeText), text);
}

void tst_QtTranslations::hostCatalogueWins()
{
    QTranslator host;
    QVERIFY(host.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&host);
    // With the host's German catalogue already installed, the module declines and reports false,
    // so the host's &Ja stays.
    QVERIFY(!QtTranslations::install());
    QVERIFY(!QtTranslations::installed());
    // Calling remove after a declined install leaves the host's translator in place.
    QtTranslations::remove();
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    QCoreApplication::removeTranslator(&host);

    // Once the host has none, the module's comes and goes with the module.
    QVERIFY(QtTranslations::install());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sim"));
    QtTranslations::remove();
    // After remove, the untranslated &Yes returns, so remove takes out only what install added.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

void tst_QtTranslations::calendarWeeksStartOnSunday()
{
    QWidget anchor;
    QVERIFY(showActive(anchor));
    // No catalogue is installed here. The Sunday start and the Portuguese month name come from the
    // calendar popup itself, and the date callback does nothing.
    showCalendarPopup(&anchor, QDate(2026, 12, 16), [](const QDate &) {});
    auto *calendar = anchor.findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    QVERIFY(calendar);
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(calendar->locale().monthName(12), QStringLiteral("dezembro"));
    calendar->window()->close();
}

void tst_QtTranslations::countsUseThePointAsGroupSeparator()
{
    // formatCount groups thousands with a point, so 40000 becomes 40.000 and 1234567 becomes
    // 1.234.567.
    QCOMPARE(formatCount(40000), QStringLiteral("40.000"));
    QCOMPARE(formatCount(1234567), QStringLiteral("1.234.567"));
}

QTEST_MAIN(tst_QtTranslations)
#include "tst_QtTranslations.moc"
