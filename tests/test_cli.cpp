// roadfinder-cli as a user runs it: outputs, messages and exit codes.

#include "child_process.h"
#include "sqlite_fixture.h"

#include <QtSql>
#include <QtTest>

namespace {

// The result of one roadfinder-cli run, with both outputs decoded from UTF-8 so they compare
// directly with the Chinese texts in the tables.
struct Run {
    int status;
    QString out;
    QString err;
};

// `input` goes to standard input; `locale` (e.g. "de_DE.UTF-8") replaces the caller's.
Run RunCli(const QStringList& args, const QString& directory, const QByteArray& input = {},
           const QString& locale = {})
{
    QProcess process;
    // Relative names in the arguments, such as short.mdb, are looked up from here, as is the
    // database of a run without --db.
    process.setWorkingDirectory(directory);
    // Without a locale the child inherits the environment of the test, which is why some expected
    // texts ask QLocale::system() for the decimal separator.
    if (!locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", locale);
        process.setProcessEnvironment(environment);
    }
    process.start(ROADFINDER_CLI, args);
    process.write(input);
    // Closing the channel, once the queued input is written, gives the child its end of file.
    // Without it a command that reads until the end, such as batch, would wait until the timeout.
    process.closeWriteChannel();
    FinishOrFail(process, 30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A copy of the six-road sample whose table keeps only its first `rows` rows,
// and whose row `blank_row` (1-based, 0 for none) has an empty name.
QString MakeDatabase(const QString& directory, const QString& name, int rows, int blank_row = 0)
{
    QString path = directory + "/" + name;
    // qFatal ends the whole test program. QVERIFY can't be used here, because it returns without a
    // value and this function must return a path.
    if (!QFile::copy(ROADFINDER_SAMPLE_DB, path))
        qFatal("cannot copy %s", ROADFINDER_SAMPLE_DB);
    // The copy inherits the sample's permissions, which may be read-only, and the statements below
    // need to write.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The table is named 1, so it must stand in double quotes to be read as a name. Row ids start
    // at 1: with rows = 4 the rows 5 and 6 go, and blank_row = 0 matches no row, so the UPDATE
    // changes nothing.
    fixture::Query(path, QString("DELETE FROM \"1\" WHERE rowid > %1;"
                                 "UPDATE \"1\" SET roadname = '' WHERE rowid = %2")
                             .arg(rows)
                             .arg(blank_row));
    return path;
}

}  // namespace

// Each slot runs the built program in a child process and checks its exit status and both outputs.
// initTestCase makes the databases that the other slots read, so those must stay unchanged. The
// exit statuses follow one scheme: 0 for an answer, 1 when a valid request can't be met, 2 for a
// misuse or an unknown start road.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commands_data();
    void commands();
    void writesPictures();
    void accessFilesAnswerAsTheSample_data();
    void accessFilesAnswerAsTheSample();
    void convertsAccessToEditableCopy();
    void convertFollowsUmaskAndNamesMissingSource();
    void convertLeavesNothingBehind();
    void jsonNumbersIgnoreLocale();
    void pathsAndMatrixOfTheSample();
    void batchAnswersLineByLine();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();

private:
    // Shared by the slots, and deleted with its contents when the test object goes. Files written
    // by one slot are still there in the next, so new output files need names of their own.
    QTemporaryDir dir_;
};

void TestCli::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The intact sample, under the name that runs without --db open. The other two are damaged on
    // purpose: short.mdb lacks rows 5 and 6, and blank.mdb has no name in row 3.
    MakeDatabase(dir_.path(), "db2.mdb", 6);
    MakeDatabase(dir_.path(), "short.mdb", 4);
    MakeDatabase(dir_.path(), "blank.mdb", 6, 3);
}

