// roadfinder-cli's answers to scripts, run as a real program: routes that are not one walk,
// each leg of a route, and batch input as it really arrives (blank lines, bytes that are not
// UTF-8, a directory, a closed standard input).

#include "child_process.h"
#include "sqlite_fixture.h"

#include <QtTest>

namespace {

struct Run {
    int status;
    QByteArray out;
    QString err;
};

// Runs the program through sh, so that a case can redirect its standard input: `$0` is the program.
Run RunCliShell(const QString& script, const QString& directory, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start("sh", {"-c", script, ROADFINDER_CLI});
    process.write(input);
    process.closeWriteChannel();
    FinishOrFail(process, 30000);
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

Run RunCli(const QStringList& args, const QString& directory, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(ROADFINDER_CLI, args);
    process.write(input);
    process.closeWriteChannel();
    FinishOrFail(process, 30000);
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

struct Road {
    const char* name;
    int left;
    int right;
};

// A table "1" of six roads, every speed 10.
void MakeTable(const QString& path, const std::vector<Road>& roads)
{
    QString sql =
        "CREATE TABLE \"1\" (number INTEGER, roadname TEXT, road_numeral REAL,"
        " an_road_numeral REAL, vw REAL, an_vw REAL);";
    for (size_t i = 0; i < roads.size(); ++i)
        sql += QString("INSERT INTO \"1\" VALUES (%1, '%2', %3, %4, 10, 10);")
                   .arg(i + 1)
                   .arg(QString::fromUtf8(roads[i].name))
                   .arg(roads[i].left)
                   .arg(roads[i].right);
    fixture::Query(path, sql);
}

bool IsUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

}  // namespace

class TestCliAnswers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void routeThatIsNotOneWalkHasNoFigures();
    void legsFollowTheRoadsWalked();
    void batchSkipsBlankLinesAndRefusesBrokenText();
    void batchInputThatCannotBeRead_data();
    void batchInputThatCannotBeRead();
    void helpAndBatchAgreeOnJson();
    void picturesReplaceFilesWhole();

private:
    QTemporaryDir dir_;
};

void TestCliAnswers::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(QFile::copy(ROADFINDER_SAMPLE_DB, dir_.filePath("db2.mdb")));
    QFile(dir_.filePath("db2.mdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The traffic-flow route from 甲 to 丁 misses, retries, and lists 甲 乙 丙 丁: 丙 has no link to 丁.
    MakeTable(dir_.filePath("retry.db"),
              {{"甲", 2, 0}, {"乙", 2, 0}, {"丙", 2, 0}, {"乙", 2, 2}, {"甲", 3, 0}, {"丁", 0, 0}});
    // From 甲 the traffic-flow route takes the right link to the second 乙 of three: its legs follow
    // that road, not the first 乙 the names would suggest.
    MakeTable(dir_.filePath("shared.db"),
              {{"甲", 3, 0}, {"乙", 3, 1}, {"乙", 3, 0}, {"乙", 2, 3}, {"丙", 0, 0}, {"乙", 0, 0}});
}

void TestCliAnswers::routeThatIsNotOneWalkHasNoFigures()
{
    const QStringList route = {"--db", "retry.db", "route", "甲", "丁", "--criterion", "traffic"};
    const Run text = RunCli(route, dir_.path());
    QCOMPARE(text.status, 0);
    QCOMPARE(QString::fromUtf8(text.out), QString("從甲－＞乙－＞丙－＞丁\n9\n"));
    const QString expected =
        "{\"start\":\"甲\",\"destination\":\"丁\",\"criterion\":\"traffic\","
        "\"path\":[\"甲\",\"乙\",\"丙\",\"丁\"],\"total\":9,"
        "\"length\":null,\"time\":null,\"legs\":null}\n";
    QCOMPARE(QString::fromUtf8(RunCli(route + QStringList{"--json"}, dir_.path()).out), expected);
    const Run batch = RunCli({"--db", "retry.db", "batch"}, dir_.path(), "甲\t丁\ttraffic\n");
    QCOMPARE(QString::fromUtf8(batch.out), expected);

    // The drawing says so instead of 距離 0 時間 0.
    const Run drawn = RunCli(route + QStringList{"--picture", "retry.svg"}, dir_.path());
    QCOMPARE(drawn.status, 0);
    QFile svg(dir_.filePath("retry.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString picture = QString::fromUtf8(svg.readAll());
    QVERIFY(picture.contains("此路線不是路網中一條相連的路徑"));
    QVERIFY(!picture.contains("距離 0"));
}

void TestCliAnswers::legsFollowTheRoadsWalked()
{
    const Run run =
        RunCli({"--db", "shared.db", "route", "甲", "丙", "--criterion", "traffic", "--json"}, dir_.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out),
             QString("{\"start\":\"甲\",\"destination\":\"丙\",\"criterion\":\"traffic\","
                     "\"path\":[\"甲\",\"乙\",\"乙\",\"丙\"],\"total\":6,\"length\":6,\"time\":0.6,\"legs\":["
                     "{\"from\":\"甲\",\"to\":\"乙\",\"length\":3,\"time\":0.3},"
                     "{\"from\":\"乙\",\"to\":\"乙\",\"length\":1,\"time\":0.1},"
                     "{\"from\":\"乙\",\"to\":\"丙\",\"length\":2,\"time\":0.2}]}\n"));
}

void TestCliAnswers::batchSkipsBlankLinesAndRefusesBrokenText()
{
    const QByteArray input =
        "中山路\t仁愛路\n"
        "\n"
        " \t \r\n"
        "中山路\t仁\xE6\x84\n"  // a character cut short
        "\xFF\xFE\t仁愛路\n"
        "中山路\t仁愛路\n\n";
    const Run run = RunCli({"batch"}, dir_.path(), input);
    QVERIFY(IsUtf8(run.out));
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.size(), 5);  // four answers, each ending its line
    QVERIFY(lines[0].startsWith("{\"start\":\"中山路\""));
    QCOMPARE(lines[1], QByteArray("{\"line\":4,\"error\":\"這一行不是 UTF-8 文字。\"}"));
    QCOMPARE(lines[2], QByteArray("{\"line\":5,\"error\":\"這一行不是 UTF-8 文字。\"}"));
    QCOMPARE(lines[3], lines[0]);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QString("roadfinder-cli: 7 行中有 2 行無法讀取。\n"));

    const Run blank_end = RunCli({"batch"}, dir_.path(), "中山路\t仁愛路\n\n  \n");
    QCOMPARE(blank_end.status, 0);
    QCOMPARE(blank_end.out.count('\n'), 1);

    // A typed destination is echoed, and stays UTF-8.
    const Run typed = RunCli({"route", "中山路", "仁\xE6\x84", "--json"}, dir_.path());
    QCOMPARE(typed.status, 1);
    const Run typed_batch = RunCli({"batch"}, dir_.path(), "中山路\t\xC0\xAF\n");
    QVERIFY(IsUtf8(typed_batch.out));
}

void TestCliAnswers::batchInputThatCannotBeRead_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("err");
    QTest::newRow("a directory") << "exec \"$0\" batch < ."
                                 << "無法讀取標準輸入";
    QTest::newRow("closed") << "exec \"$0\" batch <&-"
                            << "標準輸入已關閉";
}

