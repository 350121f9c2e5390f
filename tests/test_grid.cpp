// The window's grid on a file that other programs share: every scenario is a real second
// process (the sqlite3 shell) working on a real file while the window is open, and each
// ends with the file's exact content and what the user was told.

#include "captured_prompts.h"
#include "grid_cells.h"
#include "sample_copy.h"
#include "small_screen.h"
#include "sqlite_fixture.h"
#include "startup.h"
#include "tform1.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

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

    QString CopySample() const { return ::CopySample(dir_); }
    // `small_screen`: the available area of a screen smaller than the window.
    std::unique_ptr<Session> Start(const QString& path, const QRect& small_screen = QRect())
    {
        boxes_ = Boxes{};
        auto started = StartRoadfinder(StartupOptions{path}, boxes_.Capture());
        if (!std::holds_alternative<std::unique_ptr<Session>>(started))
            return nullptr;
        auto session = std::move(std::get<std::unique_ptr<Session>>(started));
        if (small_screen.isValid() && !ScrollWhenScreenIsSmaller(*session->form, small_screen))
            return nullptr;
        session->form->show();
        session->form->activateWindow();
        if (!QTest::qWaitForWindowActive(session->form.get()) || !WaitForGrid(*session->form))
            return nullptr;  // typing needs the focus
        return session;
    }
    static QTableView* Grid(const std::unique_ptr<Session>& session)
    {
        return session->form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    }
    static QString RowHeader(QTableView* view, int row, int role = Qt::DisplayRole)
    {
        return view->model()->headerData(row, Qt::Vertical, role).toString();
    }

    // Right-clicks the cell and picks the menu entry whose text starts with `entry`.
    static bool PickFromRowMenu(QTableView* view, const QModelIndex& cell, const QString& entry)
    {
        const QPoint at = view->visualRect(cell).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        QAction* picked = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(entry))
                picked = action;
        }
        menu->close();
        if (!picked || !picked->isEnabled())
            return false;
        picked->trigger();
        return true;
    }

