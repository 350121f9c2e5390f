// Edits not yet written survive the program's end: the journal offers them back at the next
// start, and the window in a process of its own, ended by a signal or killed, leaves every
// edit written or journaled.

#include "captured_prompts.h"
#include "child_process.h"
#include "edit_ending_fixture.h"

#include <QProcess>

#include <QTemporaryDir>
#include <csignal>

#include <memory>

class TestEditRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Boxes boxes_;

    std::unique_ptr<Session> Start(const QString& path, const Prompts& prompts)
    {
        return StartWindow(path, prompts);
    }
    std::unique_ptr<Session> Start(const QString& path)
    {
        boxes_ = Boxes{};
        return StartWindow(path, boxes_.Capture());
    }
    static QTableView* Grid(const std::unique_ptr<Session>& session) { return GridOf(session); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        qputenv("XDG_STATE_HOME", dir_.filePath(QStringLiteral("state")).toLocal8Bit());
    }

    // A write that waits is in the journal; the next start offers it back and writes it
    // through the checked write, or keeps it when its road has changed meanwhile.
    void journalOffersWaitingEditsBack_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("row6");
        QTest::newRow("unchanged") << QString() << kRow6Written;
        QTest::newRow("road renamed") << QStringLiteral("UPDATE \"1\" SET roadname='乙路' WHERE rowid=6;")
                                      << QStringLiteral("6|6|乙路|0.0|0.0||");
    }
    void journalOffersWaitingEditsBack()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, row6);
        const QString path = CopySample(dir_);
        {
            auto session = Start(path);
            QVERIFY(session);
            QTableView* view = Grid(session);
            fixture::LockHolder lock(path, QStringLiteral("BEGIN EXCLUSIVE"));
            QLineEdit* editor = EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5"));
            QTest::keyClick(editor, Qt::Key_Up);
            QVERIFY(QFile::exists(JournalOf(path)));
            session.reset();  // the window goes without closing, as in a crash
        }
        QCOMPARE(Row6(path), kRow6);
        if (!meanwhile.isEmpty())
            QCOMPARE(fixture::Sqlite3(path, meanwhile), QString());
        boxes_ = Boxes{};
        boxes_.offer = 0;
        auto session = Start(path, boxes_.Capture());
        QVERIFY(session);
        QCOMPARE(boxes_.offers.size(), 1);
        QVERIFY2(boxes_.offers[0].contains(QStringLiteral("vw：5")), qPrintable(boxes_.offers[0]));
        QCOMPARE(Row6(path), row6);
        QCOMPARE(QFile::exists(JournalOf(path)), !meanwhile.isEmpty());
        QCOMPARE(boxes_.errors.size(), meanwhile.isEmpty() ? 0 : 1);
    }

    // A new row that could not be written comes back as a new row, all its cells together.
    void journalKeepsNewRows()
    {
        const QString path = CopySample(dir_);
        {
            auto session = Start(path);
            QVERIFY(session);
            QTableView* view = Grid(session);
            fixture::LockHolder lock(path, QStringLiteral("BEGIN EXCLUSIVE"));
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Insert);
            QCOMPARE(view->model()->rowCount(), 7);
            QTest::keyClick(EditCell(view, Cell(view, 6, "roadname"), QStringLiteral("new")), Qt::Key_Return);
            QTest::keyClick(EditCell(view, Cell(view, 6, "vw"), QStringLiteral("9")), Qt::Key_Return);
            view->setCurrentIndex(Cell(view, 0, "vw"));  // leaves the row: its write waits
            QCOMPARE(LoadJournal(JournalOf(path)).journal.entries.size(), 2);
            session.reset();
        }
        boxes_ = Boxes{};
        boxes_.offer = 0;
        auto session = Start(path, boxes_.Capture());
        QVERIFY(session);
        const QStringList rows = fixture::TableText(path).split('\n');
        QCOMPARE(rows.size(), 7);
        QVERIFY2(rows[6].contains(QStringLiteral("|new|")) && rows[6].contains(QStringLiteral("|9.0")),
                 qPrintable(rows[6]));
        QVERIFY(!QFile::exists(JournalOf(path)));
    }

    // The window in a process of its own, ended as a desktop ends programs: a signal writes
    // what it can (status 0) and journals the rest; a kill leaves the journal of what waited.
    void endedBySignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("locked");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP, locked") << int(SIGHUP) << true;
        QTest::newRow("SIGTERM, locked") << int(SIGTERM) << true;
        QTest::newRow("SIGKILL, locked") << int(SIGKILL) << true;
        QTest::newRow("SIGTERM, lock box open") << int(SIGTERM) << true;
    }
    void endedBySignals()
    {
        QFETCH(int, signal);
        QFETCH(bool, locked);
        const QString path = CopySample(dir_);
        std::unique_ptr<fixture::LockHolder> lock;
        QProcess child;
        QStringList arguments{path, QStringLiteral("5")};
        const bool box_open = QByteArray(QTest::currentDataTag()).contains("box");
        if (signal == SIGKILL)
            arguments << QStringLiteral("leave");  // a kill leaves only what was journaled
        if (box_open)
            arguments << QStringLiteral("leave-with-boxes");
        child.start(QStringLiteral(WINDOW_CHILD), arguments);
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&child] { return child.canReadLine(); }, kWaitMs));
        QCOMPARE(child.readLine(), QByteArray("typed\n"));
        if (locked)
            lock = std::make_unique<fixture::LockHolder>(path, QStringLiteral("BEGIN EXCLUSIVE"));
        child.write("go\n");
        QVERIFY(QTest::qWaitFor([&child] { return child.canReadLine(); }, kWaitMs));
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
        if (box_open)  // the lock's box opens after three seconds of retries
            QVERIFY(QTest::qWaitFor([&child] { return child.readAllStandardError().contains("box open"); },
                                    kWaitMs));
        ::kill(pid_t(child.processId()), signal);
        FinishOrFail(child, kWaitMs);
        if (signal == SIGKILL) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
        lock.reset();
        QCOMPARE(Row6(path), locked ? kRow6 : kRow6Written);
        QCOMPARE(QFile::exists(JournalOf(path)), locked);
        if (!locked)
            return;
        const LoadedJournal journal = LoadJournal(JournalOf(path));
        QCOMPARE(journal.journal.entries.size(), 1);
        QCOMPARE(journal.journal.entries[0].value, QVariant(5.0));
    }
};

QTEST_MAIN(TestEditRecovery)
#include "test_edit_recovery.moc"
