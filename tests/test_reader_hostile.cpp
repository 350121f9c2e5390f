// roadfinder-mdb-reader, the program that runs libmdb, against hostile input and a parent that
// dies: a table definition that claims more columns than Access allows is refused, and a reader
// stuck on its file ends when the program that started it is killed.

#include "child_process.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <csignal>

namespace {

constexpr qsizetype kJet4PageSize = 4096;
constexpr qsizetype kJet4ColumnCountOffset = 45;  // a Jet4 table definition's column count, 2 bytes

// How the crafted files are made: a copy of an Access 2000 (Jet4) sample whose table "1"
// definition page (page type 0x02 naming the column "roadname" in UTF-16) gets another column
// count, little-endian, at byte 45 of that page. Empty when the page is not found.
QByteArray WithColumnCount(quint16 count)
{
    QFile sample(QStringLiteral(ROADFINDER_TEST_DATA "/access/db2-access2000.mdb"));
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    QByteArray file = sample.readAll();
    const QByteArray column_name = QByteArray("r\0o\0a\0d\0n\0a\0m\0e\0", 16);
    for (qsizetype page = 0; page + kJet4PageSize <= file.size(); page += kJet4PageSize) {
        if (file[page] != 0x02 || !file.mid(page, kJet4PageSize).contains(column_name))
            continue;
        file[page + kJet4ColumnCountOffset] = char(count & 0xff);
        file[page + kJet4ColumnCountOffset + 1] = char(count >> 8);
        return file;
    }
    return {};
}

// The state letter of /proc/PID/stat ('Z' for a zombie), or 0 when the process is gone.
char ProcessState(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype end_of_name = text.lastIndexOf(')');
    return end_of_name >= 0 && end_of_name + 2 < text.size() ? text[end_of_name + 2] : '\0';
}

bool Ended(qint64 pid)
{
    const char state = ProcessState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

}  // namespace

class TestReaderHostile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void impossibleColumnCountsAreRefused_data();
    void impossibleColumnCountsAreRefused();
    void impossibleCreationDateIsRefused();
    void readerEndsWithItsParent();

private:
    QTemporaryDir dir_;
};

void TestReaderHostile::impossibleColumnCountsAreRefused_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("answer");  // the start of the reader's last line
    QTest::newRow("as written") << 6 << QByteArray("end");
    // 256 and up made libmdb write past a 256-entry array (the reader aborted at 257 and 300).
    for (const int count : {0, 256, 257, 300, 65535}) {
        QTest::newRow(qPrintable(QString::number(count)))
            << count
            << QByteArray("error\tdamaged\t資料表「1」的定義聲稱有 " + QByteArray::number(count) + " 欄");
    }
}

void TestReaderHostile::impossibleColumnCountsAreRefused()
{
    QFETCH(int, count);
    QFETCH(QByteArray, answer);
    const QByteArray crafted = WithColumnCount(quint16(count));
    QVERIFY2(!crafted.isEmpty(), "table 1's definition page not found in the sample");
    const QString path = dir_.filePath(QString("columns-%1.mdb").arg(count));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(crafted) == crafted.size());
    file.close();

    QProcess reader;
    reader.start(ROADFINDER_MDB_READER, {"read", path, "1", "0", "10"});
    FinishOrFail(reader, 30000);
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
    QVERIFY2(lines.last().startsWith(answer), lines.last().constData());
    QCOMPARE(reader.exitCode(), count == 6 ? 0 : 1);
}

// A first page whose creation date (which masks the password area) is no number an int holds;
// found by fuzz_reader, whose corpus keeps it with the mode byte 'h' in front.
void TestReaderHostile::impossibleCreationDateIsRefused()
{
    QFile found(QStringLiteral(ROADFINDER_FUZZ_CORPUS "/reader/header-bad-creation-date.mdb"));
    QVERIFY(found.open(QIODevice::ReadOnly));
    const QByteArray crafted = found.readAll().mid(1);
    const QString path = dir_.filePath("bad-date.mdb");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(crafted) == crafted.size());
    file.close();
    QProcess reader;
    reader.start(ROADFINDER_MDB_READER, {"tables", path});
    FinishOrFail(reader, 30000);
    QCOMPARE(reader.exitCode(), 1);
    QVERIFY(reader.readAllStandardOutput().startsWith("error\tdamaged\t檔案開頭記載的建立日期無法解讀"));
}

// A reader that waits on its file (a FIFO nobody writes: as stuck as libmdb looping on a damaged
// file) is left behind by a parent killed with SIGKILL, which can tidy nothing up.
void TestReaderHostile::readerEndsWithItsParent()
{
    const QByteArray fifo = dir_.filePath("stuck.mdb").toLocal8Bit();
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    QProcess parent;
    parent.start("sh", {"-c", "\"$0\" read \"$1\" 1 0 10 & echo $!; wait", ROADFINDER_MDB_READER, fifo});
    QVERIFY(parent.waitForStarted());
    QVERIFY(parent.waitForReadyRead(10000));
    const qint64 reader = parent.readLine().trimmed().toLongLong();
    QVERIFY(reader > 0);
    QTest::qWait(300);
    QVERIFY2(!Ended(reader), "the reader should still wait for its file");
    parent.kill();
    parent.waitForFinished();
    const bool ended = QTest::qWaitFor([reader] { return Ended(reader); }, 5000);
    if (!ended)
        kill(pid_t(reader), SIGKILL);  // leave nothing running behind a failed test
    QVERIFY2(ended, "the reader outlived its parent");
}

QTEST_GUILESS_MAIN(TestReaderHostile)
#include "test_reader_hostile.moc"
