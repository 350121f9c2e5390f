#pragma once
// Table "1" of an SQLite file read with the SQLite library itself. Finding a route needs only
// the rows, and loading Qt's driver plugin costs more than the whole read: the window's start
// list and the command line read here, and only the grid's connection goes through Qt.

#include "road_table.h"
#include "sqlite_problems.h"
#include "storage_result.h"

#include <QString>

// How long a connection to an SQLite file waits for another program's lock before it reports
// it: short, so that a lock does not freeze the window (Qt's driver would wait 5 s).
constexpr int kSqliteBusyTimeoutMs = 300;

// The file at `path` opens for writing, without being created, and holds a table "1" whose
// first row can be read: a damaged file shows itself here, where its header, schema and the
// table's first page are read.
Status CheckSqliteRoadTable(const QString& path);

// The first `max_rows` rows of table "1" (none when max_rows <= 0): every column in the
// table's order under its declared name, rows in stored order. Each value's kind is SQLite's
// own type of that value.
Result<RoadTable> ReadSqliteRoadTableOrFail(const QString& path, int max_rows);
