/*
 * Checks an SQLite road file and records its identity at opening, then reads rows by path without
 * a Qt connection.
 */
#include "sqlite_database.h"

#include "sqlite_rows.h"

Result<RoadDatabase> OpenSqliteRoadDatabaseOrFail(const QString& path, const QString& connection_name)
{
    RoadDatabase database{path, connection_name, DatabaseFormat::SQLite, {}};
    // An empty name means "not open" to the row reader below, so an opened database must carry
    // one.
    if (database.connection_name.isEmpty())
        database.connection_name = QString::fromLatin1(kQtDefaultConnection);
    if (auto problem = CheckSqliteRoadTable(path))
        return StorageError{*problem};
    // If the identity cannot be read, the path with zeros stands in and opening still succeeds.
    database.opened = FileIdentityOf(path).value_or(FileIdentity{path, 0, 0});
    return database;
}

Result<RoadTable> ReadSqliteRoadRowsOrFail(const RoadDatabase& database, int max_rows)
{
    if (database.connection_name.isEmpty())
        return StorageError{QStringLiteral("資料庫檔案「%1」沒有開啟，無法讀取資料表「1」。")
                                .arg(ShownDatabasePath(database.path))};
    return ReadSqliteRoadTableOrFail(database.path, max_rows);
}
