#pragma once
// The road database when it is a Microsoft Access file: opened and read through the
// child-process reader, never written.

#include "grid_table_model.h"
#include "road_database.h"

Result<RoadDatabase> OpenAccessRoadDatabase(const QString& path);

Result<RoadTable> ReadAccessRoadRows(const RoadDatabase& database, int max_rows);

std::variant<std::unique_ptr<GridTableModel>, QString> MakeAccessGridModel(const RoadDatabase& database,
                                                                           QObject* parent);