void TestCli::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");  // a part of standard error; empty: nothing at all

    const QString noRoute = "找不到通往目的地的路徑哦！！\n";
    QTest::newRow("roads") << QStringList{"roads"} << 0 << "中山路\n中正路\n民生路\n民權路\n忠孝路\n仁愛路\n"
                           << "";
    // The destinations come in the order in which the paths from the start first reach them, not
    // in table order: 民權路 is fourth in the table but last here, as it is first met on the second
    // path.
    QTest::newRow("destinations") << QStringList{"destinations", "中山路"} << 0
                                  << "中正路\n民生路\n忠孝路\n仁愛路\n民權路\n"
                                  << "";
    // The total is the sum of the legs: 4 + 7 + 1 = 12.
    QTest::newRow("route by length") << QStringList{"route", "中山路", "仁愛路"} << 0
                                     << "從中山路－＞中正路－＞民權路－＞仁愛路\n12\n"
                                     << "";
    // The program writes the total with the separator of its locale. The child inherits that
    // locale, so the expected text is built from the same one.
    QTest::newRow("route by time") << QStringList{"--criterion", "time", "route", "中山路", "仁愛路"} << 0
                                   << "從中山路－＞中正路－＞民權路－＞仁愛路\n0" +
                                          QLocale::system().decimalPoint() + "3\n"
                                   << "";
    // The criterion changes which path wins, but the number printed is still a length: 4 + 3 + 5 +
    // 6 = 18, although a path of length 12 exists.
    QTest::newRow("route by traffic") << QStringList{"route", "中山路", "仁愛路", "--criterion=2"} << 0
                                      << "從中山路－＞中正路－＞民生路－＞忠孝路－＞仁愛路\n18\n"
                                      << "";
    QTest::newRow("typed destination off the network")
        << QStringList{"route", "民生路", "中正路"} << 1 << "" << noRoute;
    QTest::newRow("empty destination") << QStringList{"route", "中山路", ""} << 1 << ""
                                       << "您未選擇起始道路或目的地哦！！\n";
    // A start that isn't in the list is a misuse with status 2, while a destination that can't be
    // reached gives status 1.
    QTest::newRow("start not in the list") << QStringList{"route", "信義路", "仁愛路"} << 2 << ""
                                           << "信義路";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "用法：roadfinder-cli"
                          << "";
    QTest::newRow("no command")
        << QStringList{} << 2 << ""
        << "roadfinder-cli: 沒有指定指令。\n請執行「roadfinder-cli --help」查看用法。\n";
    QTest::newRow("bad criterion") << QStringList{"route", "a", "b", "--criterion", "4"} << 2 << ""
                                   << "--criterion";
    QTest::newRow("too many words") << QStringList{"roads", "x"} << 2 << ""
                                    << "roadfinder-cli: 用法：roadfinder-cli roads（";
    // A missing database gives status 1. The next row names the same missing file with an unknown
    // command and expects 2, so the arguments must be checked before the database is opened.
    QTest::newRow("missing database") << QStringList{"--db", "nowhere.mdb", "roads"} << 1 << ""
                                      << "nowhere.mdb";
    QTest::newRow("misuse before the database") << QStringList{"--db", "nowhere.mdb", "fly"} << 2 << ""
                                                << "不明的指令「fly」";
    // x and y aren't roads either, but the table is loaded first, so the load error is what gets
    // reported. With four rows left, the first one missing is row 5.
    QTest::newRow("load error") << QStringList{"--db", "short.mdb", "route", "x", "y"} << 1 << ""
                                << "道路資料表至少需要 6 列資料，目前只有 4 列\n位置：第 5 列\n";
    // The blank third row still prints its newline, so the output keeps one line for each row of
    // the table.
    QTest::newRow("empty name is an empty line")
        << QStringList{"--db", "blank.mdb", "roads"} << 0 << "中山路\n中正路\n\n民權路\n忠孝路\n仁愛路\n"
        << "";
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Run run = RunCli(args, dir_.path());
    QCOMPARE(run.status, status);
    // The help text is long and may change, so only its start is compared. Other rows compare the
    // whole of standard output.
    if (out.startsWith("用法"))
        QVERIFY2(run.out.startsWith(out), qPrintable(run.out));
    else
        QCOMPARE(run.out, out);
    // The expected error is read in three ways: empty means nothing may be written, a text ending
    // in a newline must match completely, and anything else needs only to occur in the output.
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
    else if (err.endsWith('\n'))
        QCOMPARE(run.err, err);
    else
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
}

