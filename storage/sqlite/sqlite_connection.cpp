/*
 * Gives the grid its QSQLITE connection, opened on the first request and found again by name
 * afterwards. The file's path is turned into a URI that forbids creation, and a failed open is
 * described in the user's words. After such a failure the name is unregistered, so the next
 * request starts afresh.
 */
#include "sqlite_connection.h"

#include "checked_write.h"
#include "sqlite_rows.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace {

// Without QSQLITE_OPEN_URI, SQLite could take the whole "file:" text for a plain file name and
// ignore mode=rw.
const QString kConnectOptions =
    QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(kSqliteBusyTimeoutMs);

// QSQLITE opens with SQLITE_OPEN_CREATE; "mode=rw" in a URI takes CREATE away, so a file
// that vanished since it was opened is reported, not made.
QString NoCreateUri(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
}

QString DescribeSqlError(const QString& path, const QSqlError& error)
{
    const QString said = DriverText(error);
    return DescribeSqliteProblem(path, error.nativeErrorCode().toInt(), said);
}

QString NotOpenProblem(const RoadDatabase& database)
{
    return QStringLiteral("資料庫檔案「%1」沒有開啟。").arg(ShownDatabasePath(database.path));
}

}  // namespace

Result<QSqlDatabase> SqliteConnectionOrFail(const RoadDatabase& database)
{
    if (database.connection_name.isEmpty())
        return StorageError{NotOpenProblem(database)};
    if (QSqlDatabase::contains(database.connection_name)) {
        QSqlDatabase db = QSqlDatabase::database(database.connection_name, false);
        // A registered but closed connection is reported, not reopened.
        if (!db.isOpen())
            return StorageError{NotOpenProblem(database)};
        return db;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return StorageError{QStringLiteral("無法開啟資料庫檔案「%1」：找不到 Qt 的 SQLite 驅動程式"
                                           "（QSQLITE，套件 libqt6sql6-sqlite）。")
                                .arg(ShownDatabasePath(database.path))};
    // Outlives the block below, because db must be destroyed before removeDatabase while its error
    // text is still needed.
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), database.connection_name);
        db.setDatabaseName(NoCreateUri(database.path));
        db.setConnectOptions(kConnectOptions);
        if (db.open())
            return db;
        problem = DescribeSqlError(database.path, db.lastError());
    }
    QSqlDatabase::removeDatabase(database.connection_name);
    return StorageError{problem};
}
