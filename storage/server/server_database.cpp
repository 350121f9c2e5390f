// Table "1" on a PostgreSQL server: a server table has no stored order, so its primary key gives
// the rows their positions, and the network is built from them exactly as from a file's rows.
#include "server_database.h"

#include "qt_connections.h"
#include "road_table_name.h"
#include "server_connection.h"
#include "server_table_model.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// The primary key's columns of the table "1" that the search path finds, in key order.
const char* const kPrimaryKeyQuery =
    "SELECT a.attname FROM pg_catalog.pg_index i "
    "JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
    "WHERE i.indrelid = to_regclass('%1') AND i.indisprimary "
    "ORDER BY array_position(i.indkey::int2[], a.attnum)";

// Tells a missing table from a failed question: to_regclass yields NULL for an unknown name, which
// becomes false here, while an error means the query itself did not run.
Result<bool> TableExistsOrFail(const QSqlDatabase& db, const QString& uri)
{
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(QLatin1String(kRoadTableSql))) ||
        !query.next())
        return StorageError{DescribeServerError(uri, query.lastError())};
    return query.value(0).toBool();
}

// QPSQL hands int2/int4/int8 out as integers, float4/float8 and (with low precision) numeric as
// doubles, text and varchar as QString; anything else is shown as text but is no number.
CellValue ToCellValue(const QVariant& value)
{
    // Must come first: a NULL from Qt still carries its column's type, and an integer column's
    // NULL would otherwise be read as 0.
    if (value.isNull())
        return CellValue::Null();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:  // QPSQL's int8 when it is not negative
    case QMetaType::LongLong: return CellValue::FromInteger(value.toLongLong());
    case QMetaType::Double: return CellValue::FromReal(value.toDouble());
    case QMetaType::QString: return CellValue::FromText(value.toString().toStdString());
    default: {
        // A boolean or a date ends here: its text can be shown, but the kind keeps it apart from
        // real text and from numbers.
        CellValue cell = CellValue::FromOther();
        cell.text = value.toString().toStdString();
        return cell;
    }
    }
}

// Reads up to max_rows rows in primary key order. The key is looked up anew for each read, so a
// table that has lost its key since it was opened gives that message instead of rows in chance
// order.
Result<RoadTable> ReadRowsOrFail(const QSqlDatabase& db, const QString& uri, int max_rows)
{
    const auto order = ServerRowOrderOrFail(db, uri);
    if (const auto* error = std::get_if<StorageError>(&order))
        return *error;
    QSqlQuery query(db);
    // Both settings must be made before exec. Forward only spares Qt from keeping rows to go back
    // to; the precision policy makes numeric columns arrive as doubles, not strings.
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // The limit is our own number; one statement is one round trip, a prepared one three.
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2 LIMIT %3")
                            .arg(QLatin1String(kRoadTableSql), std::get<QString>(order),
                                 QString::number(std::max(max_rows, 0)));
    // A negative max_rows has become LIMIT 0, which returns no rows but still describes the
    // columns.
    if (!query.exec(sql))
        return StorageError{DescribeServerError(uri, query.lastError())};
    RoadTable table;
    // Taken from the result, not from a row, so an empty table still gets its column names.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        table.columns.push_back(record.fieldName(i).toStdString());
    while (query.next()) {
        std::vector<CellValue> row;
        row.reserve(table.columns.size());
        for (int i = 0; i < record.count(); ++i)
            row.push_back(ToCellValue(query.value(i)));
        table.rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on a failure; only the error tells them apart, and
    // without this check a broken read would pass for a shorter table.
    if (query.lastError().isValid())
        return StorageError{DescribeServerError(uri, query.lastError())};
    return table;
}

}  // namespace

