/*
 * Opens an SQLite road database through Qt's QSQLITE driver, proves that its road table can be
 * read, and then hands out its rows or a grid model over it. Opening registers a Qt connection,
 * and RoadDatabase carries only its name; reading and model making look that name up again and
 * report an error if the connection is not open, so opening comes first. The helpers pass failures
 * upward as an optional message already worded for the user, where an empty optional means
 * success. Opening and reading wrap that message in a StorageError, while model making returns the
 * bare text.
 */
#include "sqlite_database.h"

#include "road_table_model.h"
#include "road_table_sql.h"
#include "sqlite_result_codes.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

// A lock held by another program must not freeze the window for Qt's default 5 s.
const QString kConnectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=300;QSQLITE_OPEN_URI");

// QSQLITE opens with SQLITE_OPEN_CREATE; "mode=rw" in a URI takes CREATE away, so a file
// that vanished after DetectDatabaseFormat is reported, not made.
QString NoCreateUri(const QString& path)
{
    // The path must be absolute and percent-encoded to survive as a URI: in a file named "a?b.db"
    // a bare "?" would start the query part early, so it becomes "%3F" and only the appended
    // "?mode=rw" is read as a parameter.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
}

QString DescribeSqlError(const QString& path, const QSqlError& error)
{
    const QString shown = ShownDatabasePath(path);
    const QString said = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Extended result codes hold the primary code in their low byte: 517, a busy snapshot, is 2 ×
    // 256 + 5, and 5 is SQLITE_BUSY. An error without a numeric code turns into 0 here and ends in
    // the general message.
    switch (sqlite_code::Primary(error.nativeErrorCode().toInt())) {
    case sqlite_code::kCorrupt:
    case sqlite_code::kNotADatabase:
        // Both texts go in through a single arg call, because with chained calls a path that
        // itself contains "%2" would have SQLite's message inserted into it.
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

QString NoTableProblem(const QString& path)
{
    return QStringLiteral("資料庫檔案「%1」中沒有資料表「1」。").arg(ShownDatabasePath(path));
}

// Success means only that the statement started. Callers that step through rows must look at
// lastError again afterwards, since SQLite can fail on a later row.
std::optional<QString> ExecOrDescribe(QSqlQuery& query, const QString& sql, const QString& path)
{
    if (query.exec(sql))
        return std::nullopt;
    return DescribeSqlError(path, query.lastError());
}

// Exact name "1" and a real table (a view has no stored order to read).
std::optional<QString> CheckRoadTableExists(const QSqlDatabase& db, const QString& path)
{
    QSqlQuery query(db);
    if (auto problem =
            ExecOrDescribe(query,
                           QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                               .arg(QLatin1String(kRoadTable)),
                           path))
        return problem;
    if (query.next())
        return std::nullopt;
    // next() returns false both for no match and for a failed read; only lastError tells a missing
    // table from a damaged or locked file.
    if (query.lastError().isValid())
        return DescribeSqlError(path, query.lastError());
    return NoTableProblem(path);
}

// The declared column names: QSQLITE's record drops '"' from names.
std::optional<QString> ReadColumnNames(const QSqlDatabase& db, const QString& path, QStringList& names)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (auto problem = ExecOrDescribe(query, RoadColumnsPragma(), path))
        return problem;
    while (query.next())
        names << query.value(1).toString();
    if (query.lastError().isValid())
        return DescribeSqlError(path, query.lastError());
    // ReadSqliteRoadRows comes here without repeating CheckRoadTableExists, so a table dropped
    // since the file was opened is reported at this point.
    if (names.isEmpty())
        return NoTableProblem(path);
    return std::nullopt;
}

// index_info names the primary key of a WITHOUT ROWID table (SQLite 3.30+); for a rowid
// table it is empty, since no index can share the table's name.
std::optional<QString> IsWithoutRowid(const QSqlDatabase& db, const QString& path, bool& result)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (auto problem = ExecOrDescribe(query, RoadKeyIndexPragma(), path))
        return problem;
    result = query.next();
    return std::nullopt;
}

// Stored order is rowid order; a column may take one of rowid's three names for itself.
QString RowQuery(const QStringList& columns, bool without_rowid, int limit)
{
    // A WITHOUT ROWID table has no rowid to sort by, and naming one would make the query fail, so
    // the ORDER BY is left out. It is also left out when RowidAlias gives no usable name. With the
    // alias "rowid" and a limit of 1, the query ends in "ORDER BY rowid LIMIT 1".
    const QString alias = without_rowid ? QString() : RowidAlias(columns);
    const QString order = alias.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + alias;
    return QStringLiteral("SELECT * FROM %1%2 LIMIT %3")
        .arg(QLatin1String(kRoadTableSql), order, QString::number(limit));
}

// QSQLITE hands each value out by SQLite's storage class: NULL as a null QString,
// INTEGER as qlonglong, REAL as double, TEXT as QString, BLOB as QByteArray.
CellValue ToCellValue(const QVariant& value)
{
    // Must come before the type switch: a NULL cell also has type QString and would otherwise turn
    // into empty text.
    if (value.isNull())
        return CellValue::Null();
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return CellValue::FromInteger(value.toLongLong());
    case QMetaType::Double: return CellValue::FromReal(value.toDouble());
    case QMetaType::QString: return CellValue::FromText(value.toString().toStdString());
    default: return CellValue::FromOther();
    }
}

