// The grid as a table editor, driven by keys in the real window on real files: undo and redo of
// edits, inserts, deletes and pastes (through the checked writes, so another program's change
// is a conflict, never overwritten), copy as spreadsheets read it, paste as they write it.

#include "road_grid_text.h"
#include "sample_copy.h"
#include "sqlite_fixture.h"
#include "started_session.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Table "1" of the sample without rowids, one line per row in stored order.
const QStringList kSample = {"1|中山路|4.0|0.0|40.0|", "2|中正路|3.0|7.0|30.0|70.0",
                             "3|民生路|5.0|0.0|50.0|", "4|民權路|2.0|1.0|20.0|10.0",
                             "5|忠孝路|6.0|0.0|60.0|", "6|仁愛路|0.0|0.0||"};

QStringList Replaced(QStringList rows, int row, const QString& text)
{
    rows[row] = text;
    return rows;
}

QStringList Contents(const QString& path)
{
    return fixture::Sqlite3(path, QStringLiteral("SELECT * FROM \"1\" ORDER BY rowid;"))
        .split(QLatin1Char('\n'));
}

QTableView* Grid(const std::unique_ptr<Session>& session)
{
    return Control<QTableView>(session, "DBGrid1");
}

void Press(QTableView* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    view->setFocus();
    QTest::keyClick(view, key, modifiers);
}

// A click on the cell makes it current and the one cell selected.
void Click(QTableView* view, const QModelIndex& cell)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

void PasteAt(QTableView* view, const QModelIndex& cell, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    Click(view, cell);
    Press(view, Qt::Key_V);
}

}  // namespace

class TestGridEditing : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Boxes boxes_;

private slots:
    void undoAndRedoEachStep_data();
    void undoAndRedoEachStep();
    void undoBeforeTheWriteTakesTheValueBack();
    void undoMeetsAnotherProgramsChange_data();
    void undoMeetsAnotherProgramsChange();
    void undoWaitsOutALock_data();
    void undoWaitsOutALock();
    void copySelectedCells();
    void awkwardTextRoundTrips();
    void paste_data();
    void paste();
    void menuAndReadOnlyTable();
    void tabSeparatedText_data();
    void tabSeparatedText();
};

void TestGridEditing::undoAndRedoEachStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("undone");
    QTest::newRow("edit") << "edit" << Replaced(kSample, 1, "2|中正路|3.0|7.0|5.0|70.0") << kSample;
    QTest::newRow("insert") << "insert" << (kSample + QStringList{"|R7||||"}) << kSample;
    QStringList deleted = kSample;
    deleted.removeAt(2);
    // A deleted row comes back as a new row, at the end.
    QTest::newRow("delete") << "delete" << deleted << (deleted + QStringList{kSample[2]});
    QTest::newRow("paste") << "paste"
                           << Replaced(Replaced(kSample, 0, "1|中山路|4.0|0.0|8.0|9.0"), 1,
                                       "2|中正路|3.0|7.0|10.0|11.0")
                           << kSample;
}

// Each step, then Ctrl+Z, Ctrl+Y, Ctrl+Z, Ctrl+Shift+Z: the file and the grid go back and forth.
void TestGridEditing::undoAndRedoEachStep()
{
    QFETCH(QString, step);
    QFETCH(QStringList, done);
    QFETCH(QStringList, undone);
    const QString path = CopySample(dir_);
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    if (step == "edit") {
        QTest::keyClick(EditCell(view, Cell(view, 1, "vw"), QStringLiteral("5")), Qt::Key_Up);
    } else if (step == "insert") {
        Press(view, Qt::Key_Insert, Qt::NoModifier);
        QTest::keyClick(EditCell(view, Cell(view, 6, "roadname"), QStringLiteral("R7")), Qt::Key_Up);
    } else if (step == "delete") {
        view->setCurrentIndex(Cell(view, 2, "vw"));
        Press(view, Qt::Key_Delete);
    } else {
        PasteAt(view, Cell(view, 0, "vw"), QStringLiteral("8\t9\r\n10\t11\r\n"));
    }
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}};
    QCOMPARE(Contents(path), done);
    bool back = true;
    for (const auto& [key, modifiers] : keys) {
        Press(view, key, modifiers);
        const QStringList& expected = back ? undone : done;
        QCOMPARE(Contents(path), expected);
        QCOMPARE(view->model()->rowCount(), expected.size());
        back = !back;
    }
    QVERIFY2(boxes_.errors.isEmpty() && boxes_.choices.isEmpty(), qPrintable(boxes_.errors.join('|')));
    QCOMPARE(boxes_.questions.size(), step == "delete" ? 1 : 0);  // the delete's own question only
    QVERIFY(session->form->close());
}

