// Another database in the open window: replacing the open one (or keeping it), and the
// file chooser at start-up and on Ctrl+O.

#include "captured_prompts.h"
#include "grid_cells.h"
#include "grid_table_model.h"
#include "network_view.h"
#include "sample_copy.h"
#include "sqlite_fixture.h"
#include "started_session.h"
#include "startup.h"
#include "tform1.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// The window starts on a copy whose first road is renamed, so that the old and the new file
// (the sample as it is) are told apart in every control.
const QString kOldFirstRoad = QStringLiteral("北平路");
const QString kNewFirstRoad = QStringLiteral("中山路");

template <typename T>
T* Control(const Session& session, const char* name)
{
    return session.form->findChild<T*>(QLatin1String(name));
}

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

int RoadConnections()
{
    return int(QSqlDatabase::connectionNames().filter(QStringLiteral("roadfinder")).size());
}

// Answers every file chooser while it lives, as a user would: types `file` and opens it, or
// cancels when there is none.
std::unique_ptr<QTimer> AnswerFileChoosers(const std::optional<QString>& file)
{
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, [file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!file) {
            dialog->reject();
            return;
        }
        // Typed: selectFile leaves the name field alone while it has the focus.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            dialog->reject();  // the test then finds the old database still open
            return;
        }
        name->setText(*file);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as its Open button
    });
    poll->start(50);
    return poll;
}

}  // namespace

class TestReopen : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Boxes boxes_;

    QString OldCopy()
    {
        QString path = CopySample(dir_);
        fixture::Sqlite3(
            path, QStringLiteral("UPDATE \"1\" SET roadname = '%1' WHERE rowid = 1;").arg(kOldFirstRoad));
        return path;
    }

    std::unique_ptr<Session> Start(const QString& path) { return ShownSession(path, boxes_); }

    // A start picked and a route shown: all of it must go with the old database.
    static void PickStartAndShow(const Session& session)
    {
        QTest::keyClick(Control<QComboBox>(session, "ComboBox1"), Qt::Key_Down);
        QTest::keyClick(Control<QComboBox>(session, "ComboBox2"), Qt::Key_Down);
        QTest::mouseClick(Control<QWidget>(session, "Button1"), Qt::LeftButton);
    }

    // The grid, the start list and the drawing all show the file whose first road is `first`.
    static void VerifyShows(const Session& session, const QString& first)
    {
        auto* grid = Control<QTableView>(session, "DBGrid1");
        QCOMPARE(Cell(grid, 0, "roadname").data().toString(), first);
        QCOMPARE(Items(Control<QComboBox>(session, "ComboBox1")).value(0), first);
        const NetworkPicture& picture = Control<NetworkView>(session, "PaintBox1")->Picture();
        QCOMPARE(QString::fromStdString(picture.roads[0].label), first);
    }

