#pragma once
// The server's connection, its messages and the order of its rows: what the server room's own
// files share.

#include "database_handle.h"
#include "storage_result.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <optional>

// "PostgreSQL 伺服器「host」（連接埠 port）上的資料庫「db」", for messages. Never shows a password.
QString DescribeServerLocation(const QString& uri);

// Registers a QPSQL connection under `connection_name` and opens it. The URI's options go to libpq
// as they are (sslmode, sslrootcert, ...). On failure nothing stays registered and the message
// says which server, port and database and what failed: unreachable, login, missing database.
BasicStatus<StorageError> ConnectToServerOrFail(const QString& uri, const QString& connection_name);

// Whether the server at `uri` answers at all, asked with the same time limits as a connect.
// Blocks up to that limit; safe on any thread.
bool ServerAnswers(const QString& uri);

// The ORDER BY list that gives the rows their order: the primary key's columns, quoted, in key
// order. Fails, saying what to add, when the table is missing or has no primary key.
Result<QString> ServerRowOrderOrFail(const QSqlDatabase& db, const QString& uri);

// One of the server's errors as a Traditional Chinese sentence naming the server and the table.
QString DescribeServerError(const QString& uri, const QSqlError& error);

// The SQL that makes every change to table "1" send a notification on the channel the grid listens on.
QString LiveUpdateSql();

// The notification channel of table "1".
extern const char* const kRoadTableChannel;
