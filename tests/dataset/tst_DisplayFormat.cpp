// Display formats in the module's style and decimal rounding, without a database.
#include "data/DisplayFormat.h"
#include "data/Field.h"

#include <QtTest>

using namespace kavro;

// Data-driven Qt test case: each _data slot builds a table of named rows, and its partner slot
// runs once per row, taking columns with QFETCH under the same names and types that addColumn
// declared.
class tst_DisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void integers_data();
    void integers();
    void values_data();
    void values();
    void halfEven_data();
    void halfEven();
    void halfAwayFromZero_data();
    void halfAwayFromZero();
    void roundedUnits_data();
    void roundedUnits();
    void exactSumAndDifference_data();
    void exactSumAndDifference();
    void conversions_data();
    void conversions();
};

// In these rows "." always groups thousands and "," always marks decimals, whichever characters
// the mask uses; "0" pads a missing digit, while "#" and "9" do not ("9,999,999,990.00" with
// 1234.5 gives "1.234,50").
void tst_DisplayFormat::numbers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("money") << "##,###,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("money zero") << "##,###,##0.00" << 0.0 << "0,00";
    QTest::newRow("money small") << "##,###,##0.00" << 0.5 << "0,50";
    QTest::newRow("money negative") << "##,###,##0.00" << -1234.5 << "-1.234,50";
    // The nearest double to 2.675 lies just below the tie, yet the expected text is "2,68", so
    // rounding follows the decimal text rather than the binary value.
    QTest::newRow("money rounds half up") << "##,###,##0.00" << 2.675 << "2,68";
    // Rounding can carry into a new integer digit and a new group: 999.999 becomes "1.000,00".
    QTest::newRow("money carries") << "##,###,##0.00" << 999.999 << "1.000,00";
    // A negative value that rounds to zero loses its sign: "0,00", not "-0,00".
    QTest::newRow("negative rounding to zero") << "##,###,##0.00" << -0.001 << "0,00";
    // Grouping continues every three digits past the commas written in the mask.
    QTest::newRow("beyond the mask's groups") << "##,###,##0.00" << 1234567890.0 << "1.234.567.890,00";
    // A lone leading comma is enough to turn grouping on.
    QTest::newRow("ciap") << ",0.000" << 1234.5 << "1.234,500";
    QTest::newRow("ciap small") << ",0.000" << 0.0015 << "0,002";
    // Characters that are not digit positions are copied as literal text.
    QTest::newRow("total") << "Total: ,0" << 12345.0 << "Total: 12.345";
    QTest::newRow("total zero") << "Total: ,0" << 0.0 << "Total: 0";
    QTest::newRow("rate") << "##0.00" << 5.5 << "5,50";
    // With no comma in the mask there is no grouping at all.
    QTest::newRow("rate no grouping") << "##0.00" << 12345.678 << "12345,68";
    // "#" after the decimal point drops trailing zeros, and the separator too when no decimals
    // remain (12.0 gives "12", 2.999 gives "3").
    QTest::newRow("optional decimals") << ",0.##" << 1234.5 << "1.234,5";
    QTest::newRow("optional decimals whole") << ",0.##" << 12.0 << "12";
    QTest::newRow("optional decimals round") << ",0.##" << 2.999 << "3";
    QTest::newRow("leading zero") << "09" << 5.0 << "05";
    QTest::newRow("leading zero wide") << "09" << 123.0 << "123";
    QTest::newRow("oracle mask") << "9,999,999,990.00" << 1234.5 << "1.234,50";
    // Sections split by ";" pick the mask by sign: the second for negatives, written without a
    // minus, the third for zero.
    QTest::newRow("two sections") << "0.00;(0.00)" << -3.5 << "(3,50)";
    QTest::newRow("zero section") << "0.00;-0.00;zero" << 0.0 << "zero";
    // 2.25 is a tie whose kept digit is already even, yet it gives "2,3", so these display rows
    // round ties away from zero, not to even.
    QTest::newRow("quoted literal") << "0.0 'kg'" << 2.25 << "2,3 kg";
    // An empty format still uses the decimal comma, with no grouping and the shortest digits.
    QTest::newRow("no format") << "" << 1234.5 << "1234,5";
}

void tst_DisplayFormat::numbers()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatNumber(format, value), expected);
}

