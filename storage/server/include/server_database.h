#pragma once
// The road table on a PostgreSQL server, through Qt's QPSQL driver. The location is libpq's URI,
// postgresql://[user@]host[:port]/dbname[?options]; a password comes only from libpq's own places
// (PGPASSWORD, ~/.pgpass, a service file) and is never part of the location or of a message.
// Reached only through the database room's Qt Sql side.

#include "database_handle.h"
#include "grid_table_model.h"
#include "road_table.h"
#include "storage_result.h"
#include "table_exchange.h"

#include <memory>

class QObject;

// Connects and checks that table "1" exists and has a primary key, which gives the rows their order.
Result<RoadDatabase> OpenServerRoadDatabaseOrFail(const QString& uri, const QString& connection_name);

// The first `max_rows` rows in primary-key order, every column under its name. Integer columns
// give integers, floating and numeric columns reals, text columns text.
Result<RoadTable> ReadServerRoadRowsOrFail(const RoadDatabase& database, int max_rows);

// The grid's model over the server's table "1", on the database's own connection.
Result<std::unique_ptr<GridTableModel>, QString> MakeServerGridModel(const RoadDatabase& database,
                                                                     QObject* parent);

struct ServerConvertOutcome {
    int rows = 0;
    // Empty when live updates were installed; otherwise the SQL an administrator has to run.
    QString administrator_sql;
};

// Creates table "1" at `uri` with every row and column of `table` (read from the file `file`,
// which messages name), nulls kept, plus a primary key column that keeps the file's row order;
// all in one transaction. Refuses when the server already has a table "1". Also installs the
// trigger that tells other windows about changes, or hands its SQL back when the account may not.
Result<ServerConvertOutcome> CreateServerTableOrFail(const QString& uri, const RoadTable& table,
                                                     const QString& file);

// Every row in key order for an export, each value whole: integers and floating point as numbers,
// text as text, any other type as the server writes it, bytea as a value without text.
Status ReadEveryServerRowOrFail(const QString& uri, const TableRowSink& sink);

// The columns an import fills, with what each takes; the table must have its primary key.
Result<std::vector<ExchangeColumn>> ReadServerImportColumnsOrFail(const QString& uri);

// The rows of `source` added in one transaction, every row deleted first for a replace.
ImportOutcome ImportServerRowsOrFail(const QString& uri, const ImportPlan& plan,
                                     const ImportRowSource& source, const CopyProgress& progress);
