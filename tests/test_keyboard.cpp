// The window for users without a mouse or without sight of the screen: the tab order, the
// keys of the result box, the grid and the buttons, what a screen reader is told, Qt's own
// texts in Traditional Chinese, dark themes and screens smaller than the window.

#include "captured_prompts.h"
#include "chinese_ui.h"
#include "grid_cells.h"
#include "guarded_application.h"
#include "message_boxes.h"
#include "network_view.h"
#include "sample_copy.h"
#include "small_screen.h"
#include "startup.h"
#include "tform1.h"

#include <QAccessible>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The designed tab order without Edit1, which is disabled and never takes the focus.
const QStringList kTabOrder = {"Edit2",   "Edit3",        "Button2", "Memo1", "ComboBox1", "ComboBox2",
                               "Button1", "RadioButton1", "Button3", "Edit4", "DBGrid1"};

// Climbs from the focused widget to the nearest ancestor with a name of its own. Qt names its
// inner widgets with a qt_ prefix, so focus on such a part inside DBGrid1 is reported as DBGrid1.
// Empty when nothing has the focus.
QString Focused()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            return widget->objectName();
    }
    return QString();
}

// A key as the keyboard sends it: to whatever has the focus.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    // QVERIFY2 returns from this helper only: the test is marked as failed, but the caller goes on
    // to its next statement.
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key, modifiers);
}

// A widget without an accessible interface gives an empty string, so the caller's comparison fails
// with a readable message.
QString AccessibleText(QWidget* widget, QAccessible::Text kind)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

}  // namespace

// Runs each test on a new session over one shared temporary directory, with boxes_ collecting what
// the session would have shown. Start() builds the session hidden, Shown() brings its window up,
// and StartShown() does both. Keys go to whatever holds the focus, so a test needs an active
// window before it presses any. All three return null on failure, which each test checks first.
class TestKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Boxes boxes_;

    std::unique_ptr<Session> Start()
    {
        // Drops what an earlier test collected, so the checks for empty messages and errors speak
        // of this session alone.
        boxes_ = Boxes{};
        auto started = StartRoadfinder(StartupOptions{CopySample(dir_)}, boxes_.Capture());
        // Any other alternative in the variant means that the start failed; it becomes a null
        // session.
        if (!std::holds_alternative<std::unique_ptr<Session>>(started))
            return nullptr;
        return std::move(std::get<std::unique_ptr<Session>>(started));
    }
    // Takes ownership and hands it back only when the window is ready; on a timeout the session is
    // destroyed here. A null session passes straight through, so Start() can be chained without a
    // check.
    static std::unique_ptr<Session> Shown(std::unique_ptr<Session> session)
    {
        if (!session)
            return nullptr;
        session->form->show();
        session->form->activateWindow();
        // Without an active window QApplication::focusWidget() is null and Press() has no target.
        // The grid is waited for too, so tests can use its cells at once.
        if (!QTest::qWaitForWindowActive(session->form.get()) || !WaitForGrid(*session->form))
            return nullptr;
        return session;
    }
    std::unique_ptr<Session> StartShown() { return Shown(Start()); }
    // Finds a control by object name at any depth under the form. The result is null when the name
    // is unknown or the control is not a T; QWidget fits them all.
    template <typename T>
    static T* Control(const std::unique_ptr<Session>& session, const char* name)
    {
        return session->form->findChild<T*>(QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the other slots and skips them all if it fails. The
        // translation is thus in place before any window or box asks for its texts.
        QVERIFY(dir_.isValid());
        QVERIFY2(InstallTraditionalChinese(*qApp), "qtbase_zh_TW.qm (qt6-translations-l10n) is missing");
    }

    void workedExampleByKeysOnly_data();
    void workedExampleByKeysOnly();
    void tabAndShiftTabWalkTheDesignedOrder();
    void resultBoxPassesTabOn();
    void gridKeepsTabAndCtrlTabLeaves();
    void screenReaderNames();
    void drawingDescribesTheRoute();
    void questionsDefaultToCancelInChinese();
    void menusAndTooltipsInTraditionalChinese();
    void totalReadableThoughDisabled_data();
    void totalReadableThoughDisabled();
    void smallScreenScrollsToEveryControl();
};

