// The window: its design, the handlers' wiring to the core, the drawing that follows them.

#include "captured_prompts.h"
#include "destination_candidates.h"
#include "guarded_application.h"
#include "network_painter.h"
#include "network_view.h"
#include "road_loader.h"
#include "sample_copy.h"
#include "show_command.h"
#include "started_session.h"
#include "tform1.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Drives the main window with synthesised key and mouse events and checks what it shows: layout,
// starting state, road lists, search modes, drawing and a read-only Access file. Each test builds
// its own session, acts on controls found by object name, then reads those controls back or looks
// at the messages recorded in one shared Boxes object. A start road has to be picked before a
// destination, because that pick fills the destination list. The road names below stand in the
// order of ComboBox1's items, so index 0 is reached by one Down key from the unselected state.
const QStringList kSampleRoads = {"中山路", "中正路", "民生路", "民權路", "忠孝路", "仁愛路"};

// Chinese text has no key code to click, so the whole string travels as the text of a single press
// event under Key_unknown. The event goes straight to the given widget, and an editable combo box
// passes it on to its line edit, replacing any selection there.
void TypeText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

}  // namespace

// Qt Test runs all slots on one instance, so dir_ and boxes_ outlive each test while sessions do
// not. Every slot ending in _data feeds the slot of the same name without that suffix.
class TestWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Nothing in this class empties it, yet tests compare whole message lists. They depend on a
    // new session starting with no messages left over from the test before.
    Boxes boxes_;

    // Enough for tests that only read properties or the focus chain. Tests that send keys or
    // clicks use StartShown, so that the widgets are visible. Either result is checked with
    // QVERIFY before use.
    std::unique_ptr<Session> Start(const QString& path) { return StartedSession(path, boxes_); }
    std::unique_ptr<Session> StartShown(const QString& path) { return ShownSession(path, boxes_); }
    // Steps are relative to the current item: from index -1 one step selects item 0, and a further
    // call with 1 moves on to item 1. Arrow keys are used because they count as a user's choice
    // and emit activated, which setCurrentIndex would not do.
    void PickStart(const std::unique_ptr<Session>& session, int steps)
    {
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(Control<QComboBox>(session, "ComboBox1"), Qt::Key_Down);
    }
    // Walks down from the current item until the text matches. An empty list ends the loop at once
    // (-1 < -1 is false), and a name that is not in the list leaves the last item chosen without
    // any failure, so callers must name a road that the picked start offers.
    void PickDestination(const std::unique_ptr<Session>& session, const QString& name)
    {
        auto* box = Control<QComboBox>(session, "ComboBox2");
        while (box->currentText() != name && box->currentIndex() < box->count() - 1)
            QTest::keyClick(box, Qt::Key_Down);
    }

private slots:
    // Runs once before the first test; if a check fails here, Qt Test runs none of the test
    // functions. The font substitutes have to be in place before any window is built.
    void initTestCase()
    {
        InstallFontSubstitutes();
        QVERIFY(dir_.isValid());
    }

    void design_data();
    void design();
    void initialState();
    void tabOrder();
    void radioButtonsAreOneGroup();
    void pickFillsDestinations();
    void typingRunsNoHandler_data();
    void typingRunsNoHandler();
    void showWithNothingChosen();
    void resultPerMode_data();
    void resultPerMode();
    void clearKeepsChoices();
    void noRouteEmptiesBoxes();
    void drawingFollowsChoices();
    void accessFileOpensReadOnly();
};

namespace {

// Gives one comparable string for any kind of control, so that a single design table can cover
// them all. A type not handled here, such as the grid, yields a null string, which compares equal
// to the empty text in its row.
QString ShownText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return memo->toPlainText();
    return QString();
}

// The design gives character heights in pixels at 96 dpi.
int DesignPixels(const QFont& font)
{
    // One point is 1/72 inch, so 12 pt gives 12 * 96 / 72 = 16 pixels. Rounding absorbs fractional
    // sizes: 8.25 pt gives 11 and 9.75 pt gives 13.
    return qRound(font.pointSizeF() * 96.0 / 72.0);
}

}  // namespace

