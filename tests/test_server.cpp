// The road table on a real PostgreSQL server (started by the test set-up, see pg_server.sh):
// opening, row order, messages, and moving a file's table there, through roadfinder-cli.

#include "child_process.h"
#include "road_database.h"
#include "server_connection.h"
#include "sqlite_fixture.h"

#include "pg_fixture.h"

#include <QtSql>
#include <QtTest>

using namespace pg_fixture;

namespace {

struct Run {
    int status;
    QString out;
    QString err;
};

// Runs the command-line program as a separate process, so the tests see what a user would: exit
// status, output and messages. The environment can be replaced for one run, which the password
// test needs. Both streams are read only after the process has finished.
Run RunCli(const QStringList& args,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(ROADFINDER_CLI, args);
    FinishOrFail(process, 60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A new SQLite file at `path` made by `statements`.
void MakeSqliteFile(const QString& path, const QStringList& statements)
{
    const fixture::Connection made(path, "made");
    for (const QString& statement : statements)
        made.Run(statement);
}

// The sample's road names in row order. They serve both as arguments and as the expected output of
// the roads command, so the order matters.
const QStringList kRoads = {"中山路", "中正路", "民生路", "民權路", "忠孝路", "仁愛路"};

}  // namespace

// Qt Test calls initTestCase first and skips the other tests if it fails, so without a server
// there is one clear failure. The SQLite files made by the tests lie in dir_, which is deleted
// with the object.
class TestServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void convertedSampleAnswersEveryRouteAsTheFile();
    void rowsAreReadInPrimaryKeyOrder();
    void convertKeepsOrderNullsAndKinds();
    void convertKeepsEveryRowOfALargeTable();
    void convertRefusesAnExistingTable();
    void convertWithoutRightsPrintsTheSqlForAnAdministrator();
    void changesAreNotified();
    void failuresNameServerAndCause_data();
    void failuresNameServerAndCause();
    void passwordsComeFromLibpqAndNeverAppear();

private:
    QTemporaryDir dir_;
};

void TestServer::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY2(ServerIsUp(), "no test server: ctest starts it (pg_server_start) before this test");
}

// The file's own answers are the expected values. For each of six starts there are the road list,
// the destinations and 6 x 3 routes, 20 commands in all, so 120 commands run against both sources.
// Pairs with the same start and destination are included, and messages and exit status must agree
// as well as output.
void TestServer::convertedSampleAnswersEveryRouteAsTheFile()
{
    const QString uri = NewDatabase("sample");
    const Run converted = RunCli({"--db", ROADFINDER_SAMPLE_DB, "convert", uri});
    // Checked before the status, so that a failed conversion prints its message and not just a
    // number.
    QCOMPARE(converted.err, QString());
    QCOMPARE(converted.status, 0);
    for (const QString& start : kRoads) {
        QList<QStringList> commands = {{"roads"}, {"destinations", start}};
        for (const QString& destination : kRoads)
            for (const char* criterion : {"length", "traffic", "time"})
                commands.append({"route", start, destination, "--criterion", criterion});
        for (const QStringList& command : commands) {
            const Run file = RunCli(QStringList{"--db", ROADFINDER_SAMPLE_DB} + command);
            const Run server = RunCli(QStringList{"--db", uri} + command);
            const QByteArray what = command.join(' ').toUtf8();
            QVERIFY2(server.status == file.status, what);
            QVERIFY2(server.out == file.out, what + ": " + server.out.toUtf8());
            QVERIFY2(server.err == file.err, what + ": " + server.err.toUtf8());
        }
    }
}

// Stored out of order on purpose: only the key may decide a row's position.
void TestServer::rowsAreReadInPrimaryKeyOrder()
{
    const QString uri = NewDatabase("keyorder");
    // The key is (k1, k2), but k2 is the first column and k1 the last, so neither the column order
    // nor k2 alone gives the right rows. Sorted by the key, a1 to a4 come before b1 and b2, which
    // is the order of kRoads. Links refer to rows by position, so the route checked below would
    // change if the order did.
    Exec("keyorder", {"CREATE TABLE \"1\" (k2 int, roadname text, road_numeral int, an_road_numeral int, "
                      "vw real, an_vw real, number int, k1 text, PRIMARY KEY (k1, k2))",
                      "INSERT INTO \"1\" VALUES (2, '仁愛路', 0, 0, NULL, NULL, 6, 'b'),"
                      "(1, '忠孝路', 6, 0, 60, NULL, 5, 'b'), (4, '民權路', 2, 1, 20, 10, 4, 'a'),"
                      "(1, '中山路', 4, 0, 40, NULL, 1, 'a'), (3, '民生路', 5, 0, 50, NULL, 3, 'a'),"
                      "(2, '中正路', 3, 7, 30, 70, 2, 'a')"});
    const Run roads = RunCli({"--db", uri, "roads"});
    QCOMPARE(roads.out, kRoads.join('\n') + '\n');
    const Run route = RunCli({"--db", uri, "route", "中山路", "仁愛路"});
    QCOMPARE(route.out, QString("從中山路－＞中正路－＞民權路－＞仁愛路\n12\n"));
}

