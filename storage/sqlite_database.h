#pragma once
// The road database when it is an SQLite file: checked and read with the SQLite library
// (sqlite_rows.h), and edited by the grid through Qt's QSQLITE driver.

#include "grid_table_model.h"
#include "road_database.h"

#include <QSqlDatabase>

// Checks the file and keeps the connection name for the grid; no Qt connection is made yet.
Result<RoadDatabase> OpenSqliteRoadDatabaseOrFail(const QString& path, const QString& connection_name);

Result<RoadTable> ReadSqliteRoadRowsOrFail(const RoadDatabase& database, int max_rows);

// The open database's Qt connection, made under its connection name the first time it is
// asked for (the grid, once the window is on screen) and removed by CloseRoadDatabase.
Result<QSqlDatabase> SqliteConnectionOrFail(const RoadDatabase& database);

Result<std::unique_ptr<GridTableModel>, QString> MakeSqliteGridModel(const RoadDatabase& database,
                                                                     QObject* parent);