std::optional<QString> ReadRows(const QSqlDatabase& db, const QString& path, int max_rows, RoadTable& table)
{
    QStringList columns;
    bool without_rowid = false;
    if (auto problem = ReadColumnNames(db, path, columns))
        return problem;
    if (auto problem = IsWithoutRowid(db, path, without_rowid))
        return problem;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Keeps REAL cells arriving as double, which ToCellValue expects; an integer policy would cut
    // 7.5 down to 7.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // SQLite takes a negative LIMIT as no limit, so -1 would read the whole table; raised to 0, it
    // gives the column names and no rows.
    if (auto problem = ExecOrDescribe(query, RowQuery(columns, without_rowid, std::max(max_rows, 0)), path))
        return problem;
    const QSqlRecord record = query.record();
    if (record.count() != columns.size()) {  // hidden or generated columns: trust the query
        columns.clear();
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
    }
    for (const QString& name : columns)
        table.columns.push_back(name.toStdString());
    while (query.next()) {
        std::vector<CellValue> row;
        row.reserve(columns.size());
        for (int i = 0; i < record.count(); ++i)
            row.push_back(ToCellValue(query.value(i)));
        table.rows.push_back(std::move(row));
    }
    // The loop also ends when a later page cannot be read. The rows gathered so far stay in
    // `table`, so a caller must discard it when a problem is returned.
    if (query.lastError().isValid())
        return DescribeSqlError(path, query.lastError());
    return std::nullopt;
}

// Opening is lazy in SQLite: the header, the schema and the table's first page are only
// read by the checks, which is where a damaged file shows itself.
std::optional<QString> ConnectAndCheck(const RoadDatabase& database)
{
    // The name stays registered even if open() or a check fails, which is why the caller closes
    // the database on every problem.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), database.connection_name);
    db.setDatabaseName(NoCreateUri(database.path));
    // Has to be set before open(). Without QSQLITE_OPEN_URI the "file:" text would be taken as a
    // plain file name.
    db.setConnectOptions(kConnectOptions);
    if (!db.open())
        return DescribeSqlError(database.path, db.lastError());
    if (auto problem = CheckRoadTableExists(db, database.path))
        return problem;
    RoadTable first_row;
    return ReadRows(db, database.path, 1, first_row);
}

}  // namespace

Result<RoadDatabase> OpenSqliteRoadDatabase(const QString& path, const QString& connection_name)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return StorageError{QStringLiteral("無法開啟資料庫檔案「%1」：找不到 Qt 的 SQLite 驅動程式"
                                           "（QSQLITE，套件 libqt6sql6-sqlite）。")
                                .arg(ShownDatabasePath(path))};
    RoadDatabase database{path, connection_name, DatabaseFormat::SQLite, {}};
    if (database.connection_name.isEmpty())
        database.connection_name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    // addDatabase would replace a connection already using this name, pulling it away from whoever
    // holds it.
    if (QSqlDatabase::contains(database.connection_name))
        return StorageError{QStringLiteral("無法開啟資料庫檔案「%1」：連線名稱「%2」已在使用中。")
                                .arg(ShownDatabasePath(path), database.connection_name)};
    if (auto problem = ConnectAndCheck(database)) {
        // ConnectAndCheck has returned, so its own QSqlDatabase handle and queries are gone; Qt
        // warns when a connection is removed while still in use.
        CloseRoadDatabase(database);
        return StorageError{*problem};
    }
    database.opened = FileIdentityOf(path).value_or(FileIdentity{path, 0, 0});
    return database;
}

Result<RoadTable> ReadSqliteRoadRows(const RoadDatabase& database, int max_rows)
{
    // The `false` stops Qt from reopening a closed connection, so that case reaches the error
    // below. An empty name gives an invalid handle, which also counts as not open.
    const QSqlDatabase db = database.connection_name.isEmpty()
                                ? QSqlDatabase()
                                : QSqlDatabase::database(database.connection_name, false);
    if (!db.isOpen())
        return StorageError{QStringLiteral("資料庫檔案「%1」沒有開啟，無法讀取資料表「1」。")
                                .arg(ShownDatabasePath(database.path))};
    RoadTable table;
    if (auto problem = ReadRows(db, database.path, max_rows, table))
        return StorageError{*problem};
    return table;
}

std::variant<std::unique_ptr<GridTableModel>, QString> MakeSqliteGridModel(const RoadDatabase& database,
                                                                           QObject* parent)
{
    const QSqlDatabase db = database.connection_name.isEmpty()
                                ? QSqlDatabase()
                                : QSqlDatabase::database(database.connection_name, false);
    if (!db.isOpen())
        return QStringLiteral("資料庫檔案「%1」沒有開啟。").arg(ShownDatabasePath(database.path));
    FileIdentity file = database.opened;
    if (file.path.isEmpty())
        file.path = database.path;
    auto model = std::make_unique<RoadTableModel>(parent, db, file);
    // On failure the unique_ptr deletes the model, and the caller gets only the message.
    if (auto problem = model->SelectRoadTable())
        return *problem;
    return std::unique_ptr<GridTableModel>(std::move(model));
}
