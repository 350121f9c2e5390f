// Table "1" on a server whole, for an export: every column in key order, each value as the server
// holds it. Numbers stay numbers; any other type comes as the server writes it, so that a
// numeric's digits or a time's microseconds are not rounded on their way through Qt.
#include "server_exchange.h"

#include "qt_connections.h"
#include "road_table_name.h"
#include "server_connection.h"
#include "server_database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// Registering a name again makes Qt replace the earlier connection, so the export and the import's
// column check each have their own.
const char* const kExportConnection = "roadfinder-export";
const char* const kImportColumnsConnection = "roadfinder-import-columns";

// Domains and arrays are read and written as the server's text.
FieldKind KindOf(const QString& type_name, const QString& category)
{
    // The match is on the type's exact name. A domain over int4 has a name of its own and so
    // becomes Server, as numeric does.
    if (type_name == QLatin1String("int2") || type_name == QLatin1String("int4") ||
        type_name == QLatin1String("int8"))
        return FieldKind::Integer;
    if (type_name == QLatin1String("float4") || type_name == QLatin1String("float8"))
        return FieldKind::Real;
    // Category S is PostgreSQL's group of string types, such as text and varchar.
    return category == QLatin1String("S") ? FieldKind::Text : FieldKind::Server;
}

// The cast makes the server write the value: a numeric 1.10 arrives as the text "1.10", not as a
// double. A bytea column is left without the cast because ValueOf does not use its content.
QString SelectedColumn(const ServerColumn& column)
{
    QString name = QuotedName(QString::fromStdString(column.exchange.name));
    if (column.exchange.kind == FieldKind::Server && !column.bytes)
        return name + QStringLiteral("::text");
    return name;
}

// Relies on SelectedColumn having cast the Server columns, so that toString here only passes the
// server's own text on.
CellValue ValueOf(const QVariant& value, const ServerColumn& column)
{
    if (value.isNull())
        return CellValue::Null();
    // No text is set, which tells such a value from one that could be rendered.
    if (column.bytes)
        return CellValue::FromOther();
    switch (column.exchange.kind) {
    case FieldKind::Integer: return CellValue::FromInteger(value.toLongLong());
    case FieldKind::Real: return CellValue::FromReal(value.toDouble());
    case FieldKind::Text: return CellValue::FromText(value.toString().toStdString());
    // KindOf yields neither Numeric nor Any; they are listed so that the switch covers them, and
    // would be treated like Server.
    case FieldKind::Numeric:
    case FieldKind::Any:
    case FieldKind::Server: break;
    }
    CellValue rendered = CellValue::FromOther();
    rendered.text = value.toString().toStdString();
    return rendered;
}

// Streams the table to the sink one row at a time instead of collecting it. Returns nothing on
// success, otherwise the message of the server or of the sink.
Status ReadRowsOrFail(const QSqlDatabase& db, const QString& uri, const TableRowSink& sink)
{
    // Comes before the columns because it can tell a missing table from a missing key;
    // ServerColumnsOrFail cannot.
    const auto order = ServerRowOrderOrFail(db, uri);
    if (const auto* error = std::get_if<StorageError>(&order))
        return error->message;
    const auto read = ServerColumnsOrFail(db, uri);
    if (const auto* error = std::get_if<StorageError>(&read))
        return error->message;
    // The SELECT list, the names and this vector share one order, so place i of a result row
    // belongs to columns[i].
    const auto& columns = std::get<std::vector<ServerColumn>>(read);
    QStringList selected;
    std::vector<std::string> names;
    for (const ServerColumn& column : columns) {
        selected << SelectedColumn(column);
        names.push_back(column.exchange.name);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(selected.join(QLatin1String(", ")), QLatin1String(kRoadTableSql),
                             std::get<QString>(order))))
        return DescribeServerError(uri, query.lastError());
    // The sink hears the names only once the query has succeeded, and hears them even when no row
    // follows.
    if (auto problem = sink.columns(names))
        return problem;
    // One buffer serves all rows and is overwritten each time, so a sink must copy what it wants
    // to keep.
    std::vector<CellValue> row(columns.size());
    while (query.next()) {
        for (size_t i = 0; i < columns.size(); ++i)
            row[i] = ValueOf(query.value(int(i)), columns[i]);
        if (auto problem = sink.row(row))
            return problem;
    }
    // A failure midway also ends the loop; without this check a cut-off export would look
    // complete.
    if (query.lastError().isValid())
        return DescribeServerError(uri, query.lastError());
    return std::nullopt;
}

}  // namespace

// Lists the columns in table order. System columns have numbers below 1, and a dropped column
// keeps its catalog entry, so both are filtered out. A missing table gives no rows rather than an
// error.
Result<std::vector<ServerColumn>> ServerColumnsOrFail(const QSqlDatabase& db, const QString& uri)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT a.attname, t.typname, t.typcategory, a.attgenerated <> '' "
                                   "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = "
                                   "a.atttypid WHERE a.attrelid = to_regclass('%1') AND a.attnum > 0 AND "
                                   "NOT a.attisdropped ORDER BY a.attnum")
                        .arg(QLatin1String(kRoadTableSql))))
        return StorageError{DescribeServerError(uri, query.lastError())};
    std::vector<ServerColumn> columns;
    while (query.next()) {
        ServerColumn column;
        column.exchange.name = query.value(0).toString().toStdString();
        column.exchange.kind = KindOf(query.value(1).toString(), query.value(2).toString());
        column.exchange.generated = query.value(3).toBool();
        // By its kind a bytea column is Server like many others; this flag is what sets it apart.
        column.bytes = query.value(1).toString() == QLatin1String("bytea");
        columns.push_back(column);
    }
    if (columns.empty())  // the key's check has found the table: a table without columns
        return StorageError{QStringLiteral("%1的資料表「1」沒有任何欄位。").arg(DescribeServerLocation(uri))};
    return columns;
}

Status ReadEveryServerRowOrFail(const QString& uri, const TableRowSink& sink)
{
    const QString name = QLatin1String(kExportConnection);
    if (auto error = ConnectToServerOrFail(uri, name))
        return error->message;
    // The temporary handle ends with this statement and the query inside the call, so nothing
    // holds the connection when it is closed, whether or not the read succeeded.
    Status problem = ReadRowsOrFail(QSqlDatabase::database(name, false), uri, sink);
    CloseQtConnection(name);
    return problem;
}

Result<std::vector<ExchangeColumn>> ReadServerImportColumnsOrFail(const QString& uri)
{
    const QString name = QLatin1String(kImportColumnsConnection);
    if (auto error = ConnectToServerOrFail(uri, name))
        return *error;
    // Starts as an empty list, not an error, so that the last branch below can append to it.
    Result<std::vector<ExchangeColumn>> outcome = std::vector<ExchangeColumn>();
    {
        // The block ends the handle before CloseQtConnection; the outcome is declared outside
        // because it must outlast it.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        const auto order = ServerRowOrderOrFail(db, uri);  // says what is missing: the table or its key
        const auto read = ServerColumnsOrFail(db, uri);
        // The order's error goes first: for a missing table the column query would only report
        // that there are no columns.
        if (const auto* error = std::get_if<StorageError>(&order))
            outcome = *error;
        else if (const auto* failed = std::get_if<StorageError>(&read))
            outcome = *failed;
        else
            for (const ServerColumn& column : std::get<std::vector<ServerColumn>>(read))
                std::get<std::vector<ExchangeColumn>>(outcome).push_back(column.exchange);
    }
    CloseQtConnection(name);
    return outcome;
}