void TestServer::convertKeepsOrderNullsAndKinds()
{
    const QString file = dir_.filePath("mixed.db");
    // The first column's name contains double quotes, so it has to be quoted correctly in both
    // databases. The column named mixed holds a real, an integer and a text, and road_order is
    // already taken by the file.
    MakeSqliteFile(
        file, {"CREATE TABLE \"1\" (\"Road \"\"Name\"\"\" TEXT, whole INTEGER, mixed, road_order)",
               "INSERT INTO \"1\" VALUES ('丙', 3, 2.5, 'x'), (NULL, NULL, 7, NULL), ('甲', -1, 'abc', 1)"});
    const QString uri = NewDatabase("mixed");
    const Run converted = RunCli({"--db", file, "convert", uri});
    QCOMPARE(converted.err, QString());
    // "road_order" is the file's own column: the key column takes the next free name.
    QCOMPARE(TableLines("mixed", "road_order_2"),
             QStringList({"丙|3|2.5|x|1", "∅|∅|7|∅|2", "甲|-1|abc|1|3"}));

    // The get throws if opening gave the other alternative, which ends the test here rather than
    // going on without a database.
    RoadDatabase database = std::get<RoadDatabase>(OpenRoadDatabaseOrFail(uri, "kinds"));
    const auto read = ReadRoadRowsOrFail(database, 10);
    // Closed before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave the connection open. The rows have already been read.
    CloseRoadDatabase(database);
    const RoadTable& table = std::get<RoadTable>(read);
    QCOMPARE(table.columns.front(), std::string("Road \"Name\""));
    QCOMPARE(table.rows.size(), size_t(3));
    QCOMPARE(table.rows[0][1].kind, CellValue::Kind::Integer);  // integers stay integers
    QCOMPARE(table.rows[2][1].integer, std::int64_t(-1));
    QCOMPARE(table.rows[1][2].kind, CellValue::Kind::Text);  // a column with text becomes text
    QCOMPARE(table.rows[1][0].kind, CellValue::Kind::Null);
}

// More rows than one insert statement carries, with a last statement of its own size.
void TestServer::convertKeepsEveryRowOfALargeTable()
{
    const QString file = dir_.filePath("large.db");
    // The number falls as the row's position rises: the first row is 1234 and 路1, the last is 1
    // and 路1234. Rows sorted by number would come out reversed and fail the comparison.
    MakeSqliteFile(file, {"CREATE TABLE \"1\" (number INTEGER, roadname TEXT)",
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                          "INSERT INTO \"1\" SELECT 1235 - i, '路' || i FROM n"});
    QCOMPARE(RunCli({"--db", file, "convert", NewDatabase("large")}).status, 0);
    const QStringList lines = TableLines("large", "road_order");
    // The count comes first, since the loop below indexes lines up to 1233.
    QCOMPARE(lines.size(), 1234);
    for (int i = 1; i <= 1234; ++i)
        QCOMPARE(lines[i - 1], QString("%1|路%2|%2").arg(1235 - i).arg(i));
}

void TestServer::convertRefusesAnExistingTable()
{
    const QString uri = NewDatabase("existing");
    // The table already there has other columns and one row. After the refusal that row must read
    // as before, which shows that the convert neither replaced the table nor added to it.
    Exec("existing",
         {"CREATE TABLE \"1\" (id int PRIMARY KEY, note text)", "INSERT INTO \"1\" VALUES (1, 'kept')"});
    const Run converted = RunCli({"--db", ROADFINDER_SAMPLE_DB, "convert", uri});
    QCOMPARE(converted.status, 1);
    QVERIFY2(converted.err.contains("已經有資料表「1」，不會覆寫"), qPrintable(converted.err));
    QCOMPARE(TableLines("existing", "id"), QStringList{"1|kept"});
}

