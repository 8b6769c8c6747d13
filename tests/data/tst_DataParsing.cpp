// Statement and setting parsing of the data layer, without a database.
#include "data/FieldType.h"
#include "data/NamedParameters.h"
#include "data/Result.h"
#include "data/ServerName.h"

#include <QtTest>

using namespace kavro;

class tst_DataParsing : public QObject
{
    Q_OBJECT
private slots:
    void namedParameters_data();
    void namedParameters();
    void serverName_data();
    void serverName();
    void serverNameErrorNeverRepeatsTheText();
    void numericTypmod_data();
    void numericTypmod();
    void timestampText_data();
    void timestampText();
};

void tst_DataParsing::namedParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("repeated name, any case")
        << "select :a, :B, :A" << "select $1, $2, $1" << QStringList{"a", "B"};
    QTest::newRow("cast") << "select x::numeric(15) from t where y = :y"
                          << "select x::numeric(15) from t where y = $1" << QStringList{"y"};
    QTest::newRow("numeric name") << "select 1 where k = :1" << "select 1 where k = $1"
                                  << QStringList{"1"};
    QTest::newRow("quoted literal and identifier")
        << "select ':a', \":b\", 'it''s :c', :d" << "select ':a', \":b\", 'it''s :c', $1"
        << QStringList{"d"};
    QTest::newRow("escape string") << "select E'\\' :a', :b" << "select E'\\' :a', $1"
                                   << QStringList{"b"};
    QTest::newRow("line comment") << "-- :a\nselect :b" << "-- :a\nselect $1" << QStringList{"b"};
    QTest::newRow("nested block comment")
        << "/*PRG# 7686*/ /* :a /* :b */ :c */ select :d"
        << "/*PRG# 7686*/ /* :a /* :b */ :c */ select $1" << QStringList{"d"};
    QTest::newRow("dollar quotes") << "select $$ :a $$, $t$ :b $t$, :c"
                                   << "select $$ :a $$, $t$ :b $t$, $1" << QStringList{"c"};
    QTest::newRow("assignment") << "do $$ begin x := 1; end $$" << "do $$ begin x := 1; end $$"
                                << QStringList{};
    QTest::newRow("accented name") << "select :DESCRIÇÃO" << "select $1"
                                   << QStringList{"DESCRIÇÃO"};
    QTest::newRow("unterminated literal") << "select ':a" << "select ':a" << QStringList{};
}

void tst_DataParsing::namedParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    const ParsedStatement parsed = parseNamedParameters(sql);
    QCOMPARE(QString::fromUtf8(parsed.text), expected);
    QCOMPARE(parsed.names, names);
}

using Pairs = QList<QPair<QString, QString>>;

void tst_DataParsing::serverName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Pairs>("keywords");

    QTest::newRow("service") << "kavro" << true << Pairs{{"service", "kavro"}};
    QTest::newRow("service, blanks around") << "  kavro " << true << Pairs{{"service", "kavro"}};
    QTest::newRow("uri with socket dir")
        << "postgresql:///kavro_x?host=/tmp/kavro-ab12&port=5432" << true
        << Pairs{{"dbname", "kavro_x"}, {"host", "/tmp/kavro-ab12"}, {"port", "5432"}};
    QTest::newRow("uri drops user, password and other options")
        << "postgresql://u:secret@db.example.com:6543/kavro?sslmode=require&application_name=x"
           "&options=-c%20search_path%3Devil&user=admin"
        << true
        << Pairs{{"host", "db.example.com"}, {"port", "6543"}, {"dbname", "kavro"}, {"sslmode", "require"}};
    QTest::newRow("uri ipv6") << "postgres://[::1]:5433/k" << true
                              << Pairs{{"host", "::1"}, {"port", "5433"}, {"dbname", "k"}};
    QTest::newRow("uri several hosts") << "postgresql://h1:5432,h2/k" << true
                                       << Pairs{{"host", "h1,h2"}, {"port", "5432,"}, {"dbname", "k"}};
    QTest::newRow("uri percent-encoded database") << "postgresql://h/my%20db" << true
                                                  << Pairs{{"host", "h"}, {"dbname", "my db"}};
    QTest::newRow("host port database") << "db.example.com:5432/kavro" << true
        << Pairs{{"host", "db.example.com"}, {"port", "5432"}, {"dbname", "kavro"}};
    QTest::newRow("host database") << "localhost/kavro" << true
                                   << Pairs{{"host", "localhost"}, {"dbname", "kavro"}};
    QTest::newRow("socket dir database") << "/tmp/kavro-ab12/kavro" << true
                                         << Pairs{{"host", "/tmp/kavro-ab12"}, {"dbname", "kavro"}};
    QTest::newRow("socket dir port database") << "/tmp/kavro-ab12:5432/kavro" << true
        << Pairs{{"host", "/tmp/kavro-ab12"}, {"port", "5432"}, {"dbname", "kavro"}};
    // Odd characters in a database name stay part of the name: they are never parsed again.
    QTest::newRow("database name with options text") << "localhost/kavro options=-cx" << true
        << Pairs{{"host", "localhost"}, {"dbname", "kavro options=-cx"}};

    QTest::newRow("conninfo") << "host=evil options=-csearch_path=evil" << false << Pairs{};
    QTest::newRow("conninfo with slash") << "host=evil options=-c x=1 dbname=a/b" << false << Pairs{};
    QTest::newRow("service and option") << "kavro options=-cx" << false << Pairs{};
    QTest::newRow("quoted service") << "'kavro'" << false << Pairs{};
    QTest::newRow("host with blank") << "evil host/kavro" << false << Pairs{};
    QTest::newRow("uri host hiding an option")
        << "postgresql:///k?host=evil%20options%3D-cx" << false << Pairs{};
    QTest::newRow("uri with NUL") << "postgresql:///k?host=a%00b" << false << Pairs{};
    QTest::newRow("uri bad escape") << "postgresql:///k%zz" << false << Pairs{};
    QTest::newRow("bad port") << "localhost:abc/kavro" << false << Pairs{};
    QTest::newRow("no database") << "localhost/" << false << Pairs{};
    QTest::newRow("host and port only") << "localhost:5432" << false << Pairs{};
    QTest::newRow("empty") << "" << false << Pairs{};
}

