// Access files as the program opens them: the network loaded from each fixture, the
// read-only grid model fetching as it scrolls, and damaged copies refused.

#include "access_table_model.h"
#include "read_table.h"
#include "road_database.h"
#include "road_loader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Takes Access files along the program's own path: read the first rows of the table, then build
// the road network in a WorkingState. A failure can come from either step, and Opened keeps the
// two apart because their messages differ. The table-driven tests run this on fixtures and on
// damaged copies, while the last one pages through a file with the grid's read-only model.
const QString kData = QStringLiteral(ROADFINDER_TEST_DATA "/access/");

// At most one member is set: a text in open_error means loading was never tried, and both empty
// means the network loaded.
struct Opened {
    QString open_error;
    std::optional<LoadError> load_error;
};

// What the window does at start: open, read six rows, load.
Opened OpenAndLoad(const QString& path, WorkingState& state)
{
    auto rows = ReadTableAtOrFail(path, kRoadCount);
    if (auto* error = std::get_if<StorageError>(&rows))
        return {error->message, std::nullopt};
    // `state` is filled only by this step, so it stays as the caller made it when the read fails.
    return {QString(), LoadRoadNetwork(std::get<RoadTable>(rows), state)};
}

}  // namespace

class TestAccessDatabase : public QObject {
    Q_OBJECT
private slots:
    void loadsNetworkFromEachFile_data();
    void loadsNetworkFromEachFile();
    void refusesDamagedCopies_data();
    void refusesDamagedCopies();
    void gridModelFetchesAsItScrolls();
};

void TestAccessDatabase::loadsNetworkFromEachFile_data()
{
    QTest::addColumn<QString>("file");
    // A load error must equal this text in full; for a failure to open, a fragment is enough, as
    // in the last row.
    QTest::addColumn<QString>("error");  // empty: the standard network loads

    QTest::newRow("Access 2000") << "db2-access2000.mdb"
                                 << "";
    QTest::newRow("Access 2002-2003") << "db2-access2003.mdb"
                                      << "";
    QTest::newRow("Access 2007") << "db2-access2007.accdb"
                                 << "";
    QTest::newRow("Access 2010") << "db2-access2010.accdb"
                                 << "";
    QTest::newRow("other types, mixed case, a memo") << "db2-types.mdb"
                                                     << "";
    // Road 3 has a length of 0.4 and a NULL speed. A fraction below 1 still counts as a length, so
    // the speed is needed and its absence is reported.
    QTest::newRow("null speed behind a fraction")
        << "db2-fraction-nulls.mdb"
        << "Invalid variant type conversion\n位置：第 3 列，欄位「vw」";
    // Four rows are there, so the first one lacking is row 5, and that is the position given.
    QTest::newRow("four rows") << "db2-short.mdb"
                               << "道路資料表至少需要 6 列資料，目前只有 4 列\n位置：第 5 列";
    QTest::newRow("no vw column") << "db2-missing-column.mdb"
                                  << "Table1: Field 'vw' not found\n位置：第 1 列，欄位「vw」";
    QTest::newRow("no table 1") << "db2-no-table.mdb"
                                << "資料表「1」";
}

void TestAccessDatabase::loadsNetworkFromEachFile()
{
    QFETCH(QString, file);
    QFETCH(QString, error);

    WorkingState state;
    const Opened opened = OpenAndLoad(kData + file, state);
    if (!opened.open_error.isEmpty()) {
        QVERIFY2(opened.open_error.contains(error) && opened.open_error.contains(file),
                 qPrintable(opened.open_error));
        return;
    }
    if (!error.isEmpty()) {
        QVERIFY(opened.load_error);
        // Compares the whole message, so the row and column after the line break are checked too.
        QCOMPARE(QString::fromStdString(FormatLoadError(*opened.load_error)), error);
        return;
    }
    // The conditional keeps an empty optional from being dereferenced should the macro build its
    // message on success as well.
    QVERIFY2(!opened.load_error, opened.load_error ? FormatLoadError(*opened.load_error).c_str() : "");
    QCOMPARE(state.start_items,
             (std::vector<std::string>{"中山路", "中正路", "民生路", "民權路", "忠孝路", "仁愛路"}));
    // The two length columns in row order. Where a length is 0 the speed is NULL, and the time
    // must then be 0 without an error; otherwise it is length over speed, such as 4 / 40 = 0.1.
    const int left[] = {4, 3, 5, 2, 6, 0}, right[] = {0, 7, 0, 1, 0, 0};
    for (int r = 0; r < kRoadCount; ++r) {
        QCOMPARE(state.nodes[r].number, r + 1);
        QCOMPARE(state.nodes[r].road_numeral, left[r]);
        QCOMPARE(state.nodes[r].an_road_numeral, right[r]);
        QCOMPARE(state.nodes[r].left_time, left[r] ? 0.1 : 0.0);  // speeds are ten times the lengths
        QCOMPARE(state.nodes[r].right_time, right[r] ? 0.1 : 0.0);
    }
}

void TestAccessDatabase::refusesDamagedCopies_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QFile file(kData + "db2-access2000.mdb");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QTest::newRow("first 3000 bytes") << whole.left(3000);
    QTest::newRow("first two pages") << whole.left(8192);
    QByteArray scrambled = whole;
    // Leaves the first 4096 bytes intact, so the file still looks like a database. XOR with a
    // nonzero value is certain to change every seventh byte after them.
    for (int i = 4096; i < scrambled.size(); i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5a);
    QTest::newRow("pages after the header scrambled") << scrambled;
}

void TestAccessDatabase::refusesDamagedCopies()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("db2.mdb");
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    // Flushes the buffer; the read below goes by path and needs the full contents on disk.
    copy.close();
    WorkingState state;
    const Opened opened = OpenAndLoad(path, state);
    // Refused while opening or reading: a clear message that names the file.
    QVERIFY2(!opened.open_error.isEmpty() || opened.load_error, "a damaged file opened cleanly");
    // Only messages from the opening step must carry the path; those from loading give a row and
    // column instead.
    if (!opened.open_error.isEmpty())
        QVERIFY2(opened.open_error.contains(path), qPrintable(opened.open_error));
}

void TestAccessDatabase::gridModelFetchesAsItScrolls()
{
    // A first page of 2 rows against a table of 8 makes the paging visible.
    AccessTableModel model(nullptr, kData + "db2-fraction-nulls.mdb", 2);
    // Status holds a message on failure and is empty on success, hence the negation.
    const Status loaded = model.LoadOrFail();
    QVERIFY2(!loaded, qPrintable(loaded.value_or(QString())));
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("roadname"));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.canFetchMore());
    model.fetchMore();
    QCOMPARE(model.rowCount(), 6);  // a page twice the first
    // Doubling again would ask for 8 rows, but only 2 are left, so the count stops at 8 and
    // canFetchMore turns false.
    model.fetchMore();
    QCOMPARE(model.rowCount(), 8);
    QVERIFY(!model.canFetchMore());
    QCOMPARE(model.data(model.index(7, 1)).toString(), QString("和平路"));
    QVERIFY(model.data(model.index(2, 4)).isNull());  // row 3's vw is NULL
    // The model formats numbers for the system locale, which may write 2,5, so the expected text
    // is made the same way.
    QCOMPARE(model.data(model.index(1, 2)).toString(), QLocale::system().toString(2.5));
    // Read-only on both routes: the view is offered no editor, and a direct setData is turned
    // down.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 1), "x"));
}

QTEST_GUILESS_MAIN(TestAccessDatabase)
#include "test_access_database.moc"