// A value confirmed and not yet written is taken back in the grid alone; redo types it again.
// Empty stacks say nothing.
void TestGridEditing::undoBeforeTheWriteTakesTheValueBack()
{
    const QString path = CopySample(dir_);
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    Press(view, Qt::Key_Z);
    Press(view, Qt::Key_Y);
    QTest::keyClick(EditCell(view, Cell(view, 1, "vw"), QStringLiteral("5")), Qt::Key_Return);
    QCOMPARE(Cell(view, 1, "vw").data().toDouble(), 5.0);
    Press(view, Qt::Key_Z);
    QCOMPARE(Cell(view, 1, "vw").data().toDouble(), 30.0);
    QTest::keyClick(view, Qt::Key_Up);  // leaving the row writes nothing
    QCOMPARE(Contents(path), kSample);
    QCOMPARE(view->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    Press(view, Qt::Key_Y);
    QCOMPARE(Cell(view, 1, "vw").data().toDouble(), 5.0);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(Contents(path), Replaced(kSample, 1, "2|中正路|3.0|7.0|5.0|70.0"));
    QVERIFY(boxes_.errors.isEmpty() && boxes_.messages.isEmpty() && boxes_.choices.isEmpty());
    QVERIFY(session->form->close());
}

void TestGridEditing::undoMeetsAnotherProgramsChange_data()
{
    QTest::addColumn<QString>("step");      // what the user did and then undoes
    QTest::addColumn<QString>("other");     // what another program commits meanwhile
    QTest::addColumn<int>("answer");        // to the box: 0 or 1 (the conflict's answers), -1 Return
    QTest::addColumn<QStringList>("rows");  // the file afterwards
    QTest::addColumn<QString>("told");      // in the box

    const QString other_vw = "UPDATE \"1\" SET vw = 33 WHERE rowid = 2;";
    const QStringList theirs = Replaced(kSample, 1, "2|中正路|3.0|7.0|33.0|70.0");
    QTest::newRow("edit, Return") << "edit" << other_vw << -1 << theirs << "現在是「33」，您輸入的是「30」";
    QTest::newRow("edit, take stored") << "edit" << other_vw << 1 << theirs << "現在是「33」";
    // Written over only when the user says so.
    QTest::newRow("edit, keep mine") << "edit" << other_vw << 0 << kSample << "現在是「33」";
    QTest::newRow("insert, Return") << "insert"
                                    << "UPDATE \"1\" SET vw = 1 WHERE roadname = 'R7';" << -1
                                    << (kSample + QStringList{"|R7|||1.0|"}) << "仍要刪除它嗎？";
}

// The undo of a step another program has changed since asks in the usual box; Return (and the
// box's default) writes nothing, and nothing is written on closing either.
void TestGridEditing::undoMeetsAnotherProgramsChange()
{
    QFETCH(QString, step);
    QFETCH(QString, other);
    QFETCH(int, answer);
    QFETCH(QStringList, rows);
    QFETCH(QString, told);
    const QString path = CopySample(dir_);
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    const int row = step == "edit" ? 1 : 6;
    if (step == "insert")
        Press(view, Qt::Key_Insert, Qt::NoModifier);
    QTest::keyClick(EditCell(view, Cell(view, row, step == "edit" ? "vw" : "roadname"),
                             step == "edit" ? QStringLiteral("5") : QStringLiteral("R7")),
                    Qt::Key_Up);
    QCOMPARE(fixture::Sqlite3(path, other), QString());
    // The grid has read the other program's value: the undo must not take it for the user's.
    QTRY_VERIFY_WITH_TIMEOUT(Cell(view, row, "vw").data().toDouble() == (step == "edit" ? 33.0 : 1.0), 3000);
    boxes_.choice = answer;
    boxes_.answer = answer >= 0;
    Press(view, Qt::Key_Z);
    const QStringList asked = boxes_.choices + boxes_.questions;
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(told), qPrintable(asked[0]));
    QCOMPARE(Contents(path), rows);
    boxes_.choice = -1;
    boxes_.answer = true;  // close even though the undo is not written
    QVERIFY(session->form->close());
    QCOMPARE(Contents(path), rows);
    QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
}

void TestGridEditing::undoWaitsOutALock_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("done");
    QTest::newRow("edit: written back by the retries")
        << "edit" << Replaced(kSample, 1, "2|中正路|3.0|7.0|5.0|70.0");
    QTest::newRow("insert: deleted after a wait") << "insert" << (kSample + QStringList{"|R7||||"});
}