private slots:
    // The grid on a file of its own: what it shows, and the edits, inserts and deletes it writes.
    void gridShowsTable();
    void gridWritesEditOnRowChange();
    void gridRefusesValue_data();
    void gridRefusesValue();
    void gridInsertsRows();
    void gridDropsNewRowItStandsOn_data();
    void gridDropsNewRowItStandsOn();
    void gridDeletesAfterQuestion_data();
    void gridDeletesAfterQuestion();
    void gridWritesPendingEditOnClose();
    void gridReadOnlyExplains();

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
        // A renamed row is another road: the user's row goes in only as a new one.
        QTest::newRow("renamed, add mine as new")
            << "UPDATE \"1\" SET roadname = '新路' WHERE rowid = 6;" << 0 << "換成了另一條道路"
            << "6|6|新路|0.0|0.0||"
            << "7|6|仁愛路|0.0|0.0|5.0|"
            << "";                                // the last row is the other road, shown below the user's
        QTest::newRow("deleted, add mine again")  // a new row: here SQLite gives it rowid 6 again
            << "DELETE FROM \"1\" WHERE rowid = 6;" << 0 << "刪除了第 6 筆"
            << "6|6|仁愛路|0.0|0.0|5.0|"
            << ""
            << "5";
        QTest::newRow("deleted, give up") << "DELETE FROM \"1\" WHERE rowid = 6;" << 1 << "刪除了第 6 筆"
                                          << ""
                                          << ""
                                          << "60";  // the last row is now 忠孝路's
        // SQLite gives the new last row the deleted row's rowid: the edit must not land on it,
        // whatever the answer, and Return leaves everything as it is.
        const QString reused =
            "DELETE FROM \"1\" WHERE rowid = 6; INSERT INTO \"1\" VALUES (7, '新路', 1, 1, 10, 10);";
        const QString other_road = "6|7|新路|1.0|1.0|10.0|10.0";
        QTest::newRow("rowid reused, add mine as new")
            << reused << 0 << "換成了另一條道路" << other_road << "7|6|仁愛路|0.0|0.0|5.0|"
            << "10";
        QTest::newRow("rowid reused, give up")
            << reused << 1 << "原本是「仁愛路」，資料庫中這個位置現在是「新路」" << other_road << ""
            << "10";
        QTest::newRow("rowid reused, Return") << reused << -1 << "新增為新的一筆" << other_road << ""
                                              << "5";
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
        QVERIFY2(boxes_.choices[0].contains(
                     QStringLiteral("現在是「%1」，您輸入的是「5」").arg(QLocale::system().toString(7.5))),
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
    // The right-click menu does what Insert and Ctrl+Delete do, on the row clicked; the
    // question names that row by number and road.
    void rowMenuInsertsAndDeletes()
    {
        const QString path = CopySample();
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        boxes_.answer = false;
        QVERIFY(PickFromRowMenu(view, Cell(view, 2, "vw"), QStringLiteral("刪除")));
        QCOMPARE(boxes_.questions, QStringList{QStringLiteral("要刪除第 3 筆資料「民生路」嗎？")});
        QCOMPARE(fixture::TableText(path), Rows(kSampleRows));
        boxes_.answer = true;
        QVERIFY(PickFromRowMenu(view, Cell(view, 2, "vw"), QStringLiteral("刪除")));
        QCOMPARE(fixture::TableText(path), Rows(kSampleRows, 3));
        QCOMPARE(view->model()->rowCount(), 5);

        QVERIFY(PickFromRowMenu(view, Cell(view, 0, "vw"), QStringLiteral("新增")));
        QCOMPARE(view->model()->rowCount(), 6);
        QCOMPARE(view->currentIndex().row(), 5);
        QCOMPARE(view->currentIndex().column(), Cell(view, 0, "vw").column());
        QTest::keyClick(EditCell(view, Cell(view, 5, "roadname"), QStringLiteral("Lane 9")), Qt::Key_Up);
        QCOMPARE(fixture::Sqlite3(path, "SELECT count(*) FROM \"1\" WHERE roadname = 'Lane 9';"),
                 QStringLiteral("1"));
        // A row with no road name is still named by its number.
        QVERIFY(PickFromRowMenu(view, Cell(view, 0, "roadname"), QStringLiteral("新增")));
        boxes_.answer = false;
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(boxes_.questions.last(), QStringLiteral("要刪除第 7 筆資料嗎？"));
        QVERIFY(session->form->close());
        QVERIFY(boxes_.errors.isEmpty());
    }

    // The menu's CSV entries: the table out to a file, a file's rows in after a question whose
    // Return imports nothing; a refused file writes nothing.
    void rowMenuExportsAndImportsCsv()
    {
        const QString path = CopySample();
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        boxes_.picked = dir_.filePath(QStringLiteral("out.csv"));
        QVERIFY(PickFromRowMenu(view, Cell(view, 0, "vw"), QStringLiteral("匯出 CSV")));
        QFile exported(boxes_.picked);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QVERIFY(exported.readLine().startsWith("number,roadname,"));
        QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));

        QFile rows(dir_.filePath(QStringLiteral("in.csv")));
        QVERIFY(rows.open(QIODevice::WriteOnly));
        rows.write("number,roadname,vw\r\n7,\"新路, 北段\",5\r\n");
        rows.close();
        boxes_.picked = rows.fileName();
        boxes_.choice = -1;
        QVERIFY(PickFromRowMenu(view, Cell(view, 0, "vw"), QStringLiteral("匯入 CSV")));
        QCOMPARE(boxes_.choices.size(), 1);
        QCOMPARE(fixture::TableText(path), Rows(kSampleRows));
        boxes_.choice = 0;  // 加在最後
        QVERIFY(PickFromRowMenu(view, Cell(view, 0, "vw"), QStringLiteral("匯入 CSV")));
        QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
        QCOMPARE(fixture::Sqlite3(path, "SELECT roadname || ':' || vw FROM \"1\" WHERE rowid = 7;"),
                 QStringLiteral("新路, 北段:5.0"));
        view->scrollToBottom();  // the new last row comes as the grid scrolls to it
        QTRY_COMPARE(view->model()->rowCount(), 7);

        QVERIFY(rows.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rows.write("number,roadname\r\n8,a\r\nabc,b\r\n");
        rows.close();
        const QString before = fixture::TableText(path);
        QVERIFY(PickFromRowMenu(view, Cell(view, 0, "vw"), QStringLiteral("匯入 CSV")));
        QCOMPARE(boxes_.errors.size(), 1);
        QCOMPARE(fixture::TableText(path), before);
        QVERIFY(session->form->close());
    }

    // On a read-only table the menu explains, as the keys do, and changes nothing.
    void rowMenuOnReadOnlyTableExplains()
    {
        const QString path = dir_.filePath(QStringLiteral("access.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(ROADFINDER_TEST_DATA "/access/db2-access2000.mdb"), path));
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        // The Menu key opens the same menu, at the current cell.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(view, &key);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(menu->geometry().contains(
            view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).center())));
        menu->close();
        QVERIFY(PickFromRowMenu(view, Cell(view, 1, "vw"), QStringLiteral("新增")));
        QVERIFY(PickFromRowMenu(view, Cell(view, 1, "vw"), QStringLiteral("刪除")));
        QCOMPARE(boxes_.messages.size(), 2);
        QVERIFY(boxes_.messages[0].contains(QStringLiteral("唯讀")));
        QVERIFY(boxes_.questions.isEmpty());
        QCOMPARE(view->model()->rowCount(), 6);
        QVERIFY(session->form->close());
    }

    // Every title and every value read can be read whole; one very long value is cut short
    // in its column rather than widening it without end, and the grid keeps its size.
    void columnsFitTitlesAndValues()
    {
        const QString path = CopySample();
        QCOMPARE(fixture::Sqlite3(path,
                                  "UPDATE \"1\" SET roadname = '很長的路名' || printf('%.80c', '路') "
                                  "WHERE rowid = 4;"),
                 QString());
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QCOMPARE(view->size(), QSize(320, 120));
        const QHeaderView* header = view->horizontalHeader();
        const QFontMetrics metrics(view->font());
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(title));
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QString text = view->model()->index(row, column).data().toString();
                if (row != 3 || title != QLatin1String("roadname"))
                    QVERIFY2(header->sectionSize(column) > metrics.horizontalAdvance(text), qPrintable(text));
            }
        }
        const int name_width = header->sectionSize(Cell(view, 0, "roadname").column());
        QVERIFY(name_width < metrics.horizontalAdvance(Cell(view, 3, "roadname").data().toString()));
        QVERIFY(name_width < view->width());
        QVERIFY(session->form->close());
    }

    // A note of many megabytes pasted into an extra column: shown cut, measured cut, and the
    // grid goes on taking keys and writing the other cells.
    void hugeNoteKeepsTheGridWorking()
    {
        const QString path = CopySample();
        QCOMPARE(fixture::Sqlite3(path,
                                  "ALTER TABLE \"1\" ADD COLUMN note TEXT;"
                                  "UPDATE \"1\" SET note = printf('%.*c', 30000000, 'x') WHERE rowid = 1;"),
                 QString());
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QVERIFY(Cell(view, 0, "note").data().toString().size() < 400);
        QVERIFY(view->horizontalHeader()->sectionSize(Cell(view, 0, "note").column()) < view->width());
        QLineEdit* editor = EditCell(view, Cell(view, 0, "vw"), QStringLiteral("41"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(fixture::Sqlite3(path, "SELECT vw, length(note) FROM \"1\" WHERE rowid = 1;"),
                 QStringLiteral("41.0|30000000"));
        QVERIFY(session->form->close());
    }

    // On a screen smaller than the window the cell that becomes current is scrolled into view
    // of the window's scroll bars, not only of the grid's.
    void currentCellInViewOnSmallScreen()
    {
        auto session = Start(CopySample(), QRect(0, 0, 640, 480));
        QVERIFY(session);
        auto* area = session->form->findChild<QScrollArea*>();
        QVERIFY(area);
        QTableView* view = Grid(session);
        view->setFocus();
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        const QList<QModelIndex> cells = {Cell(view, 0, "an_vw"), Cell(view, 4, "number")};
        const auto in_view = [area](QWidget* widget, const QRect& place) {
            return area->viewport()->rect().contains(
                QRect(widget->mapTo(area->viewport(), place.topLeft()), place.size()));
        };
        for (const QModelIndex& cell : cells) {
            view->setCurrentIndex(cell);  // by keys or by a program: the focus stays in the grid
            QVERIFY(in_view(view->viewport(), view->visualRect(cell)));
            QLineEdit* editor = EditCell(view, cell, QString());
            QVERIFY(editor);
            QVERIFY(in_view(editor, editor->rect()));
            QTest::keyClick(editor, Qt::Key_Escape);
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        QVERIFY(session->form->close());
    }
};

void TestGrid::gridShowsTable()
{
    auto session = Start(CopySample());
    QVERIFY(session);
    auto* view = Grid(session);
    auto* model = view->model();
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (!view->isColumnHidden(column))
            titles << model->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(titles, QStringList({"number", "roadname", "road_numeral", "an_road_numeral", "vw", "an_vw"}));
    QCOMPARE(model->columnCount(), 6);
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(view->currentIndex().row(), 5);
    QVERIFY(!view->verticalHeader()->isHidden());
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(Cell(view, 1, "roadname").data().toString(), QStringLiteral("中正路"));
}

void TestGrid::gridWritesEditOnRowChange()
{
    const QString path = CopySample();
    auto session = Start(path);
    QVERIFY(session);
    auto* view = Grid(session);
    const int width = view->columnWidth(0) + 17;
    view->setColumnWidth(0, width);
    QLineEdit* editor = EditCell(view, Cell(view, 1, "vw"), QLocale::system().toString(2.25));
    QVERIFY(editor);
    QCOMPARE(fixture::Query(path, "SELECT vw FROM \"1\" WHERE rowid = 2").toDouble(), 30.0);  // not yet
    QTest::keyClick(editor, Qt::Key_Up);
    QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
    QCOMPARE(fixture::Query(path, "SELECT vw FROM \"1\" WHERE rowid = 2").toDouble(), 2.25);
    QCOMPARE(view->currentIndex(), Cell(view, 0, "vw"));  // the write re-read the table
    QCOMPARE(view->columnWidth(0), width);
}

void TestGrid::gridRefusesValue_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("fraction in INTEGER") << "number"
                                         << "2.5";
    QTest::newRow("text in INTEGER") << "number"
                                     << "abc";
    QTest::newRow("text in REAL") << "vw"
                                  << "fast";
}

void TestGrid::gridRefusesValue()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    const QString path = CopySample();
    auto session = Start(path);
    QVERIFY(session);
    auto* view = Grid(session);
    const QModelIndex cell = Cell(view, 1, column.toLatin1().constData());
    const QVariant old_value = cell.data();
    QLineEdit* editor = EditCell(view, cell, typed);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Up);
    QCOMPARE(boxes_.errors.size(), 1);
    QVERIFY(boxes_.errors[0].contains(column));
    QCOMPARE(Cell(view, 1, column.toLatin1().constData()).data(), old_value);
    const QString sql = QStringLiteral("SELECT \"%1\" FROM \"1\" WHERE rowid = 2").arg(column);
    QCOMPARE(fixture::Query(path, sql), old_value);
}

