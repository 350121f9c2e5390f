// The grid's model over a table on a real PostgreSQL server: two users on one row, other
// users' commits announced, and a server that goes away and comes back in the middle of an edit.

#include "child_process.h"
#include "grid_table_model.h"
#include "road_database.h"

#include "pg_fixture.h"

using namespace pg_fixture;

namespace {

// The sample's road table, converted, with one grid model per user on a connection of its own.
struct Desk {
    // Kept beside the model because the destructor still needs it to close the connection once the
    // model is gone.
    RoadDatabase database;
    std::unique_ptr<GridTableModel> model;

    // An error from either step ends the whole test program through qFatal, so a Desk that exists
    // has an open database and a model. Tests with two Desks give them different names, which
    // keeps the two users on separate connections.
    Desk(const QString& uri, const QString& name)
    {
        auto opened = OpenRoadDatabaseOrFail(uri, name);
        if (auto* error = std::get_if<StorageError>(&opened))
            qFatal("%s", qPrintable(error->message));
        database = std::get<RoadDatabase>(opened);
        auto made = MakeGridModel(database, nullptr, [](const QString&) {});
        if (auto* problem = std::get_if<QString>(&made))
            qFatal("%s", qPrintable(*problem));
        model = std::move(std::get<std::unique_ptr<GridTableModel>>(made));
    }
    ~Desk()
    {
        // Members are destroyed only after this body has run, so without the reset the model would
        // still be alive while its connection is closed.
        model.reset();
        CloseRoadDatabase(database);
    }
    // Finds a column by its exact header title, so tests don't depend on column positions. Without
    // a match it gives -1, which Type and Shown pass straight on to index().
    int Column(const QString& name) const
    {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == name)
                return c;
        }
        return -1;
    }
    // Changes the model only, as a user typing in a cell does; the text reaches the server with a
    // later WriteRow.
    bool Type(int row, const QString& column, const QString& text)
    {
        return model->setData(model->index(row, Column(column)), text);
    }
    QVariant Shown(int row, const QString& column) const
    {
        return model->data(model->index(row, Column(column)));
    }
};

// Creates a database and fills it by running the real command line's convert on the sample file.
// The name given here is also the one that Exec, Scalar and TableLines take to look at the rows
// behind the model's back.
QString SampleOnServer(const QString& name)
{
    QString uri = NewDatabase(name);
    QProcess convert;
    convert.start(ROADFINDER_CLI, {"--db", ROADFINDER_SAMPLE_DB, "convert", uri});
    FinishOrFail(convert, 60000);
    if (convert.exitCode() != 0)
        qFatal("convert failed: %s", convert.readAllStandardError().constData());
    return uri;
}

// Reads vw past the model, from the table's lines sorted by road_order. The key serves as a
// position, so the keys must run from 1 without gaps: road_order 3 takes line index 2, and section
// 4 is its fifth field. A missing line gives an empty string.
QString StoredVw(const QString& database, int road_order)
{
    return TableLines(database, "road_order").value(road_order - 1).section('|', 4, 4);
}

}  // namespace

// Each test works in databases of its own, so rows left by one don't disturb another. The server
// and its roles are shared, however, so a test that stops the server must bring it back even when
// its checks fail.
class TestServerTableModel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips the tests when it fails, so a missing server gives one
    // clear message.
    void initTestCase() { QVERIFY2(ServerIsUp(), "no test server: ctest starts it (pg_server_start)"); }
    void twoUsersOnOneRowEndWithOneValueAndOneToldOfIt();
    void reusedKeyIsAnotherRoad();
    void otherUsersCommitsAppearWithinASecond();
    void rowLockedByAnotherUserIsRetriedNotLost();
    void serverStoppedAndRestartedMidEditLosesNothing();
    void rightsMissingMakeTheGridReadOnly();
    void newRowGetsItsKeyFromTheServerOrSaysWhoMustGiveOne();
    void valuesQtCannotCarryExactlyAreNoConflict();
};

