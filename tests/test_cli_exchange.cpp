// export and import run as a user runs them, on real files and a server; tables compared by sqlite3 .dump.

#include "child_process.h"
#include "pg_fixture.h"
#include "sqlite_fixture.h"

#include <QtTest>

namespace {

// Standard output stays as raw bytes, so that line ends, quoting and stray bytes are compared
// exactly; standard error is decoded because the tests search it for Chinese sentences.
struct Run {
    int status;
    QByteArray out;
    QString err;
};

// An empty `locale` leaves the program the environment of the test itself. The exit code and both
// streams are read after FinishOrFail, once the output has been collected.
Run RunCli(const QStringList& args, const QString& locale = QString())
{
    QProcess process;
    if (!locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL outranks LANG and the other LC_ variables, so the caller's own settings cannot
        // bring back a decimal point.
        environment.insert("LC_ALL", locale);
        process.setProcessEnvironment(environment);
    }
    process.start(ROADFINDER_CLI, args);
    // Standard input ends at once, so a command that read it would see end of file instead of
    // waiting until the timeout.
    process.closeWriteChannel();
    FinishOrFail(process, 120000);
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// The table as sqlite3 itself writes it out: every value with its type and every digit.
QByteArray Dump(const QString& path)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {path, ".dump \"1\""});
    FinishOrFail(sqlite, 60000);
    return sqlite.readAllStandardOutput();
}

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file is not
// mistaken for an empty one when compared with expected content.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// QVERIFY returns from the function it stands in, so this helper has to be void; after a failure
// the caller goes on, with the test already marked as failed. The file is closed on return, so its
// bytes are on disk before the program is started.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// Text that CSV writers and readers get wrong, numbers at the edges of their types, NULL beside
// empty text, and a column without a declared type holding every kind.
const char* const kAwkwardTable =
    "CREATE TABLE \"1\" (id INTEGER PRIMARY KEY, t TEXT, n INTEGER, r REAL, num NUMERIC, u);"
    "INSERT INTO \"1\" VALUES (1, 'a \"quoted\", comma', 9223372036854775807, 0.1, 12, 'x'), "
    "(2, 'crlf' || char(13, 10) || 'lf' || char(10) || 'cr' || char(13) || '.', -9223372036854775808, 1e300, "
    "2.5, 5), "
    "(3, char(9) || 'tab' || char(9), 0, 5e-324, NULL, NULL), (4, '  spaces  ', NULL, 1e-7, 1e20, ''), "
    "(5, '', 42, 3.0, 7, 2.5), (6, NULL, NULL, 1.7976931348623157e308, 0.30000000000000004, '5'), "
    "(7, '中文「引號」，全形', 1, -0.5, 9007199254740993, '\"'), (8, '1e5', -1, 1e999, NULL, '中文')";

}  // namespace

// The cases share one pattern: Table puts a database in dir_, RunCli works on it in a separate
// process, and the result is read back with Dump, FileBytes or fixture::Query rather than taken
// from the program's word. Files stay in dir_ for the whole run, so a name used twice means the
// same file.
class TestCliExchange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exportWritesRfc4180();
    void roundTripIsExact_data();
    void roundTripIsExact();
    void refusedImportWritesNothing_data();
    void refusedImportWritesNothing();
    void importModes();
    void exportToFileKeepsOldFileOnFailure();
    void serverRoundTrip();

private:
    QString Table(const QString& name, const QString& sql) const;
    QTemporaryDir dir_;
};

void TestCliExchange::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A skip in initTestCase skips the whole class, so the cases may call Dump without looking for
    // sqlite3 again.
    if (QStandardPaths::findExecutable("sqlite3").isEmpty())
        QSKIP("sqlite3 is needed (package sqlite3)");
}

