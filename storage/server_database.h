#pragma once
// The road table on a PostgreSQL server, through Qt's QPSQL driver. The location is libpq's URI,
// postgresql://[user@]host[:port]/dbname[?options]; a password comes only from libpq's own places
// (PGPASSWORD, ~/.pgpass, a service file) and is never part of the location or of a message.

#include "grid_table_model.h"
#include "road_database.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <optional>

// "PostgreSQL 伺服器「host」（連接埠 port）上的資料庫「db」", for messages. Never shows a password.
QString DescribeServerLocation(const QString& uri);

// Registers a QPSQL connection under `connection_name` and opens it. The URI's options go to libpq
// as they are (sslmode, sslrootcert, ...). On failure nothing stays registered and the message
// says which server, port and database and what failed: unreachable, login, missing database.
BasicStatus<StorageError> ConnectToServerOrFail(const QString& uri, const QString& connection_name);

// Connects and checks that table "1" exists and has a primary key, which gives the rows their order.
Result<RoadDatabase> OpenServerRoadDatabaseOrFail(const QString& uri, const QString& connection_name);

// The first `max_rows` rows in primary-key order, every column under its name. Integer columns
// give integers, floating and numeric columns reals, text columns text.
Result<RoadTable> ReadServerRoadRowsOrFail(const RoadDatabase& database, int max_rows);

// The grid's model over the server's table "1", on the database's own connection.
Result<std::unique_ptr<GridTableModel>, QString> MakeServerGridModel(const RoadDatabase& database,
                                                                     QObject* parent);

// The ORDER BY list that gives the rows their order: the primary key's columns, quoted, in key
// order. Fails, saying what to add, when the table is missing or has no primary key.
Result<QString> ServerRowOrderOrFail(const QSqlDatabase& db, const QString& uri);

// One of the server's errors as a Traditional Chinese sentence naming the server and the table.
QString DescribeServerError(const QString& uri, const QSqlError& error);
