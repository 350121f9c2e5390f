// The one place on the Qt Core side where the kind of database decides what happens; the Qt
// Sql side has its own, sql_side.cpp.

#include "road_database.h"

#include "access_database.h"
#include "file_signature.h"
#include "grid_table_model.h"
#include "road_table_convert.h"
#include "road_table_exchange.h"
#include "sql_side.h"
#include "sqlite_database.h"
#include "sqlite_exchange.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

// Turns a format that cannot be opened into the sentence the user sees. It looks at the path
// again, because one format covers several causes: Unreadable may be a directory or a refused
// file, Unknown may be empty or foreign.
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
        // A file of zero bytes arrives as Unknown, since reading it gives no bytes and no error;
        // it gets its own sentence because it has no header to speak of.
        if (info.size() == 0)
            return QStringLiteral("資料庫檔案「%1」是空檔案，不是資料庫。").arg(shown);
        return QStringLiteral(
                   "檔案「%1」不是可讀取的資料庫（檔案開頭既不是 SQLite 也不是 Microsoft Access 的檔頭）。")
            .arg(shown);
    // The callers handle SQLite and Access before they come here, and DetectDatabaseFormat never
    // returns Server, so the empty string below is not shown to anyone.
    case DatabaseFormat::SQLite:
    case DatabaseFormat::Access:
    case DatabaseFormat::Server: break;
    }
    return QString();
}

// The grid's connection is made later, under this name: it must be free now.
Result<RoadDatabase> OpenSqliteOrFail(const QString& path, const QString& connection_name)
{
    // The check needs the name Qt really registers, so an empty one is replaced here; the open
    // below still gets the name as the caller gave it.
    const QString name =
        connection_name.isEmpty() ? QString::fromLatin1(kQtDefaultConnection) : connection_name;
    // Asks without loading the module: when it is not loaded, no connection of it exists and the
    // name must be free. Opening a file thus stays clear of Qt Sql.
    const SqlSide* sql = SqlSideIfLoaded();
    if (sql && sql->connection_in_use(name))
        return StorageError{QStringLiteral("無法開啟資料庫檔案「%1」：連線名稱「%2」已在使用中。")
                                .arg(ShownDatabasePath(path), name)};
    return OpenSqliteRoadDatabaseOrFail(path, connection_name);
}

// SqlSideOrFail with its problem rewrapped for the two conversions. from_reader is false because
// the sentence does not come from the Access reader.
Result<const SqlSide*, ConvertProblem> SqlSideForConvertOrFail()
{
    auto sql = SqlSideOrFail();
    if (const auto* problem = std::get_if<QString>(&sql))
        return ConvertProblem{*problem, false};
    return std::get<const SqlSide*>(sql);
}

// A server takes the table of either kind of file, read whole as the network reads its rows.
Result<ConvertDone, ConvertProblem> ConvertToServerOrFail(const QString& from, const QString& uri)
{
    // Fetched before the source is opened, so a module that cannot be loaded stops the work before
    // a whole table has been read.
    const auto sql = SqlSideForConvertOrFail();
    if (const auto* problem = std::get_if<ConvertProblem>(&sql))
        return *problem;
    // A connection name of its own keeps this short-lived open apart from the default connection,
    // which may already be registered.
    auto opened = OpenRoadDatabaseOrFail(from, QStringLiteral("roadfinder-convert-source"));
    if (auto* error = std::get_if<StorageError>(&opened))
        return ConvertProblem{error->message, false};
    RoadDatabase database = std::get<RoadDatabase>(opened);
    // The row limit is the largest int, 2147483647, which in effect asks for every row; they are
    // all held in memory until the server has taken them.
    auto rows = ReadRoadRowsOrFail(database, std::numeric_limits<int>::max());
    // Closed before the result is looked at, so a failed read leaves the source closed too.
    CloseRoadDatabase(database);
    if (auto* error = std::get_if<StorageError>(&rows))
        return ConvertProblem{error->message, false};
    return std::get<const SqlSide*>(sql)->create_server_table(uri, std::get<RoadTable>(rows), from);
}

// Integer and Real keep their type; every other kind becomes Text.
CopyColumnType CopyTypeOf(CellValue::Kind kind)
{
    switch (kind) {
    case CellValue::Kind::Integer: return CopyColumnType::Integer;
    case CellValue::Kind::Real: return CopyColumnType::Real;
    default: return CopyColumnType::Text;
    }
}

