// Random use of the whole window, with a fixed seed: picks, typing (Chinese too), criteria,
// the three buttons and grid editing, on a good table and on one that does not load. After
// every 顯示 the window must show what the core computes for the same picks and texts.

#include "captured_prompts.h"
#include "destination_candidates.h"
#include "greedy_route.h"
#include "grid_cells.h"
#include "guarded_application.h"
#include "message_boxes.h"
#include "road_database.h"
#include "road_loader.h"
#include "show_command.h"
#include "sqlite_fixture.h"
#include "startup.h"
#include "tform1.h"

#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>

namespace {

constexpr int kEventCount = 10000;
constexpr std::uint32_t kSeed = 20030611;

// What a user might type into a road box: names, fragments (inline completion extends
// them), the boxes' own prompts, near misses and plain ASCII.
const QStringList kTypedTexts = {"中山路",
                                 "中正路",
                                 "民生路",
                                 "民權路",
                                 "忠孝路",
                                 "仁愛路",
                                 "中",
                                 "民",
                                 "路",
                                 "忠孝",
                                 "愛路",
                                 "仁愛路 ",
                                 " 中山路",
                                 "中山",
                                 "請選擇起始道路",
                                 "請選擇目的道路",
                                 "不存在路",
                                 "民權路民生路",
                                 "R1",
                                 "abc",
                                 "1",
                                 " ",
                                 "－＞",
                                 "從中山路"};

// Grid values: numbers in several forms, and values that numeric columns refuse.
const QStringList kCellValues = {"",    "0",      "7",   "-3",   "2.5", "0.1", "1e3",  "12345678901234567890",
                                 "abc", "中山路", "3,5", " 12 ", "nan", "inf", "0x10", "仁愛路",
                                 "1/3", "+4"};

// Tab out of a row's last cell writes the row; the write re-reads the table under the view,
// which then cannot open the next row's editor and warns. The edit itself is written.
QtMessageHandler test_log = nullptr;
void QuietEditorWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg &&
        (text == QLatin1String("edit: index was invalid") || text == QLatin1String("edit: editing failed")))
        return;
    test_log(type, context, text);
}

const QString kRefusal = QStringLiteral("只能存放");  // the grid's "this column holds only ..."

// Puts the application's error report back however the test ends.
struct Restore {
    std::function<void(const QString&)>& slot;
    const std::function<void(const QString&)> kept = slot;
    ~Restore() { slot = kept; }
};

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QStringList ToQt(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    return list;
}

// Drives one window at random and checks it against an independent working state built
// from the same table, onto which every pick the window receives is mirrored.
class Monkey {
public:
    Monkey(Session& session, Boxes& boxes, WorkingState& oracle)
        : boxes_(boxes), oracle_(oracle), form_(session.form.get())
    {
        start_ = Find<QComboBox>("ComboBox1");
        destination_ = Find<QComboBox>("ComboBox2");
        radios_ = {Find<QRadioButton>("RadioButton1"), Find<QRadioButton>("RadioButton2"),
                   Find<QRadioButton>("RadioButton3")};
        show_ = Find<QPushButton>("Button1");
        clear_ = Find<QPushButton>("Button2");
        show_road_ = Find<QPushButton>("Button3");
        memo_ = Find<QPlainTextEdit>("Memo1");
        total_ = Find<QLineEdit>("Edit1");
        elsewhere_ = Find<QLineEdit>("Edit2");
        grid_ = Find<QTableView>("DBGrid1");
        destination_items_ = Items(destination_);
        // Connected after the window's own handlers, so they have already run.
        mirrors_[0] = QObject::connect(start_, &QComboBox::activated, form_, [this] { MirrorStartPick(); });
        mirrors_[1] = QObject::connect(destination_, &QComboBox::activated, form_, [this] {
            ++picks_;
            ChooseDestination(oracle_, destination_->currentText().toStdString());
        });
    }
    ~Monkey()
    {
        for (const QMetaObject::Connection& mirror : mirrors_)
            QObject::disconnect(mirror);
    }

