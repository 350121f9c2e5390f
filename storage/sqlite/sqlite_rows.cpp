#include "sqlite_rows.h"

#include "database_handle.h"
#include "sqlite_result_codes.h"
#include "sqlite_table_info.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinishStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinishStatement>;

QString ProblemOf(const QString& path, sqlite3* db, int code)
{
    const QString said = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return DescribeSqliteProblem(path, db ? sqlite3_extended_errcode(db) : code, said);
}

QString NoTableProblem(const QString& path)
{
    return QStringLiteral("資料庫檔案「%1」中沒有資料表「1」。").arg(ShownDatabasePath(path));
}

// Read-write as the grid will be, but never created: a file that vanished since its format was
// told is reported, not made. The path is made absolute: SQLite takes a name that begins with
// "file:" for a URI.
Result<Connection> ConnectOrFail(const QString& path)
{
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw);
    if (code != SQLITE_OK)
        return StorageError{ProblemOf(path, db.get(), code)};
    sqlite3_busy_timeout(db.get(), kSqliteBusyTimeoutMs);
    return db;
}

Result<Statement> PrepareOrFail(sqlite3* db, const QString& path, const QString& sql)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    const int code = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK)
        return StorageError{ProblemOf(path, db, code)};
    return statement;
}

QString TextColumn(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes,
                             sqlite3_column_bytes(statement, column));  // after the text: its UTF-8 length
}

// Exact name "1" and a real table (a view has no stored order to read).
Status CheckTableExists(sqlite3* db, const QString& path)
{
    auto statement =
        PrepareOrFail(db, path,
                      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                          .arg(QLatin1String(kRoadTable)));
    if (auto* error = std::get_if<StorageError>(&statement))
        return error->message;
    const int code = sqlite3_step(std::get<Statement>(statement).get());
    if (code == SQLITE_ROW)
        return std::nullopt;
    if (code == SQLITE_DONE)
        return NoTableProblem(path);
    return ProblemOf(path, db, code);
}

// Every column's name, generated and hidden ones included, in the table's order.
Result<QStringList> ColumnNamesOrFail(sqlite3* db, const QString& path)
{
    auto prepared = PrepareOrFail(db, path, RoadColumnsPragma());
    if (auto* error = std::get_if<StorageError>(&prepared))
        return *error;
    sqlite3_stmt* statement = std::get<Statement>(prepared).get();
    QStringList names;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
        names << TextColumn(statement, 1);
    if (code != SQLITE_DONE)
        return StorageError{ProblemOf(path, db, code)};
    if (names.isEmpty())
        return StorageError{NoTableProblem(path)};
    return names;
}

// index_info names the primary key of a WITHOUT ROWID table (SQLite 3.30+); for a rowid
// table it is empty, since no index can share the table's name.
Result<bool> WithoutRowidOrFail(sqlite3* db, const QString& path)
{
    auto prepared = PrepareOrFail(db, path, RoadKeyIndexPragma());
    if (auto* error = std::get_if<StorageError>(&prepared))
        return *error;
    const int code = sqlite3_step(std::get<Statement>(prepared).get());
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        return StorageError{ProblemOf(path, db, code)};
    return code == SQLITE_ROW;
}

bool IsNetworkColumn(const QString& column)
{
    return std::any_of(std::begin(kNetworkColumns), std::end(kNetworkColumns), [&column](const char* name) {
        return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

// Every column by name, so names and values come from one list. A column the network is not
// made of is only shown: its text and bytes are read cut, so a huge note pasted into it costs
// nothing.
QString SelectedColumn(const QString& column)
{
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
    case SQLITE_TEXT: return CellValue::FromText(TextColumn(statement, column).toStdString());
    default: return CellValue::FromOther();
    }
}

Result<RoadTable> ReadRowsOrFail(sqlite3* db, const QString& path, int max_rows)
{
    auto names = ColumnNamesOrFail(db, path);
    if (auto* error = std::get_if<StorageError>(&names))
        return *error;
    auto without_rowid = WithoutRowidOrFail(db, path);
    if (auto* error = std::get_if<StorageError>(&without_rowid))
        return *error;
    QStringList& columns = std::get<QStringList>(names);
    auto prepared =
        PrepareOrFail(db, path, RowQuery(columns, std::get<bool>(without_rowid), std::max(max_rows, 0)));
    if (auto* error = std::get_if<StorageError>(&prepared))
        return *error;
    sqlite3_stmt* statement = std::get<Statement>(prepared).get();
    const int count = sqlite3_column_count(statement);
    RoadTable table;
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
    if (code != SQLITE_DONE)
        return StorageError{ProblemOf(path, db, code)};
    return table;
}

}  // namespace

QString DescribeSqliteProblem(const QString& path, int code, const QString& said)
{
    const QString shown = ShownDatabasePath(path);
    switch (sqlite_code::Primary(code)) {
    case sqlite_code::kCorrupt:
    case sqlite_code::kNotADatabase:
        return QStringLiteral("資料庫檔案「%1」已損毀，無法讀取（資料庫的訊息：%2）。").arg(shown, said);
    case sqlite_code::kBusy:
    case sqlite_code::kLocked:
        return QStringLiteral("資料庫檔案「%1」正被其他程式鎖住，請稍後再試（資料庫的訊息：%2）。")
            .arg(shown, said);
    case sqlite_code::kCantOpen:
        return QStringLiteral("無法開啟資料庫檔案「%1」（資料庫的訊息：%2）。").arg(shown, said);
    case sqlite_code::kIoError:
        return QStringLiteral("讀取資料庫檔案「%1」時發生輸入輸出錯誤（資料庫的訊息：%2）。")
            .arg(shown, said);
    default:
        return QStringLiteral("讀取資料庫檔案「%1」的資料表「1」時發生錯誤（資料庫的訊息：%2）。")
            .arg(shown, said);
    }
}

Status CheckSqliteRoadTable(const QString& path)
{
    auto connected = ConnectOrFail(path);
    if (auto* error = std::get_if<StorageError>(&connected))
        return error->message;
    sqlite3* db = std::get<Connection>(connected).get();
    if (auto problem = CheckTableExists(db, path))
        return problem;
    auto first_row = ReadRowsOrFail(db, path, 1);
    if (auto* error = std::get_if<StorageError>(&first_row))
        return error->message;
    return std::nullopt;
}

Result<RoadTable> ReadSqliteRoadTableOrFail(const QString& path, int max_rows)
{
    auto connected = ConnectOrFail(path);
    if (auto* error = std::get_if<StorageError>(&connected))
        return *error;
    return ReadRowsOrFail(std::get<Connection>(connected).get(), path, max_rows);
}