void TestKeyboard::workedExampleByKeysOnly_data()
{
    QTest::addColumn<int>("criterion_steps");  // arrow presses from 最佳路徑長度
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("total");
    // The total is expected with the system's decimal sign: 0.3 under one locale, 0,3 under
    // another.
    const QString dot = QLocale::system().decimalPoint();
    QTest::newRow("最佳路徑長度") << 0 << "從中山路－＞中正路－＞民權路－＞仁愛路"
                                  << "12";
    QTest::newRow("考慮車流量之最短路徑") << 1 << "從中山路－＞中正路－＞民生路－＞忠孝路－＞仁愛路"
                                          << "18";
    // The route equals that of the first row, so only the total tells whether the third criterion
    // was really used.
    QTest::newRow("依時性虛擬最短路徑") << 2 << "從中山路－＞中正路－＞民權路－＞仁愛路"
                                        << "0" + dot + "3";
}

// The README's example from the first key to the result, then 清除, with key events only.
void TestKeyboard::workedExampleByKeysOnly()
{
    QFETCH(int, criterion_steps);
    QFETCH(QString, memo);
    QFETCH(QString, total);
    auto session = StartShown();
    QVERIFY(session);
    QCOMPARE(Focused(), QStringLiteral("ComboBox1"));  // the first thing to do
    Press(Qt::Key_Down);                               // picks 中山路
    QCOMPARE(Control<QComboBox>(session, "ComboBox1")->currentText(), QStringLiteral("中山路"));
    Press(Qt::Key_Tab);
    QCOMPARE(Focused(), QStringLiteral("ComboBox2"));
    // The limit of ten presses turns a missing road into a failed comparison below instead of an
    // endless loop.
    for (int i = 0; i < 10 && Control<QComboBox>(session, "ComboBox2")->currentText() != "仁愛路"; ++i)
        Press(Qt::Key_Down);
    QCOMPARE(Control<QComboBox>(session, "ComboBox2")->currentText(), QStringLiteral("仁愛路"));
    // Two stops on from ComboBox2: first Button1, then RadioButton1.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    QCOMPARE(Focused(), QStringLiteral("RadioButton1"));
    // The arrow keys move the choice inside the radio group, which is a single stop in the tab
    // order. Shift+Tab therefore leads back to Button1 whichever criterion was chosen.
    for (int i = 0; i < criterion_steps; ++i)
        Press(Qt::Key_Right);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focused(), QStringLiteral("Button1"));
    // Button1 must answer to Return here and to Space in drawingDescribesTheRoute().
    Press(Qt::Key_Return);
    QCOMPARE(Control<QPlainTextEdit>(session, "Memo1")->toPlainText(), memo);
    QCOMPARE(Control<QLineEdit>(session, "Edit1")->text(), total);
    QVERIFY(boxes_.messages.isEmpty());

    // 清除 comes four controls before 顯示 in the tab order.
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focused(), QStringLiteral("Button2"));
    Press(Qt::Key_Enter);  // the keypad's Enter
    // QString() compares equal to any empty string, so this asks for an emptied box.
    QCOMPARE(Control<QPlainTextEdit>(session, "Memo1")->toPlainText(), QString());
    QCOMPARE(Control<QLineEdit>(session, "Edit1")->text(), QString());
}

void TestKeyboard::tabAndShiftTabWalkTheDesignedOrder()
{
    auto session = StartShown();
    QVERIFY(session);
    // The walk has to begin at the first name in kTabOrder, or both comparisons would be shifted.
    Control<QLineEdit>(session, "Edit2")->setFocus(Qt::TabFocusReason);
    QStringList forward{Focused()}, backward;
    for (int i = 1; i <= kTabOrder.size(); ++i) {
        // Tab inside the grid goes from cell to cell; Ctrl+Tab leaves it.
        Press(Qt::Key_Tab, Focused() == "DBGrid1" ? Qt::ControlModifier : Qt::NoModifier);
        forward << Focused();
    }
    // Eleven presses after the starting name give twelve names, the last being Edit2 again: the
    // order closes into a ring.
    QCOMPARE(forward, kTabOrder + QStringList{kTabOrder.first()});
    for (int i = 1; i <= kTabOrder.size(); ++i) {
        Press(Qt::Key_Backtab,
              Focused() == "DBGrid1" ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ShiftModifier);
        // Going back from Edit2, the first stop is DBGrid1 and the last is Edit2. Prepending each
        // name turns the walk round, so it can be compared with kTabOrder as it stands.
        backward.prepend(Focused());
    }
    QCOMPARE(backward, kTabOrder);
}