void TestServerTableModel::twoUsersOnOneRowEndWithOneValueAndOneToldOfIt()
{
    const QString uri = SampleOnServer("twousers");
    // Both models must be open before either writes: the conflict arises only because the second
    // one read the row before 41 was stored.
    Desk first(uri, "first"), second(uri, "second");
    QVERIFY(first.Type(0, "vw", "41"));
    QVERIFY(second.Type(0, "vw", "42"));
    const RowWrite written = first.model->WriteRow(0);
    QVERIFY2(written.outcome == RowWrite::Outcome::Written, qPrintable(written.message));
    const RowWrite told = second.model->WriteRow(0);
    QCOMPARE(told.outcome, RowWrite::Outcome::Changed);
    // The result carries the row as the server now has it, indexed by the model's columns, so the
    // user can be shown the 41 that got in first.
    QCOMPARE(told.stored.value(second.Column("vw")).toDouble(), 41.0);
    QVERIFY(second.model->RowHasEdits(0));  // the second user's 42 is still there to keep or drop
    QCOMPARE(StoredVw("twousers", 1), QString("41"));

    // Kept after being told: written over the value the user has now seen.
    second.model->AcceptStoredRow(0, told, true);
    // The same edit that was turned back above now goes through, because accepting with true kept
    // the 42 and took 41 as the value it replaces.
    QCOMPARE(second.model->WriteRow(0).outcome, RowWrite::Outcome::Written);
    QCOMPARE(StoredVw("twousers", 1), QString("42"));
    QCOMPARE(second.Shown(0, "vw").toDouble(), 42.0);
}

// Another user deletes the road and gives its order key to a new one while this user types in
// it: nothing is written onto the new road.
void TestServerTableModel::reusedKeyIsAnotherRoad()
{
    const QString uri = SampleOnServer("reused");
    Desk desk(uri, "reuser");
    QVERIFY(desk.Type(0, "vw", "41"));
    Exec("reused", {"DELETE FROM \"1\" WHERE road_order = 1",
                    "INSERT INTO \"1\" (road_order, roadname, vw) VALUES (1, '新路', 10)"});
    // Taken after the outside delete and insert, so that equality afterwards shows that WriteRow
    // itself changed nothing.
    const QStringList before = TableLines("reused", "road_order");
    const RowWrite write = desk.model->WriteRow(0);
    QCOMPARE(write.outcome, RowWrite::Outcome::AnotherRoad);
    QCOMPARE(TableLines("reused", "road_order"), before);
    // With false the typed 41 is dropped and the row takes on the road that now owns the key.
    desk.model->AcceptStoredRow(0, write, false);
    QCOMPARE(desk.Shown(0, "roadname").toString(), QString("新路"));
    QVERIFY(!desk.model->HasEdits());
}

void TestServerTableModel::otherUsersCommitsAppearWithinASecond()
{
    const QString uri = SampleOnServer("announced");
    Desk desk(uri, "watcher");
    // A quiet first poll shows that opening the table leaves no change pending, so a later true
    // can only come from the update below.
    QVERIFY(!desk.model->PollOutsideChanges().rows_changed);
    Exec("announced", {"UPDATE \"1\" SET roadname = '中山北路' WHERE road_order = 1"});
    QElapsedTimer waited;
    waited.start();
    bool seen = false;
    while (!seen && waited.elapsed() < 1000) {
        // qWait keeps the event loop running between polls, which a plain sleep would not.
        QTest::qWait(20);
        seen = desk.model->PollOutsideChanges().rows_changed;
    }
    QVERIFY(seen);
    // Polling only reports a change; the refresh reads the rows. An empty result means success.
    QVERIFY(!desk.model->RefreshOrFail());
    QCOMPARE(desk.Shown(0, "roadname").toString(), QString("中山北路"));
    QVERIFY(!desk.model->PollOutsideChanges().rows_changed);
}

void TestServerTableModel::rowLockedByAnotherUserIsRetriedNotLost()
{
    const QString uri = SampleOnServer("locked");
    Desk desk(uri, "waiting");
    QVERIFY(desk.Type(2, "vw", "55"));
    {
        // The enclosing block ends the life of this handle and its query before removeDatabase,
        // which Qt requires to be called with no copies of the connection in use.
        QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "holder");
        other.setConnectOptions(QString("host=%1;port=5432;dbname=locked").arg(ServerDirectory()));
        QVERIFY(other.open());
        QVERIFY(other.transaction());
        QSqlQuery hold("SELECT * FROM \"1\" WHERE road_order = 3 FOR UPDATE", other);
        QVERIFY(hold.isActive());
        // The lock is held by this same thread, so WriteRow has to give up by itself: if it waited
        // for the lock to go, the commit below would never be reached.
        const RowWrite busy = desk.model->WriteRow(2);
        QCOMPARE(busy.outcome, RowWrite::Outcome::Busy);
        QVERIFY(desk.model->RowHasEdits(2));
        QVERIFY(other.commit());
    }
    QSqlDatabase::removeDatabase("holder");
    QCOMPARE(desk.model->WriteRow(2).outcome, RowWrite::Outcome::Written);
    QCOMPARE(StoredVw("locked", 3), QString("55"));
}

