#include "access_database.h"

#include "access_reader.h"
#include "road_table_sql.h"

// Reading no rows still makes the reader find table "1" and its columns, which is where a
// missing table or a damaged catalog shows itself.
Result<RoadDatabase> OpenAccessRoadDatabaseOrFail(const QString& path)
{
    auto read = ReadAccessRowsOrFail(path, kRoadTable, 0, 0);
    if (const auto* error = std::get_if<AccessError>(&read))
        return StorageError{error->message};
    return RoadDatabase{path, QString(), DatabaseFormat::Access, {}};
}

Result<RoadTable> ReadAccessRoadRowsOrFail(const RoadDatabase& database, int max_rows)
{
    auto read = ReadAccessRowsOrFail(database.path, kRoadTable, 0, std::max(max_rows, 0));
    if (const auto* error = std::get_if<AccessError>(&read))
        return StorageError{error->message};
    return ToRoadTable(std::get<AccessRows>(read));
}
