// The window's criteria and drawing: Tab and Shift+Tab into the criteria land on the chosen one,
// and a route whose roads are not one walk is drawn without a made-up length or time.

#include "network_view.h"
#include "sample_copy.h"
#include "sqlite_fixture.h"
#include "started_session.h"

#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

QString Focused()
{
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key, modifiers);
}

// Picks `name` in the combo box with the arrow keys, as a user does.
bool PickByKeys(QComboBox* box, const QString& name)
{
    box->setFocus();
    for (int i = 0; i <= box->count() && box->currentText() != name; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    return box->currentText() == name;
}

}  // namespace

class TestWindowCriteria : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Boxes boxes_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void tabEitherWayLandsOnTheChosenCriterion_data();
    void tabEitherWayLandsOnTheChosenCriterion();
    void routeThatIsNotOneWalkIsDrawnWithoutFigures();
};

void TestWindowCriteria::tabEitherWayLandsOnTheChosenCriterion_data()
{
    QTest::addColumn<QString>("chosen");  // empty: the one the window starts with
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backward");
    QTest::newRow("Shift+Tab at start") << ""
                                        << "Button3" << true;
    QTest::newRow("Tab at start") << ""
                                  << "Button1" << false;
    QTest::newRow("Shift+Tab after a click") << "RadioButton3"
                                             << "Button3" << true;
    QTest::newRow("Tab after a click") << "RadioButton2"
                                       << "Button1" << false;
}

// Both directions in a fresh window: Qt fixes which button takes Tab only once one has had the focus.
void TestWindowCriteria::tabEitherWayLandsOnTheChosenCriterion()
{
    QFETCH(QString, chosen);
    QFETCH(QString, from);
    QFETCH(bool, backward);
    auto session = ShownSession(CopySample(dir_), boxes_);
    QVERIFY(session);
    if (!chosen.isEmpty())
        QTest::mouseClick(Control<QRadioButton>(session, qPrintable(chosen)), Qt::LeftButton);
    const QString expected = chosen.isEmpty() ? QStringLiteral("RadioButton1") : chosen;
    QVERIFY(Control<QRadioButton>(session, qPrintable(expected))->isChecked());
    Control<QWidget>(session, qPrintable(from))->setFocus(Qt::OtherFocusReason);
    QCOMPARE(Focused(), from);
    Press(backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(Focused(), expected);
    // Arrows still move within the group, and the next entry finds the new choice.
    Press(expected == "RadioButton3" ? Qt::Key_Up : Qt::Key_Down);
    const QString moved = Focused();
    QVERIFY(moved != expected && Control<QRadioButton>(session, qPrintable(moved))->isChecked());
    Control<QWidget>(session, qPrintable(from))->setFocus(Qt::OtherFocusReason);
    Press(backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(Focused(), moved);
}

// Rows 甲 乙 丙 乙 甲 丁: the traffic-flow route from 甲 to 丁 retries and lists 甲 乙 丙 丁, though
// 丙 has no link to 丁.
void TestWindowCriteria::routeThatIsNotOneWalkIsDrawnWithoutFigures()
{
    const QString path = dir_.filePath("retry.db");
    fixture::Query(path,
                   "CREATE TABLE \"1\" (number INTEGER, roadname TEXT, road_numeral REAL,"
                   " an_road_numeral REAL, vw REAL, an_vw REAL);"
                   "INSERT INTO \"1\" VALUES (1, '甲', 2, 0, 10, 10), (2, '乙', 2, 0, 10, 10),"
                   " (3, '丙', 2, 0, 10, 10), (4, '乙', 2, 2, 10, 10), (5, '甲', 3, 0, 10, 10),"
                   " (6, '丁', 0, 0, 10, 10)");
    auto session = ShownSession(path, boxes_);
    QVERIFY(session);
    QVERIFY(PickByKeys(Control<QComboBox>(session, "ComboBox1"), "甲"));
    QVERIFY(PickByKeys(Control<QComboBox>(session, "ComboBox2"), "丁"));
    QTest::mouseClick(Control<QRadioButton>(session, "RadioButton2"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(session, "Button1"), Qt::LeftButton);
    QCOMPARE(Control<QLineEdit>(session, "Edit1")->text(), QStringLiteral("9"));
    auto* drawing = Control<NetworkView>(session, "PaintBox1");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(drawing);
    QVERIFY(face);
    const QString described = face->text(QAccessible::Description);
    QVERIFY2(described.contains(QStringLiteral("不是路網中一條相連的路徑")), qPrintable(described));
    QVERIFY2(!described.contains(QStringLiteral("距離 0")), qPrintable(described));
}

QTEST_MAIN(TestWindowCriteria)
#include "test_window_criteria.moc"