    // Runs one random event; what went wrong, if anything.
    std::optional<QString> Step(int number)
    {
        picks_ = 0;
        expected_picks_ = 0;
        const int errors_before = int(boxes_.errors.size());
        const int roll = Pick(100);
        std::optional<QString> problem;
        if (roll < 12)
            PickFrom(start_);
        else if (roll < 26)
            PickFrom(destination_);
        else if (roll < 40)
            TypeIntoRoadBox();
        else if (roll < 48)
            ClickRadio();
        else if (roll < 64)
            problem = PressShow();
        else if (roll < 68)
            problem = PressClear();
        else if (roll < 70)
            problem = PressShowRoad();
        else if (roll < 86)
            EditCell();
        else if (roll < 91)
            GridKey(Qt::Key_Insert, Qt::NoModifier);
        else if (roll < 94)
            DeleteRow();
        else
            MoveInGrid();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // closed cell editors

        if (!problem && picks_ != expected_picks_)
            problem =
                QStringLiteral("%1 picks reached the handlers, expected %2").arg(picks_).arg(expected_picks_);
        if (!problem && mirror_problem_)
            problem = mirror_problem_;
        for (int i = errors_before; !problem && i < boxes_.errors.size(); ++i) {
            if (!boxes_.errors[i].contains(kRefusal))
                problem = QStringLiteral("error box: ") + boxes_.errors[i];
        }
        if (!problem && Items(start_) != ToQt(oracle_.start_items))
            problem = QStringLiteral("ComboBox1's items changed: ") + Items(start_).join('|');
        if (!problem && Items(destination_) != destination_items_)
            problem = QStringLiteral("ComboBox2's items are not the last pick's candidates: ") +
                      Items(destination_).join('|');
        Remember(number);
        if (!problem)
            return std::nullopt;
        return QStringLiteral("event %1: %2\nlast events:\n%3").arg(number).arg(*problem, RecentEvents());
    }

