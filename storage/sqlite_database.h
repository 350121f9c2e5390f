#pragma once
// The road database when it is an SQLite file: opened through Qt's QSQLITE driver, read, and
// edited by the grid.

#include "grid_table_model.h"
#include "road_database.h"

Result<RoadDatabase> OpenSqliteRoadDatabase(const QString& path, const QString& connection_name);

Result<RoadTable> ReadSqliteRoadRows(const RoadDatabase& database, int max_rows);

std::variant<std::unique_ptr<GridTableModel>, QString> MakeSqliteGridModel(const RoadDatabase& database,
                                                                           QObject* parent);
