// The window's grid on a file that other programs share: every scenario is a real second
// process (the sqlite3 shell) working on a real file while the window is open, and each
// ends with the file's exact content and what the user was told.

#include "captured_prompts.h"
#include "grid_cells.h"
#include "sqlite_fixture.h"
#include "started_window.h"
#include "startup.h"
#include "tform1.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QString kSample = QStringLiteral(ROADFINDER_SAMPLE_DB);
// Table "1" of the sample as TableText shows it, one line per row.
const QStringList kSampleRows = {"1|1|中山路|4.0|0.0|40.0|", "2|2|中正路|3.0|7.0|30.0|70.0",
                                 "3|3|民生路|5.0|0.0|50.0|", "4|4|民權路|2.0|1.0|20.0|10.0",
                                 "5|5|忠孝路|6.0|0.0|60.0|", "6|6|仁愛路|0.0|0.0||"};
constexpr int kPollWaitMs = 3000;  // far above the grid's poll, for a loaded machine

QString Rows(QStringList rows, int replaced_row = 0, const QString& replacement = QString())
{
    if (replaced_row > 0)
        rows[replaced_row - 1] = replacement;
    rows.removeAll(QString());
    return rows.join(QLatin1Char('\n'));
}

}  // namespace

class TestGrid : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Boxes boxes_;
    int copies_ = 0;

    QString CopySample()
    {
        QString path = dir_.filePath(QStringLiteral("db-%1.mdb").arg(++copies_));
        if (!QFile::copy(kSample, path))
            qFatal("cannot copy %s", qPrintable(kSample));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    std::unique_ptr<Session> Start(const QString& path) { return StartShownWindow(path, boxes_); }
    static QTableView* Grid(const std::unique_ptr<Session>& session)
    {
        return session->form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    }
    static QString RowHeader(QTableView* view, int row, int role = Qt::DisplayRole)
    {
        return view->model()->headerData(row, Qt::Vertical, role).toString();
    }

private slots:
    // The user types 5 into the last row's vw (stored: NULL) while another program works on
    // the same row; leaving the row writes it.
    void otherProgramBetweenReadAndWrite_data()
    {
        QTest::addColumn<QString>("other");     // what the other program commits meanwhile
        QTest::addColumn<int>("choice");        // the user's answer: 0 keep mine, 1 the stored one, -1 later
        QTest::addColumn<QString>("told");      // in the question the user was asked
        QTest::addColumn<QString>("row6");      // the file's sixth row afterwards (empty: none)
        QTest::addColumn<QString>("added");     // a seventh row afterwards
        QTest::addColumn<QString>("shown_vw");  // the grid's last row's vw afterwards

        const QString same_cell = "UPDATE \"1\" SET vw = 33 WHERE rowid = 6;";
        QTest::newRow("same cell, keep mine") << same_cell << 0 << "現在是「33」，您輸入的是「5」"
                                              << "6|6|仁愛路|0.0|0.0|5.0|"
                                              << ""
                                              << "5";
        QTest::newRow("same cell, take stored") << same_cell << 1 << "現在是「33」"
                                                << "6|6|仁愛路|0.0|0.0|33.0|"
                                                << ""
                                                << "33";
        QTest::newRow("same cell, answer later") << same_cell << -1 << "修改了第 6 筆"
                                                 << "6|6|仁愛路|0.0|0.0|33.0|"
                                                 << ""
                                                 << "5";
        QTest::newRow("other column, keep mine") << "UPDATE \"1\" SET roadname = '新路' WHERE rowid = 6;" << 0
                                                 << "原本是「仁愛路」，資料庫中現在是「新路」"
                                                 << "6|6|新路|0.0|0.0|5.0|"
                                                 << ""
                                                 << "5";
        QTest::newRow("deleted, add mine again")  // a new row: here SQLite gives it rowid 6 again
            << "DELETE FROM \"1\" WHERE rowid = 6;" << 0 << "刪除了第 6 筆"
            << "6|6|仁愛路|0.0|0.0|5.0|"
            << ""
            << "5";
        QTest::newRow("deleted, give up") << "DELETE FROM \"1\" WHERE rowid = 6;" << 1 << "刪除了第 6 筆"
                                          << ""
                                          << ""
                                          << "60";  // the last row is now 忠孝路's
        // SQLite gives the new last row the deleted row's rowid: the edit must not land on it.
        QTest::newRow("rowid reused, take stored")
            << "DELETE FROM \"1\" WHERE rowid = 6; INSERT INTO \"1\" VALUES (7, '新路', 1, 1, 10, 10);" << 1
            << "原本是「仁愛路」，資料庫中現在是「新路」"
            << "6|7|新路|1.0|1.0|10.0|10.0"
            << ""
            << "10";
    }
    void otherProgramBetweenReadAndWrite()
    {
        QFETCH(QString, other);
        QFETCH(int, choice);
        QFETCH(QString, told);
        QFETCH(QString, row6);
        QFETCH(QString, added);
        QFETCH(QString, shown_vw);
        const QString path = CopySample();
        auto session = Start(path);
        QVERIFY(session);
        boxes_.choice = choice;
        QTableView* view = Grid(session);
        QLineEdit* editor = EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5"));
        QVERIFY(editor);
        QCOMPARE(fixture::Sqlite3(path, other), QString());
        QTest::keyClick(editor, Qt::Key_Up);

        QCOMPARE(boxes_.choices.size(), 1);
        QVERIFY2(boxes_.choices[0].contains(told), qPrintable(boxes_.choices[0]));
        QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
        QStringList expected = kSampleRows;
        expected[5] = row6;
        if (!added.isEmpty())
            expected << added;
        QCOMPARE(fixture::TableText(path), Rows(expected));
        const int last = view->model()->rowCount() - 1;
        QCOMPARE(Cell(view, last, "vw").data().toString(), shown_vw);
        // Put off, the edit stays in the grid, marked as not stored.
        QCOMPARE(RowHeader(view, last).startsWith(QStringLiteral("！")), choice < 0);
        boxes_.choice = -1;
        boxes_.answer = true;  // close even so
        QVERIFY(session->form->close());
        QCOMPARE(fixture::TableText(path), Rows(expected));
    }

    // Two copies of the program on one file edit the same cell: the second to write sees the
    // first one's value beside its own and keeps its own only by choice. The other copy is
    // edit_writer, which writes through the same model as the window.
    void twoProgramsEditOneCell()
    {
        const QString path = CopySample();
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QLineEdit* editor = EditCell(view, Cell(view, 0, "vw"), QStringLiteral("5"));
        QVERIFY(editor);
        QProcess other;
        other.start(QStringLiteral(EDIT_WRITER), {path, QStringLiteral("7"), QStringLiteral("1")});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.readAllStandardOutput(), QByteArray("try\t1\tvw\t7.5\nok\t1\tvw\t7.5\n"));
        boxes_.choice = 0;
        view->setCurrentIndex(Cell(view, 1, "vw"));  // leaves the row: the write
        QCOMPARE(boxes_.choices.size(), 1);
        QVERIFY2(boxes_.choices[0].contains(QStringLiteral("現在是「7.5」，您輸入的是「5」")),
                 qPrintable(boxes_.choices[0]));
        QCOMPARE(fixture::TableText(path), Rows(kSampleRows, 1, "1|1|中山路|4.0|0.0|5.0|"));
        QVERIFY(session->form->close());
    }

    // Another program holds the write lock: the edit waits, marked, and is written by
    // itself once the lock is gone; a long wait is told once.
    void lockedFileWritesLater_data()
    {
        QTest::addColumn<int>("held_ms");
        QTest::addColumn<int>("told");
        QTest::newRow("short lock") << 500 << 0;
        QTest::newRow("long lock") << 4500 << 1;
    }
    void lockedFileWritesLater()
    {
        QFETCH(int, held_ms);
        QFETCH(int, told);
        const QString path = CopySample();
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QLineEdit* editor = EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5"));
        fixture::LockHolder lock(path, QStringLiteral("BEGIN EXCLUSIVE"));
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(RowHeader(view, 5), QStringLiteral("！6"));
        QVERIFY(RowHeader(view, 5, Qt::ToolTipRole).startsWith(QStringLiteral("尚未寫入")));
        QCOMPARE(Cell(view, 5, "vw").data().toDouble(), 5.0);
        // Other rows stay editable meanwhile.
        QVERIFY(view->model()->flags(Cell(view, 2, "vw")) & Qt::ItemIsEditable);
        QTest::qWait(held_ms);
        lock.Release();
        QTRY_COMPARE_WITH_TIMEOUT(RowHeader(view, 5), QStringLiteral("6"), 10000);
        QCOMPARE(fixture::TableText(path), Rows(kSampleRows, 6, "6|6|仁愛路|0.0|0.0|5.0|"));
        QCOMPARE(boxes_.errors.size(), told);
        if (told)
            QVERIFY(boxes_.errors[0].contains(QStringLiteral("正被其他程式使用中")));
        QVERIFY(session->form->close());
    }

    // Closing waits out another program's short lock instead of asking.
    void closeWaitsOutShortLock()
    {
        const QString path = CopySample();
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QVERIFY(EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5")));
        QProcess holder;  // holds the lock for about a second, then lets go by itself
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("(echo 'BEGIN EXCLUSIVE;'; echo "
                                                           "\"SELECT 'held';\"; sleep 1; "
                                                           "echo 'ROLLBACK;') | sqlite3 '%1'")
                                                .arg(path)});
        QVERIFY(holder.waitForReadyRead(10000));
        QVERIFY(session->form->close());
        QVERIFY2(boxes_.questions.isEmpty() && boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
        QCOMPARE(fixture::TableText(path), Rows(kSampleRows, 6, "6|6|仁愛路|0.0|0.0|5.0|"));
        QVERIFY(holder.waitForFinished(10000));
    }

    // The file deleted, or replaced by another (mv), under the open window: told once, and
    // nothing is written to it or to its replacement.
    void fileGoneOrReplaced_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced by mv") << true;
        QTest::newRow("deleted") << false;
    }
    void fileGoneOrReplaced()
    {
        QFETCH(bool, replace);
        const QString path = CopySample();
        const QString other = CopySample();
        QCOMPARE(fixture::Sqlite3(other, "UPDATE \"1\" SET vw = 99;"), QString());
        const QString other_rows = fixture::TableText(other);
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        if (replace)
            QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
                     0);
        else
            QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(boxes_.errors.size(), 1, kPollWaitMs);
        QVERIFY2(boxes_.errors[0].contains(replace ? QStringLiteral("取代") : QStringLiteral("刪除")),
                 qPrintable(boxes_.errors[0]));
        view->setCurrentIndex(Cell(view, 1, "vw"));
        QTest::keyClick(view, Qt::Key_5);
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(boxes_.messages.size(), 2);
        QVERIFY(boxes_.messages[0].contains(QStringLiteral("請重新開啟")));
        QTest::qWait(1200);
        QCOMPARE(boxes_.errors.size(), 1);  // once
        QVERIFY(session->form->close());
        if (replace)
            QCOMPARE(fixture::TableText(path), other_rows);
        else
            QVERIFY(!QFile::exists(path));
    }

    // A table much larger than one read: the idle window blocks no other writer, shows the
    // other program's commits by itself and keeps the user's place; a copy written over the
    // file in place (same inode) is such a change too, and the next edit is checked against it.
    void followsOtherProgramsWithoutBlocking()
    {
        const QString path = CopySample();
        QCOMPARE(
            fixture::Sqlite3(path,
                             "WITH RECURSIVE k(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM k WHERE i < 2000)"
                             "INSERT INTO \"1\" (number, roadname) SELECT i, 'R' || i FROM k;"),
            QString());
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        view->scrollTo(Cell(view, 200, "number"));
        view->setCurrentIndex(Cell(view, 200, "roadname"));
        const int scrolled = view->verticalScrollBar()->value();
        QCOMPARE(fixture::Sqlite3(path, "UPDATE \"1\" SET roadname = '改過' WHERE rowid = 201;"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(Cell(view, 200, "roadname").data().toString(), QStringLiteral("改過"),
                                  kPollWaitMs);
        QCOMPARE(view->currentIndex(), Cell(view, 200, "roadname"));
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);

        const QString copy = CopySample();
        QCOMPARE(fixture::Sqlite3(copy, "UPDATE \"1\" SET vw = 1;"), QString());
        QFile target(path);
        QFile source(copy);
        QVERIFY(target.open(QIODevice::WriteOnly) && source.open(QIODevice::ReadOnly));  // truncates in place
        target.write(source.readAll());
        target.close();
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 6, kPollWaitMs);
        QCOMPARE(Cell(view, 1, "vw").data().toDouble(), 1.0);
        QTest::keyClick(EditCell(view, Cell(view, 1, "vw"), QStringLiteral("2")), Qt::Key_Up);
        QVERIFY2(boxes_.errors.isEmpty() && boxes_.choices.isEmpty(), qPrintable(boxes_.errors.join('|')));
        QCOMPARE(fixture::Sqlite3(path, "SELECT group_concat(vw, ',') FROM \"1\";"),
                 QStringLiteral("1.0,2.0,1.0,1.0,1.0,1.0"));
        QVERIFY(session->form->close());
    }

    // Numbers are read as the user's locale writes them, and shown back the same way; a
    // group separator is refused, not guessed. Run also under LC_ALL=de_DE.UTF-8.
    void typedNumbersFollowLocale()
    {
        const QLocale locale = QLocale::system();
        const QString decimal = locale.decimalPoint();
        const QString group = locale.groupSeparator();
        if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("de_DE")))
            QCOMPARE(decimal, QStringLiteral(","));  // the run in that locale really has it
        const QString path = CopySample();
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QTest::keyClick(EditCell(view, Cell(view, 1, "vw"), "2" + decimal + "5"), Qt::Key_Up);
        QCOMPARE(fixture::Sqlite3(path, "SELECT vw FROM \"1\" WHERE rowid = 2;"), QStringLiteral("2.5"));
        QCOMPARE(view->model()->data(Cell(view, 1, "vw")).toDouble(), 2.5);
        QTest::keyClick(EditCell(view, Cell(view, 2, "vw"), "2" + group + "500"), Qt::Key_Up);
        QCOMPARE(boxes_.errors.size(), 1);
        QVERIFY(boxes_.errors[0].contains(QStringLiteral("千分位")));
        QCOMPARE(fixture::Sqlite3(path, "SELECT vw FROM \"1\" WHERE rowid = 3;"), QStringLiteral("50.0"));
        // Nothing is cut: a text longer than a line edit's usual 32,767 characters is stored whole.
        const QString long_name(40000, QChar(u'路'));
        QLineEdit* editor = EditCell(view, Cell(view, 3, "roadname"), QString());
        editor->setText(long_name);
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(fixture::Sqlite3(path, "SELECT length(roadname) FROM \"1\" WHERE rowid = 4;"),
                 QStringLiteral("40000"));
        QVERIFY(session->form->close());
    }
};

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
