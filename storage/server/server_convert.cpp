/*
 * Copies a road table held in memory into a new table on a PostgreSQL server, with one extra key
 * column that keeps the row order. The values are looked at first, and the column types chosen
 * from them, before any connection is opened. Those types then serve twice: for CREATE TABLE and
 * for converting each value as it is bound, so the two agree. Creating, filling and installing the
 * notification trigger share one transaction, so a failure leaves no half-filled table. Only the
 * trigger may fail alone; its SQL is then handed back to the caller.
 */
#include "server_database.h"

#include "road_table_name.h"
#include "server_connection.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <set>

const char* const kRoadTableChannel = "roadfinder_road_table";

namespace {

const char* const kServerConnection = "roadfinder-convert-server";
const char* const kOrderColumn = "road_order";
// With 9 file columns a full batch binds 200 * (9 + 1) = 2000 values, the key included.
constexpr size_t kInsertBatchRows = 200;

// A server column has one type; a file's column may mix kinds. Numbers stay numbers unless text
// shares the column, and integers stay integers unless reals do.
struct ColumnKinds {
    bool integer = false, real = false, text = false;
    QString ServerType() const
    {
        // Text wins over both number kinds. A column of nothing but nulls, or of a table without
        // rows, has no flag set and becomes text too.
        if (text || (!integer && !real))
            return QStringLiteral("text");
        return real ? QStringLiteral("double precision") : QStringLiteral("bigint");
    }
};

// Turns a cell into the type its column got: the integer 5 is bound as "5" in a text column, as
// 5.0 beside reals and as 5 otherwise.
QVariant Bound(const CellValue& cell, const ColumnKinds& kinds)
{
    switch (cell.kind) {
    case CellValue::Kind::Null: return QVariant();
    case CellValue::Kind::Integer:
        if (kinds.text)
            return QString::number(cell.integer);
        return kinds.real ? QVariant(double(cell.integer)) : QVariant(qlonglong(cell.integer));
    // 17 significant digits are enough to get the same double back from its text.
    case CellValue::Kind::Real: return kinds.text ? QVariant(QString::number(cell.real, 'g', 17)) : cell.real;
    case CellValue::Kind::Text:
    case CellValue::Kind::Other: return QString::fromStdString(cell.text);
    }
    return QVariant();
}

// Every value must reach the server as it is: a value the file's reader could not render (a
// blob in an SQLite file) stops the move instead of arriving empty.
Result<std::vector<ColumnKinds>> KindsOfOrFail(const RoadTable& table, const QString& file)
{
    // Each row needs at least as many cells as the table has columns; the loops index without
    // checking.
    std::vector<ColumnKinds> kinds(table.columns.size());
    for (size_t r = 0; r < table.rows.size(); ++r) {
        for (size_t c = 0; c < kinds.size(); ++c) {
            const CellValue& cell = table.rows[r][c];
            // Flags are only ever set, so the order of the rows does not change a column's type.
            kinds[c].integer |= cell.kind == CellValue::Kind::Integer;
            kinds[c].real |= cell.kind == CellValue::Kind::Real;
            kinds[c].text |= cell.kind == CellValue::Kind::Text || cell.kind == CellValue::Kind::Other;
            // An empty string of kind Text passes; only kind Other without text is refused.
            if (cell.kind == CellValue::Kind::Other && cell.text.empty())
                return StorageError{
                    QStringLiteral("「%1」資料表「1」第 %2 列「%3」欄的值是二進位資料，無法搬到伺服器。")
                        .arg(file, QString::number(r + 1), QString::fromStdString(table.columns[c]))};
        }
    }
    return kinds;
}

// The key column's name must not be one of the file's own columns.
QString OrderColumnName(const RoadTable& table)
{
    // Names are compared in lower case, so a file column "Road_Order" also counts as taken. With
    // road_order and road_order_2 both taken, the key becomes road_order_3.
    std::set<QString> taken;
    for (const std::string& name : table.columns)
        taken.insert(QString::fromStdString(name).toLower());
    QString name = QLatin1String(kOrderColumn);
    for (int n = 2; taken.count(name); ++n)
        name = QStringLiteral("%1_%2").arg(QLatin1String(kOrderColumn)).arg(n);
    return name;
}

// The key column comes last, after the file's columns in their own order. InsertSql names no
// columns, so the order of the values bound in InsertRowsOrFail must match this one.
QString CreateTableSql(const RoadTable& table, const std::vector<ColumnKinds>& kinds,
                       const QString& order_column)
{
    QStringList columns;
    for (size_t c = 0; c < kinds.size(); ++c)
        columns << QuotedName(QString::fromStdString(table.columns[c])) + QLatin1Char(' ') +
                       kinds[c].ServerType();
    columns << QuotedName(order_column) + QStringLiteral(" integer PRIMARY KEY");
    // Both texts go into one arg call, which fills the places in a single pass: a column name
    // containing "%2" stays as it is.
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(QLatin1String(kRoadTableSql), columns.join(QLatin1String(", ")));
}

// "INSERT ... VALUES (?, ...), (?, ...)" for `rows` rows: one round trip per batch, not per row.
QString InsertSql(size_t columns, size_t rows)
{
    QStringList marks, tuples;
    for (size_t c = 0; c < columns; ++c)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    for (size_t r = 0; r < rows; ++r)
        tuples << tuple;
    return QStringLiteral("INSERT INTO %1 VALUES ").arg(QLatin1String(kRoadTableSql)) +
           tuples.join(QLatin1String(", "));
}

// Returns the raw error and leaves the rollback to WriteTable.
BasicStatus<QSqlError> InsertRowsOrFail(QSqlDatabase& db, const RoadTable& table,
                                        const std::vector<ColumnKinds>& kinds)
{
    const size_t columns = kinds.size() + 1;  // and the key column
    QSqlQuery query(db);
    for (size_t first = 0; first < table.rows.size(); first += kInsertBatchRows) {
        const size_t count = std::min(kInsertBatchRows, table.rows.size() - first);
        // With 450 rows the batches start at 0, 200 and 400. The statement is prepared at 0,
        // reused at 200 and prepared again at 400 for the last 50 rows.
        if (first == 0 || count < kInsertBatchRows) {  // the full batch's statement is prepared once
            query = QSqlQuery(db);
            if (!query.prepare(InsertSql(columns, count)))
                return query.lastError();
        }
        for (size_t r = first; r < first + count; ++r) {
            // Places are numbered through the whole batch: with 3 file columns and the key, the
            // batch's second row starts at place 4.
            const int base = int((r - first) * columns);
            for (size_t c = 0; c < kinds.size(); ++c)
                query.bindValue(base + int(c), Bound(table.rows[r][c], kinds[c]));
            // The key counts from 1 across all batches, not within one, so ordering by it gives
            // the file's order back.
            query.bindValue(base + int(kinds.size()), int(r + 1));
        }
        if (!query.exec())
            return query.lastError();
    }
    return std::nullopt;
}

// Inside a savepoint: an account that may create the table but not the function still gets its table.
bool InstallLiveUpdates(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SAVEPOINT live_updates")))
        return false;
    // The split relies on ";\n" ending each statement and never standing inside the function's
    // body, where semicolons are followed by a space.
    for (const QString& statement : LiveUpdateSql().split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (!query.exec(statement)) {
            // PostgreSQL refuses all further work in a transaction after an error; going back to
            // the savepoint lifts that and keeps the table and its rows for the commit.
            query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT live_updates"));
            return false;
        }
    }
    return true;
}

Result<ServerConvertOutcome> WriteTable(QSqlDatabase& db, const QString& uri, const RoadTable& table,
                                        const std::vector<ColumnKinds>& kinds)
{
    // The error is fetched before the rollback runs, so the message tells of the failed step.
    const auto fail = [&](const QSqlError& error) {
        db.rollback();
        return StorageError{DescribeServerError(uri, error)};
    };
    if (!db.transaction())
        return fail(db.lastError());
    QSqlQuery query(db);
    // to_regclass gives NULL for an unknown name instead of an error, so asking does not abort the
    // transaction.
    if (!query.exec(
            QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(QLatin1String(kRoadTableSql))) ||
        !query.next())
        return fail(query.lastError());
    if (query.value(0).toBool()) {
        db.rollback();
        return StorageError{
            QStringLiteral("%1已經有資料表「1」，不會覆寫；要重新搬移，請先由管理者移除或改名該資料表。")
                .arg(DescribeServerLocation(uri))};
    }
    if (!query.exec(CreateTableSql(table, kinds, OrderColumnName(table))))
        return fail(query.lastError());
    if (auto error = InsertRowsOrFail(db, table, kinds))
        return fail(*error);
    ServerConvertOutcome outcome;
    outcome.rows = int(table.rows.size());
    // The trigger comes after the inserts, so filling the table sends no notifications.
    if (!InstallLiveUpdates(db))
        outcome.administrator_sql = LiveUpdateSql();
    if (!db.commit())
        return fail(db.lastError());
    return outcome;
}

}  // namespace