void TestKeyboard::resultBoxPassesTabOn()
{
    auto session = StartShown();
    QVERIFY(session);
    auto* memo = Control<QPlainTextEdit>(session, "Memo1");
    // A plain text edit can take Tab as a character. With text in the box, an inserted tab or a
    // replaced route would show in the comparison after each press.
    memo->setPlainText(QStringLiteral("從中山路－＞中正路"));
    for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
        // The previous round moved the focus to ComboBox1, so each round has to fetch it back.
        memo->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Tab, modifiers);
        QCOMPARE(Focused(), QStringLiteral("ComboBox1"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("從中山路－＞中正路"));
    }
    memo->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focused(), QStringLiteral("Button2"));
}

void TestKeyboard::gridKeepsTabAndCtrlTabLeaves()
{
    auto session = StartShown();
    QVERIFY(session);
    auto* grid = Control<QTableView>(session, "DBGrid1");
    grid->setFocus(Qt::TabFocusReason);
    // Column 1 leaves a neighbour on both sides: Tab goes to column 2 and Shift+Tab returns to 1,
    // with no jump to another row.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    Press(Qt::Key_Tab);
    QCOMPARE(Focused(), QStringLiteral("DBGrid1"));
    QCOMPARE(grid->currentIndex().column(), 2);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focused(), QStringLiteral("DBGrid1"));
    QCOMPARE(grid->currentIndex().column(), 1);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    // The grid is last in the tab order, so leaving it forwards wraps round to Edit2; leaving it
    // backwards gives Edit4.
    QCOMPARE(Focused(), QStringLiteral("Edit2"));
    grid->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Focused(), QStringLiteral("Edit4"));
    QCOMPARE(grid->currentIndex(), grid->model()->index(2, 1));  // leaving moved no cell
    QVERIFY(boxes_.errors.isEmpty());
}

void TestKeyboard::screenReaderNames()
{
    auto session = StartShown();
    QVERIFY(session);
    // Pairs of label and control. The numbers do not run in parallel: Label7 belongs to Edit2 and
    // Label6 to Edit3.
    const QList<QPair<const char*, const char*>> buddies = {
        {"Label1", "ComboBox1"}, {"Label2", "ComboBox2"}, {"Label3", "RadioButton1"}, {"Label4", "Edit1"},
        {"Label5", "Memo1"},     {"Label7", "Edit2"},     {"Label6", "Edit3"},        {"Label8", "Edit4"}};
    // What a screen reader is told: each control is labelled by its label.
    for (const auto& [label, control] : buddies) {
        QAccessibleInterface* labelled =
            QAccessible::queryAccessibleInterface(Control<QWidget>(session, control));
        QAccessibleInterface* labelling =
            QAccessible::queryAccessibleInterface(Control<QWidget>(session, label));
        bool found = false;
        // A control may have several relations, so one match is enough. Qt keeps one interface for
        // each object, which is why comparing the pointers identifies the label.
        for (const auto& relation : labelled->relations(QAccessible::Label))
            found = found || relation.first == labelling;
        QVERIFY2(found, control);
    }
    // DBGrid1 and PaintBox1 have no label in the table above, so their names have to come from
    // elsewhere.
    const QList<QPair<const char*, QString>> names = {
        {"Memo1", "行經之路徑"}, {"Edit1", "總距離"}, {"DBGrid1", "道路資料表"}, {"PaintBox1", "道路網路圖"}};
    for (const auto& [control, name] : names)
        QCOMPARE(AccessibleText(Control<QWidget>(session, control), QAccessible::Name), name);
}

