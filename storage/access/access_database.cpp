#include "access_database.h"

#include "access_reader.h"
#include "road_table_name.h"

#include <limits>

namespace {

constexpr int kWholeTableTimeLimitMs = 10 * 60 * 1000;  // a whole large table, not six rows

}  // namespace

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

Result<WholeAccessTable> ReadWholeAccessTableOrFail(const QString& path)
{
    AccessReaderOptions options;
    options.time_limit_ms = kWholeTableTimeLimitMs;
    auto read = ReadAccessRowsOrFail(path, kRoadTable, 0, std::numeric_limits<std::int32_t>::max(), options);
    if (const auto* error = std::get_if<AccessError>(&read))
        return StorageError{error->message};
    const AccessRows& rows = std::get<AccessRows>(read);
    WholeAccessTable whole{ToRoadTable(rows), {}};
    for (const AccessColumn& column : rows.columns)
        whole.column_kinds.push_back(column.kind);
    return whole;
}