// The row name is also the object name that design() searches for, so renaming a row breaks the
// lookup. Rectangles are x, y, width, height in the form's coordinates.
void TestWindow::design_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    const QString ming = QStringLiteral("新細明體"), sans = QStringLiteral("MS Sans Serif");
    auto row = [](const char* name, const char* text, QRect rect, const QString& family, int px) {
        QTest::newRow(name) << QString::fromUtf8(text) << rect << family << px;
    };
    row("Label1", "起點:", {112, 26, 49, 20}, ming, 16);
    row("ComboBox1", "請選擇起始道路", {170, 23, 145, 24}, sans, 16);
    row("Label2", "目的地:", {436, 25, 52, 16}, ming, 16);
    row("ComboBox2", "請選擇目的道路", {504, 21, 145, 24}, sans, 16);
    row("Label3", "選擇您的需求", {64, 72, 96, 16}, ming, 16);
    row("RadioButton1", "最佳路徑長度", {192, 64, 105, 33}, sans, 11);
    row("RadioButton2", "考慮車流量之最短路徑", {345, 64, 169, 33}, sans, 11);
    row("RadioButton3", "依時性虛擬最短路徑", {560, 65, 153, 33}, sans, 11);
    row("Label4", "總距離:", {258, 124, 52, 16}, ming, 16);
    row("Edit1", "", {328, 123, 121, 21}, sans, 11);
    row("Label5", "行經之路徑:", {232, 176, 84, 16}, ming, 16);
    row("Memo1", "", {328, 168, 289, 201}, sans, 11);
    row("Button1", "顯示", {656, 200, 75, 33}, ming, 11);
    row("Button2", "清除", {656, 249, 73, 32}, ming, 11);
    // Reaches furthest right of all the rows: 616 + 320 = 936, so the form must be at least that
    // wide to pass the containment check in design().
    row("DBGrid1", "", {616, 304, 320, 120}, sans, 11);
    row("Label7", "道路1:", {77, 447, 39, 17}, ming, 13);
    row("Edit2", "中山路", {123, 444, 121, 21}, sans, 11);
    row("Label6", "連接道路2:", {267, 448, 65, 16}, ming, 13);
    row("Edit3", "", {337, 445, 121, 21}, sans, 11);
    row("Label8", "距離為:", {489, 448, 42, 13}, ming, 13);
    row("Edit4", "", {539, 444, 121, 21}, sans, 11);
    // Reaches lowest of all the rows: 437 + 33 = 470, which sets the least form height that
    // design() accepts.
    row("Button3", "顯示道路", {705, 437, 73, 33}, ming, 11);
}

void TestWindow::design()
{
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    auto session = Start(CopySample(dir_));
    QVERIFY(session);
    // The tag of the current data row doubles as the object name. A missing control gives null and
    // fails the next check instead of crashing.
    auto* widget = session->form->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    QCOMPARE(ShownText(widget), text);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(session->form->rect().contains(geometry));
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(DesignPixels(widget->font()), pixels);
}