void TestServerTableModel::serverStoppedAndRestartedMidEditLosesNothing()
{
    const QString uri = SampleOnServer("restarted");
    Desk desk(uri, "editor");
    QVERIFY(desk.Type(1, "vw", "33"));
    QVERIFY(Server("halt"));
    QTest::qWait(300);  // idle, as between keystrokes: the dropped connection is noticed
    const RowWrite lost = desk.model->WriteRow(1);
    // Resumed before anything is checked, because a failing check returns from the test at once
    // and would leave the server halted for the tests that follow.
    const bool resumed = Server("resume");
    QVERIFY(resumed);
    QCOMPARE(lost.outcome, RowWrite::Outcome::Busy);  // kept, retried by the grid
    QVERIFY2(lost.message.contains("連線中斷"), qPrintable(lost.message));
    QVERIFY(desk.model->RowHasEdits(1));
    QVERIFY(desk.model->headerData(1, Qt::Vertical).toString().startsWith("！"));
    QCOMPARE(desk.Shown(1, "vw").toString(), QString("33"));

    // Reconnected by the grid's polls once the server answers (asked off the window's thread),
    // which also report what others did meanwhile.
    Exec("restarted", {"UPDATE \"1\" SET roadname = '民生東路' WHERE road_order = 3"});
    QElapsedTimer polling;
    polling.start();
    bool seen = false;
    // A true result needs both a working connection again and the news of the update to road 3,
    // made while this model was cut off.
    while (!seen && polling.elapsed() < 15000) {
        QTest::qWait(50);
        seen = desk.model->PollOutsideChanges().rows_changed;
    }
    QVERIFY(seen);
    // The 33 typed before the halt is written without being typed again.
    QCOMPARE(desk.model->WriteRow(1).outcome, RowWrite::Outcome::Written);
    QVERIFY(!desk.model->RowHasEdits(1));
    QCOMPARE(StoredVw("restarted", 2), QString("33"));
    QVERIFY(!desk.model->RefreshOrFail());
    QCOMPARE(desk.Shown(2, "roadname").toString(), QString("民生東路"));
    QCOMPARE(TableLines("restarted", "road_order").size(), 6);
}

void TestServerTableModel::rightsMissingMakeTheGridReadOnly()
{
    const QString uri = SampleOnServer("readonly");
    // Roles belong to the whole server and not to one database, so one left by an earlier run has
    // to go first.
    Exec("readonly",
         {"DROP ROLE IF EXISTS reader", "CREATE ROLE reader LOGIN", "GRANT SELECT ON \"1\" TO reader"});
    // Appended with an ampersand, which relies on the address from NewDatabase already having a
    // query part.
    Desk desk(uri + "&user=reader", "reader");
    const std::optional<QString> reason = desk.model->ReadOnlyReason();
    QVERIFY(reason);
    QVERIFY2(reason->contains("沒有修改資料表「1」的權限"), qPrintable(*reason));
    QVERIFY(!(desk.model->flags(desk.model->index(0, 0)) & Qt::ItemIsEditable));
}

// A converted table numbers a new row itself; a key without a default is named, the row kept.
void TestServerTableModel::newRowGetsItsKeyFromTheServerOrSaysWhoMustGiveOne()
{
    Desk desk(SampleOnServer("added"), "adder");
    QVERIFY(desk.model->AppendNewRow());
    const int added = desk.model->rowCount() - 1;
    QVERIFY(desk.Type(added, "roadname", "新生路"));
    const RowWrite inserted = desk.model->WriteRow(added);
    QVERIFY2(inserted.outcome == RowWrite::Outcome::Written, qPrintable(inserted.message));
    QCOMPARE(desk.Shown(added, "road_order").toInt(), 7);  // after the six copied rows
    QVERIFY(desk.Type(added, "vw", "12"));                 // the new row is found again by its key
    QCOMPARE(desk.model->WriteRow(added).outcome, RowWrite::Outcome::Written);
    QCOMPARE(
        Scalar("added", "SELECT concat_ws('|', roadname, vw, road_order) FROM \"1\" WHERE road_order > 6"),
        QString("新生路|12|7"));

    // The second half uses a key with no default and goes through three attempts on one new row:
    // without id, then without roadname, then complete as 2|中正路|5. The refused attempts keep what
    // was typed.
    const QString uri = NewDatabase("nodefault");
    Exec("nodefault", {"CREATE TABLE \"1\" (id integer PRIMARY KEY, roadname text NOT NULL, vw real)",
                       "INSERT INTO \"1\" VALUES (1, '中山路', 40)"});
    Desk own(uri, "owner");
    QVERIFY(own.model->AppendNewRow());
    QVERIFY(own.Type(1, "vw", "5"));
    const RowWrite refused = own.model->WriteRow(1);
    QCOMPARE(refused.outcome, RowWrite::Outcome::Failed);
    QVERIFY2(refused.message.contains("欄位「id」沒有預設值") && refused.message.contains("管理者"),
             qPrintable(refused.message));
    // PostgreSQL's own wording for a missing value must not reach the user.
    QVERIFY2(!refused.message.contains("null value"), qPrintable(refused.message));
    QVERIFY(own.model->RowHasEdits(1));
    QCOMPARE(own.Shown(1, "vw").toDouble(), 5.0);
    QVERIFY(own.Type(1, "id", "2"));
    const RowWrite empty = own.model->WriteRow(1);
    QVERIFY2(empty.message.contains("欄位「roadname」不可空白"), qPrintable(empty.message));
    QVERIFY(own.Type(1, "roadname", "中正路"));
    QCOMPARE(own.model->WriteRow(1).outcome, RowWrite::Outcome::Written);
    QCOMPARE(TableLines("nodefault", "id"), QStringList({"1|中山路|40", "2|中正路|5"}));
}