void tst_DisplayFormat::integers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouped") << ",0" << qint64(1234567) << "1.234.567";
    QTest::newRow("money mask") << "##,###,##0.00" << qint64(-42) << "-42,00";
    // As a double this value would become 1e18, so the exact text shows the integer overload never
    // passes through double.
    QTest::newRow("big exact") << ",0" << qint64(999999999999999999) << "999.999.999.999.999.999";
    QTest::newRow("leading zero") << "09" << qint64(7) << "07";
}

void tst_DisplayFormat::integers()
{
    QFETCH(QString, format);
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatNumber(format, value), expected);
}

void tst_DisplayFormat::values_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // A null variant formats as an empty string even when it carries a numeric type.
    QTest::newRow("null") << ",0.00" << QVariant(QMetaType::fromType<double>()) << "";
    // A date at midnight shows only dd/MM/yyyy; the next row shows that a time of day adds
    // HH:mm:ss.
    QTest::newRow("date") << "" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)) << "29/02/2024";
    QTest::newRow("date and time") << "" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9), Qt::UTC))
                                   << "29/02/2024 13:05:09";
    QTest::newRow("int") << "##,###,##0.00" << QVariant(1500) << "1.500,00";
    QTest::newRow("text") << "" << QVariant(QStringLiteral("ABC")) << "ABC";
    // Numeric text with "." as its decimal point is parsed and then formatted like a number.
    QTest::newRow("decimal text") << ",0.00" << QVariant(QStringLiteral("1234.5")) << "1.234,50";
}

void tst_DisplayFormat::values()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatValue(format, value), expected);
}

void tst_DisplayFormat::halfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // Ties go to the even digit; the binary neighbour of the text never decides.
    QTest::newRow("2.675") << 2.675 << 2 << 2.68;
    QTest::newRow("2.665") << 2.665 << 2 << 2.66;
    // 1.005 is a tie on the text, and the kept 0 is even, so it stays 1.00.
    QTest::newRow("1.005") << 1.005 << 2 << 1.0;
    QTest::newRow("1.015") << 1.015 << 2 << 1.02;
    QTest::newRow("0.125") << 0.125 << 2 << 0.12;
    QTest::newRow("0.135") << 0.135 << 2 << 0.14;
    QTest::newRow("above the tie") << 2.6651 << 2 << 2.67;
    QTest::newRow("below the tie") << 2.6749999 << 2 << 2.67;
    QTest::newRow("negative tie") << -2.675 << 2 << -2.68;
    QTest::newRow("negative even") << -2.665 << 2 << -2.66;
    // The tie on 9.995 rounds the odd 9 up and carries through to 10.00.
    QTest::newRow("carry") << 9.995 << 2 << 10.0;
    QTest::newRow("whole tie even") << 2.5 << 0 << 2.0;
    QTest::newRow("whole tie odd") << 3.5 << 0 << 4.0;
    QTest::newRow("3 decimals tie") << 1.0005 << 3 << 1.0;
    QTest::newRow("3 decimals tie up") << 1.0015 << 3 << 1.002;
    QTest::newRow("3 decimals") << 1234.56789 << 3 << 1234.568;
    QTest::newRow("short already") << 0.1 << 2 << 0.1;
    // The sum is 0.30000000000000004 as a double; it is not a tie and lands on 0.3.
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << 2 << 0.3;
    QTest::newRow("large") << 1e15 + 0.125 << 2 << 1e15 + 0.12;
}

void tst_DisplayFormat::halfEven()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(Decimal::roundHalfEven(value, decimals), expected);
}

void tst_DisplayFormat::halfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    // Where half-even gives 2.66 for this tie, this rule gives 2.67; 1.005 giving 1.01 shows it
    // also works on the text, not the double just below.
    QTest::newRow("2.665") << 2.665 << 2 << 2.67;
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    QTest::newRow("-2.665") << -2.665 << 2 << -2.67;
    QTest::newRow("below") << 2.6649 << 2 << 2.66;
}

void tst_DisplayFormat::halfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(Decimal::roundHalfAwayFromZero(value, decimals), expected);
}

