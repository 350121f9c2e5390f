#pragma once
// The road database when it is a Microsoft Access file: opened and read through the
// child-process reader, never written.

#include "road_database.h"

std::variant<RoadDatabase, StorageError> OpenAccessRoadDatabase(const QString& path);

std::variant<RoadTable, StorageError> ReadAccessRoadRows(const RoadDatabase& database, int max_rows);
