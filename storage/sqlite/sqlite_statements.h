#pragma once
// The SQLite library's connections and statements as the Qt Core side uses them: owned, opened
// the one way, and their failures said in the user's words.

#include "storage_result.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <vector>

struct CloseSqliteConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinishSqliteStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteConnection = std::unique_ptr<sqlite3, CloseSqliteConnection>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, FinishSqliteStatement>;

// What went wrong with `code` (or the connection's last error) on the file at `path`.
QString SqliteProblemOf(const QString& path, sqlite3* db, int code);

// Read-write, or read-only when the file may not be written, but never created: a file that
// vanished since its format was told is reported, not made. Waits `busy_ms` for another
// program's lock.
Result<SqliteConnection> ConnectSqliteOrFail(const QString& path, int busy_ms);

Result<SqliteStatement> PrepareSqliteOrFail(sqlite3* db, const QString& path, const QString& sql);

// A text value whole, as UTF-8 bytes (what SQLite holds, valid or not).
std::string SqliteTextBytes(sqlite3_stmt* statement, int column);

// Exact name "1" and a real table (a view has no stored order to read).
Status CheckSqliteTableExists(sqlite3* db, const QString& path);

// One column of table "1" as table_xinfo tells it.
struct SqliteColumn {
    QString name;
    QString declared_type;
    int hidden = 0;  // 1 hidden (a virtual table's), 2 and 3 generated
};

// Every column, generated and hidden ones included, in the table's order.
Result<std::vector<SqliteColumn>> SqliteColumnsOrFail(sqlite3* db, const QString& path);
QStringList NamesOf(const std::vector<SqliteColumn>& columns);

// Whether table "1" is a WITHOUT ROWID table (its rows then in its primary key's order).
Result<bool> WithoutRowidOrFail(sqlite3* db, const QString& path);