    // How many presses of 顯示 the core answered this way.
    int Outcomes(ShowOutcome::Kind kind, Criterion criterion) const
    {
        const auto found = outcomes_.find({int(kind), int(criterion)});
        return found == outcomes_.end() ? 0 : found->second;
    }

private:
    template <typename T>
    T* Find(const char* name) const
    {
        T* control = form_->findChild<T*>(QLatin1String(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }

    int Pick(int n) { return int(random_() % std::uint32_t(n)); }
    template <typename T>
    const T& PickOf(const QList<T>& list)
    {
        return list[Pick(int(list.size()))];
    }

    void Log(const QString& what) { current_ = what; }
    void Remember(int number)
    {
        recent_.push_back(QStringLiteral("%1 %2").arg(number).arg(current_));
        if (recent_.size() > 12)
            recent_.pop_front();
    }
    QString RecentEvents() const
    {
        QStringList lines(recent_.begin(), recent_.end());
        return lines.join('\n');
    }

    // The window's ComboBox1Click has run; the oracle makes the same pick and the
    // destination box must now offer exactly its candidates, with an empty text.
    void MirrorStartPick()
    {
        ++picks_;
        const QStringList candidates = ToQt(ChooseStartRoad(oracle_, start_->currentText().toStdString()));
        if (Items(destination_) != candidates || !destination_->currentText().isEmpty())
            mirror_problem_ = QStringLiteral("after picking %1 ComboBox2 shows %2 / \"%3\", the core says %4")
                                  .arg(start_->currentText(), Items(destination_).join('|'),
                                       destination_->currentText(), candidates.join('|'));
        destination_items_ = candidates;
    }

    // A pick by keyboard, as a user makes it: Down or Up moves to the neighbouring item.
    void PickFrom(QComboBox* box)
    {
        const bool down = Pick(2);
        const int target = box->currentIndex() + (down ? 1 : -1);
        if (target >= 0 && target < box->count())
            expected_picks_ = 1;
        Log(QStringLiteral("%1 %2 from index %3 \"%4\"")
                .arg(box->objectName(), down ? "Down" : "Up")
                .arg(box->currentIndex())
                .arg(box->currentText()));
        box->setFocus();
        QTest::keyClick(box, down ? Qt::Key_Down : Qt::Key_Up);
    }

    // Typing never picks: not the text itself, nor Return, nor leaving the field.
    void TypeIntoRoadBox()
    {
        QComboBox* box = Pick(2) ? start_ : destination_;
        const QString text = PickOf(kTypedTexts);
        const int how = Pick(3), ending = Pick(3);
        Log(QStringLiteral("type \"%1\" into %2 over \"%3\" (start %4, end %5)")
                .arg(text, box->objectName(), box->currentText())
                .arg(how)
                .arg(ending));
        box->setFocus();
        if (how == 0)
            box->lineEdit()->selectAll();
        else if (how == 1)
            QTest::keyClick(box, Qt::Key_Backspace);
        if (Pick(2)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(box, &press);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(box, &commit);
        }
        if (ending == 1)
            QTest::keyClick(box, Qt::Key_Return);
        else if (ending == 2)
            elsewhere_->setFocus();
    }

    void ClickRadio()
    {
        QRadioButton* radio = radios_[Pick(3)];
        Log(QStringLiteral("click ") + radio->objectName());
        QTest::mouseClick(radio, Qt::LeftButton);
    }

    Criterion CheckedCriterion() const
    {
        return radios_[0]->isChecked()   ? Criterion::Length
               : radios_[1]->isChecked() ? Criterion::Traffic
               : radios_[2]->isChecked() ? Criterion::Time
                                         : Criterion::None;
    }

    // 顯示: the core answers the same request on the mirrored state.
    std::optional<QString> PressShow()
    {
        ShowRequest request;
        request.start_text = start_->currentText().toStdString();
        request.destination_text = destination_->currentText().toStdString();
        request.criterion = CheckedCriterion();
        request.decimal_separator = QLocale::system().decimalPoint().toStdString();
        Log(QStringLiteral("顯示 with \"%1\" \"%2\" criterion %3")
                .arg(start_->currentText(), destination_->currentText())
                .arg(int(request.criterion)));
        const QString memo_before = memo_->toPlainText(), total_before = total_->text();
        const int messages_before = int(boxes_.messages.size());
        QTest::mouseClick(show_, Qt::LeftButton);
        const ShowOutcome expected = ShowRoute(oracle_, request);
        ++outcomes_[{int(expected.kind), int(request.criterion)}];

        QString memo = memo_before, total = total_before, message;
        switch (expected.kind) {
        case ShowOutcome::Kind::Result:
            memo = QString::fromStdString(expected.memo);
            total = QString::fromStdString(expected.edit);
            break;
        case ShowOutcome::Kind::NoRoute:
            memo.clear();
            total.clear();
            message = QString::fromStdString(expected.message);
            break;
        case ShowOutcome::Kind::Message: message = QString::fromStdString(expected.message); break;
        case ShowOutcome::Kind::Unchanged: break;
        }
        const QStringList messages = boxes_.messages.mid(messages_before);
        const QStringList expected_messages = message.isEmpty() ? QStringList() : QStringList{message};
        if (memo_->toPlainText() != memo || total_->text() != total || messages != expected_messages)
            return QStringLiteral("顯示 shows \"%1\" \"%2\" [%3], the core says \"%4\" \"%5\" [%6]")
                .arg(memo_->toPlainText(), total_->text(), messages.join('|'), memo, total,
                     expected_messages.join('|'));
        return std::nullopt;
    }

    std::optional<QString> PressClear()
    {
        Log(QStringLiteral("清除"));
        QTest::mouseClick(clear_, Qt::LeftButton);
        if (!memo_->toPlainText().isEmpty() || !total_->text().isEmpty())
            return QStringLiteral("清除 left \"%1\" \"%2\"").arg(memo_->toPlainText(), total_->text());
        return std::nullopt;
    }

    std::optional<QString> PressShowRoad()
    {
        Log(QStringLiteral("顯示道路"));
        const QString memo = memo_->toPlainText(), total = total_->text();
        const int messages = int(boxes_.messages.size());
        QTest::mouseClick(show_road_, Qt::LeftButton);
        if (memo_->toPlainText() != memo || total_->text() != total || boxes_.messages.size() != messages)
            return QStringLiteral("顯示道路 changed the window");
        return std::nullopt;
    }

    QLineEdit* OpenCellEditor() const
    {
        for (QLineEdit* editor : grid_->viewport()->findChildren<QLineEdit*>()) {
            if (!editor->isHidden())
                return editor;
        }
        return nullptr;
    }

    // F2 on a random cell, a value typed over it, and one of the ways an edit ends
    // (or does not: the editor may stay open while other events happen).
    void EditCell()
    {
        QAbstractItemModel* model = grid_->model();
        if (!model || model->rowCount() == 0)
            return Log(QStringLiteral("edit: no rows"));
        const int row = Pick(model->rowCount());
        int column = Pick(model->columnCount());
        if (grid_->isColumnHidden(column))
            column = 0;
        const QString value = PickOf(kCellValues);
        const int ending = Pick(6);
        Log(QStringLiteral("edit row %1 column %2 to \"%3\" (end %4)")
                .arg(row)
                .arg(column)
                .arg(value)
                .arg(ending));
        grid_->setFocus();
        grid_->setCurrentIndex(model->index(row, column));  // may write the row left
        QTest::keyClick(grid_, Qt::Key_F2);
        QLineEdit* editor = OpenCellEditor();
        if (!editor)
            return;  // not editable: another row holds changes that could not be written
        editor->selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, value);
        QApplication::sendEvent(editor, &press);
        const Qt::Key endings[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab};
        if (ending < 5)
            QTest::keyClick(editor, endings[ending]);
    }

    void GridKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        Log(QStringLiteral("grid key %1 at row %2")
                .arg(QKeySequence(key | modifiers).toString())
                .arg(grid_->currentIndex().row()));
        grid_->setFocus();
        QTest::keyClick(grid_, key, modifiers);
    }

    void DeleteRow()
    {
        boxes_.answer = Pick(3) == 0;  // mostly kept, so that the table does not run dry
        GridKey(Qt::Key_Delete, Qt::ControlModifier);
        current_ += boxes_.answer ? QStringLiteral(", answered yes") : QStringLiteral(", answered no");
    }