// A file of the test's own made by `sql`, or without it a copy of the sample.
QString TestCliExchange::Table(const QString& name, const QString& sql) const
{
    QString path = dir_.filePath(name);
    // QFile::copy does not overwrite, and CREATE TABLE would fail on a table left by an earlier
    // call, as when strict.db is made anew for each data row.
    QFile::remove(path);
    if (sql.isEmpty() && !QFile::copy(ROADFINDER_SAMPLE_DB, path))
        qFatal("cannot copy the sample");
    // The copy takes over the permissions of the sample; if that is read-only, imports into the
    // copy would fail.
    if (sql.isEmpty())
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    else
        fixture::Query(path, sql);
    return path;
}

void TestCliExchange::exportWritesRfc4180()
{
    const QString db = Table("rfc.db",
                             "CREATE TABLE \"1\" (\"name, with comma\" TEXT, n INTEGER, r REAL, u);"
                             "INSERT INTO \"1\" VALUES ('say \"hi\"', 1, 0.1, NULL);"
                             "INSERT INTO \"1\" VALUES ('', NULL, 4.0, '12');"
                             "INSERT INTO \"1\" VALUES (' lead', -3, 1e300, 'two' || char(10) || 'lines')");
    const Run csv = RunCli({"--db", db, "export"});
    QCOMPARE(csv.status, 0);
    // Text is quoted and numbers are bare, which keeps the untyped column u exact: '12' is written
    // as "12", a number would be 12. NULL is an empty field, while empty text is a pair of quotes.
    // Rows end in CR LF, but the line break inside a value stays a single LF.
    QCOMPARE(csv.out, QByteArray("\"name, with comma\",n,r,u\r\n"
                                 "\"say \"\"hi\"\"\",1,0.1,\r\n"
                                 "\"\",,4,\"12\"\r\n"
                                 "\" lead\",-3,1e+300,\"two\nlines\"\r\n"));
    // The same in a locale whose decimal separator is a comma.
    QCOMPARE(RunCli({"--db", db, "export", "--format=csv"}, "de_DE.UTF-8").out, csv.out);
    const Run json = RunCli({"--db", db, "export", "--format", "json"}, "de_DE.UTF-8");
    QCOMPARE(json.out,
             QByteArray("[\n{\"name, with comma\":\"say \\\"hi\\\"\",\"n\":1,\"r\":0.1,\"u\":null},\n"
                        "{\"name, with comma\":\"\",\"n\":null,\"r\":4,\"u\":\"12\"},\n"
                        "{\"name, with comma\":\" lead\",\"n\":-3,\"r\":1e+300,\"u\":\"two\\nlines\"}\n]\n"));

    // The blob goes into u, which has no declared type and so stores it unchanged. It is in the
    // fourth row, the one the message must name.
    fixture::Query(db, "INSERT INTO \"1\" VALUES ('blob', 4, 0, x'00ff')");
    const Run blob = RunCli({"--db", db, "export"});
    QCOMPARE(blob.status, 1);
    // Three good rows come before the blob, yet none of them may reach standard output: a script
    // must not receive half a table.
    QCOMPARE(blob.out, QByteArray());
    QVERIFY2(blob.err.contains("第 4 筆資料的「u」欄是二進位資料"), qPrintable(blob.err));
}

// The tables are built here, before the first row is tested. Each row needs its own file name,
// because Table deletes an earlier file of the same name.
void TestCliExchange::roundTripIsExact_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("locale");
    QTest::newRow("sample") << Table("sample.db", {}) << QString();
    QTest::newRow("awkward text and numbers") << Table("awkward.db", kAwkwardTable) << QString();
    QTest::newRow("awkward, comma locale") << Table("awkward-de.db", kAwkwardTable) << "de_DE.UTF-8";
    // SQLite takes no value for a generated column, and this table has no rowid, so an import that
    // wrote every column or relied on rowid would fail here.
    QTest::newRow("without rowid, generated column")
        << Table("keyed.db",
                 "CREATE TABLE \"1\" (k TEXT PRIMARY KEY, v REAL, twice REAL GENERATED ALWAYS AS "
                 "(v * 2)) WITHOUT ROWID;"
                 "INSERT INTO \"1\" (k, v) VALUES ('b', 0.1), ('a', NULL), ('c', -7)")
        << QString();
    // With one column, a NULL row is a line with nothing on it, while empty text is a pair of
    // quotes. A reader that skipped blank lines would lose two of the four rows.
    QTest::newRow("one column with NULLs")
        << Table("single.db",
                 "CREATE TABLE \"1\" (v TEXT); INSERT INTO \"1\" VALUES ('a'), (NULL), (''), (NULL)")
        << QString();
}

