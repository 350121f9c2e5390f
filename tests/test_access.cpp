// Reading Access files through the roadfinder-mdb-reader child process.

#include "access_reader.h"
#include "reader_wire.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <random>

// Exercises the Access reading calls against real files, altered copies and scripts that stand in
// for the reader program. Each `_data` slot fills a table, and the test of the same name runs once
// per row, fetching columns by name, which is why the two types below need metatypes. Results come
// back as a variant of value or error; ValueOrFail and ErrorOrFail unwrap the expected side and
// abort on the other. Cells are turned into strings that carry their kind, so a comparison checks
// type as well as value. Altered files go into a QTemporaryDir that must live until the read is
// over.
Q_DECLARE_METATYPE(AccessErrorKind)
Q_DECLARE_METATYPE(std::string)

namespace {

QString DataFile(const QString& name)
{
    // ROADFINDER_TEST_DATA must be a string literal, since the compiler joins it to "/access/" at
    // build time.
    return QStringLiteral(ROADFINDER_TEST_DATA "/access/") + name;
}

// QVERIFY and QCOMPARE expand to a bare `return`, which a function with a result cannot use. An
// unexpected error therefore goes to qFatal, which ends the whole program, not just the current
// row.
template <typename T>
T ValueOrFail(std::variant<T, AccessError> result)
{
    if (auto* error = std::get_if<AccessError>(&result))
        qFatal("unexpected error: %s", qPrintable(error->message));
    // Reached only when no error is held, so std::get cannot throw; the parameter is a copy of its
    // own and may be moved from.
    return std::get<T>(std::move(result));
}

// The mirror image of ValueOrFail for row reads: getting rows where a refusal was due is fatal.
AccessError ErrorOrFail(std::variant<AccessRows, AccessError> result)
{
    if (!std::holds_alternative<AccessError>(result))
        qFatal("expected an error, got rows");
    return std::get<AccessError>(result);
}

// I(4) and R(4) describe differently, as "int 4" and "real 4", so the choice of helper in an
// expected row also fixes the kind the reader must report.
CellValue I(std::int64_t v)
{
    return CellValue::FromInteger(v);
}
CellValue R(double v)
{
    return CellValue::FromReal(v);
}
CellValue T(const char* v)
{
    return CellValue::FromText(v);
}
CellValue O(const char* v)
{
    // FromOther takes no text, so the text is set afterwards; Describe prints it and thus compares
    // it.
    CellValue c = CellValue::FromOther();
    c.text = v;
    return c;
}
// Must stay above kStandardRows: objects in one source file are initialized in order of
// definition, and that table copies this one.
const CellValue N = CellValue::Null();

// Gives each kind its own prefix, so NULL, the text 'NULL' and an empty text stay distinct in a
// comparison.
QString Describe(const CellValue& c)
{
    switch (c.kind) {
    case CellValue::Kind::Null: return QStringLiteral("NULL");
    case CellValue::Kind::Integer: return QStringLiteral("int %1").arg(c.integer);
    // 17 significant digits are enough to tell any two different doubles apart; 0.4 prints as
    // 0.40000000000000002.
    case CellValue::Kind::Real: return QStringLiteral("real %1").arg(c.real, 0, 'g', 17);
    case CellValue::Kind::Text: return QStringLiteral("text '%1'").arg(QString::fromStdString(c.text));
    case CellValue::Kind::Other: return QStringLiteral("other '%1'").arg(QString::fromStdString(c.text));
    }
    // Every listed kind returns above; this covers a value outside them and keeps the function
    // from ending without a result.
    return {};
}

// Lists of strings let QCOMPARE show the differing cell when a row does not match.
QStringList DescribeRow(const std::vector<CellValue>& row)
{
    QStringList out;
    for (const CellValue& c : row)
        out << Describe(c);
    return out;
}

using Rows = std::vector<std::vector<CellValue>>;

// Columns are number, roadname, road_numeral, an_road_numeral, vw, an_vw. A zero in either numeral
// column goes with a NULL in the matching speed column. Road n is at index n - 1, which the tests
// below rely on when they patch or look up single cells.
const Rows kStandardRows = {
    {I(1), T("中山路"), R(4), R(0), R(40), N}, {I(2), T("中正路"), R(3), R(7), R(30), R(70)},
    {I(3), T("民生路"), R(5), R(0), R(50), N}, {I(4), T("民權路"), R(2), R(1), R(20), R(10)},
    {I(5), T("忠孝路"), R(6), R(0), R(60), N}, {I(6), T("仁愛路"), R(0), R(0), N, N},
};

// A failing QCOMPARE returns from this helper only: the test is marked as failed, but its caller
// carries on with the next statement.
void CompareRows(const Rows& actual, const Rows& expected)
{
    // Comes first because the loop indexes `expected` by the size of `actual`.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        QCOMPARE(DescribeRow(actual[i]), DescribeRow(expected[i]));
}

// One "name:type" string per column, such as "vw:Double", so one comparison covers names, declared
// types and order.
QStringList ColumnsOf(const AccessRows& rows)
{
    QStringList out;
    for (const AccessColumn& c : rows.columns)
        out << QString::fromStdString(c.name + ":" + c.type_name);
    return out;
}

// Rows keyed by their first column's text, for files whose stored order differs by format.
std::map<std::string, std::vector<CellValue>> ByKey(const AccessRows& rows)
{
    std::map<std::string, std::vector<CellValue>> out;
    // The key is the text of the first cell, so that column must hold text. Of two rows with the
    // same key the later one stays, so callers check the row count separately.
    for (const auto& row : rows.rows)
        out[row.at(0).text] = row;
    return out;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    // An empty array is also what a failed read returns; only a failure to open is fatal here.
    return file.readAll();
}

// The returned path is good only while `dir` lives, because QTemporaryDir deletes its contents
// when it goes.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QString path = dir.filePath(name);
    QFile file(path);
    // The file is closed, and its buffer flushed, when `file` goes out of scope on return, so the
    // child process sees the full contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The C++ standard fixes the output of mt19937 for a given seed, so each damaged file has the same
// bytes on every run and a failure can be repeated.
QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A script standing in for the reader, to see how the caller copes with a misbehaving child.
QString WriteScript(const QTemporaryDir& dir, const QByteArray& body)
{
    QString path = WriteFile(dir, QStringLiteral("fake-reader"), "#!/bin/sh\n" + body + "\n");
    // The execute bit is needed to start the script as a program. WriteFile has closed it by now,
    // which matters because Linux refuses to execute a file still open for writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

// Qt Test finds the private slots through the meta-object, so each needs its declaration here, and
// a `_data` slot must carry its test's name exactly. Q_OBJECT in a source file is also why the
// generated .moc is included at the end.
class TestAccess : public QObject {
    Q_OBJECT

private slots:
    void standardFormats_data();
    void standardFormats();
    void typesFixture();
    void fractionNulls();
    void fixtureShapes_data();
    void fixtureShapes();
    void realTable1_data();
    void realTable1();
    void realIgnoreNulls_data();
    void realIgnoreNulls();
    void offsetAndLimit_data();
    void offsetAndLimit();
    void jet3Text_data();
    void jet3Text();
    void damagedFiles_data();
    void damagedFiles();
    void libmdbFailures_data();
    void libmdbFailures();
    void refusedFiles_data();
    void refusedFiles();
    void misbehavingReader_data();
    void misbehavingReader();
    void findTableIsExact();
    void wireEscapingRoundTrips();
};

void TestAccess::standardFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Access 2000") << "db2-access2000.mdb";
    QTest::newRow("Access 2003") << "db2-access2003.mdb";
    QTest::newRow("Access 2007") << "db2-access2007.accdb";
    QTest::newRow("Access 2010") << "db2-access2010.accdb";
}

void TestAccess::standardFormats()
{
    QFETCH(QString, file);
    const auto tables = ValueOrFail(ListAccessTablesOrFail(DataFile(file)));
    // The list must hold exactly this one name, so the system tables that Access keeps in each
    // file may not show up in it.
    QCOMPARE(tables, std::vector<std::string>{"1"});
    const AccessRows rows = ValueOrFail(ReadAccessRowsOrFail(DataFile(file), "1", 0, 6));
    QCOMPARE(ColumnsOf(rows), QStringList({"number:Long Integer", "roadname:Text", "road_numeral:Double",
                                           "an_road_numeral:Double", "vw:Double", "an_vw:Double"}));
    CompareRows(rows.rows, kStandardRows);
    // The count is the table's own and is optional in the result; here it must be present and
    // equal the six rows read.
    QCOMPARE(rows.row_count, std::optional<std::int64_t>(6));
    // The conversion must keep the column order: index 5 is the last of the six columns.
    const RoadTable table = ToRoadTable(rows);
    QCOMPARE(table.columns.at(5), std::string("an_vw"));
    QCOMPARE(table.rows.size(), std::size_t{6});
}

// The same six roads stored with other column types and mixed-case names, plus a memo column.
// Integer columns must come back as integers, while Single and Currency come back as reals.
void TestAccess::typesFixture()
{
    const AccessRows rows = ValueOrFail(ReadAccessRowsOrFail(DataFile("db2-types.mdb"), "1", 0, 6));
    QCOMPARE(ColumnsOf(rows),
             QStringList({"Number:Integer", "RoadName:Text", "note:Memo", "Road_Numeral:Long Integer",
                          "AN_ROAD_NUMERAL:Long Integer", "VW:Single", "An_Vw:Currency"}));
    QCOMPARE(rows.columns.at(2).kind, CellValue::Kind::Text);
    QCOMPARE(rows.columns.at(6).kind, CellValue::Kind::Real);
    const QString memo = QString::fromStdString(rows.rows.at(5).at(2).text);
    QCOMPARE(memo.size(), 528);  // all BMP characters: UTF-16 length is the character count
    // The phrase has 22 characters, and 22 * 24 = 528. In UTF-8 it takes 13 + 9 * 3 = 40 bytes, so
    // the whole memo is 960 bytes, and text cut short on the way would show.
    QCOMPARE(memo, QStringLiteral("仁愛路 long memo / 長備註文字。").repeated(24));
    Rows without_memo;
    // Copies each row on purpose: erasing from the original would shift the columns that the last
    // check still reads by index.
    for (auto row : rows.rows) {
        // Index 2 is the memo, checked separately above; without it the rows have the six columns
        // of kStandardRows.
        row.erase(row.begin() + 2);
        without_memo.push_back(row);
    }
    CompareRows(without_memo, {{I(1), T("中山路"), I(4), I(0), R(40), N},
                               {I(2), T("中正路"), I(3), I(7), R(30), R(70)},
                               {I(3), T("民生路"), I(5), I(0), R(50), N},
                               {I(4), T("民權路"), I(2), I(1), R(20), R(10)},
                               {I(5), T("忠孝路"), I(6), I(0), R(60), N},
                               {I(6), T("仁愛路"), I(0), I(0), N, N}});
    QCOMPARE(rows.rows.at(1).at(2).text, std::string("市中心主要幹道"));
}

void TestAccess::fractionNulls()
{
    const AccessRows rows =
        ValueOrFail(ReadAccessRowsOrFail(DataFile("db2-fraction-nulls.mdb"), "1", 0, 100));
    // Starts from the standard rows and patches what differs. Indexes start at 0, so
    // expected[1][2] is road 2's road_numeral, changed from 3 to 2.5.
    Rows expected = kStandardRows;
    expected[1][2] = R(2.5);
    expected[2][2] = R(0.4);
    // Road 3 now has a length of 0.4 but no speed. The reader must pass the NULL through unchanged
    // and leave judging it to the caller.
    expected[2][4] = N;
    expected[3][5] = R(0.5);
    expected.push_back({I(7), T("信義路"), R(9), R(0), R(90), N});
    expected.push_back({I(8), T("和平路"), R(1), R(1), R(1), R(1)});
    CompareRows(rows.rows, expected);
}

// Files whose shape differs from the standard one. The reader must report them as they are,
// without padding rows or adding columns.
void TestAccess::fixtureShapes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("row_count");
    QTest::newRow("four rows") << "db2-short.mdb"
                               << QStringList{"number",          "roadname", "road_numeral",
                                              "an_road_numeral", "vw",       "an_vw"}
                               << 4;
    QTest::newRow("no vw column") << "db2-missing-column.mdb"
                                  << QStringList{"number", "roadname", "road_numeral", "an_road_numeral",
                                                 "an_vw"}
                                  << 6;
}

