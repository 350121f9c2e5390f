#pragma once
// The road database when it is a Microsoft Access file: opened and read through the
// child-process reader, never written. Reached only through the database room.

#include "database_handle.h"
#include "road_table.h"
#include "storage_result.h"

#include <vector>

Result<RoadDatabase> OpenAccessRoadDatabaseOrFail(const QString& path);

Result<RoadTable> ReadAccessRoadRowsOrFail(const RoadDatabase& database, int max_rows);

// Every row of table "1" and what kind of value each column holds, for a copy of the table.
// A whole large table is given minutes, not the seconds that the first rows get.
struct WholeAccessTable {
    RoadTable table;
    std::vector<CellValue::Kind> column_kinds;
};
Result<WholeAccessTable> ReadWholeAccessTableOrFail(const QString& path);
