// convert's and import's progress line: drawn in place on a terminal (a pseudo-terminal made by
// script(1)), absent when standard error is a file, even with the terminal still on standard output.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCliProgress : public QObject {
    Q_OBJECT

private slots:
    void lineOnTerminalOnly();
    void importLineOnTerminalOnly();
};

namespace {

// Runs `command` in sh on a new pseudo-terminal; everything the terminal showed.
QByteArray OnTerminal(const QString& command, int* status)
{
    QProcess script;
    script.start(QStringLiteral("script"), {"-q", "-e", "-c", command, "/dev/null"});
    if (!script.waitForFinished(60000))
        qFatal("script did not finish");
    *status = script.exitCode();
    return script.readAllStandardOutput();
}

QString Convert(const QString& out)
{
    return QStringLiteral("'%1' --db '%2' convert '%3'")
        .arg(ROADFINDER_CLI, ROADFINDER_TEST_DATA "/access/db2-access2000.mdb", out);
}

}  // namespace

void TestCliProgress::lineOnTerminalOnly()
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script(1) is needed (package bsdutils)");
    QTemporaryDir dir;
    int status = -1;
    const QByteArray shown = OnTerminal(Convert(dir.filePath("a.db")), &status);
    QCOMPARE(status, 0);
    // Drawn over itself, ending at all six rows, then erased: the terminal is left clean.
    QVERIFY2(shown.contains("\r\033[Kroadfinder-cli: convert：已寫入 1／6 列（16%）"), shown.constData());
    QVERIFY2(shown.endsWith("已寫入 6／6 列（100%）\r\033[K"), shown.constData());
    QVERIFY(!shown.contains('\n'));

    const QString err = dir.filePath("err.txt");
    const QByteArray quiet = OnTerminal(Convert(dir.filePath("b.db")) + " 2>'" + err + "'", &status);
    QCOMPARE(status, 0);
    QCOMPARE(quiet, QByteArray());
    QFile said(err);
    QVERIFY(said.open(QIODevice::ReadOnly));
    QCOMPARE(said.readAll(), QByteArray());
    QVERIFY(QFile::exists(dir.filePath("b.db")));
}

void TestCliProgress::importLineOnTerminalOnly()
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script(1) is needed (package bsdutils)");
    QTemporaryDir dir;
    const QString db = dir.filePath("roads.db");
    QVERIFY(QFile::copy(ROADFINDER_SAMPLE_DB, db));
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile csv(dir.filePath("rows.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("roadname\r\n甲\r\n乙\r\n丙\r\n丁\r\n戊\r\n己\r\n");
    csv.close();
    const QString import =
        QStringLiteral("'%1' --db '%2' import '%3'").arg(ROADFINDER_CLI, db, csv.fileName());
    int status = -1;
    const QByteArray shown = OnTerminal(import, &status);
    QCOMPARE(status, 0);
    QVERIFY2(shown.contains("\r\033[Kroadfinder-cli: import：已寫入 1／6 列（16%）"), shown.constData());
    // Erased before the closing sentence.
    QVERIFY2(shown.contains("已寫入 6／6 列（100%）\r\033[Kroadfinder-cli: import：已寫入 6 列"),
             shown.constData());

    const QString err = dir.filePath("err.txt");
    QCOMPARE(OnTerminal(import + " 2>'" + err + "'", &status), QByteArray());
    QCOMPARE(status, 0);
    QFile said(err);
    QVERIFY(said.open(QIODevice::ReadOnly));
    QCOMPARE(said.readAll(), QByteArray("roadfinder-cli: import：已寫入 6 列到資料表「1」。\n"));
}

QTEST_GUILESS_MAIN(TestCliProgress)
#include "test_cli_progress.moc"
