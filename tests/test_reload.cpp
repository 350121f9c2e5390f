// F5 in the real window: the network read again from the table, the grid's edits written
// first; a table that does not load keeps the network the window had.

#include "network_view.h"
#include "sample_copy.h"
#include "sqlite_fixture.h"
#include "started_session.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TestReload : public QObject {
    Q_OBJECT

private slots:
    void f5ReadsOtherProgramsChanges();
    void f5WritesTheGridsEditFirst();
    void tableThatDoesNotLoadKeepsNetwork();
};

namespace {

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Down on 起點 and 目的地, then 顯示: the route the window shows.
QString ShowFirstRoute(const std::unique_ptr<Session>& session)
{
    QTest::keyClick(Control<QComboBox>(session, "ComboBox1"), Qt::Key_Down);
    QTest::keyClick(Control<QComboBox>(session, "ComboBox2"), Qt::Key_Down);
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    return Control<QPlainTextEdit>(session, "Memo1")->toPlainText();
}

void PressF5(const std::unique_ptr<Session>& session)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QVERIFY(WaitForGrid(*session->form));
}

}  // namespace

// Without F5 the window keeps what it loaded; F5 shows the change and clears both picks.
void TestReload::f5ReadsOtherProgramsChanges()
{
    QTemporaryDir dir;
    const QString path = CopySample(dir);
    Boxes boxes;
    auto session = ShownSession(path, boxes);
    QVERIFY(session);
    auto* start = Control<QComboBox>(session, "ComboBox1");
    auto* destination = Control<QComboBox>(session, "ComboBox2");
    const QString designed_start = start->currentText();
    QCOMPARE(ShowFirstRoute(session), QStringLiteral("從中山路－＞中正路"));
    fixture::Query(path, QStringLiteral("UPDATE \"1\" SET roadname = 'Beiping' WHERE rowid = 1"));
    QCOMPARE(Items(start).constFirst(), QStringLiteral("中山路"));

    PressF5(session);
    QCOMPARE(Items(start).constFirst(), QStringLiteral("Beiping"));
    QCOMPARE(start->currentText(), designed_start);
    QCOMPARE(destination->count(), 0);
    QVERIFY(Control<NetworkView>(session, "PaintBox1")->Picture().caption.empty());
    QCOMPARE(ShowFirstRoute(session), QStringLiteral("從Beiping－＞中正路"));
    QVERIFY(boxes.errors.isEmpty());
}

void TestReload::f5WritesTheGridsEditFirst()
{
    QTemporaryDir dir;
    const QString path = CopySample(dir);
    Boxes boxes;
    auto session = ShownSession(path, boxes);
    QVERIFY(session);
    auto* grid = Control<QTableView>(session, "DBGrid1");
    QVERIFY(EditCell(grid, Cell(grid, 0, "roadname"), QStringLiteral("Nanjing")));
    PressF5(session);  // the editor still open
    QCOMPARE(grid->currentIndex(), Cell(grid, 0, "roadname"));
    QCOMPARE(fixture::Query(path, QStringLiteral("SELECT roadname FROM \"1\" WHERE rowid = 1")).toString(),
             QStringLiteral("Nanjing"));
    QCOMPARE(Items(Control<QComboBox>(session, "ComboBox1")).constFirst(), QStringLiteral("Nanjing"));
    QVERIFY(boxes.errors.isEmpty());
}

// A zero speed: the same message as at start, and the old network still answers.
void TestReload::tableThatDoesNotLoadKeepsNetwork()
{
    QTemporaryDir dir;
    const QString path = CopySample(dir);
    Boxes boxes;
    auto session = ShownSession(path, boxes);
    QVERIFY(session);
    fixture::Query(path, QStringLiteral("UPDATE \"1\" SET vw = 0, roadname = 'Beiping' WHERE rowid = 1"));
    PressF5(session);
    QCOMPARE(boxes.errors.size(), 1);
    QVERIFY2(boxes.errors[0].contains(QStringLiteral("vw")), qPrintable(boxes.errors[0]));
    QCOMPARE(Items(Control<QComboBox>(session, "ComboBox1")).constFirst(), QStringLiteral("中山路"));
    QCOMPARE(ShowFirstRoute(session), QStringLiteral("從中山路－＞中正路"));
    QCOMPARE(Control<QTableView>(session, "DBGrid1")->model()->rowCount(), 6);

    const QStringList told = boxes.errors;
    session.reset();
    Boxes fresh;
    QVERIFY(StartedSession(path, fresh));
    QCOMPARE(fresh.errors, told);  // word for word what a start says
}

QTEST_MAIN(TestReload)
#include "test_reload.moc"