void TestAccess::fixtureShapes()
{
    QFETCH(QString, file);
    QFETCH(QStringList, columns);
    QFETCH(int, row_count);
    // The limit is a maximum: asking for six rows of a four-row table is no error.
    const AccessRows rows = ValueOrFail(ReadAccessRowsOrFail(DataFile(file), "1", 0, 6));
    QCOMPARE(QString::fromStdString(ToRoadTable(rows).columns.front()), columns.front());
    QStringList names;
    for (const auto& c : rows.columns)
        names << QString::fromStdString(c.name);
    QCOMPARE(names, columns);
    QCOMPARE(int(rows.rows.size()), row_count);
    // Checks that the last row is the right one as well as the count: with 4 rows it is
    // kStandardRows[3], 民權路. The name is at index 1 in both files, since the absent column comes
    // later.
    QCOMPARE(Describe(rows.rows.back().at(1)), Describe(kStandardRows[row_count - 1][1]));
}

void TestAccess::realTable1_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Access 97") << "real/testV1997.mdb";
    QTest::newRow("Access 2000") << "real/testV2000.mdb";
    QTest::newRow("Access 2007") << "real/testV2007.accdb";
}

void TestAccess::realTable1()
{
    QFETCH(QString, file);
    QCOMPARE(ValueOrFail(ListAccessTablesOrFail(DataFile(file))),
             (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
    const AccessRows rows = ValueOrFail(ReadAccessRowsOrFail(DataFile(file), "Table1", 0, 10));
    QCOMPARE(rows.rows.size(), std::size_t{2});
    // The map is not const, so operator[] gives an empty row for a key that is not there, and the
    // comparison fails with a readable difference.
    auto by_key = ByKey(rows);
    QCOMPARE(DescribeRow(by_key["a"]),
             DescribeRow({T("a"), T("b"), I(0), I(0), I(0), R(0), O("1981-12-12 00:00:00"), R(0), O("0")}));
    // Dates arrive as kind Other with text such as 1974-09-21 00:00:00, and so do the "0" and "1"
    // of the last column.
    QCOMPARE(DescribeRow(by_key["abcdefg"]),
             DescribeRow({T("abcdefg"), T("hijklmnop"), I(2), I(222), I(333333333), R(444.555),
                          O("1974-09-21 00:00:00"), R(3.5), O("1")}));
    const AccessRows replication = ValueOrFail(ReadAccessRowsOrFail(DataFile(file), "Table4", 0, 10));
    QCOMPARE(ColumnsOf(replication), QStringList({"name:Text", "data:Replication ID"}));
    // A replication ID has no kind of its own; it must be Other while its type name is kept.
    QCOMPARE(replication.columns.at(1).kind, CellValue::Kind::Other);
}

void TestAccess::realIgnoreNulls_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Access 2003") << "real/testIndexPropertiesV2003.mdb";
    QTest::newRow("Access 2010") << "real/testIndexPropertiesV2010.accdb";
}

void TestAccess::realIgnoreNulls()
{
    QFETCH(QString, file);
    const AccessRows rows = ValueOrFail(ReadAccessRowsOrFail(DataFile(file), "TableIgnoreNulls2", 0, 100));
    // Together with the lookups of eleven different keys below, this count shows that no row is
    // extra, missing or doubled.
    QCOMPARE(rows.rows.size(), std::size_t{11});
    // The rows mix zero, negative numbers and NULL, so a NULL read as 0 shows up: row4 holds 0
    // where row5 holds NULL. The map sorts row10 before row2, which does not matter as rows are
    // looked up by key.
    const std::map<std::string, std::vector<CellValue>> expected = {
        {"row0", {T("row0"), T("stuff"), I(13)}},
        {"row1", {T("row1"), N, I(49)}},
        {"row2", {T("row2"), T("more"), N}},
        {"row3", {T("row3"), N, I(-45)}},
        {"row4", {T("row4"), T("some"), I(0)}},
        {"row5", {T("row5"), N, N}},
        {"row6", {T("row6"), T("lots of stuff"), I(9087)}},
        {"row7", {T("row7"), T("another row"), I(-3462)}},
        {"row8", {T("row8"), N, I(0)}},
        {"row9", {T("row9"), T("still more rows"), I(-12)}},
        {"row10", {T("row10"), N, I(-5453)}}};
    const auto actual = ByKey(rows);
    // `actual` is const, so at() is used; it throws on a missing key instead of inserting an empty
    // row.
    for (const auto& [key, row] : expected)
        QCOMPARE(DescribeRow(actual.at(key)), DescribeRow(row));
}

// The table has eight rows, so the expected count fetched is the smaller of offset + limit and 8:
// 2 + 3 gives 5, while 6 + 10 gives 8.
void TestAccess::offsetAndLimit_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("fetched");  // rows the reader went through: never past the last asked for
    QTest::newRow("first six of eight") << 0 << 6 << QList<int>{1, 2, 3, 4, 5, 6} << 6;
    QTest::newRow("middle") << 2 << 3 << QList<int>{3, 4, 5} << 5;
    QTest::newRow("past the end") << 6 << 10 << QList<int>{7, 8} << 8;
    QTest::newRow("offset beyond") << 9 << 2 << QList<int>{} << 8;
    QTest::newRow("no rows asked") << 0 << 0 << QList<int>{} << 0;
}