// The trigger fires once per statement, not per row, and its payload is the operation's name, such
// as INSERT. PostgreSQL delivers the notification when the transaction commits. The return value
// of an AFTER trigger is ignored, hence NULL.
QString LiveUpdateSql()
{
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION roadfinder_notify_road_table() RETURNS trigger LANGUAGE plpgsql "
               "AS "
               "$$ BEGIN PERFORM pg_notify('%1', TG_OP); RETURN NULL; END $$;\n"
               "CREATE TRIGGER roadfinder_notify AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
               "FOR EACH STATEMENT EXECUTE FUNCTION roadfinder_notify_road_table();\n")
        .arg(QLatin1String(kRoadTableChannel), QLatin1String(kRoadTableSql));
}

Result<ServerConvertOutcome> CreateServerTableOrFail(const QString& uri, const RoadTable& table,
                                                     const QString& file)
{
    const auto kinds = KindsOfOrFail(table, file);
    if (const auto* error = std::get_if<StorageError>(&kinds))
        return *error;
    if (auto error = ConnectToServerOrFail(uri, QLatin1String(kServerConnection)))
        return *error;
    Result<ServerConvertOutcome> result;
    {
        // The handle lives in its own block because Qt wants no copy of it left when
        // removeDatabase runs. The false keeps database() from opening the connection itself.
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kServerConnection), false);
        result = WriteTable(db, uri, table, std::get<std::vector<ColumnKinds>>(kinds));
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kServerConnection));
    return result;
}