void TestCli::writesPictures()
{
    const QString png = dir_.filePath("route.png"), svg = dir_.filePath("route.svg");
    const Run drawn = RunCli({"route", "中山路", "仁愛路", "--picture", png}, dir_.path());
    QCOMPARE(drawn.status, 0);
    // Drawing a picture doesn't alter the printed answer.
    QCOMPARE(drawn.out, QString("從中山路－＞中正路－＞民權路－＞仁愛路\n12\n"));
    QCOMPARE(drawn.err, QString());
    QFile file(png);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PNG file starts with 8 signature bytes, followed by the first chunk: 4 bytes of length,
    // the type IHDR at offset 12, the width at 16 and the height at 20. That makes 24 bytes.
    const QByteArray head = file.read(24);
    QCOMPARE(head.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
    QCOMPARE(head.mid(12, 4), QByteArray("IHDR"));
    // PNG stores its numbers with the high byte first, so the width is converted before it is
    // compared.
    QVERIFY(qFromBigEndian<quint32>(head.constData() + 16) > 100);  // width

    QCOMPARE(
        RunCli({"route", "中山路", "仁愛路", "--criterion=traffic", "--picture=" + svg}, dir_.path()).status,
        0);
    QFile vector(svg);
    QVERIFY(vector.open(QIODevice::ReadOnly));
    const QByteArray text = vector.readAll();
    QVERIFY(text.startsWith("<?xml") && text.contains("<svg") && text.contains("</svg>"));

    // The font list in the SVG ends in the generic serif, so a viewer that lacks the first font
    // still has something to fall back on.
    QVERIFY(text.contains("font-family=\"新細明體, ") && text.contains(", serif\""));

    // A kind of picture it cannot write is a misuse, found before anything is loaded.
    const Run wrong =
        RunCli({"--db", "nowhere.mdb", "route", "中山路", "仁愛路", "--picture", dir_.filePath("route.gif")},
               dir_.path());
    QCOMPARE(wrong.status, 2);
    QCOMPARE(wrong.out, QString());
    QVERIFY(wrong.err.contains(".png"));
    // The extension is fine here; it is the command roads that doesn't take --picture.
    QCOMPARE(RunCli({"roads", "--picture", png}, dir_.path()).status, 2);
}

void TestCli::accessFilesAnswerAsTheSample_data()
{
    QTest::addColumn<QString>("file");
    // The file name also serves as the row's name, so a failure tells which file it was.
    for (const char* file : {"db2-access2000.mdb", "db2-access2003.mdb", "db2-access2007.accdb",
                             "db2-access2010.accdb", "db2-types.mdb"})
        QTest::newRow(file) << QString(ROADFINDER_TEST_DATA "/access/") + file;
}

void TestCli::accessFilesAnswerAsTheSample()
{
    QFETCH(QString, file);
    // The last query has no route, so the comparison covers the error text and status as well as
    // the answers.
    const QList<QStringList> queries = {{"roads"},
                                        {"destinations", "中正路"},
                                        {"route", "中山路", "仁愛路"},
                                        {"route", "中山路", "忠孝路", "--criterion", "traffic"},
                                        {"route", "中正路", "仁愛路", "--criterion", "time"},
                                        {"route", "民權路", "中正路"}};
    for (const QStringList& query : queries) {
        // The sample is asked at run time instead of being compared with fixed texts, so the check
        // holds in whatever locale the test runs.
        const Run sample = RunCli(query, dir_.path());
        const Run access = RunCli(QStringList{"--db", file} + query, dir_.path());
        QCOMPARE(access.status, sample.status);
        QCOMPARE(access.out, sample.out);
        QCOMPARE(access.err, sample.err);
    }
}

void TestCli::convertsAccessToEditableCopy()
{
    const QString access = ROADFINDER_TEST_DATA "/access/db2-fraction-nulls.mdb";
    const QString copy = dir_.filePath("converted.mdb");
    const Run converted = RunCli({"--db", access, "convert", copy}, dir_.path());
    QCOMPARE(converted.status, 0);
    QCOMPARE(converted.err, QString());
    // Every row, nulls and fractions kept, columns typed.
    {
        // The inner block ends the query and then the connection, in that order, before child
        // processes open the copy again below.
        const fixture::Connection converted_file(copy, "converted");
        QSqlQuery query(converted_file.db());
        // SQLite's comparisons give 0 or 1, so sum(... IS NULL) counts the nulls, and the max is 1
        // as soon as one row holds 2.5, since 2.5 * 10 = 25. A copy that rounded fractions to
        // whole numbers would give 0.
        QVERIFY(query.exec(
            "SELECT count(*), sum(vw IS NULL), sum(an_vw IS NULL), max(road_numeral * 10 = 25) FROM \"1\""));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 8);
        QCOMPARE(query.value(1).toInt(), 2);
        QCOMPARE(query.value(2).toInt(), 5);
        QCOMPARE(query.value(3).toInt(), 1);
        // Ordering by cid gives the types in column order, as the expected list has them.
        QVERIFY(query.exec("SELECT type FROM pragma_table_info('1') ORDER BY cid"));
        QStringList types;
        while (query.next())
            types << query.value(0).toString();
        QCOMPARE(types, (QStringList{"INTEGER", "TEXT", "REAL", "REAL", "REAL", "REAL"}));
    }
    // The copy fails to load exactly as the original does.
    QCOMPARE(RunCli({"--db", copy, "roads"}, dir_.path()).err,
             RunCli({"--db", access, "roads"}, dir_.path()).err);

    // The target now exists from the first conversion, and convert refuses to overwrite it.
    const Run again = RunCli({"--db", access, "convert", copy}, dir_.path());
    QCOMPARE(again.status, 1);
    QVERIFY(again.err.contains("已經存在"));
    // With no --db the source is db2.mdb, an SQLite file in spite of its extension. convert turns
    // it down and must not leave an empty target.
    const Run from_sqlite = RunCli({"convert", dir_.filePath("other.mdb")}, dir_.path());
    QCOMPARE(from_sqlite.status, 1);
    QVERIFY(!QFile::exists(dir_.filePath("other.mdb")));
    QCOMPARE(RunCli({"--db", ROADFINDER_TEST_DATA "/access/db2-no-table.mdb", "convert",
                     dir_.filePath("none.mdb")},
                    dir_.path())
                 .status,
             1);
    QVERIFY(!QFile::exists(dir_.filePath("none.mdb")));
    // Names starting with a dot are listed only with QDir::Hidden. After one success and three
    // failures no such working file may remain.
    QCOMPARE(QDir(dir_.path()).entryList({".roadfinder-convert-*"}, QDir::Hidden | QDir::Files),
             QStringList());
}