void TestAccess::offsetAndLimit()
{
    QFETCH(int, offset);
    QFETCH(int, limit);
    QFETCH(QList<int>, numbers);
    QFETCH(int, fetched);
    const AccessRows rows =
        ValueOrFail(ReadAccessRowsOrFail(DataFile("db2-fraction-nulls.mdb"), "1", offset, limit));
    QList<int> actual;
    for (const auto& row : rows.rows)
        actual << int(row.at(0).integer);
    QCOMPARE(actual, numbers);
    QCOMPARE(int(rows.rows_fetched), fetched);
    // Columns and total count do not depend on the window asked for: even the row with limit 0
    // must get six columns and a count of 8.
    QCOMPARE(rows.columns.size(), std::size_t{6});
    QCOMPARE(rows.row_count, std::optional<std::int64_t>(8));
}

// Access 97 text is 8-bit: the copy gets header code page 0 (so Big5 applies) and new bytes
// in the B value of row "abcdefg". The header's code page bytes are masked; XOR flips them.
void TestAccess::jet3Text_data()
{
    QTest::addColumn<QByteArray>("bytes");  // replaces "hijklmnop", same length
    QTest::addColumn<QString>("text");      // expected B, or empty when an error is expected
    // Three two-byte characters and three letters make the nine bytes needed. The literal is split
    // because a hex escape takes in every hex digit after it, so "abc" would become part of \xf4.
    QTest::newRow("Big5 text") << QByteArray(
                                      "\xa4\xa4\xa4\x73\xb8\xf4"
                                      "abc")
                               << "中山路abc";
    QTest::newRow("undefined byte") << QByteArray("hijk\xffmnop") << "";
    // 0xa4 begins a two-byte character, but the value ends there, so the second half is absent.
    QTest::newRow("cut Big5 pair") << QByteArray("hijklmno\xa4") << "";
}

