#pragma once
// The road database when it is an SQLite file: checked and read with the SQLite library
// (sqlite_rows.h). The grid edits it through Qt's QSQLITE driver (sqlite_connection.h).

#include "road_database.h"

// Checks the file and keeps the connection name for the grid; no Qt connection is made yet.
Result<RoadDatabase> OpenSqliteRoadDatabaseOrFail(const QString& path, const QString& connection_name);

Result<RoadTable> ReadSqliteRoadRowsOrFail(const RoadDatabase& database, int max_rows);
