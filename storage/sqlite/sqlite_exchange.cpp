/*
 * Copies every row of the road table between an SQLite file and the caller's callbacks: rows go
 * out through a TableRowSink and come in from an ImportRowSource. Both directions open the file
 * and check the table first, then build their SQL from the columns the table has at that moment.
 * An import deletes and inserts inside one transaction, which a scope guard rolls back unless
 * COMMIT succeeds, so a failure at any row leaves the table as it was. Failures come back as
 * sentences for the user, and an import also tells which row was refused.
 */
#include "sqlite_exchange.h"

#include "database_handle.h"
#include "grid_values.h"
#include "road_table_name.h"
#include "sqlite_result_codes.h"
#include "sqlite_rows.h"
#include "sqlite_statements.h"
#include "sqlite_table_info.h"

#include <QScopeGuard>

namespace {

// An import waits longer than a read for another program's write to end: it is run on purpose.
constexpr int kImportBusyTimeoutMs = 5000;

Result<SqliteConnection> ConnectToTableOrFail(const QString& path, int busy_ms)
{
    auto connected = ConnectSqliteOrFail(path, busy_ms);
    if (auto* error = std::get_if<StorageError>(&connected))
        return *error;
    // The check only borrows the raw handle. The connection stays owned by `connected`, and is
    // closed here if the table is missing.
    if (auto problem = CheckSqliteTableExists(std::get<SqliteConnection>(connected).get(), path))
        return StorageError{*problem};
    return connected;
}

CellValue ValueOf(sqlite3_stmt* statement, int column)
{
    // The kind is asked for each value, since an SQLite column may hold different kinds from row
    // to row, and before the text is read, since reading may convert the value.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return CellValue::Null();
    case SQLITE_INTEGER: return CellValue::FromInteger(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return CellValue::FromReal(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: return CellValue::FromText(SqliteTextBytes(statement, column));
    default: return CellValue::FromOther();  // a blob has no text of its own
    }
}

// Stored order is rowid order; a column may take one of rowid's three names for itself.
QString EveryRowQuery(const QStringList& columns, bool without_rowid)
{
    QStringList selected;
    for (const QString& column : columns)
        selected << QuotedName(column);
    const QString alias = without_rowid ? QString() : RowidAlias(columns);
    // One arg() call fills all three places in a single pass, so a column name that itself
    // contains "%2" is left as it is.
    return QStringLiteral("SELECT %1 FROM %2%3")
        .arg(selected.join(QLatin1String(", ")), QLatin1String(kRoadTableSql),
             alias.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + alias);
}

FieldKind KindOf(const QString& declared_type)
{
    switch (AffinityOfDeclaredType(declared_type)) {
    case ColumnAffinity::Integer: return FieldKind::Integer;
    case ColumnAffinity::Real: return FieldKind::Real;
    case ColumnAffinity::Numeric: return FieldKind::Numeric;
    case ColumnAffinity::Blob: return FieldKind::Any;  // holds what it is given, as SQLite does
    case ColumnAffinity::Text: break;
    }
    return FieldKind::Text;
}

// Must run before anything else is called on `db`: the message is that of the connection's latest
// error.
QString WriteProblem(const QString& path, sqlite3* db, int code)
{
    const QString said = QString::fromUtf8(sqlite3_errmsg(db));
    const QString shown = ShownDatabasePath(path);
    // Extended codes fall under their primary one: 1032 & 0xff is 8, kReadOnly, and 2067 & 0xff is
    // 19, kConstraint.
    switch (sqlite_code::Primary(code)) {
    case sqlite_code::kReadOnly:
        return QStringLiteral(
                   "資料庫檔案「%1」只能讀取（沒有寫入檔案或其資料夾的權限，或檔案系統是唯讀的），"
                   "無法匯入（資料庫的訊息：%2）。")
            .arg(shown, said);
    case sqlite_code::kFull:
        return QStringLiteral("磁碟空間已滿，無法寫入資料庫檔案「%1」（資料庫的訊息：%2）。")
            .arg(shown, said);
    case sqlite_code::kConstraint:
    case sqlite_code::kMismatch:
        return QStringLiteral("資料庫不接受這一筆資料（資料庫的訊息：%1）。").arg(said);
    default: return DescribeSqliteProblem(path, code, said);
    }
}

// The row's own values were refused, not the file (locked, full, read only).
bool RowsFault(int code)
{
    const int primary = sqlite_code::Primary(code);
    return primary == sqlite_code::kConstraint || primary == sqlite_code::kMismatch ||
           primary == sqlite_code::kTooBig;
}

// An empty Status means success. The extended code is passed on, and WriteProblem reduces it to
// the primary one.
Status Exec(sqlite3* db, const QString& path, const QString& sql)
{
    const int code = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? Status() : WriteProblem(path, db, sqlite3_extended_errcode(db));
}

// `place` counts from 1, as SQLite numbers its parameters. Text is bound without a copy
// (SQLITE_STATIC), so `value` must stay alive and unchanged until the statement has been stepped.
void Bind(sqlite3_stmt* statement, int place, const CellValue& value)
{
    switch (value.kind) {
    case CellValue::Kind::Null: sqlite3_bind_null(statement, place); return;
    case CellValue::Kind::Integer: sqlite3_bind_int64(statement, place, value.integer); return;
    case CellValue::Kind::Real: sqlite3_bind_double(statement, place, value.real); return;
    case CellValue::Kind::Text:
    case CellValue::Kind::Other: break;
    }
    sqlite3_bind_text64(statement, place, value.text.data(), value.text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// `chosen` holds indexes into `columns`, and its order decides which value each mark takes: {2, 0}
// names the third column, then the first, with two marks. An index outside the list throws from
// at().
QString InsertSql(const std::vector<SqliteColumn>& columns, const std::vector<int>& chosen)
{
    // SQLite has no form with empty parentheses, so with no column chosen each source row still
    // adds one row, made of defaults.
    if (chosen.empty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(kRoadTableSql));
    QStringList names, marks;
    for (const int column : chosen) {
        names << QuotedName(columns.at(size_t(column)).name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(kRoadTableSql), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
}

// Inside the transaction: every row of the source through one statement.
ImportOutcome InsertRowsOrFail(sqlite3* db, const QString& path, const ImportPlan& plan,
                               const ImportRowSource& source, const CopyProgress& progress)
{
    // Read while the caller's transaction holds the write lock, so no other connection can alter
    // the table between this list and the last insert.
    auto columns = SqliteColumnsOrFail(db, path);
    if (auto* error = std::get_if<StorageError>(&columns))
        return ImportProblem{error->message, 0};
    auto prepared =
        PrepareSqliteOrFail(db, path, InsertSql(std::get<std::vector<SqliteColumn>>(columns), plan.columns));
    if (auto* error = std::get_if<StorageError>(&prepared))
        return ImportProblem{error->message, 0};
    sqlite3_stmt* insert = std::get<SqliteStatement>(prepared).get();
    std::vector<CellValue> values;
    std::int64_t written = 0;
    for (;;) {
        auto next = source(values);
        // The source itself failed, so the 0 says that no row was refused by the database.
        if (auto* problem = std::get_if<QString>(&next))
            return ImportProblem{*problem, 0};
        if (!std::get<bool>(next))
            return written;
        for (size_t i = 0; i < values.size() && i < plan.columns.size(); ++i)
            Bind(insert, int(i) + 1, values[i]);
        const int code = sqlite3_step(insert);
        // Makes the statement ready for the next row. After a failed step, reset reports the same
        // error again, so the code read from the connection below is still this row's.
        sqlite3_reset(insert);
        // Counted before the result is looked at, so a refused row carries its own number: after
        // four good rows, a constraint failure on the next reports 5, while a full disk there
        // reports 0.
        ++written;
        if (code != SQLITE_DONE) {
            const int failed = sqlite3_extended_errcode(db);
            return ImportProblem{WriteProblem(path, db, failed), RowsFault(failed) ? written : 0};
        }
        if (progress)
            progress(written, plan.rows);
    }
}

}  // namespace

Status ReadEverySqliteRowOrFail(const QString& path, const TableRowSink& sink)
{
    auto connected = ConnectToTableOrFail(path, kSqliteBusyTimeoutMs);
    if (auto* error = std::get_if<StorageError>(&connected))
        return error->message;
    sqlite3* db = std::get<SqliteConnection>(connected).get();
    auto columns = SqliteColumnsOrFail(db, path);
    if (auto* error = std::get_if<StorageError>(&columns))
        return error->message;
    auto without_rowid = WithoutRowidOrFail(db, path);
    if (auto* error = std::get_if<StorageError>(&without_rowid))
        return error->message;
    const QStringList names = NamesOf(std::get<std::vector<SqliteColumn>>(columns));
    // Prepared before the sink hears anything, so a query that cannot run leaves the sink
    // untouched.
    auto prepared = PrepareSqliteOrFail(db, path, EveryRowQuery(names, std::get<bool>(without_rowid)));
    if (auto* error = std::get_if<StorageError>(&prepared))
        return error->message;
    std::vector<std::string> header;
    for (const QString& name : names)
        header.push_back(name.toStdString());
    // The header goes out once and before the rows, also when the table is empty. A problem
    // returned by the sink, here or for a row, ends the read and is passed on as it is.
    if (auto problem = sink.columns(header))
        return problem;
    sqlite3_stmt* statement = std::get<SqliteStatement>(prepared).get();
    // One buffer serves all rows and is overwritten at each step. Its size matches the query,
    // which selects one value per name.
    std::vector<CellValue> row(header.size());
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = ValueOf(statement, int(i));
        if (auto problem = sink.row(row))
            return problem;
    }
    // The loop also ends on an error, and by then the sink may already have received some of the
    // rows.
    if (code != SQLITE_DONE)
        return SqliteProblemOf(path, db, code);
    return std::nullopt;
}

Result<std::vector<ExchangeColumn>> ReadSqliteImportColumnsOrFail(const QString& path)
{
    auto connected = ConnectToTableOrFail(path, kSqliteBusyTimeoutMs);
    if (auto* error = std::get_if<StorageError>(&connected))
        return *error;
    auto columns = SqliteColumnsOrFail(std::get<SqliteConnection>(connected).get(), path);
    if (auto* error = std::get_if<StorageError>(&columns))
        return *error;
    std::vector<ExchangeColumn> taken;
    // No column is dropped and the table's order is kept, so a position here is the index
    // InsertSql looks up, as long as the table is not altered in between. Hidden and generated
    // columns are marked rather than left out.
    for (const SqliteColumn& column : std::get<std::vector<SqliteColumn>>(columns))
        taken.push_back({column.name.toStdString(), KindOf(column.declared_type), column.hidden != 0});
    return taken;
}

ImportOutcome ImportSqliteRowsOrFail(const QString& path, const ImportPlan& plan,
                                     const ImportRowSource& source, const CopyProgress& progress)
{
    auto connected = ConnectToTableOrFail(path, kImportBusyTimeoutMs);
    if (auto* error = std::get_if<StorageError>(&connected))
        return ImportProblem{error->message, 0};
    sqlite3* db = std::get<SqliteConnection>(connected).get();
    // A successful open does not prove that the file can be written: SQLite falls back to
    // read-only when the file is write-protected.
    if (sqlite3_db_readonly(db, "main") == 1)
        return ImportProblem{
            QStringLiteral("資料庫檔案「%1」只能讀取（沒有寫入權限，或檔案系統是唯讀的），無法匯入。")
                .arg(ShownDatabasePath(path)),
            0};
    // Taken for writing at once: another program's write waits, or this import does, never half.
    if (auto problem = Exec(db, path, QStringLiteral("BEGIN IMMEDIATE")))
        return ImportProblem{*problem, 0};
    // Set only once BEGIN has succeeded, and declared after the connection, so it runs while the
    // connection is still open.
    auto rollback = qScopeGuard([db] { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); });
    // The old rows go in the same transaction, so they come back if a later insert fails or this
    // is a dry run.
    if (plan.replace) {
        if (auto problem = Exec(db, path, QStringLiteral("DELETE FROM %1").arg(QLatin1String(kRoadTableSql))))
            return ImportProblem{*problem, 0};
    }
    ImportOutcome outcome = InsertRowsOrFail(db, path, plan, source, progress);
    // A dry run has really inserted each row and met the table's constraints. It returns the same
    // count, and the guard then undoes the work.
    if (!outcome.Ok() || plan.dry_run)
        return outcome;
    // COMMIT can still fail, for example on a lock or a full disk. The guard is armed until it
    // succeeds.
    if (auto problem = Exec(db, path, QStringLiteral("COMMIT")))
        return ImportProblem{*problem, 0};
    rollback.dismiss();
    return outcome;
}