void TestAccess::jet3Text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QByteArray file = ReadBytes(DataFile("real/testV1997.mdb"));
    // Masking is itself an XOR, so changing the stored byte by 0xe4 changes the plain byte by the
    // same bits: 0xe4 becomes 0 whatever the mask is.
    file[0x3c] = char(file[0x3c] ^ 0xe4);  // 1252 = 0x04e4 -> 0
    file[0x3d] = char(file[0x3d] ^ 0x04);
    const qsizetype at = file.indexOf("hijklmnop");
    // indexOf gives -1 when the text is not found; replacing there would leave the file without
    // the bytes under test.
    QVERIFY(at > 0);
    // The new bytes are as long as the old, so nothing after them moves and the offsets stored in
    // the file still hold.
    file.replace(at, bytes.size(), bytes);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("big5.mdb"), file);
    const auto result = ReadAccessRowsOrFail(path, "Table1", 0, 10);
    if (!text.isEmpty()) {
        const auto rows = ByKey(ValueOrFail(result));
        QCOMPARE(QString::fromStdString(rows.at("abcdefg").at(1).text), text);
        return;
    }
    // One undecodable value refuses the whole read; no rows come back with the character replaced.
    const AccessError error = ErrorOrFail(result);
    QCOMPARE(error.kind, AccessErrorKind::BadText);
    // The message must let a user find the value: table, column, code page and file.
    for (const QString& part :
         {QStringLiteral("Table1"), QStringLiteral("「B」"), QStringLiteral("CP950"), path})
        QVERIFY2(error.message.contains(part), qPrintable(error.message));
}

