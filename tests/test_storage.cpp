// Opening the road database and reading table "1" (storage/road_database.h).
// Every fixture is built in a temporary directory; the shipped sample is only copied.

#include "read_table.h"
#include "road_database.h"
#include "road_loader.h"
#include "road_records.h"
#include "sqlite_connection.h"
#include "sqlite_database.h"
#include "sqlite_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Test tables keep their cells by meta type, so the enum is registered here for addColumn and
// QFETCH. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DatabaseFormat)

namespace {

// Several tests open under this one name, so each has to close its database before it ends, or the
// next open would find the name taken.
const QString kConnection = QStringLiteral("test_storage");
// InsertRoads gives its six values by position, so this order and that SELECT must change
// together. The tests also count on number being column 0.
const QString kRoadColumns = QStringLiteral(
    "number INTEGER, roadname TEXT, road_numeral REAL, an_road_numeral REAL, vw REAL, an_vw REAL");
// The length is given because the header contains NUL bytes, at which a plain C string would end:
// 4 bytes, 15 letters of text and a closing NUL make 20.
const QByteArray kJetHeader("\x00\x01\x00\x00Standard Jet DB\x00", 20);
const QByteArray kAceHeader("\x00\x01\x00\x00Standard ACE DB\x00", 20);

QString CreateRoadTable(const QString& extra = QString())
{
    // The table name is quoted because an SQL identifier cannot otherwise begin with a digit.
    return QStringLiteral("CREATE TABLE \"1\" (%1)%2").arg(kRoadColumns, extra);
}

// n rows numbered 1..n, named "road i".
QString InsertRoads(int n)
{
    // The recursion starts with row 1 whatever n is, and its own WHERE only stops further rows.
    // The outer WHERE is what makes n = 0 insert nothing. With n = 4 the rows are 1 to 4.
    return QStringLiteral(
               "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
               "INSERT INTO \"1\" SELECT i, 'road ' || i, i, 0, 1, NULL FROM k WHERE i <= %1")
        .arg(n);
}

// Builds an SQLite file at `path`; returns the first error, empty when all went well.
QString BuildDatabase(const QString& path, const QStringList& statements)
{
    // The connection is declared before the query so that the query is destroyed first. Qt warns
    // that a connection is still in use when it is removed while a query on it lives.
    const fixture::Connection connection(path, QStringLiteral("fixture"));
    QSqlQuery query(connection.db());
    // user_version makes SQLite write the file even when no table is created.
    for (const QString& sql : QStringList{QStringLiteral("PRAGMA user_version = 1")} + statements) {
        if (!query.exec(sql))
            return sql + QStringLiteral(": ") + query.lastError().text();
    }
    return QString();
}

bool WriteBytes(const QString& path, const QByteArray& bytes, qint64 offset = 0)
{
    QFile file(path);
    // WriteOnly empties the file, so offset 0 replaces the whole content. Any other offset opens
    // it for reading and writing, which keeps the bytes around the patch.
    if (!file.open(offset == 0 ? QIODevice::WriteOnly : QIODevice::ReadWrite) || !file.seek(offset))
        return false;
    return file.write(bytes) == bytes.size();
}

// An empty result stands for an empty file as well as for one that cannot be opened.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int PageSize(const QString& path)
{
    const QByteArray head = ReadBytes(path);
    // SQLite stores the page size in bytes 16 and 17, high byte first: 0x10 0x00 gives 4096. The
    // casts keep a byte such as 0x80 from turning negative. The size 65536 does not fit into two
    // bytes and is stored as 1. The file must have at least 18 bytes.
    const int size = (static_cast<uchar>(head.at(16)) << 8) | static_cast<uchar>(head.at(17));
    return size == 1 ? 65536 : size;
}

// The form in which the storage errors are expected to name a file: absolute, with the platform's
// separators. Tests look for this text inside the message.
QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// One cell as text, so that a mismatch reads plainly in QCOMPARE's output.
QString Show(const CellValue& v)
{
    switch (v.kind) {
    case CellValue::Kind::Null: return QStringLiteral("null");
    case CellValue::Kind::Integer: return QStringLiteral("integer %1").arg(v.integer);
    // Seventeen significant digits tell any two different doubles apart, while whole values stay
    // short: 4.0 becomes "real 4".
    case CellValue::Kind::Real: return QStringLiteral("real %1").arg(v.real, 0, 'g', 17);
    case CellValue::Kind::Text: return QStringLiteral("text %1").arg(QString::fromStdString(v.text));
    case CellValue::Kind::Other: return QStringLiteral("other");
    }
    // Reached only if kind holds none of the listed values.
    return QString();
}

// Each row becomes one string, its cells joined by '|', such as "integer 1|text 中山路|real 4", so a
// whole table compares as a list of strings.
QStringList ShowRows(const RoadTable& table)
{
    QStringList rows;
    for (const auto& row : table.rows) {
        QStringList cells;
        for (const CellValue& v : row)
            cells << Show(v);
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList Columns(const RoadTable& table)
{
    QStringList names;
    for (const std::string& name : table.columns)
        names << QString::fromStdString(name);
    return names;
}

QStringList Column(const RoadTable& table, int index)
{
    QStringList values;
    for (const auto& row : table.rows)
        values << Show(row.at(index));
    return values;
}

}  // namespace

// The tests build a file with BuildDatabase or WriteBytes, open it through OpenRoadDatabaseOrFail
// or ReadTableAtOrFail, and check which alternative of the returned variant is held: the result,
// or a StorageError whose message names the file. init and cleanup surround every test and every
// data row, and together they catch a connection left open or removed too early. The _data slots
// create their files while filling the table, so all the rows' files exist before the first row
// runs.
class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void detectsFormatByFirstBytes_data();
    void detectsFormatByFirstBytes();
    void detectsUnreadableFile();
    void refusesToOpen_data();
    void refusesToOpen();
    void neverCreatesMissingFile();
    void refusesConnectionNameInUse();
    void reportsLockedDatabase();
    void opensWithoutScanningWholeTable();
    void opensPathWithUnusualCharacters();
    void readsRowsInRowidOrder_data();
    void readsRowsInRowidOrder();
    void honoursRowLimit_data();
    void honoursRowLimit();
    void mapsValueKinds_data();
    void mapsValueKinds();
    void keepsDeclaredColumnNames();
    void reportsTableDroppedAfterOpening();
    void readingAfterCloseFails();
    void readsShippedSample();

private:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // One directory serves the whole run and is removed with the test object. File names must
    // therefore differ between tests, unless a file is meant to be reused as in honoursRowLimit.
    QTemporaryDir dir_;
};

void TestStorage::init()
{
    QVERIFY(dir_.isValid());
    // Qt forgets this setting after each test function, so it is made here and not once for the
    // whole run. The pattern matches what Qt prints when a connection is removed while in use or
    // added under a name already taken.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use|duplicate connection")));
}

// Whatever a test did, no connection may be left behind.
void TestStorage::cleanup()
{
    // The list includes Qt's default connection, so a test that opens that one has to close it
    // too.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void TestStorage::detectsFormatByFirstBytes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<DatabaseFormat>("expected");
    // The tag names both the row and the file, so it must be unique and usable in a file name. A
    // failing QVERIFY here leaves only the lambda: the row is not added, and the ones after it
    // still are.
    const auto bytes = [this](const char* tag, const QByteArray& content, DatabaseFormat expected) {
        const QString path = Path(QStringLiteral("detect-%1").arg(QLatin1String(tag)));
        QVERIFY(WriteBytes(path, content));
        QTest::newRow(tag) << path << expected;
    };
    const QString sqlite = Path(QStringLiteral("detect-real.txt"));  // the name never decides
    QCOMPARE(BuildDatabase(sqlite, {CreateRoadTable()}), QString());
    QTest::newRow("sqlite file named .txt") << sqlite << DatabaseFormat::SQLite;
    // The magic is 15 characters and a NUL, 16 bytes in all. The row without its NUL has a space
    // as the 16th byte and must not match.
    bytes("sqlite header only", QByteArray("SQLite format 3\0", 16), DatabaseFormat::SQLite);
    bytes("jet header", kJetHeader + QByteArray(2048, '\0'), DatabaseFormat::Access);
    bytes("ace header", kAceHeader + QByteArray(2048, '\0'), DatabaseFormat::Access);
    // Bytes 4 to 18 hold the text, so 19 bytes are enough and the closing NUL is not required.
    bytes("jet header, 19 bytes", kJetHeader.left(19), DatabaseFormat::Access);
    // The right text at the wrong place: it has to begin at byte 4, not 0.
    bytes("jet text at byte 0", QByteArray("Standard Jet DB\0\0\0\0\0", 20), DatabaseFormat::Unknown);
    bytes("empty", QByteArray(), DatabaseFormat::Unknown);
    bytes("short", QByteArray("SQLite"), DatabaseFormat::Unknown);
    bytes("sqlite magic without its nul", QByteArray("SQLite format 3 and more"), DatabaseFormat::Unknown);
    bytes("text", QByteArray("number,roadname\n1,中山路\n"), DatabaseFormat::Unknown);
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    for (char& c : noise)
        c = static_cast<char>(random.bounded(256));
    bytes("random bytes", noise, DatabaseFormat::Unknown);
    QTest::newRow("missing") << Path(QStringLiteral("detect-missing.mdb")) << DatabaseFormat::Missing;
    // A directory exists but cannot be read as a file, which sets it apart from a missing path.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("detect-dir.mdb")));
    QTest::newRow("directory") << Path(QStringLiteral("detect-dir.mdb")) << DatabaseFormat::Unreadable;
}

void TestStorage::detectsFormatByFirstBytes()
{
    QFETCH(QString, path);
    QFETCH(DatabaseFormat, expected);
    QCOMPARE(DetectDatabaseFormat(path), expected);
}

void TestStorage::detectsUnreadableFile()
{
    const QString path = Path(QStringLiteral("unreadable.mdb"));
    QCOMPARE(BuildDatabase(path, {CreateRoadTable()}), QString());
    // Only the right to write is left. The file itself is a sound database, so the missing read
    // permission is the one thing that can make opening fail.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // File permissions do not stop every user, so the test first tries to read the file itself and
    // skips when that works.
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission (root)");
    QCOMPARE(DetectDatabaseFormat(path), DatabaseFormat::Unreadable);
    const auto result = OpenRoadDatabaseOrFail(path, kConnection);
    QVERIFY(std::holds_alternative<StorageError>(result));
    QVERIFY(std::get<StorageError>(result).message.contains(Shown(path)));
}

void TestStorage::refusesToOpen_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("what");  // a part of the message that says what is wrong
    // This helper writes raw bytes, while the next one runs SQL to get a real SQLite file. Both
    // build the path from the tag in the same way, which the damaged files below rely on.
    const auto file = [this](const char* tag, const QByteArray& content, const QString& what) {
        const QString path = Path(QStringLiteral("refuse-%1.mdb").arg(QLatin1String(tag)));
        QVERIFY(WriteBytes(path, content));
        QTest::newRow(tag) << path << what;
    };
    const auto database = [this](const char* tag, const QStringList& sql, const QString& what) {
        const QString path = Path(QStringLiteral("refuse-%1.mdb").arg(QLatin1String(tag)));
        QCOMPARE(BuildDatabase(path, sql), QString());
        QTest::newRow(tag) << path << what;
    };
    QTest::newRow("missing") << Path(QStringLiteral("refuse-missing.mdb")) << QStringLiteral("找不到");
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("refuse-dir.mdb")));
    QTest::newRow("directory") << Path(QStringLiteral("refuse-dir.mdb")) << QStringLiteral("資料夾");
    file("empty", QByteArray(), QStringLiteral("空檔案"));
    file("not a database", QByteArray("number,roadname\n1,中山路\n"), QStringLiteral("不是可讀取的資料庫"));
    file("jet header, nothing behind", kJetHeader + QByteArray(4096, '\0'),
         QStringLiteral("無法讀取 Access 檔案"));
    file("ace header, nothing behind", kAceHeader + QByteArray(4096, '\0'),
         QStringLiteral("無法讀取 Access 檔案"));
    database("no tables", {}, QStringLiteral("沒有資料表「1」"));
    // Near misses: a longer number, a trailing space and a word. The name has to match exactly.
    database("other tables",
             {QStringLiteral("CREATE TABLE \"10\" (number)"), QStringLiteral("CREATE TABLE \"1 \" (number)"),
              QStringLiteral("CREATE TABLE one (number)")},
             QStringLiteral("沒有資料表「1」"));
    // The view has all the expected columns and a SELECT from it would work, but only a real table
    // is accepted.
    database("view named 1",
             {QStringLiteral("CREATE TABLE roads (%1)").arg(kRoadColumns),
              QStringLiteral("CREATE VIEW \"1\" AS SELECT * FROM roads")},
             QStringLiteral("沒有資料表「1」"));

    // Damaged files: the header is right, what follows it is not.
    const QStringList big{QStringLiteral("PRAGMA page_size = 1024"), CreateRoadTable(), InsertRoads(2000)};
    database("pages after the first overwritten", big, QStringLiteral("損毀"));
    // This repeats the path that the helper made from the tag, so tag and file name must be
    // changed together. The row is already added, but the damage is done before any row runs.
    const QString pages = Path(QStringLiteral("refuse-pages after the first overwritten.mdb"));
    // Page 1 holds the header and the schema and stays whole, so table "1" is still found and only
    // reading its rows meets the damage. With 4096-byte pages, everything from byte 4096 to the
    // end is overwritten and the file keeps its length.
    QVERIFY(
        WriteBytes(pages, QByteArray(QFileInfo(pages).size() - PageSize(pages), '\x5a'), PageSize(pages)));
    database("everything after the header overwritten", big, QStringLiteral("損毀"));
    const QString all = Path(QStringLiteral("refuse-everything after the header overwritten.mdb"));
    // SQLite's file header is 100 bytes long. From byte 100 on the schema itself is destroyed, so
    // the list of tables cannot be read.
    QVERIFY(WriteBytes(all, QByteArray(QFileInfo(all).size() - 100, '\xa5'), 100));
    // The first page of this file was left alone above, so its first 100 bytes are still a correct
    // header, now with nothing behind it.
    file("header only", ReadBytes(pages).left(100), QStringLiteral("損毀"));
}

