#pragma once
// Reading a database file's table "1" as the programs do: open, read, close.

#include "road_database.h"

#include <QString>

#include <variant>

// The first `max_rows` rows of the file's table "1", or what stopped the open or the read.
inline Result<RoadTable> ReadTableAtOrFail(const QString& path, int max_rows)
{
    auto opened = OpenRoadDatabaseOrFail(path, QStringLiteral("read-table"));
    if (auto* error = std::get_if<StorageError>(&opened))
        return *error;
    auto& database = std::get<RoadDatabase>(opened);
    auto table = ReadRoadRowsOrFail(database, max_rows);
    CloseRoadDatabase(database);
    return table;
}