    void MoveInGrid()
    {
        const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left};
        GridKey(keys[Pick(5)], Qt::NoModifier);
    }

    Boxes& boxes_;
    WorkingState& oracle_;
    TForm1* form_;
    std::mt19937 random_{kSeed};
    QComboBox* start_;
    QComboBox* destination_;
    std::array<QRadioButton*, 3> radios_;
    QPushButton* show_;
    QPushButton* clear_;
    QPushButton* show_road_;
    QPlainTextEdit* memo_;
    QLineEdit* total_;
    QLineEdit* elsewhere_;
    QTableView* grid_;

    std::array<QMetaObject::Connection, 2> mirrors_;
    int picks_ = 0;           // activations the window received during this event
    int expected_picks_ = 0;  // activations this event should cause
    QStringList destination_items_;
    std::optional<QString> mirror_problem_;
    std::map<std::pair<int, int>, int> outcomes_;  // (kind, criterion) -> presses
    QString current_;
    std::deque<QString> recent_;
};

}  // namespace

class TestMonkey : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        test_log = qInstallMessageHandler(QuietEditorWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(test_log); }
    void randomUse_data();
    void randomUse();
};

void TestMonkey::randomUse_data()
{
    QTest::addColumn<QString>("sql");  // applied to a copy of the sample
    QTest::addColumn<bool>("loads");   // the network loads: routes are shown
    QTest::newRow("sample") << QString() << true;
    // A zero speed on row 2: the network does not load, the grid still edits the table.
    QTest::newRow("row 2 has vw 0") << "UPDATE \"1\" SET vw = 0 WHERE rowid = 2" << false;
}

void TestMonkey::randomUse()
{
    QFETCH(QString, sql);
    QFETCH(bool, loads);
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".mdb");
    QVERIFY(QFile::copy(QStringLiteral(ROADFINDER_SAMPLE_DB), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!sql.isEmpty())
        fixture::Query(path, sql);

    auto* app = static_cast<GuardedApplication*>(qApp);
    QStringList escaped;  // exceptions that left a handler
    const Restore restore{app->report_error};
    app->report_error = [&escaped](const QString& text) { escaped << text; };

    Boxes boxes;
    auto started = StartRoadfinder(StartupOptions{path}, boxes.Capture());
    QVERIFY(std::holds_alternative<std::unique_ptr<Session>>(started));
    std::unique_ptr<Session> session = std::move(std::get<std::unique_ptr<Session>>(started));
    QCOMPARE(boxes.errors.size(), loads ? 0 : 1);  // the load error
    boxes.errors.clear();
    session->form->show();
    session->form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(session->form.get()));
    QVERIFY(WaitForGrid(*session->form));

    // The core's own view of the same table, read before any grid edit.
    WorkingState oracle;
    auto rows = ReadRoadRowsOrFail(session->database, kRoadCount);
    QVERIFY(std::holds_alternative<RoadTable>(rows));
    QCOMPARE(!LoadRoadNetwork(std::get<RoadTable>(rows), oracle), loads);
    // Each grid write would wait for the disk twice; durability is test_kill_during_edits' part.
    QVERIFY(QSqlQuery(QSqlDatabase::database(session->database.connection_name))
                .exec(QStringLiteral("PRAGMA synchronous = OFF")));

    Monkey monkey(*session, boxes, oracle);
    for (int event = 0; event < kEventCount; ++event) {
        const std::optional<QString> problem = monkey.Step(event);
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));  // the message is read either way
        QVERIFY2(escaped.isEmpty(),
                 qPrintable(QStringLiteral("event %1 raised: %2").arg(event).arg(escaped.join('|'))));
    }
    // The walk reached every kind of answer, so the comparisons above were not all alike.
    for (Criterion criterion : {Criterion::Length, Criterion::Traffic, Criterion::Time}) {
        QCOMPARE(monkey.Outcomes(ShowOutcome::Kind::Result, criterion) > 0, loads);
        QVERIFY(monkey.Outcomes(ShowOutcome::Kind::Message, criterion) > 0);
    }
    const int no_route = monkey.Outcomes(ShowOutcome::Kind::NoRoute, Criterion::Length) +
                         monkey.Outcomes(ShowOutcome::Kind::NoRoute, Criterion::Traffic);
    QCOMPARE(no_route > 0, loads);
    // Closing writes what the grid still holds; nothing may be refused by the file.
    const int errors_before = int(boxes.errors.size());
    QVERIFY(session->form->close());
    QCOMPARE(boxes.errors.mid(errors_before), QStringList());
    session.reset();
}

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestMonkey test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_monkey.moc"
