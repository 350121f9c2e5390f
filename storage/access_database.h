#pragma once
// The road database when it is a Microsoft Access file: opened and read through the
// child-process reader, never written.

#include "road_database.h"

Result<RoadDatabase> OpenAccessRoadDatabaseOrFail(const QString& path);

Result<RoadTable> ReadAccessRoadRowsOrFail(const RoadDatabase& database, int max_rows);
