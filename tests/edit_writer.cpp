// Writes grid edits to a road database in a loop, the way the window's grid does, until it
// is killed (test_kill_during_edits) or has made `count` edits.
//
//   edit_writer DB FIRST COUNT
//
// Before each edit it prints "try<TAB>rowid<TAB>column<TAB>value", and once the edit's
// transaction has committed "ok<TAB>rowid<TAB>column<TAB>value"; stdout is flushed after
// every line, so whatever the killer has read was really said. Values start at FIRST and
// grow by one, so every edit leaves a value of its own.

#include "road_database.h"
#include "sqlite_connection.h"
#include "sqlite_database.h"
#include "sqlite_table_model.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdio>

namespace {

// Columns of three affinities, so that integers, reals and texts all go through a write.
const char* const kEditedColumns[] = {"vw", "number", "roadname", "an_vw", "road_numeral"};
constexpr int kColumnCount = int(sizeof kEditedColumns / sizeof *kEditedColumns);

QString ValueText(const QString& column, long long value)
{
    if (column == QLatin1String("number"))
        return QString::number(value);
    if (column == QLatin1String("roadname"))
        return QStringLiteral("路%1").arg(value);
    return QString::number(value) + QStringLiteral(".5");  // exact in binary
}

void Say(const char* what, qlonglong rowid, const QString& column, const QString& value)
{
    std::printf("%s\t%lld\t%s\t%s\n", what, rowid, qPrintable(column), value.toUtf8().constData());
    std::fflush(stdout);
}

int WriteEdits(SqliteTableModel& model, long long first, long long count)
{
    const int rows = model.rowCount();
    if (rows == 0) {
        std::fputs("edit_writer: error: table 1 has no rows\n", stderr);
        return 1;
    }
    for (long long i = 0; i < count; ++i) {
        const int row = int(i % rows);
        const QString column = QLatin1String(kEditedColumns[(i / rows) % kColumnCount]);
        const QString value = ValueText(column, first + i);
        const qlonglong rowid = model.RowAsRead(row).rowid.toLongLong();
        Say("try", rowid, column, value);
        if (!model.setData(model.index(row, model.fieldIndex(column)), value)) {
            std::fprintf(stderr, "edit_writer: error: %s refused %s\n", qPrintable(column),
                         qPrintable(value));
            return 1;
        }
        const RowWrite write = model.WriteRow(row);
        if (write.outcome != RowWrite::Outcome::Written) {
            std::fprintf(stderr, "edit_writer: error: %s\n", qPrintable(write.message));
            return 1;
        }
        Say("ok", rowid, column, value);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The values are typed as a user of the C locale types them ("7.5"), whatever the caller's.
    qputenv("LC_ALL", "C.UTF-8");
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool first_ok = false, count_ok = false;
    const long long first = arguments.value(2).toLongLong(&first_ok);
    const long long count = arguments.value(3).toLongLong(&count_ok);
    if (arguments.size() != 4 || !first_ok || !count_ok) {
        std::fputs("usage: edit_writer DB FIRST COUNT\n", stderr);
        return 2;
    }
    auto opened = OpenRoadDatabaseOrFail(arguments[1], QStringLiteral("writer"));
    if (const auto* error = std::get_if<StorageError>(&opened)) {
        std::fprintf(stderr, "edit_writer: error: %s\n", qPrintable(error->message));
        return 1;
    }
    RoadDatabase database = std::get<RoadDatabase>(opened);
    auto connected = SqliteConnectionOrFail(database);
    if (const auto* error = std::get_if<StorageError>(&connected)) {
        std::fprintf(stderr, "edit_writer: error: %s\n", qPrintable(error->message));
        return 1;
    }
    int status = 0;
    {
        SqliteTableModel model(nullptr, std::get<QSqlDatabase>(connected));
        if (auto problem = model.SelectRoadTableOrFail()) {
            std::fprintf(stderr, "edit_writer: error: %s\n", qPrintable(*problem));
            status = 1;
        } else {
            status = WriteEdits(model, first, count);
        }
    }
    CloseRoadDatabase(database);
    return status;
}
