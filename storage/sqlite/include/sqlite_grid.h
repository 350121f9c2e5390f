#pragma once
// What of an SQLite road database needs Qt Sql: the grid's model over it, and a new file made
// from another database's table. Reached only through the database room's Qt Sql side.

#include "database_handle.h"
#include "grid_table_model.h"
#include "road_table.h"
#include "storage_result.h"
#include "table_copy.h"

#include <memory>
#include <vector>

class QObject;

Result<std::unique_ptr<GridTableModel>, QString> MakeSqliteGridModel(const RoadDatabase& database,
                                                                     QObject* parent);

// Writes `table` as table "1" of a new SQLite file at `path`, every row in one transaction,
// values and nulls kept; the column types as given. Written beside `path` and renamed at the
// end, so that no half file ever bears the name; never replaces a file. The problem, when
// there is one, is what the user reads after the file's name.
Status WriteSqliteCopyOrFail(const QString& path, const RoadTable& table,
                             const std::vector<CopyColumnType>& types, const CopyProgress& progress);
