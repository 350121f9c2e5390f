/*
 * Reads the first rows of the road table into memory, either to show them or to prove that the
 * file can be read. Both entry points open their own connection and end in ReadRowsOrFail, which
 * asks for the columns, builds a limited query and collects typed values. Long values in columns
 * outside the network's own are cut by the query itself, before they reach this program's memory
 * as cells.
 */
#include "sqlite_rows.h"

#include "database_handle.h"
#include "sqlite_statements.h"
#include "sqlite_table_info.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

QString TextColumn(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes,
                             sqlite3_column_bytes(statement, column));  // after the text: its UTF-8 length
}

bool IsNetworkColumn(const QString& column)
{
    // Case is ignored because SQLite ignores it in column names.
    return std::any_of(std::begin(kNetworkColumns), std::end(kNetworkColumns), [&column](const char* name) {
        return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

// Every column by name, so names and values come from one list. A column the network is not
// made of is only shown: its text and bytes are read cut, so a huge note pasted into it costs
// nothing.
QString SelectedColumn(const QString& column)
{
    // Numbers, NULL and short blobs pass through ELSE unchanged, and a cut text or blob keeps its
    // type, so CellValueOf sees the same kind as for the whole value. substr() counts characters
    // in a text but bytes in a blob.
    QString name = QuotedName(column);
    if (IsNetworkColumn(column))
        return name;
    // substr() of an empty blob is NULL: a blob is cut only when it is long.
    return QStringLiteral(
               "CASE WHEN typeof(%1) = 'text' OR (typeof(%1) = 'blob' AND length(%1) > %2) "
               "THEN substr(%1, 1, %2) ELSE %1 END")
        .arg(name)
        .arg(kShownTextBytes);
}

// Stored order is rowid order; a column may take one of rowid's three names for itself.
QString RowQuery(const QStringList& columns, bool without_rowid, int limit)
{
    const QString alias = without_rowid ? QString() : RowidAlias(columns);
    const QString order = alias.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + alias;
    QStringList selected;
    for (const QString& column : columns)
        selected << SelectedColumn(column);
    return QStringLiteral("SELECT %1 FROM %2%3 LIMIT %4")
        .arg(selected.join(QStringLiteral(", ")), QLatin1String(kRoadTableSql), order,
             QString::number(limit));
}

CellValue CellValueOf(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return CellValue::Null();
    case SQLITE_INTEGER: return CellValue::FromInteger(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return CellValue::FromReal(sqlite3_column_double(statement, column));
    // The text passes through QString, so bytes that are not valid UTF-8 come out as replacement
    // characters.
    case SQLITE_TEXT: return CellValue::FromText(TextColumn(statement, column).toStdString());
    default: return CellValue::FromOther();
    }
}

Result<RoadTable> ReadRowsOrFail(sqlite3* db, const QString& path, int max_rows)
{
    auto read_columns = SqliteColumnsOrFail(db, path);
    if (auto* error = std::get_if<StorageError>(&read_columns))
        return *error;
    auto without_rowid = WithoutRowidOrFail(db, path);
    if (auto* error = std::get_if<StorageError>(&without_rowid))
        return *error;
    const QStringList columns = NamesOf(std::get<std::vector<SqliteColumn>>(read_columns));
    // SQLite takes a negative LIMIT as no limit at all, so max_rows of -1 is raised to 0 and reads
    // nothing.
    auto prepared = PrepareSqliteOrFail(
        db, path, RowQuery(columns, std::get<bool>(without_rowid), std::max(max_rows, 0)));
    if (auto* error = std::get_if<StorageError>(&prepared))
        return *error;
    sqlite3_stmt* statement = std::get<SqliteStatement>(prepared).get();
    const int count = sqlite3_column_count(statement);
    RoadTable table;
    // Names come from the table's description, not from the statement, where a cut column would
    // carry its CASE expression as its name.
    for (const QString& name : columns)
        table.columns.push_back(name.toStdString());
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<CellValue> row;
        row.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            row.push_back(CellValueOf(statement, i));
        table.rows.push_back(std::move(row));
    }
    // An error part way through drops the rows read so far, so a caller gets the whole result or
    // none of it.
    if (code != SQLITE_DONE)
        return StorageError{SqliteProblemOf(path, db, code)};
    return table;
}

}  // namespace

Status CheckSqliteRoadTable(const QString& path)
{
    auto connected = ConnectSqliteOrFail(path, kSqliteBusyTimeoutMs);
    if (auto* error = std::get_if<StorageError>(&connected))
        return error->message;
    sqlite3* db = std::get<SqliteConnection>(connected).get();
    // Opening alone hardly touches the file's contents. This query makes SQLite read the header
    // and the schema.
    if (auto problem = CheckSqliteTableExists(db, path))
        return problem;
    // The row itself is thrown away. An empty table passes too, since a read that ends without a
    // row is no error.
    auto first_row = ReadRowsOrFail(db, path, 1);
    if (auto* error = std::get_if<StorageError>(&first_row))
        return error->message;
    return std::nullopt;
}

Result<RoadTable> ReadSqliteRoadTableOrFail(const QString& path, int max_rows)
{
    auto connected = ConnectSqliteOrFail(path, kSqliteBusyTimeoutMs);
    if (auto* error = std::get_if<StorageError>(&connected))
        return *error;
    // No separate check for the table is made: when it is missing, SqliteColumnsOrFail finds no
    // columns and says so.
    return ReadRowsOrFail(std::get<SqliteConnection>(connected).get(), path, max_rows);
}
