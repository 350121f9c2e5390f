// The grid's table model: column types, rowid keys, transactions that keep failed edits.

#include "road_table_model.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ColumnAffinity)

namespace {

// A connection of its own on `path`; removed when the object goes.
class Connection {
public:
    Connection(const QString& path, const QString& name, const QString& options = QString()) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Connection()
    {
        {
            QSqlDatabase::database(name_, false).close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QVariant Run(const QString& sql) const
    {
        QSqlQuery query(db());
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString name_;
};

}  // namespace

class TestRoadTableModel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    // Rows 1 and 2 are identical on purpose: only their rowids tell them apart.
    QString MakeTable()
    {
        QString path = dir_.filePath(QStringLiteral("t%1.db").arg(++files_));
        Connection setup(path, QStringLiteral("setup"));
        setup.Run("CREATE TABLE \"1\" (number INTEGER, roadname TEXT, vw REAL)");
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
        QTest::newRow("INT before CHAR") << "CHARINT" << ColumnAffinity::Integer;
        QTest::newRow("VARCHAR(20)") << "VARCHAR(20)" << ColumnAffinity::Text;
        QTest::newRow("TEXT") << "TEXT" << ColumnAffinity::Text;
        QTest::newRow("BLOB") << "BLOB" << ColumnAffinity::Blob;
        QTest::newRow("no type") << "" << ColumnAffinity::Blob;
        QTest::newRow("REAL") << "REAL" << ColumnAffinity::Real;
        QTest::newRow("DOUBLE") << "DOUBLE" << ColumnAffinity::Real;
        QTest::newRow("FLOAT") << "FLOAT" << ColumnAffinity::Real;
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
        const QVariant refused;
        const auto I = ColumnAffinity::Integer, R = ColumnAffinity::Real, N = ColumnAffinity::Numeric;
        QTest::newRow("int") << I << QVariant("12") << true << QVariant(12LL);
        QTest::newRow("int, spaces") << I << QVariant(" 12 ") << true << QVariant(12LL);
        QTest::newRow("int, whole fraction") << I << QVariant("3.0") << true << QVariant(3LL);
        QTest::newRow("int, exponent") << I << QVariant("1e3") << true << QVariant(1000LL);
        QTest::newRow("int, largest")
            << I << QVariant("9223372036854775807") << true << QVariant(9223372036854775807LL);
        QTest::newRow("int, fraction") << I << QVariant("2.5") << false << refused;
        QTest::newRow("int, fraction as number") << I << QVariant(2.5) << false << refused;
        QTest::newRow("int, too big") << I << QVariant("1e19") << false << refused;
        QTest::newRow("int, text") << I << QVariant("abc") << false << refused;
        QTest::newRow("int, empty is NULL") << I << QVariant("") << true << QVariant();
        QTest::newRow("real") << R << QVariant("0.5") << true << QVariant(0.5);
        QTest::newRow("real, whole") << R << QVariant("7") << true << QVariant(7.0);
        QTest::newRow("real, text") << R << QVariant("fast") << false << refused;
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
            QCOMPARE(value.typeId(), stored.typeId());
            QCOMPARE(value, stored);
        }
    }

    void rowsInRowidOrderWithHiddenKey()
    {
        Connection c(MakeTable(), QStringLiteral("m"));
        RoadTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTable(), std::nullopt);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.RowidColumn(), 3);
        QCOMPARE(model.index(2, model.fieldIndex("roadname")).data().toString(), QStringLiteral("C"));
        QVERIFY(!(model.flags(model.index(0, model.RowidColumn())) & Qt::ItemIsEditable));
    }

    // Without the rowid key both identical rows would change, or both go.
    void identicalRowsStayApart()
    {
        const QString path = MakeTable();
        Connection c(path, QStringLiteral("m"));
        RoadTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTable(), std::nullopt);
        QVERIFY(model.setData(model.index(1, model.fieldIndex("vw")), QStringLiteral("5")));
        QCOMPARE(model.WritePendingChanges(), std::nullopt);
        QCOMPARE(c.Run("SELECT group_concat(vw) FROM (SELECT vw FROM \"1\" ORDER BY rowid)").toString(),
                 QStringLiteral("10.0,5.0,30.0"));
        QVERIFY(model.removeRow(0));
        QCOMPARE(model.WritePendingChanges(), std::nullopt);
        QCOMPARE(c.Run("SELECT group_concat(rowid) FROM \"1\"").toString(), QStringLiteral("2,3"));
        QCOMPARE(model.rowCount(), 2);
    }

    void refusedValueIsNotTaken()
    {
        Connection c(MakeTable(), QStringLiteral("m"));
        RoadTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTable(), std::nullopt);
        QStringList refusals;
        connect(&model, &RoadTableModel::ValueRefused, this, [&](const QString& m) { refusals << m; });
        const QModelIndex number = model.index(0, model.fieldIndex("number"));
        QVERIFY(!model.setData(number, QStringLiteral("2.5")));
        QCOMPARE(number.data(), QVariant(1LL));
        QVERIFY(!model.isDirty());
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals[0].contains(QStringLiteral("number")));
    }

    // Another program reading the file holds a lock that lets a write start but not commit:
    // nothing may be written, the edit stays pending, and it is written once the lock is
    // gone. Meanwhile the other rows cannot be edited.
    void lockedFileKeepsEditUntilFree()
    {
        const QString path = MakeTable();
        Connection c(path, QStringLiteral("m"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
        Connection other(path, QStringLiteral("other"));
        RoadTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTable(), std::nullopt);
        const QModelIndex vw = model.index(2, model.fieldIndex("vw"));
        QVERIFY(model.setData(vw, QStringLiteral("33")));
        other.Run("BEGIN");
        other.Run("SELECT count(*) FROM \"1\"");
        const auto problem = model.WritePendingChanges();
        QVERIFY(problem.has_value());
        QVERIFY2(problem->contains(QStringLiteral("locked")), qPrintable(*problem));
        QCOMPARE(vw.data().toDouble(), 33.0);
        QVERIFY(model.isDirty());
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(2, 1)) & Qt::ItemIsEditable);
        other.Run("ROLLBACK");
        QCOMPARE(model.WritePendingChanges(), std::nullopt);
        QCOMPARE(other.Run("SELECT vw FROM \"1\" WHERE rowid = 3").toDouble(), 33.0);
    }

    void readOnlyFileKeepsEdit()
    {
        const QString path = MakeTable();
        Connection c(path, QStringLiteral("m"), QStringLiteral("QSQLITE_OPEN_READONLY"));
        RoadTableModel model(nullptr, c.db());
        QCOMPARE(model.SelectRoadTable(), std::nullopt);
        QVERIFY(model.insertRow(model.rowCount()));
        QVERIFY(model.setData(model.index(3, model.fieldIndex("roadname")), QStringLiteral("D")));
        const auto problem = model.WritePendingChanges();
        QVERIFY(problem.has_value());
        QVERIFY2(problem->contains(QStringLiteral("readonly")), qPrintable(*problem));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(3, model.fieldIndex("roadname")).data().toString(), QStringLiteral("D"));
        QCOMPARE(c.Run("SELECT count(*) FROM \"1\"").toInt(), 3);
        QVERIFY(!c.db().rollback());  // no transaction was left open
    }
};

QTEST_GUILESS_MAIN(TestRoadTableModel)
#include "test_road_table_model.moc"
