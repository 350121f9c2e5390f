#pragma once
// Opening the road database ("db2.mdb") and reading its table "1". Qt Core only: what needs
// Qt Sql (a server, the grid's models) is reached through sql_side.h. Used by the window and by
// the command line.

#include "road_table.h"
#include "storage_result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class GridTableModel;
class QObject;

// SQLite files are read and written; Access files are read only, through a child process;
// Server is a table on a PostgreSQL server, named by a postgresql:// URI instead of a path.
enum class DatabaseFormat { Missing, Unreadable, SQLite, Access, Unknown, Server };

// True when `location` is a server URI rather than a file name.
bool IsServerLocation(const QString& location);

// Qt's name for its default connection (QSqlDatabase::defaultConnection), which an empty
// connection name stands for.
constexpr const char* kQtDefaultConnection = "qt_sql_default_connection";

// Tells the file's format by its first bytes; the name never decides.
// Missing: nothing at `path`. Unreadable: a directory, a special file, or no permission.
DatabaseFormat DetectDatabaseFormat(const QString& path);

// Where a file lives on disk: a file deleted, or replaced by another (mv, a restored
// backup), is told apart from one changed in place.
struct FileIdentity {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// The identity of the file at `path` now; nothing when there is none.
std::optional<FileIdentity> FileIdentityOf(const QString& path);

// A database path as messages show it: absolute, in the system's separators.
QString ShownDatabasePath(const QString& path);

// An open road database. An SQLite file is read afresh by each ReadRoadRowsOrFail; the grid's
// QSqlDatabase connection (driver QSQLITE) is registered under `connection_name` when the grid
// is made, and removed by CloseRoadDatabase. An Access file has no connection (its
// `connection_name` is empty) and is read afresh by each ReadRoadRowsOrFail. A connection's
// databaseName() is a "file:" URI, not `path`: use `path` to show or reopen the file.
struct RoadDatabase {
    QString path;             // as given to OpenRoadDatabaseOrFail
    QString connection_name;  // empty once closed
    DatabaseFormat format = DatabaseFormat::Unknown;
    FileIdentity opened;  // the file as it was opened (SQLite); zero when not known
};

// Opens `path` read-write and checks that it holds a readable table "1". Never creates a
// file and never scans the whole table: a table of 1,000,000 rows opens as fast as one of
// six. An empty `connection_name` means Qt's default connection. Fails if that connection
// name is already registered. On failure no connection stays registered.
Result<RoadDatabase> OpenRoadDatabaseOrFail(const QString& path, const QString& connection_name);

// The first `max_rows` rows of table "1" (none when max_rows <= 0), every column in the
// table's order under its declared name, rows in stored order (rowid; a WITHOUT ROWID table
// in its primary key's order). Reads no more rows than asked for. Each value's kind is
// SQLite's own type of that value, not the column's declared type.
Result<RoadTable> ReadRoadRowsOrFail(const RoadDatabase& database, int max_rows);

// The grid's model for the road table of `database`, loaded with its first page; the reason
// when the table cannot be shown. `tell` hears the model's own messages later on: a typed value
// that did not fit its column, a later page that could not be read.
Result<std::unique_ptr<GridTableModel>, QString> MakeGridModel(
    const RoadDatabase& database, QObject* parent, const std::function<void(const QString&)>& tell);

// Closes and removes the connection; harmless when already closed. Every QSqlQuery and
// QSqlTableModel on the connection must be destroyed first.
void CloseRoadDatabase(RoadDatabase& database);
