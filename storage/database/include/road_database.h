#pragma once
// Opening the road database ("db2.mdb") and reading its table "1", whatever kind it is. The kind
// is decided here once, from the location; each kind's room does the rest. Qt Core only: what
// needs Qt Sql (a server, the grid's models, a copy written) is loaded or linked on its own side
// (sql_side.h). Used by the window and by the command line.

#include "database_handle.h"
#include "road_table.h"
#include "storage_result.h"

#include <QString>

#include <functional>
#include <memory>

class GridTableModel;
class QObject;

// The file the window and the command line open when none is named.
constexpr const char* kDefaultDatabaseFile = "db2.mdb";

// True when `location` is a server URI rather than a file name.
bool IsServerLocation(const QString& location);

// Tells the file's format by its first bytes; the name never decides.
// Missing: nothing at `path`. Unreadable: a directory, a special file, or no permission.
DatabaseFormat DetectDatabaseFormat(const QString& path);

// False only when nothing at all is at the file's place (a server always counts as there).
bool RoadDatabaseExists(const QString& location);

// Opens `location` read-write and checks that it holds a readable table "1". Never creates a
// file and never scans the whole table: a table of 1,000,000 rows opens as fast as one of
// six. An empty `connection_name` means Qt's default connection. Fails if that connection
// name is already registered. On failure no connection stays registered.
Result<RoadDatabase> OpenRoadDatabaseOrFail(const QString& location, const QString& connection_name);

// The first `max_rows` rows of table "1" (none when max_rows <= 0), every column in the
// table's order under its declared name, rows in stored order (rowid; a WITHOUT ROWID table
// in its primary key's order; a server table in its primary key's order). Reads no more rows
// than asked for. Each value's kind is the database's own type of that value.
Result<RoadTable> ReadRoadRowsOrFail(const RoadDatabase& database, int max_rows);

// The grid's model for the road table of `database`, loaded with its first page; the reason
// when the table cannot be shown. `tell` hears the model's own messages later on: a typed value
// that did not fit its column, a later page that could not be read.
Result<std::unique_ptr<GridTableModel>, QString> MakeGridModel(
    const RoadDatabase& database, QObject* parent, const std::function<void(const QString&)>& tell);

// Closes and removes the connection; harmless when already closed. Every QSqlQuery and
// QSqlTableModel on the connection must be destroyed first.
void CloseRoadDatabase(RoadDatabase& database);