// The result is the value counted in units of 10^-decimals, so "33.333" at 3 decimals is 33333.
void tst_DisplayFormat::roundedUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("units");
    QTest::newRow("exact") << "33.333" << 3 << qint64(33333);
    QTest::newRow("half to even, down") << "2.665" << 2 << qint64(266);
    QTest::newRow("half to even, up") << "2.675" << 2 << qint64(268);
    QTest::newRow("above half") << "2.6651" << 2 << qint64(267);
    // Whole numbers are scaled up: 100 at 3 decimals is 100000.
    QTest::newRow("whole, padded") << "100" << 3 << qint64(100000);
    // -0.125 is a tie; the kept 2 is even, so the result is -12 units.
    QTest::newRow("negative") << "-0.125" << 2 << qint64(-12);
    QTest::newRow("sum at 3") << "100.006" << 3 << qint64(100006);
    // At 2 decimals the trailing 6 is above half, so 100.006 becomes 10001.
    QTest::newRow("sum at 2") << "100.006" << 2 << qint64(10001);
    // 0.5 at 0 decimals is a tie that goes to the even 0.
    QTest::newRow("half of the whole") << "0.5" << 0 << qint64(0);
    // A value beyond range saturates at this fixed bound instead of wrapping.
    QTest::newRow("saturates") << "99999999999999999999999" << 3 << qint64(1'000'000'000'000'000'000LL);
}

void tst_DisplayFormat::roundedUnits()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(qint64, units);
    QCOMPARE(Decimal::roundedUnits(QStringView(text), decimals), units);
    // A double goes through its shortest text: 2.675 is not rounded on its binary value.
    if (!text.startsWith(u'9'))
        QCOMPARE(Decimal::roundedUnits(QVariant(text.toDouble()), decimals), units);
}

void tst_DisplayFormat::exactSumAndDifference_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("difference");
    // Plain doubles give 0.19999999999999998 for 0.3 - 0.1 and 0.29999999999999716 for 100.3 -
    // 100.0; these rows expect the decimal results.
    QTest::newRow("cents") << 0.3 << 0.1 << 0.4 << 0.2;
    QTest::newRow("revaluation") << 100.3 << 100.0 << 200.3 << 0.3;
    QTest::newRow("negative result") << 400.0 << 500.25 << 900.25 << -100.25;
}

void tst_DisplayFormat::exactSumAndDifference()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, sum);
    QFETCH(double, difference);
    QCOMPARE(Decimal::exactSum(a, b), sum);
    QCOMPARE(Decimal::exactDifference(a, b), difference);
}

void tst_DisplayFormat::conversions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected");
    // Turns FieldType into int so it fits the int column and can be cast back in conversions().
    const auto t = [](FieldType f) { return int(f); };
    // Null and empty text both become a null variant of the target type, with ok still true.
    QTest::newRow("empty text is null") << QVariant(QString()) << t(FieldType::String) << true
                                        << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("empty text to number is null") << QVariant(QStringLiteral("")) << t(FieldType::Double) << true
                                                  << QVariant(QMetaType::fromType<double>());
    // Surrounding spaces are accepted when parsing an integer.
    QTest::newRow("text to int") << QVariant(QStringLiteral(" 42 ")) << t(FieldType::Int32) << true << QVariant(42);
    QTest::newRow("double to int64") << QVariant(7.0) << t(FieldType::Int64) << true << QVariant(qlonglong(7));
    // Failed conversions report false and return a null variant of the target type.
    QTest::newRow("garbage to int") << QVariant(QStringLiteral("4x")) << t(FieldType::Int32) << false
                                    << QVariant(QMetaType::fromType<int>());
    // 2^40 does not fit in 32 bits, so the conversion fails rather than truncating.
    QTest::newRow("int overflow") << QVariant(qlonglong(1) << 40) << t(FieldType::Int32) << false
                                  << QVariant(QMetaType::fromType<int>());
    // dd/MM/yyyy text and a QDate both become midnight UTC.
    QTest::newRow("brazilian date") << QVariant(QStringLiteral("31/01/2024")) << t(FieldType::DateTime) << true
                                    << QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
    QTest::newRow("date") << QVariant(QDate(2024, 1, 31)) << t(FieldType::DateTime) << true
                          << QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC));
}

void tst_DisplayFormat::conversions()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);
    // Starts false, so rows expecting true pass only if the call sets it.
    bool fine = false;
    const QVariant got = convertToFieldType(value, FieldType(type), &fine);
    QCOMPARE(fine, ok);
    // Nullness and type are checked for every row; values are compared only when a non-null result
    // is expected.
    QCOMPARE(got.isNull(), expected.isNull());
    QCOMPARE(got.metaType(), expected.metaType());
    if (!expected.isNull())
        QCOMPARE(got, expected);
}

// Runs every private slot under a QCoreApplication with no GUI; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_DisplayFormat)
#include "tst_DisplayFormat.moc"