// Exported, then imported over itself with --replace: sqlite3's own dump does not change.
void TestCliExchange::roundTripIsExact()
{
    QFETCH(QString, db);
    QFETCH(QString, locale);
    const QByteArray before = Dump(db);
    const QString csv = db + ".csv";
    QCOMPARE(RunCli({"--db", db, "export", "--output", csv}, locale).status, 0);
    const Run imported = RunCli({"--db", db, "import", csv, "--replace"}, locale);
    QVERIFY2(imported.status == 0, qPrintable(imported.err));
    QVERIFY2(imported.err.contains("已寫入"), qPrintable(imported.err));
    QCOMPARE(Dump(db), before);
    // Exporting again, now to standard output, must give the bytes of the first file, so both ways
    // of writing agree and the import changed nothing that export shows.
    QCOMPARE(RunCli({"--db", db, "export"}, locale).out, FileBytes(csv));
}

void TestCliExchange::refusedImportWritesNothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("said");  // parts of the message

    const QByteArray header = "number,roadname,vw\r\n";
    QTest::newRow("unknown column") << QByteArray("number,road_name\r\n7,x\r\n")
                                    << QStringList{"第 1 行", "「road_name」不是資料表「1」的欄位"};
    // Column names are compared without regard to case, as SQLite does, so vw and VW are one
    // column.
    QTest::newRow("column twice") << QByteArray("vw,VW\r\n1,2\r\n")
                                  << QStringList{"第 1 行", "「VW」出現了兩次"};
    QTest::newRow("unterminated quote") << header + "7,ok,1\r\n8,\"open,2\r\n9,x,3\r\n"
                                        << QStringList{"第 3 行起", "不是正確的 CSV"};
    QTest::newRow("quote inside a field") << header + "7,a\"b,1\r\n"
                                          << QStringList{"第 2 行起", "不是正確的 CSV"};
    QTest::newRow("more fields than the header") << header + "7,ok,1\r\n8,x,2,extra\r\n"
                                                 << QStringList{"第 3 行", "4 個欄位，標題列有 3 個"};
    QTest::newRow("a number in another locale") << header + "7,\"two\r\nlines\",1\r\n8,x,\"2,5\"\r\n"
                                                << QStringList{"第 4 行", "欄位「vw」", "「2,5」不是數字"};
    QTest::newRow("not a whole number") << header + "7.5,x,1\r\n"
                                        << QStringList{"第 2 行", "欄位「number」只能存放整數"};
    QTest::newRow("text not UTF-8") << header + "7,\xff\xfe,1\r\n"
                                    << QStringList{"第 2 行", "「roadname」欄的文字不是 UTF-8"};
    // The empty field in the second record is NULL, which the table refuses. The record before it
    // is good, so it must not remain either.
    QTest::newRow("refused by the database")  // roadname is NOT NULL in this table
        << header + "7,x,1\r\n8,,2\r\n"
        << QStringList{"第 3 行", "NOT NULL constraint failed"};
}

