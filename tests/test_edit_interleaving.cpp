// Random interleavings of the user's edits and deletes with other programs' updates, deletes,
// inserts that reuse a rowid, and files copied over the open one in place. After every write of
// the grid's model: a write that did not land left the file exactly as it was; one that landed
// changed only the road the user saw (or added the user's row), never another. Every answer the
// user can give to a conflict is taken at random, so each edit ends written or given up.
//
// ROADFINDER_INTERLEAVING_SEED and ROADFINDER_INTERLEAVING_STEPS choose the run (make fuzz
// runs random seeds); the suite runs a fixed one.

#include "sqlite_fixture.h"
#include "sqlite_table_model.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using fixture::Connection;

namespace {

struct Road {
    QString name;
    QVariant vw;
    bool operator==(const Road& other) const { return name == other.name && vw == other.vw; }
};
using Table = QMap<qlonglong, Road>;  // by rowid

Table ReadTable(const QString& path)
{
    Table table;
    const Connection reader(path, QStringLiteral("interleaving-reader"));
    QSqlQuery query(reader.db());
    if (!query.exec(QStringLiteral("SELECT rowid, roadname, vw FROM \"1\"")))
        qFatal("cannot read %s", qPrintable(path));
    while (query.next())
        table.insert(query.value(0).toLongLong(), Road{query.value(1).toString(), query.value(2)});
    return table;
}

QString Describe(const Table& table)
{
    QStringList rows;
    for (auto row = table.begin(); row != table.end(); ++row)
        rows << QStringLiteral("%1:%2:%3").arg(row.key()).arg(row->name, row->vw.toString());
    return rows.join(QLatin1Char(' '));
}

}  // namespace

class TestEditInterleaving : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::mt19937 random_;
    QString path_;
    int names_ = 0;
    QStringList snapshots_;
    QStringList log_;

    int Below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    QString NewName() { return QStringLiteral("路%1").arg(++names_); }

    void Other(const QString& sql)
    {
        log_ << sql;
        fixture::Query(path_, sql);
    }

    // Another program's step.
    void OtherProgram(const Table& now)
    {
        const QList<qlonglong> rowids = now.keys();
        const qlonglong some = rowids.isEmpty() ? 1 : rowids[Below(int(rowids.size()))];
        switch (Below(5)) {
        case 0:
            Other(QStringLiteral("UPDATE \"1\" SET vw = %1 WHERE rowid = %2").arg(Below(100)).arg(some));
            break;
        case 1: Other(QStringLiteral("DELETE FROM \"1\" WHERE rowid = %1").arg(some)); break;
        case 2:  // another road takes the freed place
            Other(
                QStringLiteral("DELETE FROM \"1\" WHERE rowid = %1; INSERT INTO \"1\" (rowid, roadname, vw) "
                               "VALUES (%1, '%2', %3)")
                    .arg(some)
                    .arg(NewName())
                    .arg(Below(100)));
            break;
        case 3:
            Other(QStringLiteral("INSERT INTO \"1\" (roadname, vw) VALUES ('%1', 1)").arg(NewName()));
            break;
        default: {  // a copy kept earlier goes back over the file, in place
            const QString snapshot = path_ + QStringLiteral(".snapshot%1").arg(snapshots_.size());
            QVERIFY(QFile::copy(path_, snapshot));
            snapshots_ << snapshot;
            const QString back = snapshots_[Below(int(snapshots_.size()))];
            log_ << QStringLiteral("cp %1").arg(back);
            QCOMPARE(QProcess::execute(QStringLiteral("cp"), {back, path_}), 0);
        }
        }
    }

    // One write of `row` and the invariant around it; `write` is its outcome.
    // `road` is the name of the road the user edited, as they saw it when they typed.
    void CheckedWrite(SqliteTableModel& model, int row, bool deleting, const QString& road, RowWrite& write)
    {
        const Table before = ReadTable(path_);
        const bool is_new = model.IsNewRow(row);
        const bool writes = deleting || model.RowHasEdits(row);
        const StoredRow seen = model.RowAsRead(row);
        const QVariant typed_vw = model.index(row, 1).data(Qt::EditRole);
        write = deleting ? model.DeleteRowOrFail(row) : model.WriteRow(row);
        const Table after = ReadTable(path_);
        const QString where = QStringLiteral("\nbefore %1\nafter  %2\nlog %3")
                                  .arg(Describe(before), Describe(after), log_.join(QLatin1String(" / ")));
        if (write.outcome != RowWrite::Outcome::Written || !writes) {
            QVERIFY2(after == before,
                     qPrintable(QStringLiteral("a write that did not land changed the file") + where));
            return;
        }
        Table others_before = before, others_after = after;
        if (is_new) {
            const QList<qlonglong> added = QSet<qlonglong>(after.keyBegin(), after.keyEnd())
                                               .subtract(QSet<qlonglong>(before.keyBegin(), before.keyEnd()))
                                               .values();
            QVERIFY2(added.size() == 1, qPrintable(QStringLiteral("not one row added") + where));
            QCOMPARE(after[added[0]].name, road);
            others_after.remove(added[0]);
        } else {
            const qlonglong rowid = seen.rowid.toLongLong();
            QVERIFY2(before.contains(rowid) && before[rowid].name == road,
                     qPrintable(QStringLiteral("written to a road the user did not see") + where));
            others_before.remove(rowid);
            others_after.remove(rowid);
            if (!deleting) {
                QVERIFY2(after.contains(rowid) && after[rowid].vw.toDouble() == typed_vw.toDouble(),
                         qPrintable(QStringLiteral("the typed value is not on its road") + where));
            } else {
                QVERIFY2(!after.contains(rowid), qPrintable(QStringLiteral("not deleted") + where));
            }
        }
        QVERIFY2(others_after == others_before, qPrintable(QStringLiteral("another road changed") + where));
    }

    // The user's edit or delete, settled to its end by random answers.
    void UserStep(SqliteTableModel& model)
    {
        if (model.rowCount() == 0 || Below(6) == 0) {
            QVERIFY(model.AppendNewRow());
            const int row = model.rowCount() - 1;
            QVERIFY(model.setData(model.index(row, 0), NewName()));
            QVERIFY(model.setData(model.index(row, 1), QString::number(Below(1000))));
            Settle(model, row, false, model.index(row, 0).data(Qt::EditRole).toString());
            return;
        }
        const int row = Below(model.rowCount());
        const bool deleting = Below(4) == 0;
        if (!deleting)
            QVERIFY(model.setData(model.index(row, 1), QString::number(Below(1000) + 1000)));
        Settle(model, row, deleting, model.RowAsRead(row).values.value(0).toString());
    }

    // As the grid answers: an edit's conflict by the user's choice; a delete goes ahead only on
    // the road as it is stored now, and never on another road.
    void Settle(SqliteTableModel& model, int row, bool deleting, const QString& road)
    {
        for (int tries = 0; tries < 5; ++tries) {
            RowWrite write;
            CheckedWrite(model, row, deleting, road, write);
            if (QTest::currentTestFailed())
                return;
            switch (write.outcome) {
            case RowWrite::Outcome::Written: return;
            case RowWrite::Outcome::Changed:
            case RowWrite::Outcome::AnotherRoad:
            case RowWrite::Outcome::Deleted: {
                const bool keep = !deleting && Below(2) == 0;
                if (deleting && write.outcome == RowWrite::Outcome::Deleted) {
                    model.DropRow(row);
                    return;
                }
                model.AcceptStoredRow(row, write, keep);
                if (deleting && write.outcome == RowWrite::Outcome::Changed && Below(2) == 0)
                    continue;  // deleted even so, as it is stored now
                if (deleting || !keep || !model.RowHasEdits(row))
                    return;  // given up by the answer
                continue;    // written again, as the answer asked
            }
            case RowWrite::Outcome::Busy:
            case RowWrite::Outcome::Failed: QFAIL(qPrintable(write.message));
            }
        }
        QFAIL("a write still did not land after five answers");
    }

