#include "road_database.h"

#include "access_database.h"
#include "mdb_reader/file_signature.h"
#include "server_database.h"
#include "sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <sys/stat.h>

namespace {

QString FormatProblem(const QString& path, DatabaseFormat format)
{
    const QString shown = ShownDatabasePath(path);
    const QFileInfo info(path);
    switch (format) {
    case DatabaseFormat::Missing: return QStringLiteral("找不到資料庫檔案「%1」。").arg(shown);
    case DatabaseFormat::Unreadable:
        if (info.isDir())
            return QStringLiteral("「%1」是資料夾，不是資料庫檔案。").arg(shown);
        return QStringLiteral("無法讀取資料庫檔案「%1」：沒有讀取權限，或不是一般檔案。").arg(shown);
    case DatabaseFormat::Unknown:
        if (info.size() == 0)
            return QStringLiteral("資料庫檔案「%1」是空檔案，不是資料庫。").arg(shown);
        return QStringLiteral(
                   "檔案「%1」不是可讀取的資料庫（檔案開頭既不是 SQLite 也不是 Microsoft Access 的檔頭）。")
            .arg(shown);
    case DatabaseFormat::SQLite:
    case DatabaseFormat::Access:
    case DatabaseFormat::Server: break;
    }
    return QString();
}

}  // namespace

QString ShownDatabasePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

DatabaseFormat DetectDatabaseFormat(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DatabaseFormat::Missing;
    if (!info.isFile())  // a directory, a pipe, a device
        return DatabaseFormat::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatabaseFormat::Unreadable;
    const QByteArray head = file.read(file_signature::kLongest);
    if (head.isEmpty() && file.error() != QFileDevice::NoError)
        return DatabaseFormat::Unreadable;
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    if (file_signature::IsSqlite(bytes, std::size_t(head.size())))
        return DatabaseFormat::SQLite;
    if (file_signature::IsAccess(bytes, std::size_t(head.size())))
        return DatabaseFormat::Access;
    return DatabaseFormat::Unknown;
}

// The database's kind is decided here, once; everything after follows the kind's own file.
Result<RoadDatabase> OpenRoadDatabaseOrFail(const QString& path, const QString& connection_name)
{
    if (IsServerLocation(path))
        return OpenServerRoadDatabaseOrFail(path, connection_name);
    const DatabaseFormat format = DetectDatabaseFormat(path);
    switch (format) {
    case DatabaseFormat::Access: return OpenAccessRoadDatabaseOrFail(path);
    case DatabaseFormat::SQLite: return OpenSqliteRoadDatabaseOrFail(path, connection_name);
    case DatabaseFormat::Missing:
    case DatabaseFormat::Unreadable:
    case DatabaseFormat::Unknown:
    case DatabaseFormat::Server: break;  // a server is named by its URI, never found as a file
    }
    return StorageError{FormatProblem(path, format)};
}

Result<RoadTable> ReadRoadRowsOrFail(const RoadDatabase& database, int max_rows)
{
    if (database.format == DatabaseFormat::Access)
        return ReadAccessRoadRowsOrFail(database, max_rows);
    if (database.format == DatabaseFormat::Server)
        return ReadServerRoadRowsOrFail(database, max_rows);
    return ReadSqliteRoadRowsOrFail(database, max_rows);
}

Result<std::unique_ptr<GridTableModel>, QString> MakeGridModel(const RoadDatabase& database, QObject* parent)
{
    if (database.format == DatabaseFormat::Access)
        return MakeAccessGridModel(database, parent);
    if (database.format == DatabaseFormat::Server)
        return MakeServerGridModel(database, parent);
    return MakeSqliteGridModel(database, parent);
}

void CloseRoadDatabase(RoadDatabase& database)
{
    if (database.connection_name.isEmpty())
        return;
    if (QSqlDatabase::contains(database.connection_name)) {
        {  // no QSqlDatabase may be alive at removeDatabase, or Qt warns "still in use"
            QSqlDatabase db = QSqlDatabase::database(database.connection_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(database.connection_name);
    }
    database.connection_name.clear();
}

std::optional<FileIdentity> FileIdentityOf(const QString& path)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{path, quint64(status.st_dev), quint64(status.st_ino)};
}