// A key over the columns b and a, in that order, gives "b", "a" with the quotes, ready to be put
// after ORDER BY. The names come from the catalog and go into SQL text, so they have to pass
// through QuotedName.
Result<QString> ServerRowOrderOrFail(const QSqlDatabase& db, const QString& uri)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(kPrimaryKeyQuery).arg(QLatin1String(kRoadTableSql))))
        return StorageError{DescribeServerError(uri, query.lastError())};
    QStringList columns;
    while (query.next())
        columns << QuotedName(query.value(0).toString());
    // No key columns can mean no key or no table, since a NULL from to_regclass matches no index.
    // The second query is only needed to choose between the two messages.
    if (!columns.isEmpty())
        return columns.join(QLatin1String(", "));
    const auto exists = TableExistsOrFail(db, uri);
    if (const auto* error = std::get_if<StorageError>(&exists))
        return *error;
    if (!std::get<bool>(exists))
        return StorageError{QStringLiteral("%1中沒有資料表「1」；可用 roadfinder-cli --db 檔案 convert 位址 "
                                           "把檔案中的資料表搬上伺服器。")
                                .arg(DescribeServerLocation(uri))};
    return StorageError{
        QStringLiteral("%1的資料表「1」沒有主鍵，無法決定道路的順序；請加上一個依道路順序遞增的"
                       "主鍵欄，例如 ALTER TABLE \"1\" ADD COLUMN road_order integer，"
                       "依序填入 1、2、3…，再 ALTER TABLE \"1\" ADD PRIMARY KEY (road_order)。")
            .arg(DescribeServerLocation(uri))};
}

// Connects and checks that the rows can be ordered, but reads none of them. The returned
// RoadDatabase holds the connection's name, not a handle; the later calls look the connection up
// by that name.
Result<RoadDatabase> OpenServerRoadDatabaseOrFail(const QString& uri, const QString& connection_name)
{
    RoadDatabase database;
    database.path = uri;
    database.connection_name = connection_name;
    database.format = DatabaseFormat::Server;
    // Without a name the connection becomes Qt's default one.
    if (database.connection_name.isEmpty())
        database.connection_name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (auto error = ConnectToServerOrFail(uri, database.connection_name))
        return *error;
    // Only success or failure matters here; the order itself is asked for again on each read. The
    // handle is a temporary that is gone after this statement, so none is left when the connection
    // is closed below.
    const auto order = ServerRowOrderOrFail(QSqlDatabase::database(database.connection_name, false), uri);
    if (const auto* error = std::get_if<StorageError>(&order)) {
        const StorageError copy = *error;
        CloseQtConnection(database.connection_name);
        return copy;
    }
    return database;
}

Result<RoadTable> ReadServerRoadRowsOrFail(const RoadDatabase& database, int max_rows)
{
    const QSqlDatabase db = QSqlDatabase::database(database.connection_name, false);
    // A name that is not registered gives an invalid handle, which is not open either, so it ends
    // in the same message. Qt also hands a connection out only on the thread that created it.
    if (!db.isOpen())
        return StorageError{
            QStringLiteral("%1沒有開啟，無法讀取資料表「1」。").arg(DescribeServerLocation(database.path))};
    return ReadRowsOrFail(db, database.path, max_rows);
}

// The rows are selected before the model is handed out, so the caller gets either a loaded model
// or the problem's text. On failure the unique_ptr destroys the model.
Result<std::unique_ptr<GridTableModel>, QString> MakeServerGridModel(const RoadDatabase& database,
                                                                     QObject* parent)
{
    const QSqlDatabase db = QSqlDatabase::database(database.connection_name, false);
    if (!db.isOpen())
        return QStringLiteral("%1沒有開啟。").arg(DescribeServerLocation(database.path));
    auto model = std::make_unique<ServerTableModel>(parent, db, database.path);
    // The model has its own handle to the connection, so the connection has to stay registered for
    // as long as the model is used.
    if (auto problem = model->SelectRoadTableOrFail())
        return *problem;
    return std::unique_ptr<GridTableModel>(std::move(model));
}
