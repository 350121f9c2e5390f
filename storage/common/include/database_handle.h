#pragma once
// An open road database as every room of storage sees it: where it is, which kind it is, and
// the file it was opened on. The kind is decided once, by the database room; the rooms of the
// kinds only fill it in. Qt Core only.

#include <QString>

#include <optional>

// SQLite files are read and written; Access files are read only, through a child process;
// Server is a table on a PostgreSQL server, named by a postgresql:// URI instead of a path.
enum class DatabaseFormat { Missing, Unreadable, SQLite, Access, Unknown, Server };

// Qt's name for its default connection (QSqlDatabase::defaultConnection), which an empty
// connection name stands for.
constexpr const char* kQtDefaultConnection = "qt_sql_default_connection";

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

// An open road database. An SQLite file is read afresh by each read; the grid's QSqlDatabase
// connection (driver QSQLITE) is registered under `connection_name` when the grid is made, and
// removed when the database is closed. An Access file has no connection (its `connection_name`
// is empty) and is read afresh by each read. A connection's databaseName() is a "file:" URI,
// not `path`: use `path` to show or reopen the file.
struct RoadDatabase {
    QString path;             // as given to OpenRoadDatabaseOrFail
    QString connection_name;  // empty once closed
    DatabaseFormat format = DatabaseFormat::Unknown;
    FileIdentity opened;  // the file as it was opened (SQLite); zero when not known
};
