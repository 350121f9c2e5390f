// The recovery journal on real files: what it keeps, where, and that neither a damaged file
// nor a writer killed mid-save loses it.

#include "child_process.h"
#include "edit_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <random>

namespace {

JournalEntry Entry(const QVariant& value, const QVariant& key = 7)
{
    return {QStringLiteral("rowid"),
            key,
            {{QStringLiteral("roadname"), QStringLiteral("甲路")},
             {QStringLiteral("speed"), 40.5},
             {QStringLiteral("note"), QVariant()}},
            QStringLiteral("speed"),
            value,
            QDateTime(QDate(2026, 12, 16), QTime(18, 59, 33, 250), Qt::UTC)};
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

}  // namespace

class TestEditJournal : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

private slots:
    // Every value comes back with its stored type and every bit; the row as read and the time too.
    void keepsValuesExactly_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("text") << QVariant(QStringLiteral("中山路 \"'\n"));
        QTest::newRow("integer beyond a double") << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("negative integer") << QVariant(qlonglong(-3));
        QTest::newRow("real") << QVariant(0.1 + 0.2);
        QTest::newRow("blob") << QVariant(QByteArray("\0\xff", 2));
    }
    void keepsValuesExactly()
    {
        QFETCH(QVariant, value);
        const QString path = Path(QStringLiteral("values.json"));
        QVERIFY(!SaveJournalOrFail(path,
                                   {QStringLiteral("/data/roads.db"), {Entry(value, QStringLiteral("k1"))}}));
        const LoadedJournal loaded = LoadJournal(path);
        QVERIFY(!loaded.problem);
        QCOMPARE(loaded.journal.database, QStringLiteral("/data/roads.db"));
        QCOMPARE(loaded.journal.entries.size(), 1);
        const JournalEntry& entry = loaded.journal.entries.front();
        QVERIFY(SameValue(entry.value, value));
        QVERIFY(entry.value.isNull() == value.isNull());
        QCOMPARE(entry.key, QVariant(QStringLiteral("k1")));
        QCOMPARE(entry.column, QStringLiteral("speed"));
        QCOMPARE(entry.when, Entry(value).when);
        QCOMPARE(entry.row_as_read.size(), 3);
        QVERIFY(SameValue(entry.row_as_read[1].second, 40.5));
        QVERIFY(entry.row_as_read[2].second.isNull());
    }

    // One private file per database, named by a hash; none at all once nothing is pending.
    void oneFilePerDatabaseGoneWhenEmpty()
    {
        const QString folder = Path(QStringLiteral("state/roadfinder"));
        const QString server = QStringLiteral("postgresql://road:s3cret@db.example/roads");
        const QString path = JournalPathFor(folder, server);
        QVERIFY(!path.contains(QStringLiteral("s3cret")) && !path.contains(QStringLiteral("example")));
        QCOMPARE(path, JournalPathFor(folder, QStringLiteral("postgresql://road@db.example/roads")));
        QVERIFY(path != JournalPathFor(folder, QStringLiteral("/data/roads.db")));
        QVERIFY(!SaveJournalOrFail(path, {server, {Entry(1), Entry(2)}}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("s3cret"));
        QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QCOMPARE(LoadJournal(path).journal.entries.size(), 2);
        QVERIFY(!SaveJournalOrFail(path, {server, {}}));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!LoadJournal(path).problem);
        QVERIFY(LoadJournal(path).journal.entries.isEmpty());
    }

    void passwordsNeverLeaveTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("uri") << "postgresql://u:pw@h:5432/db"
                             << "postgresql://u@h:5432/db";
        QTest::newRow("uri query") << "postgresql://u@h/db?password=pw&sslmode=off"
                                   << "postgresql://u@h/db?&sslmode=off";
        QTest::newRow("options") << "host=h password=pw dbname=db"
                                 << "host=h  dbname=db";
        QTest::newRow("quoted") << "host=h password='p w' dbname=db"
                                << "host=h  dbname=db";
        QTest::newRow("file") << "/home/u/roads.db"
                              << "/home/u/roads.db";
    }
    void passwordsNeverLeaveTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, cleaned);
        QCOMPARE(WithoutPassword(address), cleaned);
    }

    void stateFolderFollowsXdg()
    {
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/x/state");
        QCOMPARE(JournalFolder(), QStringLiteral("/x/state/roadfinder"));
        qputenv("XDG_STATE_HOME", "relative");  // not absolute: ignored, as the standard says
        QCOMPARE(JournalFolder(), QDir::homePath() + QStringLiteral("/.local/state/roadfinder"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(JournalFolder(), QDir::homePath() + QStringLiteral("/.local/state/roadfinder"));
        if (!saved.isNull())
            qputenv("XDG_STATE_HOME", saved);
    }

    // A damaged file is never read in part and never lost: it is kept aside and said so.
    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("{\"format\":1,\"database\":\"d\",\"entries\":[{\"key_col");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
        QTest::newRow("other format") << QByteArray("{\"format\":99,\"entries\":[]}");
        QTest::newRow("entry without column") << QByteArray(
            "{\"format\":1,\"entries\":[{\"key\":{\"type\":\"null\"},\"row\":[],\"value\":{\"type\":\"null\"}"
            ","
            "\"when\":\"2026-12-16T18:59:33.250Z\"}]}");
        QTest::newRow("bad integer") << QByteArray(
            "{\"format\":1,\"entries\":[{\"column\":\"speed\",\"key\":{\"type\":\"int\",\"v\":\"x\"},\"row\":"
            "[],"
            "\"value\":{\"type\":\"null\"},\"when\":\"2026-12-16T18:59:33.250Z\"}]}");
        QTest::newRow("array") << QByteArray("[1,2,3]");
    }
    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        const QString path = Path(QStringLiteral("damaged-%1.json").arg(QTest::currentDataTag()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const LoadedJournal loaded = LoadJournal(path);
        QVERIFY(loaded.problem);
        QVERIFY(loaded.journal.entries.isEmpty());
        QVERIFY(!QFile::exists(path));
        const QStringList aside = QDir(dir_.path()).entryList({QFileInfo(path).fileName() + ".damaged-*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY(loaded.problem->contains(aside.front()));
        QFile kept(dir_.filePath(aside.front()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // A writer killed at any moment leaves the old journal or the new one, always whole.
    void killedWriterLeavesAWholeJournal()
    {
        std::mt19937 random(20);
        for (int round = 0; round < 8; ++round) {
            const QString path = Path(QStringLiteral("killed-%1.json").arg(round));
            QProcess writer;
            writer.start(QStringLiteral(JOURNAL_WRITER), {path});
            QVERIFY(writer.waitForStarted());
            QVERIFY(writer.waitForReadyRead(10000));
            QTest::qWait(int(random() % 150));
            ::kill(pid_t(writer.processId()), SIGKILL);
            FinishOrFail(writer, 10000);
            const QList<QByteArray> counts = writer.readAllStandardOutput().trimmed().split('\n');
            const int saved = counts.back().toInt();
            const LoadedJournal loaded = LoadJournal(path);
            QVERIFY2(!loaded.problem, qPrintable(loaded.problem.value_or(QString())));
            // The last save reported, or the one after it that was under way.
            const int found = int(loaded.journal.entries.size());
            QVERIFY2(found == saved || found == saved + 1,
                     qPrintable(QStringLiteral("%1 / %2").arg(found).arg(saved)));
            for (int i = 0; i < found; ++i)
                QCOMPARE(loaded.journal.entries[i].value, QVariant(qlonglong(i + 1)));
        }
    }
};

QTEST_GUILESS_MAIN(TestEditJournal)
#include "test_edit_journal.moc"