// Whatever is wrong, anywhere in the file, the table is as it was, byte for byte.
void TestCliExchange::refusedImportWritesNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, said);
    const QString db = Table("strict.db",
                             "CREATE TABLE \"1\" (number INTEGER, roadname TEXT NOT NULL, vw REAL);"
                             "INSERT INTO \"1\" VALUES (1, '中山路', 40)");
    // The whole database file is compared, not a dump, so even a change that leaves the rows alike
    // would show.
    const QByteArray before = FileBytes(db);
    const QString file = dir_.filePath("refused.csv");
    WriteFile(file, csv);
    // Both modes run on the same file, since the first must leave it untouched. With --replace the
    // old row must survive as well, not just the new ones stay out.
    for (const QString mode : {"--append", "--replace"}) {
        const Run run = RunCli({"--db", db, "import", file, mode});
        QCOMPARE(run.status, 1);
        for (const QString& part : said)
            QVERIFY2(run.err.contains(part), qPrintable(run.err));
        QVERIFY2(run.err.contains("沒有寫入任何資料"), qPrintable(run.err));
        QCOMPARE(FileBytes(db), before);
    }
}

void TestCliExchange::importModes()
{
    const QString db = Table("modes.db", {});
    const QString file = dir_.filePath("two.csv");
    // A byte order mark, a header in another order and letter case, a column left out (NULL).
    WriteFile(file, "\xEF\xBB\xBFRoadName,number,vw\r\n新路,7,1.5\r\n\"另一條, 路\",8,\r\n");
    const QByteArray before = FileBytes(db);
    // A dry run still reads the file and reports its 2 rows, but leaves the database bytes as they
    // were.
    const Run dry = RunCli({"--db", db, "import", file, "--dry-run"});
    QCOMPARE(dry.status, 0);
    QVERIFY2(dry.err.contains("2 列"), qPrintable(dry.err));
    QCOMPARE(FileBytes(db), before);

    // Without a mode the rows are appended: the sample's 6 and the file's 2 make 8, and the new
    // ones have rowid 7 and 8.
    QCOMPARE(RunCli({"--db", db, "import", file}).status, 0);
    QCOMPARE(fixture::Query(db, "SELECT count(*) FROM \"1\"").toInt(), 8);
    // quote() tells NULL from empty text. The vw of the second row was an empty field and an_vw
    // was not in the file; both must be NULL.
    QCOMPARE(fixture::Query(db,
                            "SELECT group_concat(quote(number) || quote(roadname) || quote(vw) || "
                            "quote(an_vw), '|') FROM \"1\" WHERE rowid > 6")
                 .toString(),
             QString("7'新路'1.5NULL|8'另一條, 路'NULLNULL"));
    QCOMPARE(RunCli({"--db", db, "import", file, "--replace"}).status, 0);
    QCOMPARE(fixture::Query(db, "SELECT group_concat(roadname, '|') FROM \"1\"").toString(),
             QString("新路|另一條, 路"));

    // An Access file is exported like the SQLite file it was made from, and never imported into.
    const QString mdb = ROADFINDER_TEST_DATA "/access/db2-access2000.mdb";
    QCOMPARE(RunCli({"--db", mdb, "export"}).out, RunCli({"--db", ROADFINDER_SAMPLE_DB, "export"}).out);
    const Run access = RunCli({"--db", mdb, "import", file});
    QCOMPARE(access.status, 1);
    QVERIFY2(access.err.contains("只能讀取，不能匯入"), qPrintable(access.err));
    // Contradictory options are a usage error, status 2; an import that is refused ends with
    // status 1.
    QCOMPARE(RunCli({"--db", db, "import", file, "--append", "--replace"}).status, 2);
}