void TestAccess::damagedFiles_data()
{
    const QByteArray good = ReadBytes(DataFile("db2-access2000.mdb"));
    const QByteArray jet3 = ReadBytes(DataFile("real/testV1997.mdb"));
    QTest::addColumn<QByteArray>("bytes");
    // Shorter than a single 4096-byte page.
    QTest::newRow("first 3000 bytes") << good.left(3000);
    // Here the file ends in the middle of a page; the next row adds six full pages instead, so its
    // length is a multiple of 4096.
    QTest::newRow("two pages and a bit of garbage") << good.left(8192) + RandomBytes(1000, 1);
    QTest::newRow("two pages then garbage pages") << good.left(8192) + RandomBytes(6 * 4096, 2);
    // Keeps 0x98 = 152 header bytes and fills up to 16 pages. The Jet3 row does the same with
    // pages of 2048 bytes.
    QTest::newRow("header then random pages") << good.left(0x98) + RandomBytes(16 * 4096 - 0x98, 3);
    QTest::newRow("Jet3 header then random pages") << jet3.left(0x98) + RandomBytes(16 * 2048 - 0x98, 4);
    // Replaces bytes 8192 to 12287, the third page, and keeps everything around it.
    QTest::newRow("catalog page scrambled")
        << good.left(qsizetype{2} * 4096) + RandomBytes(4096, 5) + good.mid(qsizetype{3} * 4096);
    QTest::newRow("random bytes") << RandomBytes(64 * 1024, 6);
    QTest::newRow("empty") << QByteArray();
}

