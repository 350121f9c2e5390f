// What another program does to the file while an edit is still open: the edit is never written
// onto another road, onto a file copied in place of the one read, nor lost when the database
// passes it over; generated columns and huge values do not shift or stop the grid.

#include "sqlite_fixture.h"
#include "sqlite_table_model.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using fixture::Connection;

class TestSharedEdits : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString NewPath() { return dir_.filePath(QStringLiteral("t%1.db").arg(++files_)); }

    // Three roads, rowids 1 to 3.
    QString MakeRoads()
    {
        QString path = NewPath();
        fixture::Query(
            path,
            QStringLiteral("CREATE TABLE \"1\" (number INTEGER, roadname TEXT, vw REAL);"
                           "INSERT INTO \"1\" VALUES (1, '甲路', 10), (2, '丙路', 20), (3, '丁路', 30)"));
        return path;
    }

    static int Column(const QAbstractItemModel& model, const char* title)
    {
        for (int column = 0; column < model.columnCount(); ++column) {
            if (model.headerData(column, Qt::Horizontal).toString() == QLatin1String(title))
                return column;
        }
        return -1;
    }

    // `cp from to`: the same inode, new bytes.
    static bool CopyInPlace(const QString& from, const QString& to)
    {
        return QProcess::execute(QStringLiteral("cp"), {from, to}) == 0;
    }