private slots:
    void everyWriteLandsOnItsOwnRoad_data()
    {
        QTest::addColumn<unsigned>("seed");
        if (qEnvironmentVariableIsSet("ROADFINDER_INTERLEAVING_SEED")) {
            QTest::newRow("chosen") << qEnvironmentVariable("ROADFINDER_INTERLEAVING_SEED").toUInt();
            return;
        }
        for (unsigned seed : {1U, 2U, 3U, 20261217U})
            QTest::addRow("seed %u", seed) << seed;
    }
    void everyWriteLandsOnItsOwnRoad()
    {
        QFETCH(unsigned, seed);
        const int steps = qEnvironmentVariableIsSet("ROADFINDER_INTERLEAVING_STEPS")
                              ? qEnvironmentVariableIntValue("ROADFINDER_INTERLEAVING_STEPS")
                              : 300;
        qInfo("seed %u, %d steps", seed, steps);
        random_.seed(seed);
        path_ = dir_.filePath(QStringLiteral("roads%1.db").arg(seed));
        snapshots_.clear();
        log_.clear();
        fixture::Query(path_, QStringLiteral("CREATE TABLE \"1\" (roadname TEXT, vw REAL)"));
        for (int road = 0; road < 8; ++road)
            fixture::Query(path_,
                           QStringLiteral("INSERT INTO \"1\" VALUES ('%1', %2)").arg(NewName()).arg(road));
        const Connection connection(path_, QStringLiteral("grid"));
        SqliteTableModel model(nullptr, connection.db(), FileIdentity{path_, 0, 0});
        QCOMPARE(model.SelectRoadTableOrFail(), std::nullopt);
        for (int step = 0; step < steps && !QTest::currentTestFailed(); ++step) {
            switch (Below(3)) {
            case 0: OtherProgram(ReadTable(path_)); break;
            case 1: UserStep(model); break;
            default:
                if (model.PollOutsideChanges().rows_changed && !model.HasEdits())
                    QCOMPARE(model.RefreshOrFail(), std::nullopt);
            }
            QVERIFY2(!model.HasEdits(), "an edit was left neither written nor given up");
        }
    }
};

QTEST_GUILESS_MAIN(TestEditInterleaving)
#include "test_edit_interleaving.moc"
