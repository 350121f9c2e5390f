#pragma once
// The grid's model over an Access file's table "1": read-only, paged from the reader process.
// Reached only through the database room's Qt Sql side.

#include "database_handle.h"
#include "grid_table_model.h"

#include <memory>

class QObject;

// Loaded with its first page; the reason when the table cannot be shown.
Result<std::unique_ptr<GridTableModel>, QString> MakeAccessGridModel(const RoadDatabase& database,
                                                                     QObject* parent);