void TestKeyboard::drawingDescribesTheRoute()
{
    auto session = StartShown();
    QVERIFY(session);
    auto* drawing = Control<NetworkView>(session, "PaintBox1");
    // The description is read at three stages: nothing chosen, a start chosen, and a route found.
    // It has to follow the window's state, not be set once.
    QVERIFY(AccessibleText(drawing, QAccessible::Description).contains(QStringLiteral("尚未")));
    auto* start = Control<QComboBox>(session, "ComboBox1");
    start->setFocus();
    Press(Qt::Key_Down);
    QVERIFY(AccessibleText(drawing, QAccessible::Description).startsWith(QStringLiteral("起點中山路")));
    auto* destination = Control<QComboBox>(session, "ComboBox2");
    destination->setFocus();
    while (destination->currentText() != QStringLiteral("仁愛路"))
        Press(Qt::Key_Down);
    // No radio button was touched, so this is the first criterion, with the route and the length
    // 12 of the first row in workedExampleByKeysOnly_data().
    QTest::keyClick(Control<QPushButton>(session, "Button1"), Qt::Key_Space);
    const QString described = AccessibleText(drawing, QAccessible::Description);
    QVERIFY2(described.contains(QStringLiteral("中山路－＞中正路－＞民權路－＞仁愛路")),
             qPrintable(described));
    QVERIFY2(described.contains(QStringLiteral("距離 12")), qPrintable(described));
    QVERIFY(described.endsWith(QStringLiteral("。")));
}

// The real boxes: Qt's captions come from its Traditional Chinese translation, and Enter on a
// question is 取消.
void TestKeyboard::questionsDefaultToCancelInChinese()
{
    QStringList captions;
    // Queued before the question is asked, because confirm() does not return until the box is
    // answered. The timer fires inside the box's own event loop, where the box is the active modal
    // widget. If none is found, captions stays empty and the last comparison fails.
    QTimer::singleShot(0, [&captions] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* button : box->buttons())
            captions << button->text();
        captions << QStringLiteral("default=") + box->defaultButton()->text();
        // Sent to the box and not to a button, so the default button is the one that answers.
        QTest::keyClick(box, Qt::Key_Return);
    });
    const bool agreed = MessageBoxPrompts(nullptr).confirm(QStringLiteral("要刪除這一筆資料嗎？"));
    QVERIFY(!agreed);
    // The order of the buttons depends on the platform's style, so it is sorted away. The Latin
    // "default=" sorts before the Chinese captions.
    captions.sort();
    QCOMPARE(captions, QStringList({"default=取消", "取消", "確定"}));
}

// The text boxes' right-click menu comes from Qt; boxes, tooltips and menus are windows of their
// own and do not inherit the form's font.
void TestKeyboard::menusAndTooltipsInTraditionalChinese()
{
    auto session = StartShown();
    QVERIFY(session);
    // The caller owns the menu that createStandardContextMenu() returns.
    std::unique_ptr<QMenu> menu(Control<QLineEdit>(session, "Edit2")->createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    QVERIFY(!texts.isEmpty());
    // One Chinese character in each text is enough, since an item may also carry Latin letters for
    // its mnemonic or shortcut. On a failure the whole menu is printed.
    for (const QString& text : texts)
        QVERIFY2(
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; }),
            qPrintable(texts.join('|')));
    // They take the form's own font, drawn in a Ming face with Traditional Chinese shapes.
    const QStringList ming = {QStringLiteral("Noto Serif CJK TC"), QStringLiteral("AR PL UMing TW")};
    // QApplication::font() takes a class name and returns the font set for that class, or the
    // application's font if there is none. QTipLabel is the widget Qt uses for tooltips.
    for (const char* kind : {"QMessageBox", "QTipLabel", "QMenu"}) {
        const QFont font = QApplication::font(kind);
        QCOMPARE(font.family(), session->form->font().family());
        QCOMPARE(font.pointSize(), session->form->font().pointSize());
        // QFont holds the family that was asked for and QFontInfo the one found on this machine.
        // The comparison with the form covers the request, this one the face really drawn.
        QVERIFY2(ming.contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
    }
    // So is every control the design gives a font of its own (新細明體 or MS Sans Serif).
    for (const QWidget* control : session->form->findChildren<QWidget*>()) {
        // The attribute marks a font set on the widget itself; controls that merely inherit theirs
        // are passed over.
        if (control->testAttribute(Qt::WA_SetFont))
            QVERIFY2(ming.contains(QFontInfo(control->font()).family()),
                     qPrintable(control->objectName() + ": " + QFontInfo(control->font()).family()));
    }
}

