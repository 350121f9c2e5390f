// Start-up and the message boxes: what ends the program before the window, what opens it with
// an error, the texts' full stops, the window's place on the screen, a handler's exception.

#include "guarded_application.h"
#include "message_boxes.h"
#include "network_view.h"
#include "sqlite_fixture.h"
#include "started_session.h"
#include "tform1.h"

#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

// Every slot runs on the one object that main creates, so dir_ and boxes_ live from the first test
// to the last. The two start-up tests hand a database path and a box recorder to StartRoadfinder,
// then look at the result, the recorded errors and the windows. Each _data slot fills a table of
// rows for the slot of the same name, which checks a plain function.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Only loadErrorStillOpensWindow uses this recorder, and it expects exactly one error, so
    // another test needs its own Boxes, as missingDatabaseEndsWithoutWindow has.
    Boxes boxes_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void missingDatabaseEndsWithoutWindow();
    void loadErrorStillOpensWindow();
    void fullStop_data();
    void fullStop();
    void fitOnScreen_data();
    void fitOnScreen();
    void exceptionInHandlerIsReported();
};

void TestStartup::missingDatabaseEndsWithoutWindow()
{
    const QString path = dir_.filePath(QStringLiteral("missing.mdb"));
    Boxes boxes;
    auto started = StartRoadfinder(StartupOptions{path}, boxes.Capture());
    QVERIFY(std::holds_alternative<int>(started));
    QCOMPARE(std::get<int>(started), 1);
    QCOMPARE(boxes.errors.size(), 1);
    QVERIFY(boxes.errors[0].contains(QStringLiteral("missing.mdb")));
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TForm1*>(widget));
    // SQLite by default creates a file that it is asked to open, so a failed start must be shown
    // to leave none behind.
    QVERIFY(!QFile::exists(path));
}

void TestStartup::loadErrorStillOpensWindow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novw.mdb"));
    // The table has an_vw but no vw, so its rows can be read but not loaded as a road network.
    QString sql = QStringLiteral(
        "CREATE TABLE \"1\" (number INTEGER, roadname TEXT, road_numeral REAL,"
        " an_road_numeral REAL, an_vw REAL)");
    for (int i = 1; i <= 6; ++i)
        sql += QStringLiteral(";INSERT INTO \"1\" VALUES (%1, 'R%1', 1, 0, 1)").arg(i);
    fixture::Query(path, sql);
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QCOMPARE(boxes_.errors.size(), 1);
    QVERIFY(boxes_.errors[0].contains(QStringLiteral("vw")));
    QVERIFY(boxes_.errors[0].contains(QLatin1Char('\n')));  // the message, then where
    // Reading succeeded and loading failed: the grid keeps its 6 rows, while the combo box stays
    // empty and the picture is greyed.
    QCOMPARE(Control<QComboBox>(session, "ComboBox1")->count(), 0);
    QCOMPARE(Control<QTableView>(session, "DBGrid1")->model()->rowCount(), 6);
    QVERIFY(Control<NetworkView>(session, "PaintBox1")->Picture().greyed);
}

void TestStartup::fullStop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Invalid variant type conversion"
                            << "Invalid variant type conversion.";
    QTest::newRow("digit") << "row 12"
                           << "row 12.";
    QTest::newRow("Chinese") << "找不到資料表"
                             << "找不到資料表。";
    // '/' is 0x2F, right after '.' at 0x2E, which catches a comparison of character ranges that is
    // off by one.
    QTest::newRow("slash sorts after") << "a/"
                                       << "a/.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("parenthesis") << "(x)"
                                 << "(x)";
    QTest::newRow("quote") << "Field 'vw'"
                           << "Field 'vw'";
    QTest::newRow("Chinese full stop") << "找不到資料庫檔案「db2.mdb」。"
                                       << "找不到資料庫檔案「db2.mdb」。";
    QTest::newRow("Chinese closing bracket") << "資料表「1」"
                                             << "資料表「1」。";
    // The last letter is Latin, yet the Chinese earlier in the line selects the Chinese full stop.
    QTest::newRow("Chinese ending in a file name") << "無法開啟 db2.mdb"
                                                   << "無法開啟 db2.mdb。";
    // The stop goes before the line break, and the Chinese second line does not change the English
    // choice.
    QTest::newRow("first line only") << "Field 'vw' not found\n位置：第 2 列"
                                     << "Field 'vw' not found.\n位置：第 2 列";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("empty first line") << "\nsecond"
                                      << "\nsecond";
}

void TestStartup::fullStop()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(WithFullStop(text), shown);
}

void TestStartup::fitOnScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("1280x800") << QRect(0, 0, 1280, 800) << QPoint(0, 89);
    // The window is 597 high, so its top can be at most 600 - 597 = 3.
    QTest::newRow("1024x600") << QRect(0, 0, 1024, 600) << QPoint(0, 3);
    QTest::newRow("smaller than the window") << QRect(0, 0, 800, 480) << QPoint(0, 0);
    QTest::newRow("panel on the left") << QRect(64, 0, 1216, 800) << QPoint(64, 89);
    QTest::newRow("second screen") << QRect(1280, 0, 1920, 1080) << QPoint(1280, 89);
}

void TestStartup::fitOnScreen()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, corner);
    // The wanted place has x = -77, left of the screen, while y = 89 stays wherever the bottom, 89
    // + 597 = 686, still fits.
    QCOMPARE(FitOnScreen(QRect(-77, 89, 956, 597), available), corner);
}

namespace {
struct Thrower : QObject {
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Floating point division by zero");
        return QObject::event(event);
    }
};
}  // namespace

void TestStartup::exceptionInHandlerIsReported()
{
    auto* app = static_cast<GuardedApplication*>(qApp);
    QStringList reported;
    // The handler is put back before the comparison, because the lambda refers to the local list
    // and a failing QCOMPARE returns at once.
    const auto keep = app->report_error;
    app->report_error = [&reported](const QString& text) { reported << text; };
    Thrower thrower;
    QEvent first(QEvent::User), second(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &first);
    QCoreApplication::sendEvent(&thrower, &second);  // the program went on
    app->report_error = keep;
    QCOMPARE(reported, QStringList({"Floating point division by zero", "Floating point division by zero"}));
}

int main(int argc, char** argv)
{
    // The application must exist before any widget, and the cast of qApp in
    // exceptionInHandlerIsReported relies on its being this class.
    GuardedApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