private slots:
    void reopen_data()
    {
        QTest::addColumn<QString>("next");  // a file name, under the test data or made here
        QTest::addColumn<bool>("pending");  // a grid edit still being typed
        QTest::addColumn<bool>("locked");   // the old file locked, so the edit cannot be written
        QTest::addColumn<bool>("answer");   // to "close anyway?"
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("errors");  // about the new file
        QTest::newRow("pending edit written") << "sqlite" << true << false << true << true << 0;
        QTest::newRow("pending edit refused: old kept") << "sqlite" << true << true << false << false << 0;
        QTest::newRow("pending edit given up") << "sqlite" << true << true << true << true << 0;
        QTest::newRow("new file broken: old kept") << "broken" << false << false << true << false << 1;
        QTest::newRow("new file missing: old kept") << "missing" << false << false << true << false << 1;
        QTest::newRow("new file Access: read-only")
            << "access/db2-access2003.mdb" << false << false << true << true << 0;
        QTest::newRow("new table does not load")
            << "access/db2-missing-column.mdb" << false << false << true << true << 1;
    }

    void reopen()
    {
        QFETCH(QString, next);
        QFETCH(bool, pending);
        QFETCH(bool, locked);
        QFETCH(bool, answer);
        QFETCH(bool, replaced);
        QFETCH(int, errors);
        QString next_path = dir_.filePath(next);
        if (next == QLatin1String("sqlite")) {
            next_path = CopySample(dir_);
        } else if (next == QLatin1String("broken")) {
            QFile file(next_path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a database\n") > 0);
        } else if (next.startsWith(QLatin1String("access/"))) {
            next_path = QStringLiteral(ROADFINDER_TEST_DATA "/") + next;
        }
        const QString old_path = OldCopy();
        auto session = Start(old_path);
        QVERIFY(session);
        PickStartAndShow(*session);
        QVERIFY(!Control<QLineEdit>(*session, "Edit1")->text().isEmpty());
        auto* grid = Control<QTableView>(*session, "DBGrid1");
        const QString vw_sql = QStringLiteral("SELECT vw FROM \"1\" WHERE rowid = 3;");
        const double vw_before = fixture::Sqlite3(old_path, vw_sql).toDouble();
        if (pending)
            QVERIFY(EditCell(grid, Cell(grid, 2, "vw"), QStringLiteral("77")));
        std::optional<fixture::LockHolder> lock;
        if (locked)
            lock.emplace(old_path, QStringLiteral("BEGIN EXCLUSIVE"));
        boxes_.answer = answer;

        QCOMPARE(ReplaceRoadDatabase(*session, next_path), replaced);
        lock.reset();

        QCOMPARE(boxes_.questions.size(), locked ? 1 : 0);
        const bool told_about_next = errors > 0;
        // A lock is told as on closing, or not, as its wait goes: only the question counts then.
        if (!locked)
            QVERIFY2(boxes_.errors.size() == errors, qPrintable(boxes_.errors.join(QLatin1Char('|'))));
        QCOMPARE(RoadConnections(), next.startsWith(QLatin1String("access/")) && replaced ? 0 : 1);
        // Written, or (locked) not: given up, or still waiting in the grid.
        if (pending)
            QCOMPARE(fixture::Sqlite3(old_path, vw_sql).toDouble(), locked ? vw_before : 77.0);
        if (!replaced) {
            // Everything as before: the pick, the route, the edit waiting in the grid.
            VerifyShows(*session, kOldFirstRoad);
            QVERIFY(Control<QComboBox>(*session, "ComboBox2")->count() > 0);
            QVERIFY(!Control<QLineEdit>(*session, "Edit1")->text().isEmpty());
            QVERIFY(!Control<NetworkView>(*session, "PaintBox1")->Picture().greyed);
            QCOMPARE(session->database.path, old_path);
            if (pending)
                QCOMPARE(Cell(grid, 2, "vw").data().toDouble(), 77.0);
            if (told_about_next) {
                QVERIFY2(boxes_.errors.front().contains(QFileInfo(next_path).fileName()),
                         qPrintable(boxes_.errors.front()));
                QVERIFY2(
                    boxes_.errors.front().contains(QStringLiteral("仍使用原本的資料庫「%1」").arg(old_path)),
                    qPrintable(boxes_.errors.front()));
            }
            return;
        }
        QCOMPARE(session->database.path, next_path);
        auto* start = Control<QComboBox>(*session, "ComboBox1");
        auto* destination = Control<QComboBox>(*session, "ComboBox2");
        QCOMPARE(destination->count(), 0);
        QCOMPARE(start->currentText(), QStringLiteral("請選擇起始道路"));
        QCOMPARE(destination->currentText(), QStringLiteral("請選擇目的道路"));
        QVERIFY(Control<QLineEdit>(*session, "Edit1")->text().isEmpty());
        QVERIFY(Control<QPlainTextEdit>(*session, "Memo1")->toPlainText().isEmpty());
        const NetworkPicture& picture = Control<NetworkView>(*session, "PaintBox1")->Picture();
        QCOMPARE(int(picture.route_style), int(NetworkPicture::RouteStyle::None));
        if (told_about_next) {  // as at start-up: the box, no start list, a grey drawing, the table shown
            QVERIFY2(boxes_.errors.front().contains(QStringLiteral("vw")), qPrintable(boxes_.errors.front()));
            QCOMPARE(start->count(), 0);
            QVERIFY(picture.greyed);
            QCOMPARE(Cell(grid, 0, "roadname").data().toString(), kNewFirstRoad);
            return;
        }
        VerifyShows(*session, kNewFirstRoad);
        QCOMPARE(start->count(), 6);
        QCOMPARE(grid->model()->rowCount(), 6);
        const bool read_only = next.startsWith(QLatin1String("access/"));
        QCOMPARE(static_cast<GridTableModel*>(grid->model())->ReadOnlyReason().has_value(), read_only);
        // The new start list works as at start-up.
        PickStartAndShow(*session);
        QVERIFY(!Control<QLineEdit>(*session, "Edit1")->text().isEmpty());
    }

    // A file dropped on any part of the window, fields that take text included.
    void dropOpens_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the window") << "TForm1";
        QTest::newRow("the start field") << "ComboBox1";
        QTest::newRow("the route box") << "Memo1";
    }

    void dropOpens()
    {
        QFETCH(QString, target);
        auto session = Start(OldCopy());
        QVERIFY(session);
        const QString next = CopySample(dir_);
        QWidget* on = target == QLatin1String("TForm1") ? session->form.get()
                                                        : session->form->findChild<QWidget*>(target);
        QVERIFY(on);
        if (auto* box = qobject_cast<QComboBox*>(on))
            on = box->lineEdit();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(on))
            on = memo->viewport();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(next)});
        data.setText(next);
        const QPoint centre = on->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(session->database.path, next);
        VerifyShows(*session, kNewFirstRoad);
        QCOMPARE(Control<QComboBox>(*session, "ComboBox1")->currentText(), QStringLiteral("請選擇起始道路"));
        QVERIFY(Control<QPlainTextEdit>(*session, "Memo1")->toPlainText().isEmpty());
        QVERIFY(boxes_.errors.isEmpty());
    }

    void ctrlOChooses_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("a file picked") << true;
        QTest::newRow("cancelled") << false;
    }

    void ctrlOChooses()
    {
        QFETCH(bool, pick);
        const QString old_path = OldCopy();
        auto session = Start(old_path);
        QVERIFY(session);
        const QString next = CopySample(dir_);
        const auto answer = AnswerFileChoosers(pick ? std::optional<QString>(next) : std::nullopt);
        QTest::keyClick(Control<QComboBox>(*session, "ComboBox1"), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(session->database.path, pick ? next : old_path);
        VerifyShows(*session, pick ? kNewFirstRoad : kOldFirstRoad);
        QVERIFY(boxes_.errors.isEmpty());
    }

    // Started with nothing named and no db2.mdb: the chooser instead of an error and an exit.
    void startupChooses_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("a file picked") << true;
        QTest::newRow("cancelled: quiet exit") << false;
    }

    void startupChooses()
    {
        QFETCH(bool, pick);
        const QString chosen = CopySample(dir_);
        StartupOptions options;
        options.database_path = dir_.filePath(QStringLiteral("db2.mdb"));  // not there
        options.choose_when_missing = true;
        boxes_ = Boxes{};
        const auto answer = AnswerFileChoosers(pick ? std::optional<QString>(chosen) : std::nullopt);
        auto started = StartRoadfinder(options, boxes_.Capture());
        QVERIFY(boxes_.errors.isEmpty());
        QCOMPARE(QFile::exists(options.database_path), false);
        if (!pick) {
            QCOMPARE(std::get<int>(started), 0);
            QCOMPARE(RoadConnections(), 0);
            return;
        }
        const auto& session = std::get<std::unique_ptr<Session>>(started);
        QCOMPARE(session->database.path, chosen);
        session->form->show();
        QVERIFY(WaitForGrid(*session->form));
        VerifyShows(*session, kNewFirstRoad);
    }

    // A file that is there opens as before, and one named on the command line is never
    // replaced by the chooser: its absence is an error.
    void startupWithoutChooser()
    {
        StartupOptions options;
        options.database_path = dir_.filePath(QStringLiteral("gone.mdb"));
        boxes_ = Boxes{};
        auto started = StartRoadfinder(options, boxes_.Capture());
        QCOMPARE(std::get<int>(started), 1);
        QCOMPARE(boxes_.errors.size(), 1);
        options.database_path = CopySample(dir_);
        options.choose_when_missing = true;
        started = StartRoadfinder(options, boxes_.Capture());
        QVERIFY(std::holds_alternative<std::unique_ptr<Session>>(started));
        QCOMPARE(std::get<std::unique_ptr<Session>>(started)->database.path, options.database_path);
    }
};

QTEST_MAIN(TestReopen)
#include "test_reopen.moc"