void TestWindow::initialState()
{
    auto session = Start(CopySample(dir_));
    QVERIFY(session);
    QVERIFY(boxes_.errors.isEmpty());
    QCOMPARE(session->form->windowTitle(), QStringLiteral("Form1"));
    for (const char* name : {"ComboBox1", "ComboBox2"}) {
        auto* box = Control<QComboBox>(session, name);
        QVERIFY(box->isEditable());
        QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
        // Index -1 means that no item is selected, even though the box displays a prompt; the
        // prompt is edit text and not an entry in the list.
        QCOMPARE(box->currentIndex(), -1);
    }
    QStringList items;
    for (int i = 0; i < Control<QComboBox>(session, "ComboBox1")->count(); ++i)
        items << Control<QComboBox>(session, "ComboBox1")->itemText(i);
    QCOMPARE(items, kSampleRoads);
    // Destinations depend on the start road, so the list stays empty until one is picked.
    QCOMPARE(Control<QComboBox>(session, "ComboBox2")->count(), 0);
    QVERIFY(Control<QRadioButton>(session, "RadioButton1")->isChecked());
    QVERIFY(!Control<QRadioButton>(session, "RadioButton2")->isChecked());
    QVERIFY(!Control<QRadioButton>(session, "RadioButton3")->isChecked());
    QVERIFY(!Control<QLineEdit>(session, "Edit1")->isEnabled());
    QCOMPARE(Control<QPlainTextEdit>(session, "Memo1")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Checks the 13 neighbouring pairs of the 14 names. The step from the last control back to the
// first is not compared.
void TestWindow::tabOrder()
{
    const QStringList order = {"Edit1",        "Edit2",     "Edit3",   "Button2",      "Memo1",
                               "ComboBox1",    "ComboBox2", "Button1", "RadioButton1", "RadioButton2",
                               "RadioButton3", "Button3",   "Edit4",   "DBGrid1"};
    auto session = Start(CopySample(dir_));
    QVERIFY(session);
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = session->form->findChild<QWidget*>(order[i])->nextInFocusChain();
        // The chain also holds widgets outside the list, such as labels and the inner parts of
        // compound controls. They are skipped until a listed name turns up; the chain is circular,
        // so this ends as long as a listed control is in it.
        while (!order.contains(next->objectName()))
            next = next->nextInFocusChain();
        QCOMPARE(next->objectName(), order[i + 1]);
    }
}

void TestWindow::radioButtonsAreOneGroup()
{
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    const QStringList names = {"RadioButton1", "RadioButton2", "RadioButton3"};
    // Starts with the third button because the first is checked at the start; in this order every
    // click has to move the choice, and the last one brings it back to the first.
    for (const QString& clicked : {names[2], names[1], names[0]}) {
        QTest::mouseClick(session->form->findChild<QRadioButton*>(clicked), Qt::LeftButton);
        for (const QString& name : names)
            QCOMPARE(session->form->findChild<QRadioButton*>(name)->isChecked(), name == clicked);
    }
}

// The expected list comes from the core itself, run on a separate WorkingState loaded from the
// same database. The test therefore checks the wiring between window and core, not the rules that
// select candidates.
void TestWindow::pickFillsDestinations()
{
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    auto rows = ReadRoadRowsOrFail(session->database, kRoadCount);
    WorkingState core;
    // A true result would mean that loading failed, hence the negation.
    QVERIFY(!LoadRoadNetwork(std::get<RoadTable>(rows), core));
    auto* destinations = Control<QComboBox>(session, "ComboBox2");
    for (int pick = 1; pick <= 2; ++pick) {  // the second pick replaces the first one's list
        PickStart(session, 1);
        QCOMPARE(Control<QComboBox>(session, "ComboBox1")->currentText(), kSampleRoads[pick - 1]);
        QStringList expected;
        // The same core state is used for both picks, as in the window, so anything the first
        // choice leaves behind affects both sides alike.
        for (const std::string& name : ChooseStartRoad(core, kSampleRoads[pick - 1].toStdString()))
            expected << QString::fromStdString(name);
        QStringList shown;
        for (int i = 0; i < destinations->count(); ++i)
            shown << destinations->itemText(i);
        QCOMPARE(shown, expected);
        // Refilling must not preselect a road, and the prompt text is gone as well; the user has
        // to choose a destination anew.
        QCOMPARE(destinations->currentText(), QString());
        QCOMPARE(destinations->currentIndex(), -1);
    }
}

void TestWindow::typingRunsNoHandler_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending");
    // Two boxes times three endings make six rows. "nothing" leaves the text as typed with the
    // focus still in the box.
    for (const char* ending : {"nothing", "Return", "focus out"}) {
        QTest::addRow("ComboBox1, %s", ending) << "ComboBox1"
                                               << "中山路" << QString(ending);
        QTest::addRow("ComboBox2, %s", ending) << "ComboBox2"
                                               << "仁愛路" << QString(ending);
    }
}