void TestGrid::gridInsertsRows()
{
    const QString path = CopySample();
    auto session = Start(path);
    QVERIFY(session);
    auto* view = Grid(session);
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(view->model()->rowCount(), 7);
    QCOMPARE(view->currentIndex().row(), 6);
    EditCell(view, Cell(view, 6, "roadname"), QStringLiteral("R7"));
    QLineEdit* editor = EditCell(view, Cell(view, 6, "number"), QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Up);
    QCOMPARE(fixture::Query(path, "SELECT count(*) FROM \"1\"").toInt(), 7);
    QCOMPARE(fixture::Query(path, "SELECT roadname || number FROM \"1\" WHERE rowid = 7").toString(),
             QStringLiteral("R77"));
    // Down on the last row opens a new row; left untouched, it is dropped, not written.
    view->setCurrentIndex(Cell(view, 6, "number"));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->model()->rowCount(), 8);
    QCOMPARE(view->currentIndex().row(), 7);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->model()->rowCount(), 7);
    QCOMPARE(fixture::Query(path, "SELECT count(*) FROM \"1\"").toInt(), 7);
    QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
}

// Dropping the new row the cursor stands on moves the cursor, which once dropped the same
// row a second time from inside Qt's own removal and crashed the window.
void TestGrid::gridDropsNewRowItStandsOn_data()
{
    QTest::addColumn<int>("then");  // 0: Insert again, 1: Ctrl+Delete, 2: close the window
    QTest::newRow("Insert twice") << 0;
    QTest::newRow("Insert, then delete it") << 1;
    QTest::newRow("Insert, then close") << 2;
}