// Whatever libmdb does with these, the caller gets an error naming the file, never a crash.
void TestAccess::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("db2.mdb"), bytes);
    const auto tables = ListAccessTablesOrFail(path);
    const auto rows = ReadAccessRowsOrFail(path, "1", 0, 6);
    // Listing alone may succeed on a damaged catalog, so one failure of the two calls is enough.
    // It also ensures that the next statement finds an error to take.
    QVERIFY(std::holds_alternative<AccessError>(tables) || std::holds_alternative<AccessError>(rows));
    const AccessError error = std::holds_alternative<AccessError>(rows) ? std::get<AccessError>(rows)
                                                                        : std::get<AccessError>(tables);
    // TableMissing is accepted because a damaged catalog may still be readable and merely lack
    // table "1".
    QVERIFY2(error.kind == AccessErrorKind::Damaged || error.kind == AccessErrorKind::TableMissing,
             qPrintable(error.message));
    QVERIFY2(error.message.contains(path), qPrintable(error.message));
}

// One changed byte each, found by flipping bytes at random: libmdb itself crashes on the first
// and loops forever on the second.
void TestAccess::libmdbFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::string>("table");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("says");
    // Offset 8247 is 2 * 4096 + 55, inside the third page, the one damagedFiles scrambles as the
    // catalog.
    QTest::newRow("crash in the catalog")
        << "db2-access2000.mdb" << std::string("1") << 8247 << 0xa9 << "異常結束";
    // With 2048-byte pages, offset 97708 is byte 1452 of page 47, counting from 0. The expected
    // words belong to the message for a reader that ran out of time.
    QTest::newRow("endless row loop")
        << "real/testV1997.mdb" << std::string("Table1") << 97708 << 0x25 << "秒內";
}

