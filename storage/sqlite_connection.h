#pragma once
// The grid's side of an SQLite road database: Qt's QSQLITE connection and the model over it.

#include "grid_table_model.h"
#include "road_database.h"

#include <QSqlDatabase>

// The open database's Qt connection, made under its connection name the first time it is
// asked for (the grid, once the window is on screen) and removed by CloseRoadDatabase.
Result<QSqlDatabase> SqliteConnectionOrFail(const RoadDatabase& database);

Result<std::unique_ptr<GridTableModel>, QString> MakeSqliteGridModel(const RoadDatabase& database,
                                                                     QObject* parent);