// Another program holds the file's lock for a second when Ctrl+Z is pressed: the undo lands once
// it is free, without a box, and is then a step of redo like any other.
void TestGridEditing::undoWaitsOutALock()
{
    QFETCH(QString, step);
    QFETCH(QStringList, done);
    const QString path = CopySample(dir_);
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    const int row = step == "edit" ? 1 : 6;
    if (step == "insert")
        Press(view, Qt::Key_Insert, Qt::NoModifier);
    QTest::keyClick(EditCell(view, Cell(view, row, step == "edit" ? "vw" : "roadname"),
                             step == "edit" ? QStringLiteral("5") : QStringLiteral("R7")),
                    Qt::Key_Up);
    QCOMPARE(Contents(path), done);
    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("(echo 'BEGIN EXCLUSIVE;'; echo \"SELECT 'held';\"; "
                                                       "sleep 1; echo 'ROLLBACK;') | sqlite3 '%1'")
                                            .arg(path)});
    QVERIFY(holder.waitForReadyRead(10000));
    Press(view, Qt::Key_Z);
    if (step == "edit")  // the undo waits in its row, marked, as an edit does
        QCOMPARE(view->model()->headerData(row, Qt::Vertical).toString(), QStringLiteral("！2"));
    QTRY_COMPARE_WITH_TIMEOUT(Contents(path), kSample, 10000);
    holder.waitForFinished(10000);  // false when it is over already
    Press(view, Qt::Key_Y);
    QCOMPARE(Contents(path), done);
    QVERIFY2(boxes_.errors.isEmpty() && boxes_.choices.isEmpty(), qPrintable(boxes_.errors.join('|')));
    QVERIFY(session->form->close());
}

// Ctrl+C copies the selection as spreadsheets read it, Ctrl+Shift+C with the titles first;
// clicking a header selects its whole row or column (Shift for a range).
void TestGridEditing::copySelectedCells()
{
    auto session = ShownSession(CopySample(dir_), boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    QClipboard* clipboard = QGuiApplication::clipboard();
    Click(view, Cell(view, 1, "roadname"));
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    Press(view, Qt::Key_C);
    QCOMPARE(clipboard->text(), QStringLiteral("中正路\t3\n民生路\t5\n"));
    Press(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("roadname\troad_numeral\n中正路\t3\n民生路\t5\n"));

    QHeaderView* rows = view->verticalHeader();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      QPoint(rows->width() / 2, rows->sectionViewportPosition(3) + rows->sectionSize(3) / 2));
    Press(view, Qt::Key_C);
    QCOMPARE(clipboard->text(), QStringLiteral("4\t民權路\t2\t1\t20\t10\n"));
    QHeaderView* columns = view->horizontalHeader();
    const auto column_at = [columns](int column) {
        return QPoint(columns->sectionViewportPosition(column) + columns->sectionSize(column) / 2,
                      columns->height() / 2);
    };
    QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, column_at(4));
    QTest::mouseClick(columns->viewport(), Qt::LeftButton, Qt::ShiftModifier, column_at(5));
    Press(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("vw\tan_vw\n40\t\n30\t70\n50\t\n20\t10\n60\t\n\t\n"));
    QVERIFY(session->form->close());
}

// Tabs, newlines, quotes, commas and Chinese in a value survive a copy and a paste.
void TestGridEditing::awkwardTextRoundTrips()
{
    const QString path = CopySample(dir_);
    QCOMPARE(
        fixture::Sqlite3(path,
                         "UPDATE \"1\" SET roadname = '甲' || char(9) || '\"乙\", 丙' || char(13, 10) || "
                         "'丁' || char(10) WHERE rowid = 4;"),
        QString());
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    Click(view, Cell(view, 3, "roadname"));
    Press(view, Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\"甲\t\"\"乙\"\", 丙\r\n丁\n\"\n"));
    Click(view, Cell(view, 4, "roadname"));
    Press(view, Qt::Key_V);
    QCOMPARE(fixture::Sqlite3(path, "SELECT count(DISTINCT roadname) FROM \"1\" WHERE rowid IN (4, 5);"),
             QStringLiteral("1"));
    QVERIFY(boxes_.errors.isEmpty());
    QVERIFY(session->form->close());
}

void TestGridEditing::paste_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");  // the file afterwards
    QTest::addColumn<QString>("refused");   // in the message; empty: pasted

    QTest::newRow("fits, CRLF, quoted")
        << 1 << "vw"
        << "12\t13\r\n\"14\"\t15\r\n"
        << Replaced(Replaced(kSample, 1, "2|中正路|3.0|7.0|12.0|13.0"), 2, "3|民生路|5.0|0.0|14.0|15.0")
        << "";
    QTest::newRow("past the end adds rows")
        << 4 << "roadname"
        << "甲\t1\n乙\t2\n丙\t3"
        << (Replaced(Replaced(kSample, 4, "5|甲|1.0|0.0|60.0|"), 5, "6|乙|2.0|0.0||") +
            QStringList{"|丙|3.0|||"})
        << "";
    QTest::newRow("a refused cell writes nothing")
        << 4 << "roadname"
        << "甲\t1\n乙\tfast\n丙\t3\n"
        << kSample << "第 6 筆的欄位「road_numeral」：欄位「road_numeral」只能存放數字";
    QTest::newRow("too wide") << 0 << "an_vw"
                              << "1\t2\n"
                              << kSample << "最右邊的欄位「an_vw」";
}

