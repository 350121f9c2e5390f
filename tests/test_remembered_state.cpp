// What the window remembers between runs: its position (not when off every screen), the last
// folder and the recent databases that Ctrl+O offers.

#include "remembered_state.h"
#include "sample_copy.h"
#include "started_session.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs the real window on throwaway copies of the sample database and checks what outlives a
// session through QSettings: window position, recent databases and column widths. The settings go
// to a temporary config directory, and they are emptied before each test, so no test sees what
// another one stored. A typical test ends one session, by leaving its scope or closing its form,
// and then starts a second one on the same file to see what came back. The on-screen rule is also
// checked by itself, with made-up screens.
class TestRememberedState : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

private slots:
    void initTestCase();
    void init();
    void titleBarOnScreen_data();
    void titleBarOnScreen();
    void positionComesBackOnlyOnScreen();
    void ctrlOOffersRecentDatabases();
    void columnWidthsPerDatabase();
};

namespace {

const QSize kFrame(956, 597);

// Returned as a fresh object because QSettings cannot be copied; keep it a single return
// expression. A temporary made from it writes its changes out when it is destroyed, at the end of
// the statement.
QSettings StoredSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("roadfinder"),
                     QStringLiteral("roadfinder"));
}

}  // namespace

// Never the user's own ~/.config, whoever runs the test.
void TestRememberedState::initTestCase()
{
    QVERIFY(config_.isValid());
    // Must come before the first QSettings of the process, as Qt can keep the config path it found
    // first.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    // Guards init(), whose clear() would otherwise empty the real settings. When initTestCase
    // fails, Qt Test runs none of the tests.
    QVERIFY(StoredSettings().fileName().startsWith(config_.path() + QStringLiteral("/roadfinder/")));
}

void TestRememberedState::init()
{
    StoredSettings().clear();
}

void TestRememberedState::titleBarOnScreen_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("shown");
    QTest::newRow("middle of the first screen") << QPoint(100, 100) << true;
    // 1920 - 1770 leaves 150 px of the frame on the screen, which is enough; the next row leaves
    // 50, which is not.
    QTest::newRow("mostly right of it, 150 px left") << QPoint(1770, 100) << true;
    QTest::newRow("50 px left on the right") << QPoint(1870, 100) << false;
    // The frame is 597 high, so its lower 397 px would still show, but the title bar would be out
    // of reach.
    QTest::newRow("above the screen") << QPoint(100, -200) << false;
    QTest::newRow("below the screen") << QPoint(100, 1075) << false;
    // Spans x from -1000 to -44, wholly inside the second screen, which begins at -1280. Negative
    // coordinates alone are no reason to refuse.
    QTest::newRow("on the second screen, left of the first") << QPoint(-1000, 300) << true;
    QTest::newRow("left of both") << QPoint(-3000, 300) << false;
}

void TestRememberedState::titleBarOnScreen()
{
    QFETCH(QPoint, position);
    QFETCH(bool, shown);
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
    QCOMPARE(TitleBarOnScreen(position, kFrame, screens), shown);
}

void TestRememberedState::positionComesBackOnlyOnScreen()
{
    QTemporaryDir dir;
    const QString path = CopySample(dir);
    Boxes boxes;
    QPoint designed;
    {
        auto session = ShownSession(path, boxes);
        QVERIFY(session);
        designed = session->form->pos();
        QVERIFY(!StoredSettings().contains(QStringLiteral("window/position")));  // placed, not moved
        // The block ends this session before the next one starts and reads the stored position.
        session->form->move(designed + QPoint(40, 30));
    }
    {
        auto session = StartedSession(path, boxes);
        QVERIFY(session);
        QCOMPARE(session->form->pos(), designed + QPoint(40, 30));
    }
    // A frame 956 wide would end near x = -4044, so the start has to fall back to the designed
    // place.
    StoredSettings().setValue(QStringLiteral("window/position"), QPoint(-5000, -5000));
    auto session = StartedSession(path, boxes);
    QVERIFY(session);
    QCOMPARE(session->form->pos(), designed);
    QVERIFY(boxes.errors.isEmpty());
}

