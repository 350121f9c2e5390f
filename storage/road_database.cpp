/*
 * Decides what kind of database a location names and sends each operation to the code for that
 * kind. Opening tests for a server URI first and only then looks at the file's first bytes;
 * reading rows follows the format recorded in RoadDatabase and does not detect it again. Servers,
 * grid models and closing connections go through the SqlSide table of functions, and a failure to
 * load it is passed on as the caller's error.
 */
#include "road_database.h"

#include "access_database.h"
#include "grid_table_model.h"
#include "mdb_reader/file_signature.h"
#include "sql_side.h"
#include "sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Looks at the file again to tell apart cases that share one format value, such as a folder and a
// file without read permission. The formats that can be opened give an empty string.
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

bool IsServerLocation(const QString& location)
{
    // Only the prefix is tested, in either case of letters; whatever follows it is left to the
    // server code.
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString ShownDatabasePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

DatabaseFormat DetectDatabaseFormat(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DatabaseFormat::Missing;
    // This has to come before open(): opening a pipe for reading can block until something writes
    // to it.
    if (!info.isFile())  // a directory, a pipe, a device
        return DatabaseFormat::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatabaseFormat::Unreadable;
    const QByteArray head = file.read(file_signature::kLongest);
    // An empty read alone is no failure: a zero-length file reads as empty without an error and
    // goes on to the signature tests.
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
    // Tested before the disk is touched, since a URI handed to DetectDatabaseFormat would be
    // looked up as a file name.
    if (IsServerLocation(path)) {
        auto sql = SqlSideOrFail();
        if (const auto* problem = std::get_if<QString>(&sql))
            return StorageError{*problem};
        return std::get<const SqlSide*>(sql)->open_server(path, connection_name);
    }
    const DatabaseFormat format = DetectDatabaseFormat(path);
    switch (format) {
    case DatabaseFormat::Access: return OpenAccessRoadDatabaseOrFail(path);
    case DatabaseFormat::SQLite: return OpenSqliteRoadDatabaseOrFail(path, connection_name);
    case DatabaseFormat::Missing:
    case DatabaseFormat::Unreadable:
    case DatabaseFormat::Unknown:
    case DatabaseFormat::Server: break;  // a server is named by its URI, never found as a file
    }
    // Reached only by formats that cannot be opened, so FormatProblem has a sentence for each one
    // that DetectDatabaseFormat returns here.
    return StorageError{FormatProblem(path, format)};
}

Result<RoadTable> ReadRoadRowsOrFail(const RoadDatabase& database, int max_rows)
{
    if (database.format == DatabaseFormat::Access)
        return ReadAccessRoadRowsOrFail(database, max_rows);
    if (database.format == DatabaseFormat::Server) {
        auto sql = SqlSideOrFail();
        if (const auto* problem = std::get_if<QString>(&sql))
            return StorageError{*problem};
        return std::get<const SqlSide*>(sql)->read_server_rows(database, max_rows);
    }
    // Any format other than Access and Server ends up here, so `database` should come from a
    // successful open.
    return ReadSqliteRoadRowsOrFail(database, max_rows);
}

Result<std::unique_ptr<GridTableModel>, QString> MakeGridModel(
    const RoadDatabase& database, QObject* parent, const std::function<void(const QString&)>& tell)
{
    // Every format needs the SqlSide for its grid, Access included, even though its rows are read
    // without it.
    auto sql = SqlSideOrFail();
    if (const auto* problem = std::get_if<QString>(&sql))
        return *problem;
    return std::get<const SqlSide*>(sql)->make_grid_model(database, parent, tell);
}

// Only the SqlSide makes connections: when it was never loaded, there is none to remove.
void CloseRoadDatabase(RoadDatabase& database)
{
    // The name is cleared at the end, so a second call for the same database returns here.
    if (database.connection_name.isEmpty())
        return;
    if (const SqlSide* sql = SqlSideIfLoaded())
        sql->close_connection(database.connection_name);
    database.connection_name.clear();
}

std::optional<FileIdentity> FileIdentityOf(const QString& path)
{
    struct stat status {};
    // stat follows symbolic links, so the identity is that of the target. A file renamed over this
    // path brings another inode, while writing in place keeps it. Any failure of stat gives
    // nothing, a folder that may not be searched as well as an absent file.
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{path, quint64(status.st_dev), quint64(status.st_ino)};
}
