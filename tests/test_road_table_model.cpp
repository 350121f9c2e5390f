// The grid's table model for SQLite: column types, short reads, writes checked against the row as read.

#include "sqlite_fixture.h"
#include "sqlite_table_model.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

// Checks the SQLite table model against real database files, from the rules for single values up
// to whole rows. Declared column types map to an affinity, the affinity decides whether a typed
// value is taken and in which type, and the model then reads pages, holds edits and writes them
// row by row. Edits go through setData() first and reach the file only with WriteRow(), so tests
// look at both the model and the file. The two enums are declared as metatypes because they travel
// through the data rows.
Q_DECLARE_METATYPE(ColumnAffinity)
Q_DECLARE_METATYPE(RowWrite::Outcome)

using fixture::Connection;

class TestRoadTableModel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Counts the files made, so that each MakeTable() call gets a new name (t1.db, t2.db and so
    // on) in the shared directory.
    int files_ = 0;

    // Rows 1 and 2 are identical on purpose: only their rowids tell them apart.
    QString MakeTable()
    {
        QString path = dir_.filePath(QStringLiteral("t%1.db").arg(++files_));
        Connection setup(path, QStringLiteral("setup"));
        setup.Run("CREATE TABLE \"1\" (number INTEGER, roadname TEXT, vw REAL)");
        // Inserted first but with rowid 3, so insertion order and rowid order differ; the model is
        // expected to show it last, at row index 2.
        setup.Run("INSERT INTO \"1\" (rowid, number, roadname, vw) VALUES (3, 3, 'C', 30)");
        setup.Run("INSERT INTO \"1\" (rowid, number, roadname, vw) VALUES (1, 1, 'A', 10)");
        setup.Run("INSERT INTO \"1\" (rowid, number, roadname, vw) VALUES (2, 1, 'A', 10)");
        return path;
    }

private slots:
    void affinity_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<ColumnAffinity>("affinity");
        QTest::newRow("INTEGER") << "INTEGER" << ColumnAffinity::Integer;
        QTest::newRow("bigint") << "bigint" << ColumnAffinity::Integer;
        // Contains both INT and CHAR. SQLite looks for INT first, so the order of the checks
        // decides this case.
        QTest::newRow("INT before CHAR") << "CHARINT" << ColumnAffinity::Integer;
        QTest::newRow("VARCHAR(20)") << "VARCHAR(20)" << ColumnAffinity::Text;
        QTest::newRow("TEXT") << "TEXT" << ColumnAffinity::Text;
        QTest::newRow("BLOB") << "BLOB" << ColumnAffinity::Blob;
        // SQLite gives a column declared without a type BLOB affinity, not NUMERIC.
        QTest::newRow("no type") << "" << ColumnAffinity::Blob;
        QTest::newRow("REAL") << "REAL" << ColumnAffinity::Real;
        QTest::newRow("DOUBLE") << "DOUBLE" << ColumnAffinity::Real;
        QTest::newRow("FLOAT") << "FLOAT" << ColumnAffinity::Real;
        // Holds none of the substrings SQLite looks for, so it falls through to NUMERIC, as
        // CURRENCY does.
        QTest::newRow("DECIMAL(10,2)") << "DECIMAL(10,2)" << ColumnAffinity::Numeric;
        QTest::newRow("CURRENCY") << "CURRENCY" << ColumnAffinity::Numeric;
    }
    void affinity()
    {
        QFETCH(QString, declared);
        QFETCH(ColumnAffinity, affinity);
        QCOMPARE(AffinityOfDeclaredType(declared), affinity);
    }

    void fit_data()
    {
        QTest::addColumn<ColumnAffinity>("affinity");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QVariant>("stored");
        // Only fills the last column: fit() returns before it compares the stored value when a row
        // is to be refused.
        const QVariant refused;
        const auto I = ColumnAffinity::Integer, R = ColumnAffinity::Real, N = ColumnAffinity::Numeric;
        QTest::newRow("int") << I << QVariant("12") << true << QVariant(12LL);
        QTest::newRow("int, spaces") << I << QVariant(" 12 ") << true << QVariant(12LL);
        QTest::newRow("int, whole fraction") << I << QVariant("3.0") << true << QVariant(3LL);
        QTest::newRow("int, exponent") << I << QVariant("1e3") << true << QVariant(1000LL);
        // 2^63 - 1 has to come through exactly. Parsed as a double it would round up to 2^63,
        // which no longer fits a signed 64-bit integer.
        QTest::newRow("int, largest")
            << I << QVariant("9223372036854775807") << true << QVariant(9223372036854775807LL);
        QTest::newRow("int, fraction") << I << QVariant("2.5") << false << refused;
        // Passed as a double, not a string, so the refusal of fractions is checked without any
        // text parsing.
        QTest::newRow("int, fraction as number") << I << QVariant(2.5) << false << refused;
        // 1e19 is a whole number but lies above the 64-bit limit of about 9.22e18.
        QTest::newRow("int, too big") << I << QVariant("1e19") << false << refused;
        QTest::newRow("int, text") << I << QVariant("abc") << false << refused;
        // An emptied number cell becomes NULL, while an emptied text cell, in the last row, stays
        // an empty string.
        QTest::newRow("int, empty is NULL") << I << QVariant("") << true << QVariant();
        QTest::newRow("real") << R << QVariant("0.5") << true << QVariant(0.5);
        QTest::newRow("real, whole") << R << QVariant("7") << true << QVariant(7.0);
        QTest::newRow("real, text") << R << QVariant("fast") << false << refused;
        // A whole number in a NUMERIC column is stored as an integer, where the REAL column above
        // keeps 7.0 as a double.
        QTest::newRow("numeric, whole") << N << QVariant("7") << true << QVariant(7LL);
        QTest::newRow("text keeps digits")
            << ColumnAffinity::Text << QVariant("007") << true << QVariant("007");
        QTest::newRow("text, empty stays text")
            << ColumnAffinity::Text << QVariant("") << true << QVariant("");
    }
    void fit()
    {
        QFETCH(ColumnAffinity, affinity);
        QFETCH(QVariant, typed);
        QFETCH(bool, fits);
        QFETCH(QVariant, stored);
        // Where the decimal sign is a comma, "2.5" is turned into "2,5" before it is fitted.
        // Values that are not strings pass unchanged.
        if (typed.typeId() == QMetaType::QString)  // typed as the user's locale writes numbers
            typed = typed.toString().replace(QLatin1Char('.'), QLocale::system().decimalPoint());
        // Holds either the value to store or, for a refusal, the message, which has to name the
        // column.
        const auto fitted = FitValueToColumn(affinity, QStringLiteral("vw"), typed);
        if (!fits) {
            QVERIFY(std::holds_alternative<QString>(fitted));
            QVERIFY(std::get<QString>(fitted).contains(QStringLiteral("vw")));
            return;
        }
        QVERIFY(std::holds_alternative<QVariant>(fitted));
        const QVariant value = std::get<QVariant>(fitted);
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull()) {
            // Compared separately because QVariant treats an integer 7 and a double 7.0 as equal,
            // which would hide a wrong storage type.
            QCOMPARE(value.typeId(), stored.typeId());
            QCOMPARE(value, stored);
        }
    }

    // Rows 1 and 2 are identical: the write changes one of them, by its rowid.
    void identicalRowsStayApart()
    {
        const QString path = MakeTable();
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.RowAsRead(2).rowid, QVariant(3LL));
        // Row index 1 is rowid 2, the twin of the row above it. A write that matched on the values
        // would also change rowid 1.
        QVERIFY(model.setData(model.index(1, model.fieldIndex("vw")), QStringLiteral("5")));
        QCOMPARE(model.WriteRow(1).outcome, RowWrite::Outcome::Written);
        QCOMPARE(fixture::TableText(path, "vw"), QStringLiteral("1|10.0\n2|5.0\n3|30.0"));
        // Index 0 is rowid 1, so rowids 2 and 3 must be left in the file and two rows in the
        // model.
        QCOMPARE(model.DeleteRowOrFail(0).outcome, RowWrite::Outcome::Written);
        QCOMPARE(fixture::TableText(path, "vw"), QStringLiteral("2|5.0\n3|30.0"));
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(!model.HasEdits());
    }

    void refusedValueIsNotTaken()
    {
        Connection c(MakeTable(), QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QStringList refusals;
        model.SetTell([&](const QString& m) { refusals << m; });
        const QModelIndex number = model.index(0, model.fieldIndex("number"));
        QVERIFY(!model.setData(number, QStringLiteral("2.5")));
        // The cell still gives the value read from the file, so the refused text was not kept as
        // an edit.
        QCOMPARE(number.data(), QVariant(1LL));
        QVERIFY(!model.HasEdits());
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals[0].contains(QStringLiteral("number")));
    }

    // The table is read in short reads: with only the first page shown, another program
    // still writes at once, and the rest comes page by page in order.
    void pagesHoldNoLock()
    {
        const QString path = dir_.filePath(QStringLiteral("big.db"));
        QCOMPARE(
            fixture::Sqlite3(path,
                             "CREATE TABLE \"1\" (n INTEGER);"
                             "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 600)"
                             "INSERT INTO \"1\" SELECT i FROM k;"),
            QString());
        Connection c(path, QStringLiteral("m"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        // Only the first page of the 600 rows has been read, so row 600 is still unread when it is
        // changed below.
        QCOMPARE(model.rowCount(), 256);
        QVERIFY(model.canFetchMore());
        // A read statement left open by the model would hold a shared lock, and this update could
        // not commit.
        QCOMPARE(fixture::Sqlite3(path, "UPDATE \"1\" SET n = -n WHERE n = 600;"), QString());
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), 600);
        // The negative value shows that the last page was read after the update, not remembered
        // from the first select.
        QCOMPARE(model.index(599, 0).data(), QVariant(-600LL));
        // Index 300 lies beyond the first page of 256, so 301 here means no row was lost or
        // repeated at the page boundary.
        QCOMPARE(model.index(300, 0).data(), QVariant(301LL));
    }

    // Tables that rowid cannot serve: a WITHOUT ROWID table pages and writes by its key; a
    // table that has neither is shown read-only, with the reason.
    void keyedAndUnkeyedTables()
    {
        const QString keyed = dir_.filePath(QStringLiteral("keyed.db"));
        // The key is (b, a), the reverse of the column order. Sorted by it the rows are ('a', 1),
        // ('x', 1), ('x', 2), with vw 3, 2, 1.
        QCOMPARE(fixture::Sqlite3(
                     keyed,
                     "CREATE TABLE \"1\" (a INTEGER, b TEXT, vw REAL, PRIMARY KEY (b, a)) "
                     "WITHOUT ROWID; INSERT INTO \"1\" VALUES (2, 'x', 1), (1, 'x', 2), (1, 'a', 3);"),
                 QString());
        {
            Connection c(keyed, QStringLiteral("k"));
            SqliteTableModel model(nullptr, c.db());
            QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
            QCOMPARE(model.ReadOnlyReason(), std::nullopt);
            QCOMPARE(model.index(1, 2).data(), QVariant(2.0));  // ordered by (b, a)
            // Changes the row ('x', 1), so the file read back in key order must give 3.0, 7.0,
            // 1.0.
            QVERIFY(model.setData(model.index(1, 2), QStringLiteral("7")));
            QCOMPARE(model.WriteRow(1).outcome, RowWrite::Outcome::Written);
            QCOMPARE(fixture::Sqlite3(
                         keyed, "SELECT group_concat(vw, ',') FROM (SELECT vw FROM \"1\" ORDER BY b, a);"),
                     QStringLiteral("3.0,7.0,1.0"));
        }
        const QString unkeyed = dir_.filePath(QStringLiteral("unkeyed.db"));
        // Columns named rowid, _rowid_ and oid hide all three names of SQLite's own row number,
        // and there is no primary key, so no row can be addressed for a write.
        QCOMPARE(
            fixture::Sqlite3(unkeyed,
                             "CREATE TABLE \"1\" (rowid, _rowid_, oid); INSERT INTO \"1\" VALUES (1, 2, 3);"),
            QString());
        Connection c(unkeyed, QStringLiteral("u"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.ReadOnlyReason().has_value());
        QVERIFY(model.ReadOnlyReason()->contains(QStringLiteral("主鍵")));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }

    // A write that cannot land says why, keeps the edit, and leaves the file as it was; the
    // kinds that may pass by themselves are worth retrying.
    void writeFailuresAreToldApart_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<RowWrite::Outcome>("outcome");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("retry");
        // A lock is told by its own outcome, Busy, with worth_retrying false; of these three
        // causes only the full file sets that flag.
        QTest::newRow("another program holds the lock")
            << "lock" << RowWrite::Outcome::Busy << "正被其他程式使用中" << false;
        QTest::newRow("no room for the row") << "full" << RowWrite::Outcome::Failed << "磁碟已滿" << true;
        QTest::newRow("file moved away") << "moved" << RowWrite::Outcome::Failed << "已被刪除或取代" << false;
    }
    void writeFailuresAreToldApart()
    {
        QFETCH(QString, cause);
        QFETCH(RowWrite::Outcome, outcome);
        QFETCH(QString, told);
        QFETCH(bool, retry);
        const QString path = MakeTable();
        const QString before = fixture::TableText(path);
        // Waits 50 ms for a lock instead of the driver's longer default, so that the lock case
        // fails quickly.
        Connection c(path, QStringLiteral("m"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
        SqliteTableModel model(nullptr, c.db());  // the file is not watched: the write itself must tell
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        std::unique_ptr<fixture::LockHolder> lock;
        QString typed = QStringLiteral("X");
        // Taken only after the select, since an exclusive lock would keep the model from reading
        // the table at all.
        if (cause == QLatin1String("lock"))
            lock = std::make_unique<fixture::LockHolder>(path, QStringLiteral("BEGIN EXCLUSIVE"));
        if (cause == QLatin1String("full")) {
            // Caps the file at its present size. The limit belongs to a connection, so it has to
            // be set on the one the model writes through; 20000 characters then need pages that
            // cannot be added.
            c.Run("PRAGMA max_page_count = " + c.Run("PRAGMA page_count").toString());
            typed = QString(20000, QLatin1Char('x'));
        }
        const QString moved_to = path + QStringLiteral(".moved");
        // On Unix the open connection follows the renamed file, so SQLite alone could go on
        // writing to a database that is no longer at this path.
        if (cause == QLatin1String("moved"))
            QVERIFY(QFile::rename(path, moved_to));
        // The edit is taken into the model in all three cases; the failure must come from
        // WriteRow().
        QVERIFY(model.setData(model.index(2, model.fieldIndex("roadname")), typed));
        const RowWrite write = model.WriteRow(2);
        QCOMPARE(write.outcome, outcome);
        QVERIFY2(write.message.contains(told), qPrintable(write.message));
        QCOMPARE(write.worth_retrying, retry);
        // The failed edit stays pending with its typed text, and the row header is marked so that
        // the user can see it.
        QVERIFY(model.RowHasEdits(2));
        QCOMPARE(model.index(2, model.fieldIndex("roadname")).data(Qt::EditRole).toString(), typed);
        QVERIFY(model.headerData(2, Qt::Vertical).toString().startsWith(QStringLiteral("！")));
        // Released before the file is read back, or the exclusive lock would block that read too.
        lock.reset();
        QCOMPARE(fixture::TableText(cause == QLatin1String("moved") ? moved_to : path), before);
        // SQLite refuses a rollback when no transaction is active, so false is the wanted answer
        // here.
        QVERIFY(!c.db().rollback());  // no transaction was left open
    }

    // A file this user may read but not write is read-only from the start, with the reason.
    // root may write anything, so as root the test runs itself again as user nobody.
    void fileWithoutWritePermission()
    {
        // Set only for the child process started below. It selects the checking half of this test
        // and keeps the child from starting another child.
        const QString given = qEnvironmentVariable("ROADFINDER_TEST_READONLY_DB");
        if (!given.isEmpty()) {  // the run as nobody
            Connection c(given, QStringLiteral("m"));
            SqliteTableModel model(nullptr, c.db(), FileIdentity{given, 0, 0});
            QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
            QVERIFY(model.ReadOnlyReason().has_value());
            QVERIFY2(model.ReadOnlyReason()->contains(QStringLiteral("寫入權限")),
                     qPrintable(*model.ReadOnlyReason()));
            QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("A"));
            return;
        }
        // Switching the user with runuser takes root; without either the test is skipped, not
        // failed.
        if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
            QSKIP("needs root, to run the check as another user");
        // A directory of its own, because QTemporaryDir makes one that only its owner can enter.
        // Others are then allowed to list and enter it, but not to write.
        QTemporaryDir shared;
        QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther);
        const QString path = shared.filePath(QStringLiteral("roads.db"));
        QVERIFY(QFile::copy(MakeTable(), path));
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ROADFINDER_TEST_READONLY_DB"), path);
        child.setProcessEnvironment(environment);
        // Runs this same program as nobody, limited to this one test function; the path reaches it
        // through the environment.
        child.start(QStringLiteral("runuser"),
                    {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                     QCoreApplication::applicationFilePath(), QStringLiteral("fileWithoutWritePermission")});
        QVERIFY(child.waitForFinished(30000));
        // A Qt Test program exits with its number of failures, so 0 means the checks passed as
        // nobody. The child's output is shown otherwise.
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }

    // Opened read-only, the table says so before anything is typed.
    void readOnlyOpenIsReadOnly()
    {
        // MakeTable() fills the file through its own writable connection before this read-only one
        // is opened.
        Connection c(MakeTable(), QStringLiteral("m"), QStringLiteral("QSQLITE_OPEN_READONLY"));
        SqliteTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        QVERIFY(model.ReadOnlyReason().has_value());
        QVERIFY(model.ReadOnlyReason()->contains(QStringLiteral("唯讀")));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        // setData() must refuse by itself: code that calls it directly does not pass through the
        // item flags a view obeys.
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("9")));
        QVERIFY(!model.AppendNewRow());
    }
};

// Needs no display, as the model is tested without a view; the copy run as nobody relies on that
// too.
QTEST_GUILESS_MAIN(TestRoadTableModel)
#include "test_road_table_model.moc"