// The reader gives an Access table whole; it is handed on row by row like the other kinds'.
Status ReadEveryAccessRowOrFail(const QString& path, const TableRowSink& sink)
{
    const auto read = ReadWholeAccessTableOrFail(path);
    if (const auto* error = std::get_if<StorageError>(&read))
        return error->message;
    // A reference into `read`, which must therefore live until the last row has been handed on.
    const RoadTable& table = std::get<WholeAccessTable>(read).table;
    // The columns go out once, before any row, so a table without rows still gives the sink its
    // header. A problem from either callback ends the loop and is returned unchanged.
    if (auto problem = sink.columns(table.columns))
        return problem;
    for (const auto& row : table.rows) {
        if (auto problem = sink.row(row))
            return problem;
    }
    return std::nullopt;
}

// Shared by the two import functions, so that asking for the columns and importing the rows are
// refused in the same words.
QString AccessIsReadOnly(const QString& path)
{
    return QStringLiteral(
               "「%1」是 Microsoft Access 檔，只能讀取，不能匯入；請先用 "
               "roadfinder-cli --db 檔案 convert 新檔 複製成 SQLite 檔，再匯入那個檔案。")
        .arg(ShownDatabasePath(path));
}

}  // namespace

// The server test comes first because a URI is no path: DetectDatabaseFormat would look for it on
// disk and report it Missing. The two import functions below follow the same order.
Status ReadEveryRoadRowOrFail(const QString& location, const TableRowSink& sink)
{
    if (IsServerLocation(location)) {
        auto sql = SqlSideOrFail();
        if (const auto* problem = std::get_if<QString>(&sql))
            return *problem;
        return std::get<const SqlSide*>(sql)->read_every_server_row(location, sink);
    }
    const DatabaseFormat format = DetectDatabaseFormat(location);
    if (format == DatabaseFormat::Access)
        return ReadEveryAccessRowOrFail(location, sink);
    if (format == DatabaseFormat::SQLite)
        return ReadEverySqliteRowOrFail(location, sink);
    return FormatProblem(location, format);
}

// Picks the kind as ReadEveryRoadRowOrFail does, but refuses an Access file here, before any row
// of the source is asked for.
Result<std::vector<ExchangeColumn>> ReadImportColumnsOrFail(const QString& location)
{
    if (IsServerLocation(location)) {
        auto sql = SqlSideOrFail();
        if (const auto* problem = std::get_if<QString>(&sql))
            return StorageError{*problem};
        return std::get<const SqlSide*>(sql)->read_server_import_columns(location);
    }
    const DatabaseFormat format = DetectDatabaseFormat(location);
    if (format == DatabaseFormat::Access)
        return StorageError{AccessIsReadOnly(location)};
    if (format == DatabaseFormat::SQLite)
        return ReadSqliteImportColumnsOrFail(location);
    return StorageError{FormatProblem(location, format)};
}

// The format is detected afresh from the location, so nothing is carried over from
// ReadImportColumnsOrFail. Problems found here carry row 0, as no single row is to blame, and
// `source` has not been called yet.
ImportOutcome ImportRoadRowsOrFail(const QString& location, const ImportPlan& plan,
                                   const ImportRowSource& source, const CopyProgress& progress)
{
    if (IsServerLocation(location)) {
        auto sql = SqlSideOrFail();
        if (const auto* problem = std::get_if<QString>(&sql))
            return ImportProblem{*problem, 0};
        return std::get<const SqlSide*>(sql)->import_server_rows(location, plan, source, progress);
    }
    const DatabaseFormat format = DetectDatabaseFormat(location);
    if (format == DatabaseFormat::Access)
        return ImportProblem{AccessIsReadOnly(location), 0};
    if (format == DatabaseFormat::SQLite)
        return ImportSqliteRowsOrFail(location, plan, source, progress);
    return ImportProblem{FormatProblem(location, format), 0};
}