private slots:
    // 甲路 is deleted and 乙路 takes its rowid while the user types in 甲路's row: the write
    // says so, touches nothing, and the user's row can go in only as a new one.
    void reusedRowidIsAnotherRoad()
    {
        const QString path = MakeRoads();
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QVERIFY(model.setData(model.index(0, Column(model, "vw")), QStringLiteral("11")));
        QCOMPARE(
            fixture::Sqlite3(path,
                             "DELETE FROM \"1\" WHERE rowid = 1;"
                             "INSERT INTO \"1\" (rowid, number, roadname, vw) VALUES (1, 9, '乙路', 90);"),
            QString());
        const QString before = fixture::TableText(path);
        const RowWrite write = model.WriteRow(0);
        QCOMPARE(write.outcome, RowWrite::Outcome::AnotherRoad);
        QCOMPARE(fixture::TableText(path), before);
        const QString lines = model.ConflictLines(0, write);
        QVERIFY2(lines.contains(QStringLiteral("甲路")) && lines.contains(QStringLiteral("乙路")),
                 qPrintable(lines));

        model.AcceptStoredRow(0, write, true);  // 新增為新的一筆
        QVERIFY(model.IsNewRow(0));
        QCOMPARE(model.index(1, Column(model, "roadname")).data().toString(), QStringLiteral("乙路"));
        QCOMPARE(model.WriteRow(0).outcome, RowWrite::Outcome::Written);
        QCOMPARE(fixture::Sqlite3(path,
                                  "SELECT group_concat(roadname || ':' || vw, ',') FROM "
                                  "(SELECT * FROM \"1\" ORDER BY rowid);"),
                 QStringLiteral("乙路:90.0,丙路:20.0,丁路:30.0,甲路:11.0"));
        QCOMPARE(model.rowCount(), 4);
    }

    // Given up, the row shows the other road as it is stored; a delete of a row that became
    // another road deletes nothing.
    void anotherRoadGivenUpOrDeleted()
    {
        const QString path = MakeRoads();
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QVERIFY(model.setData(model.index(0, Column(model, "vw")), QStringLiteral("11")));
        QCOMPARE(fixture::Sqlite3(path, "UPDATE \"1\" SET roadname = '乙路' WHERE rowid IN (1, 2);"),
                 QString());
        const RowWrite write = model.WriteRow(0);
        QCOMPARE(write.outcome, RowWrite::Outcome::AnotherRoad);
        model.AcceptStoredRow(0, write, false);
        QVERIFY(!model.HasEdits());
        QCOMPARE(model.index(0, Column(model, "roadname")).data().toString(), QStringLiteral("乙路"));

        const QString before = fixture::TableText(path);
        QCOMPARE(model.DeleteRowOrFail(1).outcome, RowWrite::Outcome::AnotherRoad);
        QCOMPARE(fixture::TableText(path), before);
    }

    // A file copied over the open one in place, even with the same change counter, is read
    // afresh before the write: its own row 2 is another road, and none of the old rows are
    // written over it.
    void fileOverwrittenInPlace()
    {
        const QString path = MakeRoads();
        const QString other = NewPath();
        QVERIFY(QFile::copy(path, other));
        // One transaction each: both files end with the same change counter.
        QCOMPARE(fixture::Sqlite3(other, "UPDATE \"1\" SET roadname = '戊路', vw = 50 WHERE rowid = 2;"),
                 QString());
        QCOMPARE(fixture::Sqlite3(path, "UPDATE \"1\" SET vw = 31 WHERE rowid = 3;"), QString());
        const QString copied = fixture::TableText(other);

        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db(), FileIdentity{path, 0, 0});
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QCOMPARE(model.PollOutsideChanges().rows_changed, false);
        QVERIFY(model.setData(model.index(1, Column(model, "vw")), QStringLiteral("22")));
        QVERIFY(CopyInPlace(other, path));
        const RowWrite write = model.WriteRow(1);
        QCOMPARE(write.outcome, RowWrite::Outcome::AnotherRoad);
        QCOMPARE(fixture::TableText(path), copied);
        QVERIFY(model.ReadOnlyReason() == std::nullopt);  // the same file, new contents
        QVERIFY(model.PollOutsideChanges().rows_changed);
    }

    // A trigger that passes the update over: said as such, the edit kept, never a conflict.
    void writeIgnoredByTheDatabase()
    {
        const QString path = MakeRoads();
        QCOMPARE(fixture::Sqlite3(path,
                                  "CREATE TRIGGER keep BEFORE UPDATE ON \"1\" "
                                  "BEGIN SELECT RAISE(IGNORE); END;"),
                 QString());
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QVERIFY(model.setData(model.index(2, Column(model, "vw")), QStringLiteral("33")));
        const RowWrite write = model.WriteRow(2);
        QCOMPARE(write.outcome, RowWrite::Outcome::Failed);
        QVERIFY2(write.message.contains(QStringLiteral("略過")), qPrintable(write.message));
        QVERIFY(!write.worth_retrying);
        QVERIFY(model.RowHasEdits(2));
        QCOMPARE(model.index(2, Column(model, "vw")).data(Qt::EditRole), QVariant(33LL));
    }

    // Titles and values come from one list: a generated column in the middle shifts nothing,
    // is not edited, and a new row leaves it to the database.
    void generatedColumnInTheMiddle()
    {
        const QString path = NewPath();
        QCOMPARE(fixture::Sqlite3(path,
                                  "CREATE TABLE \"1\" (number INTEGER, twice INTEGER GENERATED ALWAYS AS "
                                  "(number * 2), roadname TEXT, vw REAL);"
                                  "INSERT INTO \"1\" (number, roadname, vw) VALUES (1, '甲路', 10);"),
                 QString());
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.index(0, Column(model, "twice")).data(), QVariant(2LL));
        QCOMPARE(model.index(0, Column(model, "roadname")).data().toString(), QStringLiteral("甲路"));
        QVERIFY(!(model.flags(model.index(0, Column(model, "twice"))) & Qt::ItemIsEditable));
        QVERIFY(model.setData(model.index(0, Column(model, "number")), QStringLiteral("4")));
        QCOMPARE(model.WriteRow(0).outcome, RowWrite::Outcome::Written);
        QCOMPARE(model.index(0, Column(model, "twice")).data(), QVariant(8LL));
        QVERIFY(model.AppendNewRow());
        QVERIFY(model.setData(model.index(1, Column(model, "number")), QStringLiteral("5")));
        QCOMPARE(model.WriteRow(1).outcome, RowWrite::Outcome::Written);
        QCOMPARE(fixture::TableText(path, "twice"), QStringLiteral("1|8\n2|10"));
    }

    // A huge note in a column: shown cut with its length, not edited in a cell; the row's
    // other cells are written as usual.
    void hugeValueIsShownCut()
    {
        const QString path = NewPath();
        QCOMPARE(fixture::Sqlite3(path,
                                  "CREATE TABLE \"1\" (roadname TEXT, vw REAL, note TEXT);"
                                  "INSERT INTO \"1\" VALUES ('甲路', 10, printf('%.*c', 3000000, 'x'));"),
                 QString());
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        const QModelIndex note = model.index(0, Column(model, "note"));
        const QString shown = note.data().toString();
        QVERIFY2(shown.size() < 400 && shown.contains(QStringLiteral("3000000")),
                 qPrintable(shown.right(40)));
        QVERIFY(!(model.flags(note) & Qt::ItemIsEditable));
        QVERIFY(model.setData(model.index(0, Column(model, "vw")), QStringLiteral("12")));
        QCOMPARE(model.WriteRow(0).outcome, RowWrite::Outcome::Written);
        QCOMPARE(fixture::TableText(path, "vw, length(note)"), QStringLiteral("1|12.0|3000000"));
    }

    // Tables of 2,000 columns, the most SQLite allows: with a key, shown and edited; with only a
    // rowid (which one read cannot carry beside 2,000 columns), shown and said to be read-only.
    void twoThousandColumns()
    {
        for (const bool keyed : {true, false}) {
            const QString path = NewPath();
            QStringList columns{
                keyed ? QStringLiteral("roadname TEXT PRIMARY KEY") : QStringLiteral("roadname TEXT"),
                QStringLiteral("vw REAL")};
            for (int column = 0; column < 1998; ++column)
                columns << QStringLiteral("c%1 INTEGER").arg(column);
            fixture::Query(
                path, QStringLiteral("CREATE TABLE \"1\" (%1)%2; INSERT INTO \"1\" (roadname, vw, c1997) "
                                     "VALUES ('甲路', 10, 7)")
                          .arg(columns.join(QStringLiteral(", ")),
                               keyed ? QStringLiteral(" WITHOUT ROWID") : QString()));
            Connection c(path, QStringLiteral("m"));
            SqliteTableModel model(nullptr, c.db());
            const Status opened = model.SelectRoadTableOrFail();
            QVERIFY2(!opened, qPrintable(opened.value_or(QString())));
            QCOMPARE(model.columnCount(), 2000);
            QCOMPARE(model.index(0, 1999).data(), QVariant(7LL));
            if (!keyed) {
                QVERIFY(model.ReadOnlyReason().value_or(QString()).contains(QStringLiteral("2000")));
                QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
                continue;
            }
            QVERIFY(model.setData(model.index(0, 1), QStringLiteral("12")));
            const RowWrite write = model.WriteRow(0);
            QVERIFY2(write.outcome == RowWrite::Outcome::Written, qPrintable(write.message));
            QCOMPARE(fixture::Sqlite3(path, "SELECT vw, c1997 FROM \"1\";"), QStringLiteral("12.0|7"));
            QCOMPARE(model.DeleteRowOrFail(0).outcome, RowWrite::Outcome::Written);
        }
    }

    // After another program's change only the rows shown are read again; the others are read
    // when they are shown, and rows added at the end come with the next fetch. Rows deleted
    // among those shown make a new list, read again through them.
    void refreshReadsWhatIsShown()
    {
        const QString path = NewPath();
        fixture::Query(path, QStringLiteral("CREATE TABLE \"1\" (n INTEGER);"
                                            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k "
                                            "WHERE i < 1000) INSERT INTO \"1\" SELECT i FROM k"));
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), 1000);
        fixture::Query(
            path,
            QStringLiteral("UPDATE \"1\" SET n = -n WHERE n IN (5, 900); INSERT INTO \"1\" VALUES (1001)"));
        model.SetShownRows(0, 9);
        QCOMPARE(model.RefreshOrFail(), std::nullopt);
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.index(4, 0).data(), QVariant(-5LL));
        QCOMPARE(model.index(899, 0).data(), QVariant(900LL));  // not shown: not read yet
        model.SetShownRows(890, 905);
        QCOMPARE(model.RefreshIfStaleOrFail(), std::nullopt);
        QCOMPARE(model.index(899, 0).data(), QVariant(-900LL));
        QVERIFY(model.canFetchMore());
        model.fetchMore();
        QCOMPARE(model.rowCount(), 1001);
        QCOMPARE(model.index(1000, 0).data(), QVariant(1001LL));

        fixture::Query(path, QStringLiteral("DELETE FROM \"1\" WHERE n = 3"));
        model.SetShownRows(0, 9);
        QCOMPARE(model.RefreshOrFail(), std::nullopt);
        QCOMPARE(model.index(2, 0).data(), QVariant(4LL));
        QCOMPARE(model.rowCount(), 256);  // a page: the rest comes as the view scrolls on
        QVERIFY(model.canFetchMore());
    }
};

QTEST_GUILESS_MAIN(TestSharedEdits)
#include "test_shared_edits.moc"