// The text equals an item each time: Return or leaving the field would otherwise pick it.
void TestWindow::typingRunsNoHandler()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    // Has to come before the spy is created, or these two picks would be counted. It selects 中正路,
    // so the 中山路 typed into ComboBox1 later differs from the current choice.
    PickStart(session, 2);  // ComboBox2 gets items to match
    auto* destinations = Control<QComboBox>(session, "ComboBox2");
    const int destination_count = destinations->count();
    auto* typed_into = session->form->findChild<QComboBox*>(box);
    QSignalSpy picks(typed_into, &QComboBox::activated);
    typed_into->setFocus();
    // Without the selection the typed text would be added to what is already there and would match
    // no item.
    typed_into->lineEdit()->selectAll();
    TypeText(typed_into, typed);
    if (ending == QLatin1String("Return"))
        QTest::keyClick(typed_into, Qt::Key_Return);
    else if (ending == QLatin1String("focus out"))
        Control<QLineEdit>(session, "Edit2")->setFocus();
    QCOMPARE(typed_into->currentText(), typed);
    QCOMPARE(picks.count(), 0);
    QCOMPARE(destinations->count(), destination_count);  // ComboBox1's handler did not refill it
    QCOMPARE(Control<QComboBox>(session, "ComboBox1")->count(), kSampleRoads.size());
}

void TestWindow::showWithNothingChosen()
{
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    auto* show = Control<QPushButton>(session, "Button1");
    QTest::mouseClick(show, Qt::LeftButton);
    // Covers the half-finished choice: the same message is expected as with nothing chosen, so the
    // list ends up holding it twice.
    PickStart(session, 1);  // a start but no destination
    QTest::mouseClick(show, Qt::LeftButton);
    const QString expected = QString::fromUtf8(kNotChosenMessage);
    QCOMPARE(boxes_.messages, QStringList({expected, expected}));
    QCOMPARE(Control<QPlainTextEdit>(session, "Memo1")->toPlainText(), QString());
    QCOMPARE(Control<QLineEdit>(session, "Edit1")->text(), QString());
}

void TestWindow::resultPerMode_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("edit");
    // The window shows fractions with the system's decimal separator, so a comma locale must
    // expect "0,3".
    const QString dot = QLocale::system().decimalPoint();
    QTest::newRow("length") << "RadioButton1"
                            << "從中山路－＞中正路－＞民權路－＞仁愛路"
                            << "12";
    // The only row with a different route, four links instead of three. The length and time rows
    // share one route and are told apart only by the figure in Edit1.
    QTest::newRow("traffic") << "RadioButton2"
                             << "從中山路－＞中正路－＞民生路－＞忠孝路－＞仁愛路"
                             << "18";
    // Each link takes 0.1: the three-link path wins (0.30000000000000004 shows as 0.3).
    QTest::newRow("time") << "RadioButton3"
                          << "從中山路－＞中正路－＞民權路－＞仁愛路"
                          << "0" + dot + "3";
}

