#pragma once
// The road database when it is an SQLite file: checked and read with the SQLite library
// itself. The grid edits it through Qt's QSQLITE driver (sqlite_grid.h).

#include "database_handle.h"
#include "road_table.h"
#include "storage_result.h"

// Checks the file and keeps the connection name for the grid; no Qt connection is made yet.
Result<RoadDatabase> OpenSqliteRoadDatabaseOrFail(const QString& path, const QString& connection_name);

Result<RoadTable> ReadSqliteRoadRowsOrFail(const RoadDatabase& database, int max_rows);