// Two databases opened, the first since deleted, then Ctrl+O: the chooser starts in the last
// folder and offers the newest; picking it by keyboard opens it.
void TestRememberedState::ctrlOOffersRecentDatabases()
{
    // One folder for each copy, so that the chooser's starting folder tells which database it came
    // from.
    QTemporaryDir first_dir, second_dir, third_dir;
    const QString gone = CopySample(first_dir);
    const QString first = CopySample(second_dir);
    const QString second = CopySample(third_dir);
    Boxes boxes;
    auto session = ShownSession(gone, boxes);
    QVERIFY(session);
    QVERIFY(ReplaceRoadDatabase(*session, first));
    QVERIFY(ReplaceRoadDatabase(*session, second));
    QVERIFY(QFile::remove(gone));
    const QStringList expected{QFileInfo(second).absoluteFilePath(), QFileInfo(first).absoluteFilePath()};
    QCOMPARE(RecentDatabases(), expected);

    QString started_in;
    QStringList offered;
    QTimer answer;
    // The chooser is answered from inside its own event loop, so the timer has to run before
    // Ctrl+O is sent. Until the dialog and its list exist, each tick returns and the next one
    // looks again.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* recent = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("RecentDatabases")) : nullptr;
        if (!recent)
            return;
        // Stopped before the keys are sent, so that a later tick cannot answer a second time.
        answer.stop();
        started_in = dialog->directory().absolutePath();
        // Entry 0 is skipped; the paths compared begin at 1.
        for (int i = 1; i < recent->count(); ++i)
            offered << recent->itemData(i).toString();
        recent->setFocus();
        QTest::keyClick(recent, Qt::Key_Down);  // the newest first
        QTest::keyClick(recent, Qt::Key_Down);  // then the one before
        // Takes entry 2, the older file, so that the check on RecentDatabases() below sees it move
        // to the front.
        QTest::keyClick(recent, Qt::Key_Return);
    });
    answer.start(50);
    QTest::keyClick(session->form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(started_in, QFileInfo(second).absolutePath());
    QCOMPARE(offered, expected);
    QTRY_COMPARE(QFileInfo(session->database.path).absoluteFilePath(), QFileInfo(first).absoluteFilePath());
    QCOMPARE(RecentDatabases().constFirst(), QFileInfo(first).absoluteFilePath());
}

// A column widened and the window closed: it comes back that wide for that file only.
void TestRememberedState::columnWidthsPerDatabase()
{
    QTemporaryDir dir, other_dir;
    const QString path = CopySample(dir);
    const QString other = CopySample(other_dir);
    Boxes boxes;
    // Declared outside the block because the width of the first session is compared again in the
    // second.
    int fitted = 0;
    {
        auto session = ShownSession(path, boxes);
        QVERIFY(session);
        auto* grid = Control<QTableView>(session, "DBGrid1");
        const int column = Cell(grid, 0, "roadname").column();
        fitted = grid->columnWidth(column);
        grid->horizontalHeader()->resizeSection(column, fitted + 57);
        QVERIFY(session->form->close());
    }
    auto session = ShownSession(path, boxes);
    QVERIFY(session);
    auto* grid = Control<QTableView>(session, "DBGrid1");
    QCOMPARE(grid->columnWidth(Cell(grid, 0, "roadname").column()), fitted + 57);
    QVERIFY(ReplaceRoadDatabase(*session, other));
    QVERIFY(WaitForGrid(*session->form));
    // Both files are copies of the same sample, so the fitted width measured on the first is the
    // right one for the second.
    QCOMPARE(grid->columnWidth(Cell(grid, 0, "roadname").column()), fitted);
    QVERIFY(boxes.errors.isEmpty());
}

QTEST_MAIN(TestRememberedState)
#include "test_remembered_state.moc"
