// The help window (F1) and the About box, driven by keys in the real window.

#include "help_window.h"
#include "library_versions.h"
#include "sample_copy.h"
#include "started_session.h"

#include <sqlite3.h>

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

// Opens a session on a fresh copy of the sample, sends F1 to it and reads the dialog that appears
// under the form. Slots ending in _data fill the rows over which Qt Test runs the slot of the same
// name. Each window test owns its directory and session, so none depends on another; the version
// text is checked without a window.
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void f1OpensHelpFromAnyControl_data();
    void f1OpensHelpFromAnyControl();
    void aboutBoxNamesRunningLibraries();
    void libpqVersionText_data();
    void libpqVersionText();
};

namespace {

// Null until a dialog of that object name exists under the form, so callers verify the result
// before using it.
QDialog* HelpWindow(const std::unique_ptr<Session>& session)
{
    return session->form->findChild<QDialog*>(QStringLiteral("HelpWindow"));
}

}  // namespace

void TestHelp::f1OpensHelpFromAnyControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("start road") << "ComboBox1";
    QTest::newRow("grid") << "DBGrid1";
    QTest::newRow("route box") << "Memo1";
}

void TestHelp::f1OpensHelpFromAnyControl()
{
    QFETCH(QString, control);
    // Declared before the session, so it is destroyed after it and the copied file outlives its
    // user.
    QTemporaryDir dir;
    Boxes boxes;
    auto session = ShownSession(CopySample(dir), boxes);
    QVERIFY(session);
    auto* focus = session->form->findChild<QWidget*>(control);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F1);
    QDialog* help = HelpWindow(session);
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->accessibleName(), QStringLiteral("roadfinder 說明"));
    const QString text = help->findChild<QTextBrowser*>()->toPlainText();
    for (const char* key : {"F1", "F5", "Ctrl+O", "Ctrl+Delete", "PostgreSQL", "Esc"})
        QVERIFY2(text.contains(QLatin1String(key)), key);
    // F1 again raises the same window; Esc closes it and the form keeps its controls.
    QTest::keyClick(focus, Qt::Key_F1);
    QCOMPARE(session->form->findChildren<QDialog*>(QStringLiteral("HelpWindow")).size(), 1);
    // Sent to the text browser inside the dialog, so Esc has to work from where the reader is.
    QTest::keyClick(help->findChild<QTextBrowser*>(), Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    QVERIFY(boxes.errors.isEmpty());
}

void TestHelp::aboutBoxNamesRunningLibraries()
{
    QTemporaryDir dir;
    Boxes boxes;
    auto session = ShownSession(CopySample(dir), boxes);
    QVERIFY(session);
    QTest::keyClick(session->form.get(), Qt::Key_F1);
    QDialog* help = HelpWindow(session);
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowActive(help));  // Alt+A belongs to the active window
    // Goes to the QWindow, not to a widget, so the key takes the path of real input and can match
    // a mnemonic.
    QTest::keyClick(help->windowHandle(), Qt::Key_A, Qt::AltModifier);
    // A mnemonic presses its button as a click would look: a moment later.
    QTRY_VERIFY(help->findChild<QMessageBox*>(QStringLiteral("AboutBox")));
    auto* about = help->findChild<QMessageBox*>(QStringLiteral("AboutBox"));
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const QString text = about->text();
    QVERIFY(text.contains(QStringLiteral("roadfinder 0.1")));
    QVERIFY(text.contains(QStringLiteral("MIT")));
    // qVersion() and sqlite3_libversion() report the libraries loaded at run time, not the headers
    // compiled against.
    QVERIFY(text.contains(QStringLiteral("Qt ") + QLatin1String(qVersion())));
    QVERIFY(text.contains(QStringLiteral("SQLite ") + QLatin1String(sqlite3_libversion())));
    QVERIFY(text.contains(QStringLiteral("mdbtools 1.")));
    // No server was opened: libpq was never loaded, and the box says so rather than load it.
    QVERIFY(text.contains(QStringLiteral("libpq 未載入")));
    QTest::keyClick(about, Qt::Key_Return);
    // Hiding the box is not enough: it must be gone from the object tree.
    QTRY_VERIFY(help->findChild<QMessageBox*>(QStringLiteral("AboutBox")) == nullptr);
}

void TestHelp::libpqVersionText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("15.18") << 150018 << "15.18";
    QTest::newRow("10.0") << 100000 << "10.0";
    // Before 10 the number holds three parts: 90624 is 9 * 10000 + 6 * 100 + 24. From 10 on it
    // holds two: 150018 is 15 * 10000 + 18.
    QTest::newRow("9.6.24") << 90624 << "9.6.24";
}

void TestHelp::libpqVersionText()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(LibpqVersionText(number), text);
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