void TestWindow::resultPerMode()
{
    QFETCH(QString, radio);
    QFETCH(QString, memo);
    QFETCH(QString, edit);
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    PickStart(session, 1);
    PickDestination(session, QStringLiteral("仁愛路"));
    // The mode is chosen after both roads; the result appears only on the click on Button1 that
    // follows.
    QTest::mouseClick(session->form->findChild<QRadioButton*>(radio), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    QCOMPARE(Control<QPlainTextEdit>(session, "Memo1")->toPlainText(), memo);
    QCOMPARE(Control<QLineEdit>(session, "Edit1")->text(), edit);
    QVERIFY(boxes_.messages.isEmpty());
}

// Shows, clears and shows again: an identical second result proves that clearing empties only the
// output and leaves the roads chosen for the next search.
void TestWindow::clearKeepsChoices()
{
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    PickStart(session, 1);
    PickDestination(session, QStringLiteral("仁愛路"));
    auto* memo = Control<QPlainTextEdit>(session, "Memo1");
    auto* total = Control<QLineEdit>(session, "Edit1");
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    const QString shown_memo = memo->toPlainText(), shown_total = total->text();
    // Guards the comparisons below, which two empty results would also satisfy.
    QVERIFY(!shown_memo.isEmpty());
    QTest::mouseClick(Control<QPushButton>(session, "Button2"), Qt::LeftButton);
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(total->text(), QString());
    QCOMPARE(Control<QComboBox>(session, "ComboBox1")->currentText(), QStringLiteral("中山路"));
    QCOMPARE(Control<QComboBox>(session, "ComboBox2")->currentText(), QStringLiteral("仁愛路"));
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    QCOMPARE(memo->toPlainText(), shown_memo);
    QCOMPARE(total->text(), shown_total);
    Control<QLineEdit>(session, "Edit3")->setText(QStringLiteral("民生路"));
    QTest::mouseClick(Control<QPushButton>(session, "Button3"), Qt::LeftButton);  // does nothing
    QCOMPARE(memo->toPlainText(), shown_memo);
    QCOMPARE(total->text(), shown_total);
    QVERIFY(boxes_.messages.isEmpty() && boxes_.errors.isEmpty());
}

// A typed destination that the traffic-flow walk never reaches.
void TestWindow::noRouteEmptiesBoxes()
{
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    PickStart(session, 1);
    PickDestination(session, QStringLiteral("仁愛路"));
    QTest::mouseClick(Control<QRadioButton>(session, "RadioButton2"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    // The boxes must hold a real result first; otherwise finding them empty at the end would not
    // show that the failed search cleared them.
    QVERIFY(!Control<QLineEdit>(session, "Edit1")->text().isEmpty());
    auto* destination = Control<QComboBox>(session, "ComboBox2");
    destination->setFocus();
    destination->lineEdit()->selectAll();
    TypeText(destination, QStringLiteral("不存在路"));
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    QCOMPARE(Control<QPlainTextEdit>(session, "Memo1")->toPlainText(), QString());
    QCOMPARE(Control<QLineEdit>(session, "Edit1")->text(), QString());
    QCOMPARE(boxes_.messages, QStringList{QString::fromUtf8(kNoRouteMessage)});
}

void TestWindow::drawingFollowsChoices()
{
    auto session = StartShown(CopySample(dir_));
    QVERIFY(session);
    auto* view = Control<NetworkView>(session, "PaintBox1");
    // In the free area, clear of every other control.
    for (QWidget* other : session->form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != view)
            QVERIFY2(!other->geometry().intersects(view->geometry()), qPrintable(other->objectName()));
    }
    QVERIFY(!view->Picture().greyed);
    // Pins the index order used below: roads follow kSampleRoads, so 0 is 中山路, 2 is 民生路, 3 is 民權路
    // and 5 is 仁愛路.
    QCOMPARE(view->Picture().roads[5].label, std::string("仁愛路"));

    PickStart(session, 1);
    // The casts give QCOMPARE plain integers, which it can print when a check fails.
    QCOMPARE(int(view->Picture().roads[0].mark), int(RoadFigure::Mark::Start));
    QCOMPARE(int(view->Picture().roads[3].mark), int(RoadFigure::Mark::Candidate));
    PickDestination(session, QStringLiteral("仁愛路"));
    auto* show = Control<QPushButton>(session, "Button1");
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(int(view->Picture().route_style), int(NetworkPicture::RouteStyle::Best));
    // The final 3 is appended after arg() because "%13" in the pattern would be read as place
    // marker 13. With a point as separator the caption ends in 0.3.
    QCOMPARE(QString::fromStdString(view->Picture().caption),
             QStringLiteral("距離 12　時間 0%1").arg(QLocale::system().decimalPoint()) + "3");
    // The best route runs through 民權路 (3) and not 民生路 (2). The traffic route goes through 民生路, so
    // index 2 tells the two drawings apart.
    QVERIFY(view->Picture().roads[3].on_route && !view->Picture().roads[2].on_route);
    QTest::mouseClick(Control<QRadioButton>(session, "RadioButton2"), Qt::LeftButton);
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(int(view->Picture().route_style), int(NetworkPicture::RouteStyle::Greedy));
    QVERIFY(view->Picture().roads[2].on_route);
    QTest::mouseClick(Control<QPushButton>(session, "Button2"), Qt::LeftButton);
    QCOMPARE(int(view->Picture().route_style), int(NetworkPicture::RouteStyle::None));
    QVERIFY(view->Picture().caption.empty());
    QCOMPARE(int(view->Picture().roads[0].mark), int(RoadFigure::Mark::Start));  // the pick stays
    // A message instead of a route leaves nothing highlighted.
    QTest::mouseClick(show, Qt::LeftButton);
    // Confirms that a route is drawn again, so the empty caption further down is caused by the
    // refused search and not by the earlier clearing.
    QVERIFY(!view->Picture().caption.empty());
    // Emptying the text counts as having no destination, although no item was picked by this call.
    Control<QComboBox>(session, "ComboBox2")->setEditText(QString());
    QTest::mouseClick(show, Qt::LeftButton);
    QVERIFY(view->Picture().caption.empty());
    QCOMPARE(boxes_.messages, QStringList{QString::fromUtf8(kNotChosenMessage)});
}

void TestWindow::accessFileOpensReadOnly()
{
    const QString path = dir_.filePath(QStringLiteral("access.mdb"));
    // QFile::copy refuses to overwrite an existing file, so an old copy has to go first.
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(ROADFINDER_TEST_DATA "/access/db2-access2000.mdb"), path));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Kept for a byte-for-byte comparison at the end, after the window has been used and closed.
    const QByteArray before = original.readAll();
    original.close();

    auto session = StartShown(path);
    QVERIFY(session);
    QVERIFY(boxes_.errors.isEmpty());
    QCOMPARE(Control<QComboBox>(session, "ComboBox1")->count(), 6);
    auto* grid = Control<QTableView>(session, "DBGrid1");
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("road_numeral"));
    // The grid starts on the last of its six rows, which is why a single Down key later already
    // goes past the end.
    QCOMPARE(grid->currentIndex().row(), 5);
    // Typing, F2, Insert, Ctrl+Delete and Down past the end each explain; nothing changes.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_7);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Down);
    // One message for each of the five keys: none may pass silently, and none may report twice.
    QCOMPARE(boxes_.messages.size(), 5);
    QVERIFY(boxes_.messages[0].contains(QStringLiteral("唯讀")));
    QVERIFY(boxes_.messages[0].contains(QStringLiteral("convert")));
    QCOMPARE(grid->model()->rowCount(), 6);
    // The first cell of the last row still holds 6, so the typed 7 did not replace it.
    QCOMPARE(grid->model()->data(grid->model()->index(5, 0)).toInt(), 6);
    // Routes work as on the sample.
    PickStart(session, 1);
    PickDestination(session, QStringLiteral("仁愛路"));
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    QCOMPARE(Control<QLineEdit>(session, "Edit1")->text(), QStringLiteral("12"));
    session->form->close();
    // Destroying the session before reading makes sure that anything written while closing would
    // be seen by the comparison.
    session.reset();
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(original.readAll() == before);
}

// Written out in place of QTEST_MAIN because the tests run under GuardedApplication. The
// application is created before the test object and outlives it, as widgets need one to exist.
// qExec returns the number of failed tests, so the exit code is 0 only when all pass.
int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
