// Blob columns fetched on demand: a list of twenty 2 MB photos opens without their bytes,
// a row's photo is read by key once when asked for, and an untouched photo is never
// written back.
#include "Fixture.h"

#include <QtTest>

using namespace kavro;

namespace {

// Matches generate_series(1, 20) in the fixture, so a list over all of bod_foto holds exactly this
// many rows.
constexpr int photoCount = 20;
// Every full photo has this length: the SQL builds it as four bytes from int4send plus 2 * 1024 *
// 1024 - 4 bytes decoded from the repeated hex pair, which gives 4 + 2097148 = 2097152 bytes, the
// same as photo().
constexpr int photoSize = 2 * 1024 * 1024;

// Photo n: n in four bytes (big-endian), then 0xAB up to 2 MB. Row 19 holds an empty
// photo and row 20 none.
QByteArray photo(int n)
{
    // The whole buffer is filled first, and then the first four bytes are overwritten with n.
    QByteArray bytes(photoSize, '\xAB');
    // Byte i takes n shifted right by 24, 16, 8 and then 0 bits. For n = 3 the first four bytes
    // come out as 00 00 00 03, the same bytes int4send(3) writes on the server, so photo(3)
    // compares equal to the stored row byte for byte.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(n >> (24 - 8 * i));
    return bytes;
}

// One statement each (parameterised execution takes one only).
const char *const photoFixture[] = {
    "DROP TABLE IF EXISTS bod_foto, bod_escrita",
    "CREATE TABLE bod_foto (id numeric(15) PRIMARY KEY, nome varchar(60), foto bytea)",
    "INSERT INTO bod_foto SELECT g, 'FOTO ' || g,"
    "       CASE WHEN g = 20 THEN NULL WHEN g = 19 THEN ''::bytea"
    "            ELSE int4send(g) || decode(repeat('ab', 2 * 1024 * 1024 - 4), 'hex') END"
    "  FROM generate_series(1, 20) g",
    // Every UPDATE that names the photo column leaves a line here.
    "CREATE TABLE bod_escrita (id numeric(15))",
    "CREATE OR REPLACE FUNCTION bod_anota() RETURNS trigger LANGUAGE plpgsql AS"
    "  $$ BEGIN INSERT INTO bod_escrita VALUES (NEW.id); RETURN NEW; END $$",
    "CREATE TRIGGER bod_foto_escrita AFTER UPDATE OF foto ON bod_foto FOR EACH ROW EXECUTE FUNCTION bod_anota()",
};

// The chain over bod_foto with on-demand blobs. The query, provider and client data set are wired
// in the same way as Chain, but the update table and update mode are set by hand.
struct PhotoList
{
    PhotoList(Connection &connection, const QString &sql) : query(&connection), provider(&query)
    {
        query.setSql(sql);
        // Runs once the query's fields exist and makes ID the only key. rowWithoutKeyCannotBeRead
        // clears this handler, which leaves the data set with no field to find a row by.
        query.events.afterOpen = [](DataSet &ds) { setFlagKey(ds, {QStringLiteral("ID")}); };
        // Named explicitly because the statement may join another table, as the quoted-title row
        // of statementKeepsItsColumns does with bod_escrita.
        provider.setUpdateTableName(QStringLiteral("BOD_FOTO"));
        provider.setUpdateMode(UpdateMode::WhereKeyOnly);
        // With this switch on, the photo bytes are left out at open; each row's FOTO is read only
        // when it is asked for.
        provider.setFetchBlobsOnDemand(true);
        cds.setProvider(&provider);
    }
    Query query;
    Provider provider;
    ClientDataSet cds;
};

// Ordered by ID, so list row r holds id r + 1; the tests rely on this (valueAt(2, 2) is the photo
// of id 3).
const QString listSql = QStringLiteral("SELECT ID, NOME, FOTO FROM bod_foto ORDER BY ID");

} // namespace

class tst_BlobsOnDemand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listComesWithoutTheBytes();
    void rowIsReadOnceInBinaryForm();
    void untouchedPhotoIsNeverSent();
    void statementKeepsItsColumns_data();
    void statementKeepsItsColumns();
    void rowWithoutKeyCannotBeRead();

private:
    // Every on-demand read goes through this connection, so its roundTrips() counter measures how
    // many reads were made.
    Connection &conn() { return m_db->admin(); }
    std::unique_ptr<TestDatabase> m_db;
};

void tst_BlobsOnDemand::initTestCase()
{
    KAVRO_OPEN_TEST_DATABASE(m_db);
}