void TestCli::convertFollowsUmaskAndNamesMissingSource()
{
    const QString access = ROADFINDER_TEST_DATA "/access/db2-access2000.mdb";
    for (const QString& mask : {QString("022"), QString("077")}) {
        const QString copy = dir_.filePath("umask" + mask + ".db");
        QProcess shell;
        // In sh -c the first word after the script becomes $0, here the program, and the rest
        // become "$@". exec replaces the shell, so the umask carries over and the exit code is the
        // program's own.
        shell.start("/bin/sh", {"-c", "umask " + mask + " && exec \"$0\" \"$@\"", ROADFINDER_CLI, "--db",
                                access, "convert", copy});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 0);
        // A new file normally asks for mode 666, from which the umask takes bits away: 022 leaves
        // 644, and 077 leaves 600.
        const QFile::Permissions expected =
            mask == "022" ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                          : QFile::ReadOwner | QFile::WriteOwner;
        // Qt also reports what the current user may do, as ReadUser and WriteUser. Those bits are
        // masked out so that only owner, group and others are compared.
        QCOMPARE(QFile(copy).permissions() & ~(QFile::ReadUser | QFile::WriteUser), expected);
    }
    const Run missing = RunCli({"--db", "gone.mdb", "convert", "out.db"}, dir_.path());
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.err, QString("roadfinder-cli: 找不到資料庫檔案「gone.mdb」。\n"));
    QVERIFY(!QFile::exists(dir_.filePath("out.db")));
}

// A dangling link is a name taken: nothing is written through it. A copy that fails half way
// (the file size limit, as on a full disk) leaves neither the copy nor SQLite's journal.
void TestCli::convertLeavesNothingBehind()
{
    const QString access = ROADFINDER_TEST_DATA "/access/db2-access2000.mdb";
    QTemporaryDir folder;
    const QString aimed = folder.filePath("aimed.db");
    // The link's target doesn't exist. A check that follows links would find the name free, and
    // writing to it would create aimed.db.
    QVERIFY(QFile::link(aimed, folder.filePath("link.db")));
    const Run onto_link = RunCli({"--db", access, "convert", "link.db"}, folder.path());
    QCOMPARE(onto_link.status, 1);
    QVERIFY2(onto_link.err.contains("已經存在"), qPrintable(onto_link.err));
    QVERIFY(!QFile::exists(aimed));

    QProcess shell;
    shell.setWorkingDirectory(folder.path());
    // Going over the file size limit normally kills a process with SIGXFSZ. An ignored signal
    // stays ignored across exec, so the write fails with an error instead, and the program gets
    // the chance to clean up and exit with 1.
    shell.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"", ROADFINDER_CLI, "--db",
                            access, "convert", "full.db"});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 1);
    QVERIFY(!QString::fromUtf8(shell.readAllStandardError()).isEmpty());
    // QDir::System is needed for dangling links to be listed, and QDir::Hidden shows leftover dot
    // files. The link made above must be the one entry left.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"link.db"});
}