void TestKeyboard::totalReadableThoughDisabled_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestKeyboard::totalReadableThoughDisabled()
{
    QFETCH(bool, dark);
    const QPalette keep = QApplication::palette();
    if (dark) {
        QPalette palette = keep;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Window, QColor(0x30, 0x30, 0x30));
            palette.setColor(group, QPalette::Base, QColor(0x20, 0x20, 0x20));
            palette.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
        }
        // Has to follow the loop, which gave the disabled group the bright text colour as well.
        // This is the dim grey that the total must not take.
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x60, 0x60, 0x60));
        QApplication::setPalette(palette);
    }
    {
        // The inner block destroys the session before the palette is put back, so no window is
        // open during that change.
        auto session = StartShown();
        QVERIFY(session);
        auto* total = Control<QLineEdit>(session, "Edit1");
        QVERIFY(!total->isEnabled());
        const QColor text = total->palette().color(QPalette::Disabled, QPalette::Text);
        const QColor base = total->palette().color(QPalette::Disabled, QPalette::Base);
        // The disabled box must use the text colour of an active one. In the dark row that is
        // #eeeeee, not #606060.
        QCOMPARE(text, QApplication::palette().color(QPalette::Active, QPalette::Text));
        // Lightness runs from 0 to 255. On the dark base #202020, text #eeeeee differs by 238 - 32
        // = 206 and passes, while #606060 would differ by 96 - 32 = 64 and fail.
        QVERIFY2(std::abs(text.lightness() - base.lightness()) > 120,
                 qPrintable(text.name() + " on " + base.name()));
    }
    QApplication::setPalette(keep);
}

// On an 800 x 600 screen the controls keep their places and the tab order, and each one
// that takes the focus is scrolled into view.
void TestKeyboard::smallScreenScrollsToEveryControl()
{
    // Start() and not StartShown(), because the form is fitted to the screen while still hidden.
    auto session = Start();
    QVERIFY(session);
    // Moving the session pointer below leaves the form at its address, so the reference holds as
    // long as the session lives.
    TForm1& form = *session->form;
    const QRect grid_place = Control<QWidget>(session, "DBGrid1")->geometry();
    // A screen that is large enough gives false; only the smaller one below puts the form into a
    // scroll area.
    QVERIFY(!ScrollWhenScreenIsSmaller(form, QRect(0, 0, 1280, 800)));
    QVERIFY(ScrollWhenScreenIsSmaller(form, QRect(0, 0, 800, 600)));
    session = Shown(std::move(session));
    QVERIFY(session);
    QVERIFY(form.width() <= 800 && form.height() <= 600);
    QCOMPARE(Focused(), QStringLiteral("ComboBox1"));  // still where a user starts
    // The grid and the result box scroll too, but neither is a QScrollArea, so this finds the one
    // around the controls.
    auto* area = form.findChild<QScrollArea*>();
    QVERIFY(area);
    // Geometry is relative to the parent widget, so scrolling does not alter it; a changed layout
    // would.
    QCOMPARE(Control<QWidget>(session, "DBGrid1")->geometry(), grid_place);
    Control<QLineEdit>(session, "Edit2")->setFocus(Qt::TabFocusReason);
    for (const QString& name : kTabOrder) {
        QWidget* control = Control<QWidget>(session, qPrintable(name));
        QCOMPARE(Focused(), name);
        // The control's rectangle as seen through the viewport, after scrolling. It must lie
        // wholly inside, so a control that is half visible fails.
        const QRect shown(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
        QVERIFY2(area->viewport()->rect().contains(shown), qPrintable(name));
        Press(Qt::Key_Tab, Focused() == "DBGrid1" ? Qt::ControlModifier : Qt::NoModifier);
    }
}

int main(int argc, char** argv)
{
    // Written out in place of QTEST_MAIN so that the application object is a GuardedApplication.
    // It has to exist before any widget and, declared first, it outlives the test object.
    GuardedApplication app(argc, argv);
    TestKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_keyboard.moc"