void TestAccess::libmdbFailures()
{
    QFETCH(QString, file);
    QFETCH(std::string, table);
    QFETCH(int, offset);
    QFETCH(int, byte);
    QFETCH(QString, says);
    QByteArray bytes = ReadBytes(DataFile(file));
    bytes[offset] = char(byte);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("db2.mdb"), bytes);
    AccessReaderOptions options;
    // The second file never finishes by itself, so this limit is what ends the read, and it bounds
    // the length of the test.
    options.time_limit_ms = 1000;
    const AccessError error = ErrorOrFail(ReadAccessRowsOrFail(path, table, 0, 6, options));
    QCOMPARE(error.kind, AccessErrorKind::Damaged);
    QVERIFY2(error.message.contains(says) && error.message.contains(path), qPrintable(error.message));
}

void TestAccess::refusedFiles_data()
{
    QTest::addColumn<QString>("file");              // empty: a path that does not exist
    QTest::addColumn<int>("at");                    // a header byte to flip, in its masked form
    // XOR on the masked byte changes the same bits in the plain one, so the mask need not be
    // known, as in jet3Text.
    QTest::addColumn<QByteArray>("password_byte");  // flipped into byte `at`
    QTest::addColumn<std::string>("table");
    QTest::addColumn<AccessErrorKind>("kind");
    QTest::newRow("missing table") << "db2-no-table.mdb" << 0 << QByteArray() << std::string("1")
                                   << AccessErrorKind::TableMissing;
    QTest::newRow("table name differs in case") << "real/testV2000.mdb" << 0 << QByteArray()
                                                << std::string("table1") << AccessErrorKind::TableMissing;
    QTest::newRow("no such file") << "" << 0 << QByteArray() << std::string("1")
                                  << AccessErrorKind::FileUnreadable;
    QTest::newRow("Jet4 password") << "db2-access2000.mdb" << 0x42 << QByteArray("A") << std::string("1")
                                   << AccessErrorKind::Encrypted;
    QTest::newRow("Jet3 password") << "real/testV1997.mdb" << 0x42 << QByteArray("A") << std::string("Table1")
                                   << AccessErrorKind::Encrypted;
    QTest::newRow("ACE encryption key") << "db2-access2010.accdb" << 0x3e << QByteArray("\x5a")
                                        << std::string("1") << AccessErrorKind::Encrypted;
}

void TestAccess::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(int, at);
    QFETCH(QByteArray, password_byte);
    QFETCH(std::string, table);
    QFETCH(AccessErrorKind, kind);
    QTemporaryDir dir;
    QString path = file.isEmpty() ? dir.filePath(QStringLiteral("absent.mdb")) : DataFile(file);
    // Rows without a byte to flip read the fixture in place; the others work on a copy, so the
    // fixture itself is never changed.
    if (!password_byte.isEmpty()) {
        QByteArray bytes = ReadBytes(path);
        bytes[at] = char(bytes[at] ^ password_byte[0]);
        path = WriteFile(dir, QStringLiteral("locked.mdb"), bytes);
    }
    const AccessError error = ErrorOrFail(ReadAccessRowsOrFail(path, table, 0, 6));
    QVERIFY2(error.kind == kind, qPrintable(error.message));
    QVERIFY2(error.message.contains(path), qPrintable(error.message));
    if (kind == AccessErrorKind::TableMissing)
        QVERIFY2(error.message.contains(QString::fromStdString(table)), qPrintable(error.message));
}