// An account that may create tables but not replace the notification function another role owns.
void TestServer::convertWithoutRightsPrintsTheSqlForAnAdministrator()
{
    NewDatabase("clerkdb");
    // Roles belong to the whole server, not to one database, so one left by an earlier run has to
    // be dropped before it is created again. The function is made by the connection's own role,
    // not by clerk; PostgreSQL lets only the owner replace a function.
    Exec("clerkdb",
         {"DROP ROLE IF EXISTS clerk", "CREATE ROLE clerk LOGIN", "GRANT CREATE ON SCHEMA public TO clerk",
          "CREATE FUNCTION roadfinder_notify_road_table() RETURNS trigger LANGUAGE plpgsql AS "
          "$$ BEGIN RETURN NULL; END $$"});
    const Run converted = RunCli({"--db", ROADFINDER_SAMPLE_DB, "convert", Uri("clerkdb", "&user=clerk")});
    // The convert still counts as a success: the six rows are moved and clerk can find a route in
    // them. Only the notification trigger is left over, printed as SQL for someone with the rights
    // to run it.
    QCOMPARE(converted.status, 0);
    QVERIFY2(converted.err.contains("請資料庫管理者執行下列 SQL"), qPrintable(converted.err));
    QVERIFY(converted.err.contains("CREATE TRIGGER roadfinder_notify"));
    QCOMPARE(TableLines("clerkdb", "road_order").size(), 6);
    const Run route = RunCli({"--db", Uri("clerkdb", "&user=clerk"), "route", "中山路", "仁愛路"});
    QCOMPARE(route.out, QString("從中山路－＞中正路－＞民權路－＞仁愛路\n12\n"));
}

// What live updates rest on: a committed change on one connection reaches a listening one.
void TestServer::changesAreNotified()
{
    const QString uri = NewDatabase("notified");
    QCOMPARE(RunCli({"--db", ROADFINDER_SAMPLE_DB, "convert", uri}).status, 0);
    QVERIFY(!ConnectToServerOrFail(uri, "listener").has_value());
    {
        // The inner block ends the life of the connection handle and the spy before
        // removeDatabase, which expects that nothing still uses the connection.
        QSqlDatabase listener = QSqlDatabase::database("listener");
        QVERIFY(listener.driver()->hasFeature(QSqlDriver::EventNotifications));
        QSignalSpy spy(listener.driver(), &QSqlDriver::notification);
        // PostgreSQL delivers a notification only to sessions already listening when the change
        // commits, so the subscription has to come before the update.
        QVERIFY(listener.driver()->subscribeToNotification(kRoadTableChannel));
        Exec("notified", {"UPDATE \"1\" SET vw = 41 WHERE road_order = 1"});
        // The update runs on another connection, and the listener hears of it only while its event
        // loop runs. The wait provides that loop and gives up after five seconds.
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.first().at(0).toString(), QString(kRoadTableChannel));
        // The third argument of the signal is the payload, here the kind of change.
        QCOMPARE(spy.first().at(2).toString(), QString("UPDATE"));
    }
    QSqlDatabase::removeDatabase("listener");
}

void TestServer::failuresNameServerAndCause_data()
{
    QTest::addColumn<QString>("setup");  // SQL run on the database "failures" first
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QStringList>("said");  // parts of the message
    // Made once and shared by the rows below, so their setups build on each other: one drops the
    // table, and the next creates it without a key. That CREATE would fail if the table were still
    // there, so keep the two in this order.
    NewDatabase("failures");
    const QString where = QString("「%1」（連接埠 5432）").arg(ServerDirectory());
    // The host is a socket directory that does not exist, so this fails without reaching the test
    // server, and the message must name that directory instead of the server's own.
    QTest::newRow("no server") << ""
                               << "postgresql:///failures?host=/nonexistent-socket-dir"
                               << QStringList{"無法連上", "「/nonexistent-socket-dir」（連接埠 5432）",
                                              "資料庫「failures」", "伺服器沒有回應"};
    QTest::newRow("no database") << "" << Uri("nosuchdb")
                                 << QStringList{where, "資料庫「nosuchdb」", "伺服器上沒有這個資料庫"};
    QTest::newRow("unknown role") << "" << Uri("failures", "&user=nobody")
                                  << QStringList{"無法登入", where, "~/.pgpass"};
    QTest::newRow("no table") << "DROP TABLE IF EXISTS \"1\"" << Uri("failures")
                              << QStringList{where, "資料庫「failures」中沒有資料表「1」", "convert"};
    QTest::newRow("no primary key") << "CREATE TABLE \"1\" (number int, roadname text)" << Uri("failures")
                                    << QStringList{"沒有主鍵", "ADD PRIMARY KEY"};
    // libpq itself judges the URI's options: a TLS setting it refuses reaches it as written.
    QTest::newRow("tls option") << "" << Uri("failures", "&sslmode=bogus")
                                << QStringList{"無法連線到", where, "sslmode",
                                               "bogus"};  // libpq words it in the user's language
    // The bracket that opens the IPv6 address is not closed, so the URI cannot be read and the
    // message names no server or database.
    QTest::newRow("bad uri") << ""
                             << "postgresql://[::1/x" << QStringList{"位址的格式不正確"};
}