void TestGrid::gridDropsNewRowItStandsOn()
{
    QFETCH(int, then);
    const QString path = CopySample();
    auto session = Start(path);
    QVERIFY(session);
    auto* view = Grid(session);
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(view->model()->rowCount(), 7);
    if (then == 0) {
        QTest::keyClick(view, Qt::Key_Insert);
        view->scrollToBottom();  // the new last row comes as the grid scrolls to it
        QTRY_COMPARE(view->model()->rowCount(), 7);
        QCOMPARE(view->currentIndex().row(), 6);
    } else if (then == 1) {
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(view->model()->rowCount(), 6);
    } else {
        QVERIFY(session->form->close());
    }
    QCOMPARE(fixture::Query(path, "SELECT count(*) FROM \"1\"").toInt(), 6);
    QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
}

void TestGrid::gridDeletesAfterQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("rows");
    QTest::newRow("agreed") << true << 5;
    QTest::newRow("cancelled") << false << 6;
}

void TestGrid::gridDeletesAfterQuestion()
{
    QFETCH(bool, answer);
    QFETCH(int, rows);
    const QString path = CopySample();
    auto session = Start(path);
    QVERIFY(session);
    boxes_.answer = answer;
    auto* view = Grid(session);
    view->setCurrentIndex(Cell(view, 1, "roadname"));
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes_.questions.size(), 1);
    QCOMPARE(fixture::Query(path, "SELECT count(*) FROM \"1\"").toInt(), rows);
    QCOMPARE(view->model()->rowCount(), rows);
    QCOMPARE(Cell(view, 1, "roadname").data().toString(),
             answer ? QStringLiteral("民生路") : QStringLiteral("中正路"));
    QVERIFY(boxes_.errors.isEmpty());
}