void TestAccess::misbehavingReader_data()
{
    QTest::addColumn<QByteArray>("script");  // empty: no reader program at all
    QTest::addColumn<AccessErrorKind>("kind");
    QTest::addColumn<QString>("says");
    // `exec` puts sleep in the place of the shell, so ending the child ends sleep too and leaves
    // no grandchild holding the output pipe.
    QTest::newRow("hangs") << QByteArray("exec sleep 30") << AccessErrorKind::Damaged << "秒內";
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << AccessErrorKind::Damaged << "異常結束";
    QTest::newRow("fails silently") << QByteArray("exit 3") << AccessErrorKind::Damaged << "代碼 3";
    // A row count but no closing `end` line: output that just stops must not pass for an empty
    // table.
    QTest::newRow("stops mid-output")
        << QByteArray("printf 'count\\t6\\n'") << AccessErrorKind::Damaged << "不完整";
    // Complete up to its `end` line, but the column is declared integer and the cell is "x". The
    // doubled backslashes leave \t and \n for the shell's printf to expand.
    QTest::newRow("garbled row") << QByteArray(
                                        "printf 'column\\tn\\tLong Integer\\tinteger\\nrow\\tx\\nend\\n'")
                                 << AccessErrorKind::Damaged << "無法解讀";
    QTest::newRow("missing") << QByteArray() << AccessErrorKind::ReaderMissing << "roadfinder-mdb-reader";
}

void TestAccess::misbehavingReader()
{
    QFETCH(QByteArray, script);
    QFETCH(AccessErrorKind, kind);
    QFETCH(QString, says);
    QTemporaryDir dir;
    AccessReaderOptions options;
    options.reader_program =
        script.isEmpty() ? dir.filePath(QStringLiteral("absent")) : WriteScript(dir, script);
    // Far below the 30 seconds of the hanging script, so that row ends by the limit.
    options.time_limit_ms = 500;
    const AccessError error =
        ErrorOrFail(ReadAccessRowsOrFail(DataFile("db2-access2000.mdb"), "1", 0, 6, options));
    QVERIFY2(error.kind == kind, qPrintable(error.message));
    QVERIFY2(error.message.contains(says), qPrintable(error.message));
    // The database is a good one; its path must still be in the message, even when the reader is
    // what failed.
    QVERIFY2(error.message.contains(DataFile("db2-access2000.mdb")), qPrintable(error.message));
}

// The result is an index into the list. "1" must give 2, not the entry "Table1" that merely
// contains it, and a difference in case counts as no match.
void TestAccess::findTableIsExact()
{
    const std::vector<std::string> tables{"roads", "Table1", "1"};
    QCOMPARE(FindAccessTable(tables, "1"), std::optional<std::size_t>(2));
    QCOMPARE(FindAccessTable(tables, "Table1"), std::optional<std::size_t>(1));
    QVERIFY(!FindAccessTable(tables, "table1"));
    QVERIFY(!FindAccessTable({}, "1"));
}

// Text that looks like the NULL marker or holds separators must come back as the same text.
void TestAccess::wireEscapingRoundTrips()
{
    for (const std::string& text : {std::string(), std::string("\\N"), std::string("a\tb\nc\r\\d"),
                                    std::string("中山路\\"), std::string("\\\\N")}) {
        const std::string field = reader_wire::EscapeField(text);
        // The text "\N" must be escaped into something other than the bare marker, or it would be
        // read back as NULL.
        QVERIFY(field != reader_wire::kNullField);
        // Tabs inside the text must not split the field, and an empty text must still count as a
        // second, empty field.
        QCOMPARE(reader_wire::SplitLine("row\t" + field).size(), std::size_t{2});
        std::string back;
        QVERIFY(reader_wire::UnescapeFieldOrFail(field, back));
        QCOMPARE(back, text);
    }
    std::string ignored;
    // An unknown escape and a backslash with nothing after it are refused, not passed through as
    // text.
    QVERIFY(!reader_wire::UnescapeFieldOrFail("bad\\x", ignored));
    QVERIFY(!reader_wire::UnescapeFieldOrFail("trailing\\", ignored));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestAccess)
#include "test_access.moc"