void TestServer::failuresNameServerAndCause()
{
    QFETCH(QString, setup);
    QFETCH(QString, uri);
    QFETCH(QStringList, said);
    if (!setup.isEmpty())
        Exec("failures", {setup});
    const Run run = RunCli({"--db", uri, "roads"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    // The parts are looked for one by one, which leaves the wording between them free to change.
    for (const QString& part : said)
        QVERIFY2(run.err.contains(part), qPrintable(run.err));
    // A message must end with a full stop, unless it carries a position (位置：), in which case its
    // ending is not checked.
    QVERIFY2(run.err.trimmed().endsWith(QString("。")) || run.err.contains("位置："), qPrintable(run.err));
}

// The server asks "keyholder" for a password (pg_server.sh); libpq takes it from PGPASSWORD.
void TestServer::passwordsComeFromLibpqAndNeverAppear()
{
    // An unusual string, so that finding it in a message can only mean the password was printed.
    const QString secret = "Zq7-secret-Zq7";
    QCOMPARE(RunCli({"--db", ROADFINDER_SAMPLE_DB, "convert", NewDatabase("guarded")}).status, 0);
    // keyholder may only read the table, which is enough for the roads command.
    Exec("guarded", {"DROP ROLE IF EXISTS keyholder", "CREATE ROLE keyholder LOGIN PASSWORD '" + secret + "'",
                     "GRANT SELECT ON \"1\" TO keyholder"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points libpq at a password file that does not exist, so an entry in the developer's own file
    // cannot answer for PGPASSWORD.
    environment.insert("PGPASSFILE", "/nonexistent");
    environment.insert("PGPASSWORD", secret);
    QCOMPARE(RunCli({"--db", Uri("guarded", "&user=keyholder"), "roads"}, environment).out,
             kRoads.join('\n') + '\n');

    // The wrong password still begins with the right one, so the searches for the secret below
    // also notice this value if a message repeats it.
    environment.insert("PGPASSWORD", secret + "-wrong");
    const Run refused = RunCli({"--db", Uri("guarded", "&user=keyholder"), "roads"}, environment);
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("無法登入") && refused.err.contains("資料庫「guarded」"),
             qPrintable(refused.err));

    // The password is in the environment for the first URI, in the user part of the second and in
    // a query option of the third. Each is tried both as the source to read and as the target of a
    // convert, since either run could print it.
    const QStringList uris = {Uri("guarded", "&user=keyholder"),
                              "postgresql://bob:" + secret + "@localhost/x",
                              Uri("failures", "&password=" + secret)};
    for (const QString& uri : uris) {
        const Run run = RunCli({"--db", uri, "roads"}, environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(!run.err.contains(secret), qPrintable(run.err));
        const Run converted = RunCli({"--db", ROADFINDER_SAMPLE_DB, "convert", uri}, environment);
        QCOMPARE(converted.status, 1);
        QVERIFY2(!converted.err.contains(secret), qPrintable(converted.err));
    }
    // A password spelled so that no pattern sees it is still libpq's password: refused, unsaid.
    for (const QString& uri : {Uri("guarded", "&user=keyholder&%70assword=" + secret),
                               Uri("guarded", "&user=keyholder&ssl%70assword=" + secret)}) {
        // In a URI %70 stands for the letter p, so libpq would read these options as password and
        // sslpassword, while a search for the plain word finds nothing.
        const Run run = RunCli({"--db", uri, "roads"}, environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("不可含有密碼") && !run.err.contains(secret), qPrintable(run.err));
    }
}

QTEST_GUILESS_MAIN(TestServer)
#include "test_server.moc"