void TestCli::jsonNumbersIgnoreLocale()
{
    // Qt reads the locale's name from the environment: a comma locale needs no installed locale.
    const QStringList time = {"route", "中山路", "仁愛路", "--criterion", "time"};
    QCOMPARE(RunCli(time, dir_.path(), {}, "de_DE.UTF-8").out,
             QString("從中山路－＞中正路－＞民權路－＞仁愛路\n0,3\n"));
    // The same question under the same comma locale: JSON requires a point, so 0.3 must not turn
    // into 0,3.
    const Run json = RunCli(time + QStringList{"--json"}, dir_.path(), {}, "de_DE.UTF-8");
    QCOMPARE(json.status, 0);
    // The legs add up to the totals, 4 + 7 + 1 = 12 and three times 0.1. A plain sum of doubles
    // would print as 0.30000000000000004, so the expected text also asks for a rounded 0.3.
    // "total" repeats the time because that is the criterion.
    QCOMPARE(json.out, QString("{\"start\":\"中山路\",\"destination\":\"仁愛路\",\"criterion\":\"time\","
                               "\"path\":[\"中山路\",\"中正路\",\"民權路\",\"仁愛路\"],"
                               "\"total\":0.3,\"length\":12,\"time\":0.3,\"legs\":["
                               "{\"from\":\"中山路\",\"to\":\"中正路\",\"length\":4,\"time\":0.1},"
                               "{\"from\":\"中正路\",\"to\":\"民權路\",\"length\":7,\"time\":0.1},"
                               "{\"from\":\"民權路\",\"to\":\"仁愛路\",\"length\":1,\"time\":0.1}]}\n"));
    QCOMPARE(RunCli({"roads", "--json"}, dir_.path()).out,
             QString("[\"中山路\",\"中正路\",\"民生路\",\"民權路\",\"忠孝路\",\"仁愛路\"]\n"));
    // A message keeps its contract under --json: stderr, exit 1, nothing on stdout.
    const Run message = RunCli({"route", "民生路", "中正路", "--json"}, dir_.path());
    QCOMPARE(message.status, 1);
    QCOMPARE(message.out, QString());
    QCOMPARE(message.err, QString("找不到通往目的地的路徑哦！！\n"));
}

// paths writes one line per path: the roads, the length and the time, parted by tabs. The lengths
// are the sums 4+3+5+6 = 18, 4+7+2+6 = 19 and 4+7+1 = 12. The points occur in the times alone, so
// replacing them with the locale's separator touches nothing else.
void TestCli::pathsAndMatrixOfTheSample()
{
    // Times are written with the locale's decimal separator, as route writes its total.
    QCOMPARE(RunCli({"paths", "中山路"}, dir_.path()).out,
             QString("從中山路－＞中正路－＞民生路－＞忠孝路－＞仁愛路\t18\t0.4\n"
                     "從中山路－＞中正路－＞民權路－＞忠孝路－＞仁愛路\t19\t0.4\n"
                     "從中山路－＞中正路－＞民權路－＞仁愛路\t12\t0.3\n")
                 .replace(QLatin1Char('.'), QLocale::system().decimalPoint()));
    // JSON keeps the point in any locale, so nothing is replaced here.
    QCOMPARE(RunCli({"paths", "民權路", "--json"}, dir_.path()).out,
             QString("[{\"path\":[\"民權路\",\"忠孝路\",\"仁愛路\"],\"length\":8,\"time\":0.2},"
                     "{\"path\":[\"民權路\",\"仁愛路\"],\"length\":1,\"time\":0.1}]\n"));
    // Rows are starts and columns are destinations. An empty cell means there is no answer for
    // that pair, and the single 0 is 仁愛路 to itself. The cells are lengths of the paths chosen by
    // traffic: 中山路 to 仁愛路 is 18, as in the route by traffic, not the shortest 12.
    QCOMPARE(RunCli({"matrix", "--criterion", "traffic"}, dir_.path()).out,
             QString(",中山路,中正路,民生路,民權路,忠孝路,仁愛路\n"
                     "中山路,,4,7,11,12,18\n"
                     "中正路,,,3,7,8,14\n"
                     "民生路,,,,,5,11\n"
                     "民權路,,,,,2,1\n"
                     "忠孝路,,,,,,6\n"
                     "仁愛路,,,,,,0\n"));
    const Run json = RunCli({"matrix", "--json"}, dir_.path());
    QCOMPARE(json.status, 0);
    QVERIFY(json.out.startsWith("{\"criterion\":\"length\",\"totals\":{\"中山路\":{\"中正路\":4,"));
    QCOMPARE(RunCli({"paths", "信義路"}, dir_.path()).status, 2);
}