// A block is checked whole, then written as one step: one Ctrl+Z takes all of it back.
void TestGridEditing::paste()
{
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, refused);
    const QString path = CopySample(dir_);
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    PasteAt(view, Cell(view, row, column.toLatin1().constData()), text);
    QCOMPARE(Contents(path), rows);
    QCOMPARE(view->model()->rowCount(), rows.size());
    if (refused.isEmpty()) {
        QVERIFY2(boxes_.errors.isEmpty(), qPrintable(boxes_.errors.join('|')));
    } else {
        QCOMPARE(boxes_.errors.size(), 1);
        QVERIFY2(boxes_.errors[0].contains(refused), qPrintable(boxes_.errors[0]));
        QCOMPARE(Cell(view, 4, "roadname").data().toString(), QStringLiteral("忠孝路"));
    }
    Press(view, Qt::Key_Z);
    QCOMPARE(Contents(path), kSample);
    QCOMPARE(view->model()->rowCount(), kSample.size());
    QVERIFY(session->form->close());
}

// The menu lists the keys and greys out what cannot act; a read-only table refuses a paste
// with its reason, as it refuses typing.
void TestGridEditing::menuAndReadOnlyTable()
{
    const auto menu_entries = [](QTableView* view) {
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(view, &key);
        QStringList entries;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    entries << (action->isEnabled() ? "" : "-") + action->text();
            }
            menu->close();
        }
        return entries;
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("9\n"));
    const QString path = CopySample(dir_);
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QTableView* view = Grid(session);
    QCOMPARE(
        menu_entries(view),
        QStringList({"新增\tInsert", "刪除\tCtrl+Del", "-復原\tCtrl+Z", "-取消復原\tCtrl+Y", "複製\tCtrl+C",
                     "複製（含標題）\tCtrl+Shift+C", "貼上\tCtrl+V", "匯出 CSV…", "匯入 CSV…"}));
    Press(view, Qt::Key_V);
    QCOMPARE(menu_entries(view).mid(2, 2), QStringList({"復原\tCtrl+Z", "-取消復原\tCtrl+Y"}));
    QVERIFY(session->form->close());

    const QString access = dir_.filePath(QStringLiteral("read-only.mdb"));
    QVERIFY(QFile::copy(QStringLiteral(ROADFINDER_TEST_DATA "/access/db2-access2000.mdb"), access));
    session = ShownSession(access, boxes_);
    QVERIFY(session);
    view = Grid(session);
    PasteAt(view, Cell(view, 1, "vw"), QStringLiteral("9\n"));
    QCOMPARE(boxes_.messages.size(), 1);
    QVERIFY(boxes_.messages[0].contains(QStringLiteral("唯讀")));
    QCOMPARE(Cell(view, 1, "vw").data().toDouble(), 30.0);
    QVERIFY(session->form->close());
}

void TestGridEditing::tabSeparatedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<QStringList>>("rows");
    const QVector<QStringList> two_by_two = {{"a", "b"}, {"c", "d"}};
    QTest::newRow("LF, last newline") << "a\tb\nc\td\n" << two_by_two;
    QTest::newRow("CRLF, last newline") << "a\tb\r\nc\td\r\n" << two_by_two;
    QTest::newRow("no last newline") << "a\tb\nc\td" << two_by_two;
    QTest::newRow("quoted tab, newline, quotes") << "\"x\ty\"\t\"1\r\n2\"\t\"say \"\"hi\"\"\"\n"
                                                 << QVector<QStringList>{{"x\ty", "1\r\n2", "say \"hi\""}};
    QTest::newRow("a quote inside a field is text") << "5\"\tb\n" << QVector<QStringList>{{"5\"", "b"}};
    QTest::newRow("empty fields") << "\t\n\t\n" << QVector<QStringList>{{"", ""}, {"", ""}};
    QTest::newRow("one empty cell") << "\n" << QVector<QStringList>{{""}};
    QTest::newRow("nothing") << "" << QVector<QStringList>{};
}

// Spreadsheets' text read as they mean it; and what the grid copies reads back the same.
void TestGridEditing::tabSeparatedText()
{
    QFETCH(QString, text);
    QFETCH(QVector<QStringList>, rows);
    QCOMPARE(ParseTabSeparated(text), rows);
    QCOMPARE(ParseTabSeparated(TabSeparatedText(rows)), rows);
}

QTEST_MAIN(TestGridEditing)
#include "test_grid_editing.moc"