// Microseconds and a numeric longer than a double change on their way through Qt: the rows are
// still written, and another user's change that Qt cannot even see is still a conflict.
void TestServerTableModel::valuesQtCannotCarryExactlyAreNoConflict()
{
    const QString uri = NewDatabase("precise");
    Exec("precise",
         {"CREATE TABLE \"1\" (id int PRIMARY KEY, roadname text, seen timestamptz, opens time, "
          "length numeric(40,20))",
          "INSERT INTO \"1\" SELECT i, '路' || i, '2024-05-06 07:08:09.123456+08', '12:34:56.789012', "
          "12345678901234567890.12345678901234567891 FROM generate_series(1, 3) i"});
    // The server turns the values into text itself, so no digit is lost in Qt. Fixing the zone to
    // UTC makes the result independent of the session: 07:08:09 at +08 becomes 23:08:09 on the day
    // before.
    const QString exact =
        "SELECT string_agg(concat_ws('|', roadname, seen AT TIME ZONE 'UTC', opens, length), "
        "';' ORDER BY id) FROM \"1\" WHERE id = %1";
    Desk desk(uri, "precise");
    QVERIFY(desk.Type(0, "roadname", "甲"));
    const RowWrite written = desk.model->WriteRow(0);
    QVERIFY2(written.outcome == RowWrite::Outcome::Written, qPrintable(written.message));
    QCOMPARE(
        Scalar("precise", exact.arg(1)),
        QString("甲|2024-05-05 23:08:09.123456|12:34:56.789012|12345678901234567890.12345678901234567891"));
    QVERIFY(desk.Type(0, "roadname", "乙"));  // the row as read back after its write
    QCOMPARE(desk.model->WriteRow(0).outcome, RowWrite::Outcome::Written);

    // The change from .123456 to .123457 disappears in QDateTime, which holds milliseconds, so
    // comparing the values Qt carries could not reveal it.
    Exec("precise", {"UPDATE \"1\" SET seen = seen + interval '1 microsecond' WHERE id = 2",
                     "DELETE FROM \"1\" WHERE id = 3"});
    QVERIFY(desk.Type(1, "roadname", "丙"));
    const RowWrite told = desk.model->WriteRow(1);
    QCOMPARE(told.outcome, RowWrite::Outcome::Changed);
    QVERIFY(desk.Type(2, "roadname", "丁"));
    QCOMPARE(desk.model->WriteRow(2).outcome, RowWrite::Outcome::Deleted);
    desk.model->AcceptStoredRow(1, told, true);  // kept after being told: written over what was seen
    QCOMPARE(desk.model->WriteRow(1).outcome, RowWrite::Outcome::Written);
    // Only roadname was written: the other user's extra microsecond and all digits of the length
    // are still there.
    QCOMPARE(
        Scalar("precise", exact.arg(2)),
        QString("丙|2024-05-05 23:08:09.123457|12:34:56.789012|12345678901234567890.12345678901234567891"));
    // Deleting also has to recognise the row despite the values Qt rounds. With 3 deleted from
    // outside and 1 here, only 2 is left.
    QCOMPARE(desk.model->DeleteRowOrFail(0).outcome, RowWrite::Outcome::Written);
    QCOMPARE(Scalar("precise", "SELECT string_agg(id::text, ',' ORDER BY id) FROM \"1\""), QString("2"));
}

// The guiless main creates a QCoreApplication, so the model is tested without a display.
QTEST_GUILESS_MAIN(TestServerTableModel)
#include "test_server_table_model.moc"
