/*
 * Wraps the SQLite library for the code that reads and imports rows: opening a file, preparing a
 * statement and asking about the road table's existence, columns and kind. Handles are owned by
 * unique_ptr types, so early returns release them, and a statement should be declared after its
 * connection to go first. Failures pass through SqliteProblemOf, which reads the connection's
 * latest error and so has to be called before the connection is used again.
 */
#include "sqlite_statements.h"

#include "database_handle.h"
#include "sqlite_problems.h"
#include "sqlite_table_info.h"

#include <QFile>
#include <QFileInfo>

QString SqliteProblemOf(const QString& path, sqlite3* db, int code)
{
    // `db` is null when SQLite could not even allocate a connection, and only then does `code`
    // decide the message. Otherwise the connection's own error is used, which is more exact.
    const QString said = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return DescribeSqliteProblem(path, db ? sqlite3_extended_errcode(db) : code, said);
}

// The path is made absolute: SQLite takes a name that begins with "file:" for a URI.
Result<SqliteConnection> ConnectSqliteOrFail(const QString& path, int busy_ms)
{
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Owned before the result is checked: SQLite usually hands back a handle even when opening
    // fails, and it must be closed after its message has been read.
    SqliteConnection db(raw);
    if (code != SQLITE_OK)
        return StorageError{SqliteProblemOf(path, db.get(), code)};
    sqlite3_busy_timeout(db.get(), busy_ms);
    return db;
}

Result<SqliteStatement> PrepareSqliteOrFail(sqlite3* db, const QString& path, const QString& sql)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement in `sql` is compiled, as the tail pointer is not asked for.
    const int code = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr);
    SqliteStatement statement(raw);
    if (code != SQLITE_OK)
        return StorageError{SqliteProblemOf(path, db, code)};
    return statement;
}

std::string SqliteTextBytes(sqlite3_stmt* statement, int column)
{
    // NULL gives a null pointer and a length of 0, which becomes an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // After the text: its length in UTF-8.
    return std::string(bytes ? bytes : "", size_t(sqlite3_column_bytes(statement, column)));
}

Status CheckSqliteTableExists(sqlite3* db, const QString& path)
{
    auto statement =
        PrepareSqliteOrFail(db, path,
                            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                                .arg(QLatin1String(kRoadTable)));
    if (auto* error = std::get_if<StorageError>(&statement))
        return error->message;
    // A row means the table is there, and a finished query means it is not. Anything else is a
    // failure to read the file, such as a lock.
    const int code = sqlite3_step(std::get<SqliteStatement>(statement).get());
    if (code == SQLITE_ROW)
        return std::nullopt;
    if (code == SQLITE_DONE)
        return NoSqliteTableProblem(path);
    return SqliteProblemOf(path, db, code);
}

Result<std::vector<SqliteColumn>> SqliteColumnsOrFail(sqlite3* db, const QString& path)
{
    auto prepared = PrepareSqliteOrFail(db, path, RoadColumnsPragma());
    if (auto* error = std::get_if<StorageError>(&prepared))
        return *error;
    sqlite3_stmt* statement = std::get<SqliteStatement>(prepared).get();
    std::vector<SqliteColumn> columns;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
        columns.push_back({QString::fromStdString(SqliteTextBytes(statement, 1)),
                           QString::fromStdString(SqliteTextBytes(statement, 2)),
                           sqlite3_column_int(statement, 6)});
    if (code != SQLITE_DONE)
        return StorageError{SqliteProblemOf(path, db, code)};
    if (columns.empty())
        return StorageError{NoSqliteTableProblem(path)};
    return columns;
}

QStringList NamesOf(const std::vector<SqliteColumn>& columns)
{
    QStringList names;
    for (const SqliteColumn& column : columns)
        names << column.name;
    return names;
}

// index_info names the primary key of a WITHOUT ROWID table (SQLite 3.30+); for a rowid
// table it is empty, since no index can share the table's name.
Result<bool> WithoutRowidOrFail(sqlite3* db, const QString& path)
{
    auto prepared = PrepareSqliteOrFail(db, path, RoadKeyIndexPragma());
    if (auto* error = std::get_if<StorageError>(&prepared))
        return *error;
    // One step is enough: a first row means WITHOUT ROWID, and none means a rowid table.
    const int code = sqlite3_step(std::get<SqliteStatement>(prepared).get());
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        return StorageError{SqliteProblemOf(path, db, code)};
    return code == SQLITE_ROW;
}