void TestCliAnswers::batchInputThatCannotBeRead()
{
    QFETCH(QString, script);
    QFETCH(QString, err);
    const Run run = RunCliShell(script, dir_.path());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("roadfinder-cli: ") && run.err.contains(err), qPrintable(run.err));
}

void TestCliAnswers::helpAndBatchAgreeOnJson()
{
    const Run help = RunCli({"--help"}, dir_.path());
    QVERIFY(help.out.contains("\n  batch\n"));
    const Run json = RunCli({"batch", "--json"}, dir_.path());
    QCOMPARE(json.status, 2);
    QVERIFY(json.err.contains("不接受選項「--json」"));
}

// --picture writes beside the file and renames: a write that fails (here a file-size limit stands in
// for a full disk) leaves the old picture whole and says why, in Chinese only.
void TestCliAnswers::picturesReplaceFilesWhole()
{
    const QDir dir(dir_.path() + "/pictures");
    QVERIFY(dir.mkpath("."));
    const QByteArray old_picture = "an older picture";
    QFile old(dir.filePath("route.png"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(old_picture) == old_picture.size());
    old.close();
    const QString route = "\"$0\" --db ../db2.mdb route 中山路 仁愛路 --picture ";

    // sh counts ulimit -f in 512-byte blocks; an ignored SIGXFSZ stays ignored across exec.
    const Run limited =
        RunCliShell("cd pictures && ulimit -f 2 && trap '' XFSZ && exec " + route + "route.png", dir_.path());
    QCOMPARE(limited.status, 1);
    QCOMPARE(
        limited.err,
        QString("roadfinder-cli: 無法寫入圖檔「route.png」：檔案超過允許的大小；原有的檔案保持不變。\n"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), old_picture);
    old.close();
    QCOMPARE(dir.entryList(QDir::Files), QStringList{"route.png"});  // no half-written file left

    QVERIFY(QFile::link("route.png", dir.filePath("link.png")));
    const Run linked = RunCliShell("cd pictures && exec " + route + "link.png", dir_.path());
    QCOMPARE(linked.status, 1);
    QVERIFY2(linked.err.contains("「link.png」是符號連結"), qPrintable(linked.err));
    QVERIFY(QFileInfo(dir.filePath("link.png")).isSymLink());

    const Run nowhere = RunCliShell("cd pictures && exec " + route + "missing/route.png", dir_.path());
    QCOMPARE(nowhere.status, 1);
    QCOMPARE(nowhere.err, QString("roadfinder-cli: 無法寫入圖檔「missing/route.png」：資料夾不存在。\n"));

    const Run replaced = RunCliShell("cd pictures && exec " + route + "route.png", dir_.path());
    QCOMPARE(replaced.status, 0);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith("\x89PNG\r\n\x1a\n"));
}

QTEST_GUILESS_MAIN(TestCliAnswers)
#include "test_cli_answers.moc"