void tst_BlobsOnDemand::init()
{
    // Runs before every test. The DROP at the top of the fixture makes the rebuild repeatable, so
    // each test starts with twenty fresh photos and an empty bod_escrita.
    for (const char *statement : photoFixture)
        KAVRO_VERIFY_SQL(conn().exec(QString::fromUtf8(statement)));
}

void tst_BlobsOnDemand::cleanupTestCase() { m_db.reset(); }

void tst_BlobsOnDemand::listComesWithoutTheBytes()
{
    PhotoList list(conn(), listSql);
    KAVRO_VERIFY_SQL(list.cds.open());
    QCOMPARE(list.cds.recordCount(), photoCount);
    QVERIFY(list.cds.fieldByName(u"FOTO").isBlob());

    // Changed behind the list's back: what the list shows can only come from a later read.
    auto other = secondConnection(*m_db);
    // Each photo of ids 1 to 18 becomes the four bytes of int4send(id * 100). For row 0 (id 1) the
    // value is 100 = 0x64, so the hex string is right-justified to "00000064" and the expected
    // bytes are 00 00 00 64.
    KAVRO_VERIFY_SQL(other->exec(QStringLiteral("UPDATE bod_foto SET foto = int4send(id::int * 100) WHERE id <= 18")));
    for (int row = 0; row < 18; ++row)
        QCOMPARE(list.cds.valueAt(row, 2).toByteArray(), QByteArray::fromHex(QByteArray::number((row + 1) * 100, 16).rightJustified(8, '0')));

    // Whether a photo exists is known without reading it.
    const quint64 before = conn().roundTrips();
    // Row 19 is id 20, whose photo is NULL. Its nullness is already known from the open, so the
    // counter must not move.
    QVERIFY(list.cds.valueAt(19, 2).isNull());
    QCOMPARE(conn().roundTrips(), before);
    // Row 18 is id 19, which holds an empty bytea: it is not null, and its value is a zero-length
    // array.
    QVERIFY(!list.cds.valueAt(18, 2).isNull());
    QCOMPARE(list.cds.valueAt(18, 2).toByteArray(), QByteArray());
}

void tst_BlobsOnDemand::rowIsReadOnceInBinaryForm()
{
    PhotoList list(conn(), listSql);
    KAVRO_VERIFY_SQL(list.cds.open());
    // Puts the cursor on row 2, the row whose photo starts with 00 00 00 03.
    QVERIFY(list.cds.locate(QStringLiteral("ID"), 3));
    const quint64 before = conn().roundTrips();
    QByteArray got;
    KAVRO_VERIFY_SQL(got = list.cds.fieldByName(u"FOTO").asBytes());
    QCOMPARE(got.size(), photoSize);
    QVERIFY(got == photo(3));
    // The full 2 MB came back in a single round trip.
    QCOMPARE(conn().roundTrips(), before + 1);
    // Shown again, kept as its old value, seen by a filter: no second read.
    QVERIFY(list.cds.fieldByName(u"FOTO").oldValue().toByteArray() == photo(3));
    // Row 2, column 2 is the same cell reached by index; it is served from the bytes already read.
    QVERIFY(list.cds.valueAt(2, 2).toByteArray() == photo(3));
    QCOMPARE(conn().roundTrips(), before + 1);
}

