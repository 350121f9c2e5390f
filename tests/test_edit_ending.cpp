// How an edit in the real window ends: a box left open does not stop its retries, a cancelled
// close or Ctrl+O does not leave it waiting for a key, refused text stays to be corrected, no
// box writes by default, leaving the grid writes, and a replaced file says why keys do nothing.

#include "captured_prompts.h"
#include "edit_ending_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <memory>

class TestEditEnding : public QObject {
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

    // The lock's box says 程式會自己再試: while it stays open the edit is written.
    void lockBoxLeftOpenStillRetries()
    {
        const QString path = CopySample(dir_);
        std::unique_ptr<fixture::LockHolder> holder;
        bool written_under_box = false;
        boxes_ = Boxes{};
        Prompts prompts = boxes_.Capture();
        prompts.show_error = [&](const QString& text) {
            boxes_.errors << text;
            holder.reset();  // the lock goes while the box is still open
            written_under_box = QTest::qWaitFor([&] { return Row6(path) == kRow6Written; }, kWaitMs);
        };
        auto session = Start(path, prompts);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QLineEdit* editor = EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5"));
        QVERIFY(editor);
        holder = std::make_unique<fixture::LockHolder>(path, QStringLiteral("BEGIN EXCLUSIVE"));
        QTest::keyClick(editor, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(boxes_.errors.size(), 1, kWaitMs);
        QVERIFY(written_under_box);
        QVERIFY(!QFile::exists(JournalOf(path)));
    }

    // After 取消 the question names what was asked, and the row (still the current one) is
    // written by the timer once the lock goes, without a key.
    void cancelledLeavingRetriesTheRow_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("closing") << false;
        QTest::newRow("opening another") << true;
    }
    void cancelledLeavingRetriesTheRow()
    {
        QFETCH(bool, opening);
        const QString path = CopySample(dir_);
        auto session = Start(path);
        QVERIFY(session);
        boxes_.answer = false;
        QTableView* view = Grid(session);
        QLineEdit* editor = EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        fixture::LockHolder lock(path, QStringLiteral("BEGIN EXCLUSIVE"));
        if (opening)
            QVERIFY(!session->form->LetGoOfDatabase());
        else
            QVERIFY(!session->form->close());
        QCOMPARE(boxes_.questions.size(), 1);
        const QString asked = boxes_.questions[0];
        QCOMPARE(asked.contains(QStringLiteral("關閉視窗")), !opening);
        QCOMPARE(asked.contains(QStringLiteral("開啟另一個資料庫")), opening);
        QVERIFY(QFile::exists(JournalOf(path)));
        // The row's tooltip says what happens next.
        QWidget* headers = view->verticalHeader()->viewport();
        const QPoint at(headers->width() / 2, view->verticalHeader()->sectionViewportPosition(5) + 2);
        QHelpEvent help(QEvent::ToolTip, at, headers->mapToGlobal(at));
        QApplication::sendEvent(headers, &help);
        QVERIFY2(QToolTip::text().contains(QStringLiteral("程式會自己再試")), qPrintable(QToolTip::text()));
        lock.Release();
        QTRY_COMPARE_WITH_TIMEOUT(Row6(path), kRow6Written, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(JournalOf(path)), kWaitMs);
    }

    // Text the column cannot hold stays in the editor with the focus; Escape cancels it.
    void refusedTextStaysInTheEditor()
    {
        const QString path = CopySample(dir_);
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QLineEdit* editor = EditCell(view, Cell(view, 2, "vw"), QStringLiteral("abc"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(boxes_.errors.size(), 1);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("abc"));
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Tab);  // the same text again: refused again, still kept
        QCOMPARE(boxes_.errors.size(), 2);
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(Cell(view, 2, "vw").data().toDouble(), 50.0);
        // Corrected, it is taken like any other text.
        QLineEdit* again = EditCell(view, Cell(view, 2, "vw"), QStringLiteral("x"));
        QTest::keyClick(again, Qt::Key_Return);
        QTest::keyClick(again, Qt::Key_Backspace);
        QTest::keyClicks(again, QStringLiteral("7"));
        QTest::keyClick(again, Qt::Key_Return);
        QTRY_VERIFY(!again->isVisible());
        QCOMPARE(Cell(view, 2, "vw").data().toDouble(), 7.0);
        QVERIFY(session->form->close());
        QCOMPARE(fixture::TableText(path).split('\n').value(2), QStringLiteral("3|3|民生路|5.0|0.0|7.0|"));
    }

    // Return and Escape on a conflict's box answer nothing: no default writes.
    void conflictBoxDefaultWritesNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void conflictBoxDefaultWritesNothing()
    {
        QFETCH(int, key);
        QTimer::singleShot(0, [key] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key(key));
        });
        const int answer =
            MessageBoxPrompts(nullptr).choose(QStringLiteral("其他程式修改了第 1 筆資料"),
                                              QStringLiteral("保留我的值"), QStringLiteral("改用資料庫的值"));
        QCOMPARE(answer, -1);
    }

    // Focus going to another control of the window takes the typed text and writes the row.
    void focusLeavingTheGridWritesTheRow()
    {
        const QString path = CopySample(dir_);
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        QLineEdit* editor = EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5"));
        QVERIFY(editor);
        session->form->findChild<QWidget*>(QStringLiteral("ComboBox1"))->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(Row6(path), kRow6Written, kWaitMs);
        QVERIFY(boxes_.errors.isEmpty());
    }

    // Once the file was replaced by another one (mv), every key that would change the grid
    // says why it does nothing, also while an edit waits to be written.
    void keysAfterTheFileWasReplacedSayWhy_data()
    {
        QTest::addColumn<bool>("edit_waiting");
        QTest::newRow("nothing pending") << false;
        QTest::newRow("an edit waiting") << true;
    }
    void keysAfterTheFileWasReplacedSayWhy()
    {
        QFETCH(bool, edit_waiting);
        const QString path = CopySample(dir_);
        const QString other = CopySample(dir_);
        auto session = Start(path);
        QVERIFY(session);
        QTableView* view = Grid(session);
        if (edit_waiting) {
            fixture::LockHolder lock(path, QStringLiteral("BEGIN EXCLUSIVE"));
            QTest::keyClick(EditCell(view, Cell(view, 5, "vw"), QStringLiteral("5")), Qt::Key_Up);
        }
        QVERIFY(QFile::remove(path) && QFile::rename(other, path));  // as mv does
        QTest::qWait(1500);
        for (const char* key : {"7", "8"}) {
            const int told = int(boxes_.errors.size() + boxes_.messages.size());
            view->setFocus();
            view->setCurrentIndex(Cell(view, 2, "vw"));
            QTest::keyClicks(view, QString::fromLatin1(key));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY2(boxes_.errors.size() + boxes_.messages.size() > told,
                         qPrintable(boxes_.errors.join('|') + boxes_.messages.join('|')));
            const QString said = (boxes_.errors + boxes_.messages).join('|');
            QVERIFY2(said.contains(QStringLiteral("取代")), qPrintable(said));
        }
        QCOMPARE(fixture::TableText(path).split('\n').value(2), QStringLiteral("3|3|民生路|5.0|0.0|50.0|"));
    }
};

QTEST_MAIN(TestEditEnding)
#include "test_edit_ending.moc"