void TestStorage::refusesToOpen()
{
    QFETCH(QString, path);
    QFETCH(QString, what);
    const auto result = OpenRoadDatabaseOrFail(path, kConnection);
    QVERIFY(std::holds_alternative<StorageError>(result));
    const QString message = std::get<StorageError>(result).message;
    QVERIFY2(message.contains(Shown(path)), qPrintable(message));
    QVERIFY2(message.contains(what), qPrintable(message));
    // A refused open must also take back the connection it may have added, or the same name could
    // not be used again.
    QVERIFY(!QSqlDatabase::contains(kConnection));
}

void TestStorage::neverCreatesMissingFile()
{
    const QString path = Path(QStringLiteral("nothing-here/db2.mdb"));
    // The folder exists, so that only the file is missing and SQLite would be able to create it.
    // The empty listing afterwards also rules out side files.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("nothing-here")));
    QVERIFY(std::holds_alternative<StorageError>(OpenRoadDatabaseOrFail(path, kConnection)));
    QCOMPARE(QDir(dir_.filePath(QStringLiteral("nothing-here")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void TestStorage::refusesConnectionNameInUse()
{
    const QString path = Path(QStringLiteral("in-use.mdb"));
    QCOMPARE(BuildDatabase(path, {CreateRoadTable(), InsertRoads(6)}), QString());
    // addDatabase replaces an existing connection of the same name, so opening has to check the
    // name first and leave the other owner's connection alone.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection)
        .setDatabaseName(QStringLiteral("theirs"));
    const auto result = OpenRoadDatabaseOrFail(path, kConnection);
    QVERIFY(std::holds_alternative<StorageError>(result));
    QVERIFY(std::get<StorageError>(result).message.contains(kConnection));
    // The false asks for the connection without opening it. Its database name shows that it is
    // still the one added above.
    QCOMPARE(QSqlDatabase::database(kConnection, false).databaseName(), QStringLiteral("theirs"));
    QSqlDatabase::removeDatabase(kConnection);

    auto opened = OpenRoadDatabaseOrFail(path, QString());  // empty: Qt's default connection
    QVERIFY(std::holds_alternative<RoadDatabase>(opened));
    // The returned QSqlDatabase is a temporary that is gone at the end of the statement. A copy
    // kept in a variable would make the close below warn that the connection is in use.
    QVERIFY(std::holds_alternative<QSqlDatabase>(SqliteConnectionOrFail(std::get<RoadDatabase>(opened))));
    QVERIFY(QSqlDatabase::database().isOpen());
    CloseRoadDatabase(std::get<RoadDatabase>(opened));
    CloseRoadDatabase(std::get<RoadDatabase>(opened));  // a second close does nothing
}

void TestStorage::reportsLockedDatabase()
{
    const QString path = Path(QStringLiteral("locked.mdb"));
    QCOMPARE(BuildDatabase(path, {CreateRoadTable(), InsertRoads(6)}), QString());
    {
        // The block ends the second connection before cleanup counts the connections.
        const fixture::Connection other(path, QStringLiteral("locker"));
        QSqlQuery lock(other.db());
        // An exclusive transaction takes its lock at once, without any write, and keeps other
        // connections from reading.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const auto result = OpenRoadDatabaseOrFail(path, kConnection);
        QVERIFY(std::holds_alternative<StorageError>(result));
        const QString message = std::get<StorageError>(result).message;
        QVERIFY2(message.contains(Shown(path)) && message.contains(QStringLiteral("鎖住")),
                 qPrintable(message));
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
}

// Opening checks the header, the schema and the first rows, never the whole table: damage
// far into a big table shows only when those rows are read, and then names the file.
void TestStorage::opensWithoutScanningWholeTable()
{
    const QString path = Path(QStringLiteral("damaged-tail.mdb"));
    QCOMPARE(BuildDatabase(path,
                           {QStringLiteral("PRAGMA page_size = 1024"), CreateRoadTable(), InsertRoads(5000)}),
             QString());
    const qint64 size = QFileInfo(path).size();
    // Only the last page is overwritten. The rows were added in ascending order, so it holds none
    // of the first ones and the 6 rows read below stay intact.
    QVERIFY(WriteBytes(path, QByteArray(PageSize(path), '\x5a'), size - PageSize(path)));
    auto opened = OpenRoadDatabaseOrFail(path, kConnection);
    QVERIFY(std::holds_alternative<RoadDatabase>(opened));
    // A reference into the variant, so that reading and closing work on the opened object itself.
    RoadDatabase& db = std::get<RoadDatabase>(opened);
    const auto first = ReadRoadRowsOrFail(db, 6);
    QVERIFY(std::holds_alternative<RoadTable>(first));
    QCOMPARE(std::get<RoadTable>(first).rows.size(), size_t{6});
    // The limit is above the 5000 rows, so reading runs into the damaged page. The result is then
    // an error and not the rows read so far.
    const auto all = ReadRoadRowsOrFail(db, 10000);
    QVERIFY(std::holds_alternative<StorageError>(all));
    const QString message = std::get<StorageError>(all).message;
    QVERIFY2(message.contains(Shown(path)) && message.contains(QStringLiteral("損毀")), qPrintable(message));
    CloseRoadDatabase(db);
}

// The path reaches SQLite as a URI: spaces, '#', '?', '%' and Chinese must survive it.
void TestStorage::opensPathWithUnusualCharacters()
{
    // In a URI '?' would start the query and '#' the fragment, and %20 would be decoded to a
    // space. Each of them has to be escaped for the folder to be found.
    const QString folder = QStringLiteral("道路 #1 ?%20 資料");
    QVERIFY(QDir(dir_.path()).mkpath(folder));
    const QString path = Path(folder + QStringLiteral("/db2.mdb"));
    QCOMPARE(BuildDatabase(path, {CreateRoadTable(), InsertRoads(6)}), QString());
    const auto table = ReadTableAtOrFail(path, 6);
    QVERIFY(std::holds_alternative<RoadTable>(table));
    QCOMPARE(std::get<RoadTable>(table).rows.size(), size_t{6});

    const QString missing = Path(folder + QStringLiteral("/missing.mdb"));
    QVERIFY(std::holds_alternative<StorageError>(OpenRoadDatabaseOrFail(missing, kConnection)));
    QVERIFY(!QFile::exists(missing));

    // A name given relative to the working folder that SQLite, left to itself, reads as a URI.
    const QString uri_like = QStringLiteral("file:db2?mode=ro#1.mdb");
    QCOMPARE(BuildDatabase(Path(folder + '/' + uri_like), {CreateRoadTable(), InsertRoads(6)}), QString());
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Path(folder)));
    const auto relative = ReadTableAtOrFail(uri_like, 6);
    // The working folder belongs to the whole process, so it is restored before any check of the
    // result can leave the test.
    QVERIFY(QDir::setCurrent(working));
    if (const auto* error = std::get_if<StorageError>(&relative))
        QFAIL(qPrintable(error->message));
    QCOMPARE(std::get<RoadTable>(relative).rows.size(), size_t{6});
}

void TestStorage::readsRowsInRowidOrder_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("number_column");
    QTest::addColumn<QStringList>("numbers");
    // Rowids 10, 20 and 30 belong to numbers 2, 3 and 1, so rowid order differs from both the
    // insertion order and the number order.
    const QString insert =
        QStringLiteral("INSERT INTO \"1\" (rowid, number) VALUES (30, 1), (10, 2), (20, 3)");
    // A covering index tempts SQLite to scan the index, in "number" order, instead.
    QTest::newRow("rowids out of insertion and number order")
        << QStringList{CreateRoadTable(),
                       QStringLiteral("CREATE INDEX by_number ON \"1\" (number, roadname, "
                                      "road_numeral, an_road_numeral, vw, an_vw)"),
                       insert}
        << 0 << QStringList{"integer 2", "integer 3", "integer 1"};
    // Here the name rowid means the column, not SQLite's own row key. Sorting by the column would
    // give the numbers 3, 2, 1, while the real keys follow insertion and give 1, 2, 3.
    QTest::newRow("a column called rowid")
        << QStringList{QStringLiteral("CREATE TABLE \"1\" (rowid INTEGER, number INTEGER)"),
                       QStringLiteral("INSERT INTO \"1\" VALUES (3, 1), (2, 2), (1, 3)")}
        << 1 << QStringList{"integer 1", "integer 2", "integer 3"};
    // Such a table has no rowid at all, so a query that sorts by it would fail.
    QTest::newRow("without rowid: primary key order")
        << QStringList{QStringLiteral(
                           "CREATE TABLE \"1\" (number INTEGER PRIMARY KEY, roadname TEXT) WITHOUT ROWID"),
                       QStringLiteral("INSERT INTO \"1\" VALUES (3, 'c'), (1, 'a'), (2, 'b')")}
        << 0 << QStringList{"integer 1", "integer 2", "integer 3"};
}

void TestStorage::readsRowsInRowidOrder()
{
    QFETCH(QStringList, sql);
    QFETCH(int, number_column);
    QFETCH(QStringList, numbers);
    const QString path = Path(QStringLiteral("order-%1.mdb").arg(QLatin1String(QTest::currentDataTag())));
    QCOMPARE(BuildDatabase(path, sql), QString());
    const auto table = ReadTableAtOrFail(path, 6);
    QVERIFY(std::holds_alternative<RoadTable>(table));
    QCOMPARE(Column(std::get<RoadTable>(table), number_column), numbers);
}

void TestStorage::honoursRowLimit_data()
{
    QTest::addColumn<int>("table_rows");
    QTest::addColumn<int>("max_rows");
    QTest::addColumn<int>("expected_rows");
    QTest::newRow("6 of 1000") << 1000 << 6 << 6;
    QTest::newRow("1 of 1000") << 1000 << 1 << 1;
    QTest::newRow("0 of 1000") << 1000 << 0 << 0;
    // SQLite takes a negative LIMIT as no limit, so -1 passed straight through would return all
    // 1000 rows instead of none.
    QTest::newRow("-1 of 1000") << 1000 << -1 << 0;
    QTest::newRow("all 1000") << 1000 << 5000 << 1000;
    QTest::newRow("6 of 4") << 4 << 6 << 4;
    QTest::newRow("6 of 0") << 0 << 6 << 0;
}

void TestStorage::honoursRowLimit()
{
    QFETCH(int, table_rows);
    QFETCH(int, max_rows);
    QFETCH(int, expected_rows);
    const QString path = Path(QStringLiteral("limit-%1.mdb").arg(table_rows));
    // The rows with the same table size share one file, which the first of them builds.
    if (!QFile::exists(path))
        QCOMPARE(BuildDatabase(path, {CreateRoadTable(), InsertRoads(table_rows)}), QString());
    const auto read = ReadTableAtOrFail(path, max_rows);
    QVERIFY(std::holds_alternative<RoadTable>(read));
    const RoadTable& table = std::get<RoadTable>(read);
    QCOMPARE(table.columns.size(), size_t{6});  // columns even when no row is read
    QCOMPARE(table.rows.size(), size_t(expected_rows));
    // Checks which rows came back, not only how many: the limit keeps the first ones, numbered
    // from 1.
    for (int i = 0; i < expected_rows; ++i)
        QCOMPARE(Show(table.rows[i][0]), QStringLiteral("integer %1").arg(i + 1));
}

void TestStorage::mapsValueKinds_data()
{
    QTest::addColumn<QString>("declared");  // the column's declared type
    QTest::addColumn<QString>("literal");   // the SQL value stored
    QTest::addColumn<QString>("expected");
    // With no declared type the column converts nothing, so these first rows store each literal
    // exactly as written.
    QTest::newRow("null") << ""
                          << "NULL"
                          << "null";
    QTest::newRow("integer") << ""
                             << "42"
                             << "integer 42";
    // This is -(2^53 + 1), which a double cannot hold. A detour through a real would give
    // -9007199254740992.
    QTest::newRow("large integer") << ""
                                   << "-9007199254740993"
                                   << "integer -9007199254740993";
    QTest::newRow("real") << ""
                          << "2.5"
                          << "real 2.5";
    QTest::newRow("text") << ""
                          << "'中山路'"
                          << "text 中山路";
    // Empty text, like the empty blob below, must stay distinct from null.
    QTest::newRow("empty text") << ""
                                << "''"
                                << "text ";
    QTest::newRow("blob") << ""
                          << "X'00FF'"
                          << "other";
    QTest::newRow("empty blob") << ""
                                << "X''"
                                << "other";
    // The value's own storage class decides, after the column's affinity converted it.
    QTest::newRow("whole number in REAL column") << "REAL"
                                                 << "4"
                                                 << "real 4";
    QTest::newRow("null in REAL column") << "REAL"
                                         << "NULL"
                                         << "null";
    QTest::newRow("digits text in INTEGER column") << "INTEGER"
                                                   << "'12'"
                                                   << "integer 12";
    QTest::newRow("word in INTEGER column") << "INTEGER"
                                            << "'abc'"
                                            << "text abc";
    // INTEGER affinity converts a number only when nothing is lost, so 2.5 stays real, just as the
    // word above stays text.
    QTest::newRow("fraction in INTEGER column") << "INTEGER"
                                                << "2.5"
                                                << "real 2.5";
    QTest::newRow("number in TEXT column") << "TEXT"
                                           << "5"
                                           << "text 5";
}

void TestStorage::mapsValueKinds()
{
    QFETCH(QString, declared);
    QFETCH(QString, literal);
    QFETCH(QString, expected);
    // The counter gives each row its own file, since literals such as X'00FF' make poor file
    // names.
    static int fixture = 0;
    const QString path = Path(QStringLiteral("kinds-%1.mdb").arg(++fixture));
    QCOMPARE(BuildDatabase(path, {QStringLiteral("CREATE TABLE \"1\" (v %1)").arg(declared),
                                  QStringLiteral("INSERT INTO \"1\" VALUES (%1)").arg(literal)}),
             QString());
    const auto table = ReadTableAtOrFail(path, 6);
    QVERIFY(std::holds_alternative<RoadTable>(table));
    QCOMPARE(ShowRows(std::get<RoadTable>(table)), QStringList{expected});
}

void TestStorage::keepsDeclaredColumnNames()
{
    const QString path = Path(QStringLiteral("names.mdb"));
    // Capitals, a space, a dot, a quote and Chinese must all come through unchanged. The doubled
    // quote is SQL's way of writing one quote inside a quoted name. The table has no rows, so the
    // names cannot depend on reading one.
    QCOMPARE(
        BuildDatabase(path, {QStringLiteral("CREATE TABLE \"1\" (\"Number\" INTEGER, \"Road Name\" TEXT, "
                                            "\"a.b\" REAL, \"q\"\"z\" TEXT, 路名 TEXT)")}),
        QString());
    const auto table = ReadTableAtOrFail(path, 6);
    QVERIFY(std::holds_alternative<RoadTable>(table));
    // The extra parentheses keep the macro from taking the commas in the braces as separators of
    // its own arguments.
    QCOMPARE(Columns(std::get<RoadTable>(table)),
             (QStringList{"Number", "Road Name", "a.b", "q\"z", QStringLiteral("路名")}));
}

void TestStorage::reportsTableDroppedAfterOpening()
{
    const QString path = Path(QStringLiteral("dropped.mdb"));
    QCOMPARE(BuildDatabase(path, {CreateRoadTable(), InsertRoads(6)}), QString());
    auto opened = OpenRoadDatabaseOrFail(path, kConnection);
    QVERIFY(std::holds_alternative<RoadDatabase>(opened));
    // The table is dropped through a second connection while the first is open. This works only if
    // opening left no unfinished read behind, which would keep the database locked.
    QCOMPARE(BuildDatabase(path, {QStringLiteral("DROP TABLE \"1\"")}), QString());
    const auto table = ReadRoadRowsOrFail(std::get<RoadDatabase>(opened), 6);
    // Closed before the checks, because a failing one returns at once and would leave the
    // connection for cleanup to find.
    CloseRoadDatabase(std::get<RoadDatabase>(opened));
    QVERIFY(std::holds_alternative<StorageError>(table));
    const QString message = std::get<StorageError>(table).message;
    QVERIFY2(message.contains(Shown(path)) && message.contains(QStringLiteral("「1」")), qPrintable(message));
}

void TestStorage::readingAfterCloseFails()
{
    const QString path = Path(QStringLiteral("closed.mdb"));
    QCOMPARE(BuildDatabase(path, {CreateRoadTable(), InsertRoads(6)}), QString());
    auto opened = OpenRoadDatabaseOrFail(path, kConnection);
    QVERIFY(std::holds_alternative<RoadDatabase>(opened));
    RoadDatabase& db = std::get<RoadDatabase>(opened);
    CloseRoadDatabase(db);
    // Closing removes the connection's name as well, yet the object still knows its path, which
    // the error below has to show.
    QVERIFY(!QSqlDatabase::contains(kConnection));
    const auto table = ReadRoadRowsOrFail(db, 6);
    QVERIFY(std::holds_alternative<StorageError>(table));
    QVERIFY(std::get<StorageError>(table).message.contains(Shown(path)));
}

// A copy, so that even a faulty open could never touch the tracked file; the copy must
// come back unchanged, since opening and reading write nothing.
void TestStorage::readsShippedSample()
{
    const QString path = Path(QStringLiteral("sample/db2.mdb"));
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("sample")));
    QVERIFY(QFile::copy(QStringLiteral(ROADFINDER_SAMPLE_DB), path));
    QCOMPARE(DetectDatabaseFormat(path), DatabaseFormat::SQLite);
    // The limit is one more than the 6 rows expected, so an extra row in the sample would show up.
    const auto read = ReadTableAtOrFail(path, 7);
    QVERIFY(std::holds_alternative<RoadTable>(read));
    const RoadTable& table = std::get<RoadTable>(read);
    QCOMPARE(Columns(table),
             (QStringList{"number", "roadname", "road_numeral", "an_road_numeral", "vw", "an_vw"}));
    // In this data a numeral of 0 goes with a null in the matching vw or an_vw column, as in row
    // 1, where an_road_numeral is 0 and an_vw is null. In row 6 this holds for both pairs.
    QCOMPARE(ShowRows(table),
             (QStringList{QStringLiteral("integer 1|text 中山路|real 4|real 0|real 40|null"),
                          QStringLiteral("integer 2|text 中正路|real 3|real 7|real 30|real 70"),
                          QStringLiteral("integer 3|text 民生路|real 5|real 0|real 50|null"),
                          QStringLiteral("integer 4|text 民權路|real 2|real 1|real 20|real 10"),
                          QStringLiteral("integer 5|text 忠孝路|real 6|real 0|real 60|null"),
                          QStringLiteral("integer 6|text 仁愛路|real 0|real 0|null|null")}));
    QCOMPARE(ReadBytes(path), ReadBytes(QStringLiteral(ROADFINDER_SAMPLE_DB)));

    WorkingState state;  // the sample meets every invariant the loader relies on
    const auto error = LoadRoadNetwork(table, state);
    // The message may be evaluated even when the check passes, so the error is dereferenced only
    // if there is one.
    QVERIFY2(!error, error ? FormatLoadError(*error).c_str() : "");
    QVERIFY(state.loaded);
}

// Creates a QCoreApplication only, which is enough for loading the SQL driver, so these tests run
// without a display.
QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