// The cheap checks on both ends come first, then the read of the whole Access table, and the new
// file is written last: a failure in an earlier step leaves nothing at `to`.
Result<ConvertDone, ConvertProblem> ConvertRoadTableOrFail(const QString& from, const QString& to,
                                                           const CopyProgress& progress)
{
    // `from` has to be a file: this looks it up on disk, whatever `to` is.
    if (!QFileInfo::exists(from))
        return ConvertProblem{QStringLiteral("找不到資料庫檔案「%1」。").arg(from), false};
    if (IsServerLocation(to))  // a team's table: SQLite and Access files alike go to the server
        return ConvertToServerOrFail(from, to);
    // Reached only for a file as target. SQLite, unknown and unreadable sources all get this one
    // sentence.
    if (DetectDatabaseFormat(from) != DatabaseFormat::Access)
        return ConvertProblem{QStringLiteral("convert 只讀取 Microsoft Access 檔；「%1」不是 Access 檔案"
                                             "（SQLite 檔可以直接複製使用）。")
                                  .arg(from),
                              false};
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())  // a dangling link is there too
        return ConvertProblem{QStringLiteral("「%1」已經存在，不會覆寫；請指定新的檔名。").arg(to), false};
    const auto read = ReadWholeAccessTableOrFail(from);
    // The only problem marked true: the sentence is the Access reader's own and is shown as it is.
    if (const auto* error = std::get_if<StorageError>(&read))
        return ConvertProblem{error->message, true};
    const WholeAccessTable& whole = std::get<WholeAccessTable>(read);
    // One type for each entry of column_kinds, in the same order: Integer, Other, Real become
    // Integer, Text, Real.
    std::vector<CopyColumnType> types;
    for (CellValue::Kind kind : whole.column_kinds)
        types.push_back(CopyTypeOf(kind));
    // Fetched only now, so a source that cannot be read never causes the module to load.
    const auto sql = SqlSideForConvertOrFail();
    if (const auto* problem = std::get_if<ConvertProblem>(&sql))
        return *problem;
    // A Status holds a value only when something went wrong, so entering this branch means the
    // copy failed.
    if (auto problem = std::get<const SqlSide*>(sql)->write_sqlite_copy(to, whole.table, types, progress))
        return ConvertProblem{*problem, false};
    return ConvertDone{int(whole.table.rows.size()), QString()};
}

bool IsServerLocation(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Goes from the cheapest question to the dearest: is it there, is it a regular file, can it be
// opened, what are its first bytes. QFileInfo follows links, so a dangling link counts as Missing.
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
    // At most kLongest bytes are read. A shorter file gives fewer, which is why the real size goes
    // along to both signature checks.
    const QByteArray head = file.read(file_signature::kLongest);
    // No bytes alone may just be an empty file, which ends as Unknown; only a reported error makes
    // it Unreadable.
    if (head.isEmpty() && file.error() != QFileDevice::NoError)
        return DatabaseFormat::Unreadable;
    // Unsigned, so that a byte such as 0xFF compares as 255 and not as -1 where char is signed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    if (file_signature::IsSqlite(bytes, std::size_t(head.size())))
        return DatabaseFormat::SQLite;
    if (file_signature::IsAccess(bytes, std::size_t(head.size())))
        return DatabaseFormat::Access;
    return DatabaseFormat::Unknown;
}

// A directory or a file without read permission counts as there. For a server only the URI's form
// is looked at; nothing is contacted.
bool RoadDatabaseExists(const QString& location)
{
    return IsServerLocation(location) || DetectDatabaseFormat(location) != DatabaseFormat::Missing;
}

// The database's kind is decided here, once; everything after follows the kind's own room.
Result<RoadDatabase> OpenRoadDatabaseOrFail(const QString& path, const QString& connection_name)
{
    if (IsServerLocation(path)) {
        auto sql = SqlSideOrFail();
        if (const auto* problem = std::get_if<QString>(&sql))
            return StorageError{*problem};
        return std::get<const SqlSide*>(sql)->open_server(path, connection_name);
    }
    const DatabaseFormat format = DetectDatabaseFormat(path);
    switch (format) {
    // The connection name is not passed on, since an Access file has no connection.
    case DatabaseFormat::Access: return OpenAccessRoadDatabaseOrFail(path);
    case DatabaseFormat::SQLite: return OpenSqliteOrFail(path, connection_name);
    case DatabaseFormat::Missing:
    case DatabaseFormat::Unreadable:
    case DatabaseFormat::Unknown:
    case DatabaseFormat::Server: break;  // a server is named by its URI, never found as a file
    }
    return StorageError{FormatProblem(path, format)};
}

// Goes by the format stored at opening and does not detect it again. Whatever is neither Access
// nor Server is read as SQLite.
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
    return ReadSqliteRoadRowsOrFail(database, max_rows);
}

// Every kind needs the SqlSide here, files included, so this call may be the one that loads the
// module.
Result<std::unique_ptr<GridTableModel>, QString> MakeGridModel(
    const RoadDatabase& database, QObject* parent, const std::function<void(const QString&)>& tell)
{
    auto sql = SqlSideOrFail();
    if (const auto* problem = std::get_if<QString>(&sql))
        return *problem;
    return std::get<const SqlSide*>(sql)->make_grid_model(database, parent, tell);
}

// Only the SqlSide makes connections: when it was never loaded, there is none to remove.
void CloseRoadDatabase(RoadDatabase& database)
{
    // An empty name means closed already, or an Access file, which makes a second call harmless.
    if (database.connection_name.isEmpty())
        return;
    if (const SqlSide* sql = SqlSideIfLoaded())
        sql->close_connection(database.connection_name);
    // Cleared last, because close_connection needs the name, and cleared even when no SqlSide was
    // loaded, so the handle always ends up closed.
    database.connection_name.clear();
}