void TestGrid::gridWritesPendingEditOnClose()
{
    const QString path = CopySample();
    auto session = Start(path);
    QVERIFY(session);
    auto* view = Grid(session);
    QVERIFY(EditCell(view, Cell(view, 2, "vw"), QStringLiteral("77")));  // still being typed
    QVERIFY(session->form->close());
    QCOMPARE(fixture::Query(path, "SELECT vw FROM \"1\" WHERE rowid = 3").toDouble(), 77.0);
    QVERIFY(boxes_.questions.isEmpty());
}

// root writes through chmod 444, so the connection itself is opened read-only: the grid
// says so at the first keystroke, and nothing is typed into it.
void TestGrid::gridReadOnlyExplains()
{
    const QString path = CopySample();
    const fixture::Connection connection(path, QStringLiteral("readonly"),
                                         QStringLiteral("QSQLITE_OPEN_READONLY"));
    Boxes boxes;
    TForm1 form;
    form.SetPrompts(boxes.Capture());
    form.FormCreate(RoadDatabase{path, QStringLiteral("readonly"), DatabaseFormat::SQLite, {}});
    form.show();
    QVERIFY(WaitForGrid(form));
    QVERIFY(boxes.errors.isEmpty());
    auto* view = form.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    view->setCurrentIndex(Cell(view, 1, "vw"));
    QTest::keyClick(view, Qt::Key_5);
    QCOMPARE(boxes.messages.size(), 1);
    QVERIFY(boxes.messages[0].contains(QStringLiteral("唯讀")));
    QCOMPARE(Cell(view, 1, "vw").data().toDouble(), 30.0);
    QVERIFY(form.close());
    QVERIFY(boxes.questions.isEmpty());
}

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