void TestCliExchange::exportToFileKeepsOldFileOnFailure()
{
    const QString db =
        Table("blob.db", "CREATE TABLE \"1\" (a TEXT, b BLOB); INSERT INTO \"1\" VALUES ('x', NULL)");
    const QString out = dir_.filePath("kept.json");
    QCOMPARE(RunCli({"--db", db, "export", "--format", "json", "--output", out}).status, 0);
    QCOMPARE(FileBytes(out), QByteArray("[\n{\"a\":\"x\",\"b\":null}\n]\n"));
    // The first row is still good, so the failure comes when there is already something to write,
    // which is when an old file could be lost.
    fixture::Query(db, "INSERT INTO \"1\" VALUES ('y', x'01')");
    const Run failed = RunCli({"--db", db, "export", "--format", "json", "--output", out});
    QCOMPARE(failed.status, 1);
    QVERIFY2(failed.err.contains("保持不變"), qPrintable(failed.err));
    QCOMPARE(FileBytes(out), QByteArray("[\n{\"a\":\"x\",\"b\":null}\n]\n"));
    // A temporary file beside the target would match one of these patterns; QDir::Hidden is needed
    // for names that begin with a dot.
    QCOMPARE(QDir(dir_.path()).entryList({"kept.json*", ".kept.json*"}, QDir::Files | QDir::Hidden),
             QStringList{"kept.json"});

    // The link points to a file that does not exist, so the last check shows whether anything was
    // written through it.
    QVERIFY(QFile::link(dir_.filePath("elsewhere.csv"), dir_.filePath("link.csv")));
    const Run link = RunCli({"--db", Table("s.db", {}), "export", "--output", dir_.filePath("link.csv")});
    QCOMPARE(link.status, 1);
    QVERIFY2(link.err.contains("符號連結"), qPrintable(link.err));
    QVERIFY(!QFile::exists(dir_.filePath("elsewhere.csv")));
}

// A table convert made: exported with its key, imported back over itself, a new row numbered by
// the server after the keys the file gave.
void TestCliExchange::serverRoundTrip()
{
    if (!pg_fixture::ServerIsUp())
        QSKIP("no test server (ctest starts it: pg_server_start)");
    const QString uri = pg_fixture::NewDatabase("exchange");
    // convert creates the table on the server and adds road_order, the key column that the sample
    // does not have.
    QCOMPARE(RunCli({"--db", ROADFINDER_SAMPLE_DB, "convert", uri}).status, 0);
    const QString csv = dir_.filePath("server.csv");
    QCOMPARE(RunCli({"--db", uri, "export", "--output", csv}).status, 0);
    QVERIFY(
        FileBytes(csv).startsWith("number,roadname,road_numeral,an_road_numeral,vw,an_vw,road_order\r\n"));
    const QStringList before = pg_fixture::TableLines("exchange", "road_order");
    const Run replaced = RunCli({"--db", uri, "import", csv, "--replace"});
    QVERIFY2(replaced.status == 0, qPrintable(replaced.err));
    QCOMPARE(pg_fixture::TableLines("exchange", "road_order"), before);

    const Run twice = RunCli({"--db", uri, "import", csv});  // the same keys again
    QCOMPARE(twice.status, 1);
    QVERIFY2(twice.err.contains("第 2 行"), qPrintable(twice.err));
    const QString more = dir_.filePath("more.csv");
    WriteFile(more, "roadname,road_order\r\n遠路,40\r\n");
    QCOMPARE(RunCli({"--db", uri, "import", more}).status, 0);
    // This file leaves out road_order, so the server assigns it. The row before gave key 40
    // explicitly, and the numbering has to go on from there: 41.
    WriteFile(more, "roadname,vw\r\n新路,2.5\r\n");
    QCOMPARE(RunCli({"--db", uri, "import", more}).status, 0);
    QCOMPARE(pg_fixture::Scalar("exchange", "SELECT road_order::text FROM \"1\" WHERE roadname = '新路'"),
             QString("41"));
    // The header, the sample's 6 rows and the 2 added ones make 9 lines; the refused second import
    // added none.
    QCOMPARE(RunCli({"--db", uri, "export"}).out.count('\n'), 9);
}

// No display is needed, as this main creates a QCoreApplication. The .moc file is included below
// it because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCliExchange)
#include "test_cli_exchange.moc"