void TestCli::batchAnswersLineByLine()
{
    // Start, destination and an optional criterion, given by name or number, are parted by tabs.
    // The six lines mix good ones, a Windows line ending, a missing field, a pair without a route,
    // an unknown start and an empty destination.
    const QByteArray input =
        "中山路\t仁愛路\n"
        "中山路\t仁愛路\ttraffic\r\n"
        "only one field\n"
        "民生路\t中正路\n"
        "信義路\t仁愛路\n"
        "中山路\t\t3\n";
    const Run run = RunCli({"batch"}, dir_.path(), input);
    QCOMPARE(run.status, 1);
    const QStringList lines = run.out.split('\n');
    // Six answers that each end in a newline split into seven parts, the last one empty.
    QCOMPARE(lines.size(), 7);
    QVERIFY(
        lines[0].startsWith("{\"start\":\"中山路\",\"destination\":\"仁愛路\",\"criterion\":\"length\","));
    // The carriage return must be stripped, or the criterion would read "traffic\r" and not be
    // recognised.
    QVERIFY(lines[1].contains("\"criterion\":\"traffic\"") && lines[1].contains("\"total\":18,"));
    QVERIFY(lines[2].startsWith("{\"line\":3,\"error\":\""));
    // A pair without a route is a valid question with a "message" for an answer. An "error" with
    // its line number, counted from 1, is kept for lines that can't be read.
    QCOMPARE(lines[3], QString("{\"start\":\"民生路\",\"destination\":\"中正路\",\"criterion\":\"length\","
                               "\"message\":\"找不到通往目的地的路徑哦！！\"}"));
    QCOMPARE(lines[4], QString("{\"line\":5,\"error\":\"「信義路」不在起點道路清單中。\"}"));
    QVERIFY(lines[5].contains("\"message\":\"您未選擇起始道路或目的地哦！！\""));
    QCOMPARE(run.err, QString("roadfinder-cli: 6 行中有 2 行無法讀取。\n"));

    // The last line has no newline but is still answered, and its answer ends in one. Its missing
    // route leaves the status at 0.
    const Run clean = RunCli({"batch"}, dir_.path(), "中山路\t仁愛路\n民生路\t中正路");
    QCOMPARE(clean.status, 0);
    QCOMPARE(clean.out.count('\n'), 2);
    QCOMPARE(clean.err, QString());
    // Loading errors come before any input is read.
    const Run broken = RunCli({"--db", "short.mdb", "batch"}, dir_.path(), "中山路\t仁愛路\n");
    QCOMPARE(broken.status, 1);
    QCOMPARE(broken.out, QString());
}

void TestCli::outputThatCannotBeWrittenFails_data()
{
    // This holds shell syntax that goes into the script as it is, since a redirection passed as an
    // argument would be plain text.
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    // Writing to /dev/full fails as if the disk had no space left.
    QTest::newRow("full disk") << ">/dev/full"
                               << "roads"
                               << "磁碟空間已滿";
    // The program starts without descriptor 1, so the next file it opens may be given that number.
    // If that is the database, output meant for the screen would land in it, which is why the slot
    // ends by reading the database again.
    QTest::newRow("closed stdout") << ">&-"
                                   << "roads"
                                   << "標準輸出已關閉";
    QTest::newRow("batch, full disk") << ">/dev/full"
                                      << "batch"
                                      << "磁碟空間已滿";
    // Help has to report a failed write too, although it needs no database.
    QTest::newRow("help, closed stdout") << ">&-"
                                         << "--help"
                                         << "標準輸出已關閉";
}

void TestCli::outputThatCannotBeWrittenFails()
{
    QFETCH(QString, redirect);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    QProcess shell;
    shell.setWorkingDirectory(dir_.path());
    // The shell's printf turns the escaped \t and \n into a tab and a newline, which gives batch
    // one question to answer. A pipeline's status is that of its last command, so the exit code is
    // the program's.
    shell.start("/bin/sh",
                {"-c", "printf '中山路\\t仁愛路\\n' | \"$0\" \"$1\" " + redirect, ROADFINDER_CLI, command});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
             "roadfinder-cli: 無法寫出結果到標準輸出：" + reason + "。\n");
    // The database open while stdout was closed must not have received the output.
    QCOMPARE(RunCli({"roads"}, dir_.path()).status, 0);
}

// Pictures are drawn in the child processes, so this program needs no display and runs with a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