void tst_BlobsOnDemand::untouchedPhotoIsNeverSent()
{
    PhotoList list(conn(), listSql);
    KAVRO_VERIFY_SQL(list.cds.open());
    const quint64 before = conn().roundTrips();
    // Row 1: another column changes, its photo never read.
    QVERIFY(list.cds.locate(QStringLiteral("ID"), 1));
    list.cds.edit();
    list.cds.fieldByName(u"NOME").setValue(QStringLiteral("CAPA"));
    // Only NOME changed on row 1. Its photo was never read, and posting by itself costs no round
    // trip, so the counter stays at the baseline.
    list.cds.post();
    // Row 2: photo read first, then another column changes.
    QVERIFY(list.cds.locate(QStringLiteral("ID"), 2));
    QVERIFY(list.cds.fieldByName(u"FOTO").asBytes() == photo(2));
    list.cds.edit();
    list.cds.fieldByName(u"NOME").setValue(QStringLiteral("VERSO"));
    list.cds.post();
    QCOMPARE(conn().roundTrips(), before + 1); // the one read of row 2
    // Row 4: a new photo.
    QVERIFY(list.cds.locate(QStringLiteral("ID"), 4));
    list.cds.edit();
    list.cds.fieldByName(u"FOTO").setValue(QByteArray("nova"));
    list.cds.post();
    // applyUpdates(-1) returns the number of refused changes, so 0 means all three rows were
    // written.
    KAVRO_VERIFY_SQL(QCOMPARE(list.cds.applyUpdates(-1), 0));

    const Result names = conn().exec(QStringLiteral("SELECT nome FROM bod_foto WHERE id IN (1, 2) ORDER BY id"));
    QCOMPARE(names.stringAt(0, 0), QStringLiteral("CAPA"));
    QCOMPARE(names.stringAt(1, 0), QStringLiteral("VERSO"));
    // The trigger fires only for an UPDATE that names foto. Only id 4 may appear here, even though
    // row 2's photo was read before its edit.
    const Result written = conn().exec(QStringLiteral("SELECT id FROM bod_escrita ORDER BY id"));
    QCOMPARE(written.rowCount(), 1);
    QCOMPARE(written.int64At(0, 0), 4);
    QCOMPARE(conn().exec(QStringLiteral("SELECT foto FROM bod_foto WHERE id = 4")).blobAt(0, 0), QByteArray("nova"));
    // Row 1's photo is compared on the server against the original fixture expression, so it still
    // holds its original bytes and the 2 MB never has to travel to the client.
    QVERIFY(conn().exec(QStringLiteral("SELECT foto = int4send(1) || decode(repeat('ab', 2 * 1024 * 1024 - 4), 'hex') "
                                       "FROM bod_foto WHERE id = 1"))
                .boolAt(0, 0));
    // The new photo is the row's value now, read from nowhere.
    const quint64 afterApply = conn().roundTrips();
    // The value written by the apply is served from memory, with no new read.
    QCOMPARE(list.cds.fieldByName(u"FOTO").asBytes(), QByteArray("nova"));
    QCOMPARE(conn().roundTrips(), afterApply);
}

void tst_BlobsOnDemand::statementKeepsItsColumns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // Each row is a different shape of the statement; the field names must come out exactly as the
    // select list gives them.
    QTest::newRow("plain") << listSql << QStringList{"ID", "NOME", "FOTO"};
    QTest::newRow("closing comment")
        << QStringLiteral("SELECT F.ID, F.FOTO FROM bod_foto F WHERE F.ID >= :DESDE ORDER BY F.ID -- fotos")
        << QStringList{"ID", "FOTO"};
    QTest::newRow("closing semicolon") << QStringLiteral("SELECT ID, FOTO FROM bod_foto ORDER BY ID;\n")
                                       << QStringList{"ID", "FOTO"};
    // A quoted title keeps its case and accent, and a column repeated in the select list gives two
    // fields with the same name.
    QTest::newRow("two columns of one name, quoted title")
        << QStringLiteral("SELECT F.ID, F.NOME, F.FOTO, E.ID \"Código\", F.NOME FROM bod_foto F "
                          "LEFT JOIN bod_escrita E ON E.ID = F.ID ORDER BY F.ID")
        << QStringList{"ID", "NOME", "FOTO", "Código", "NOME"};
}

void tst_BlobsOnDemand::statementKeepsItsColumns()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    PhotoList list(conn(), sql);
    list.query.setParam(QStringLiteral("DESDE"), 1);
    KAVRO_VERIFY_SQL(list.cds.open());
    QStringList got;
    for (const Field *f : list.cds.fields())
        got.append(f->name());
    QCOMPARE(got, names);
    // The numeric(15) key comes back as a 64-bit integer whatever the shape of the statement.
    QCOMPARE(list.cds.fieldByName(u"ID").type(), FieldType::Int64);
    QCOMPARE(list.cds.recordCount(), photoCount);
    QVERIFY(list.cds.locate(QStringLiteral("ID"), 7));
    // The on-demand read of id 7 still works after the statement has been reshaped, so it must
    // rely on the key and not on the statement text.
    QVERIFY(list.cds.fieldByName(u"FOTO").asBytes() == photo(7));
}

void tst_BlobsOnDemand::rowWithoutKeyCannotBeRead()
{
    PhotoList list(conn(), listSql);
    // Without this handler, no field has InKey.
    list.query.events.afterOpen = nullptr;
    KAVRO_VERIFY_SQL(list.cds.open());
    try {
        // Reading the photo has to find the row by its key; with no key flag it throws
        // DatabaseError instead of reading.
        list.cds.fieldByName(u"FOTO").asBytes();
        QFAIL("a photo was read without a key");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Não há campos para localizar o registro")), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(tst_BlobsOnDemand)
#include "tst_BlobsOnDemand.moc"