void tst_DataParsing::serverName()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(Pairs, keywords);
    const ServerName parsed = ServerName::parse(text);
    QCOMPARE(parsed.isValid(), valid);
    if (!valid) {
        QVERIFY(parsed.keywords().empty());
        QVERIFY(!parsed.errorString().isEmpty());
        return;
    }
    const QSet<QByteArray> allowed{"host", "port", "dbname", "service", "sslmode"};
    Pairs got;
    for (const auto &[key, value] : parsed.keywords()) {
        QVERIFY2(allowed.contains(key), key.constData());
        got.append({QString::fromLatin1(key), QString::fromUtf8(value)});
    }
    std::sort(got.begin(), got.end());
    std::sort(keywords.begin(), keywords.end());
    QCOMPARE(got, keywords);
}

void tst_DataParsing::serverNameErrorNeverRepeatsTheText()
{
    const ServerName parsed = ServerName::parse("postgresql://u:s3cr3t@h:xx/k");
    QVERIFY(!parsed.isValid());
    QVERIFY(!parsed.errorString().contains("s3cr3t"));
}

void tst_DataParsing::numericTypmod_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<FieldType>("type");
    QTest::newRow("numeric(2)") << 2 << 0 << FieldType::Int8;
    QTest::newRow("numeric(3)") << 3 << 0 << FieldType::Int16;
    QTest::newRow("numeric(4)") << 4 << 0 << FieldType::Int16;
    QTest::newRow("numeric(5)") << 5 << 0 << FieldType::Int32;
    QTest::newRow("numeric(8)") << 8 << 0 << FieldType::Int32;
    QTest::newRow("numeric(9)") << 9 << 0 << FieldType::Int64;
    QTest::newRow("numeric(18)") << 18 << 0 << FieldType::Int64;
    QTest::newRow("numeric(19)") << 19 << 0 << FieldType::Decimal;
    QTest::newRow("numeric(15,2)") << 15 << 2 << FieldType::Double;
    QTest::newRow("numeric(38,38)") << 38 << 38 << FieldType::Double;
    QTest::newRow("numeric(5,-2)") << 5 << -2 << FieldType::Decimal;
}

void tst_DataParsing::numericTypmod()
{
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(FieldType, type);
    const int typmod = ((precision << 16) | (scale & 0x7ff)) + 4;
    const NumericTypmod decoded = decodeNumericTypmod(typmod);
    QCOMPARE(decoded.precision, precision);
    QCOMPARE(decoded.scale, scale);
    QCOMPARE(fieldTypeFor(pgtype::Numeric, typmod), type);
    QCOMPARE(fieldTypeFor(pgtype::Numeric, -1), FieldType::Double);
}

void tst_DataParsing::timestampText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDate d(2024, 3, 5);
    QTest::newRow("timestamp(0)") << QByteArray("2024-03-05 10:11:12")
                                  << QDateTime(d, QTime(10, 11, 12), Qt::UTC);
    QTest::newRow("date") << QByteArray("2024-03-05") << QDateTime(d, QTime(0, 0), Qt::UTC);
    QTest::newRow("fraction") << QByteArray("2024-03-05 10:11:12.345678")
                              << QDateTime(d, QTime(10, 11, 12, 345), Qt::UTC);
    QTest::newRow("with offset") << QByteArray("2024-03-05 10:11:12-03")
                                 << QDateTime(d, QTime(13, 11, 12), Qt::UTC);
    QTest::newRow("infinity") << QByteArray("infinity") << QDateTime();
    QTest::newRow("before Christ") << QByteArray("0044-03-15 00:00:00 BC") << QDateTime();
    QTest::newRow("garbage") << QByteArray("2024-3-5") << QDateTime();
}

void tst_DataParsing::timestampText()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = pgtext::toDateTime(text.constData(), int(text.size()));
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(tst_DataParsing)
#include "tst_DataParsing.moc"
