#include "sqlite_table_model.h"

#include "sqlite_connection.h"
#include "sqlite_grid.h"
#include "sqlite_table_info.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// SQLite's limit on the columns of one read (SQLITE_MAX_COLUMN as Debian builds it).
constexpr int kMaxReadColumns = 2000;

// Each statement waits this long for another program's lock, so that the window keeps
// repainting while the grid retries a write from a timer.
constexpr int kGridStatementWaitMs = 100;

}  // namespace

SqliteTableModel::SqliteTableModel(QObject* parent, const QSqlDatabase& database, const FileIdentity& file)
    : CheckedTableModel(parent, database), file_(file)
{
    if (!file_.path.isEmpty() && file_.device == 0 && file_.inode == 0)
        file_ = FileIdentityOf(file_.path).value_or(file_);
}

QString SqliteTableModel::Shown(const QString& what) const
{
    return what.arg(ShownDatabasePath(file_.path));
}

const SqlDialect& SqliteTableModel::Dialect() const
{
    return SqliteDialect();
}

void SqliteTableModel::PrepareConnection()
{
    QSqlQuery(db_).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kGridStatementWaitMs));
    seen_ = StampNow();
}

SqliteTableModel::FileStamp SqliteTableModel::StampNow() const
{
    struct stat status {};
    if (file_.path.isEmpty() || stat(QFile::encodeName(file_.path).constData(), &status) != 0)
        return {};
    constexpr qint64 kNsPerSecond = 1000000000;
    return {qint64(status.st_size), qint64(status.st_mtim.tv_sec) * kNsPerSecond + status.st_mtim.tv_nsec,
            qint64(status.st_ctim.tv_sec) * kNsPerSecond + status.st_ctim.tv_nsec};
}

// SQLite keeps its page cache while the file's change counter is the one it last saw, so a file
// copied over this one with an equal counter would be read, and written, as the old one.
bool SqliteTableModel::ReopenIfChangedUnseen()
{
    const FileStamp now = StampNow();
    if (now.size < 0 || now == seen_)
        return false;
    db_.close();
    db_.open();  // a failure shows at the next statement, with SQLite's own words
    PrepareConnection();
    return true;
}

void SqliteTableModel::NoteOwnWrite()
{
    seen_ = StampNow();
}

Status SqliteTableModel::ReadShapeOrFail()
{
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(RoadColumnsPragma()))
        return ReadProblem(query.lastError());
    QVector<QPair<int, int>> key;  // (position in the key, column)
    while (query.next()) {
        shape_.columns << query.value(1).toString();
        affinities_ << AffinityOfDeclaredType(query.value(2).toString());
        if (query.value(6).toInt() != 0)
            shape_.generated << int(shape_.columns.size()) - 1;
        if (query.value(5).toInt() > 0)
            key << qMakePair(query.value(5).toInt(), int(shape_.columns.size()) - 1);
    }
    if (shape_.columns.isEmpty())
        return QStringLiteral("資料庫中沒有資料表「1」。");
    std::sort(key.begin(), key.end());
    for (const auto& part : key)
        shape_.key_columns << part.second;
    shape_.table = QLatin1String(kRoadTable);
    QSqlQuery without_rowid(db_);  // a WITHOUT ROWID table's key is named by index_info
    if (!without_rowid.exec(RoadKeyIndexPragma()))
        return ReadProblem(without_rowid.lastError());
    if (without_rowid.next())
        return std::nullopt;
    // SQLite reads at most kMaxReadColumns columns at once: a table that wide is read without its
    // rowid, and so can only be shown.
    if (shape_.columns.size() >= kMaxReadColumns)
        return std::nullopt;
    // rowid has two other names for a table that gives "rowid" to a column of its own.
    shape_.rowid_name = RowidAlias(shape_.columns);
    return std::nullopt;
}

std::optional<QString> SqliteTableModel::ReadOnlyAtOpen() const
{
    if (db_.connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY")))
        return Shown(QStringLiteral("資料庫檔案「%1」以唯讀方式開啟，表格裡的資料不能修改、新增或刪除。"));
    if (shape_.rowid_name.isEmpty() && shape_.key_columns.isEmpty() &&
        shape_.columns.size() >= kMaxReadColumns)
        return QStringLiteral(
                   "資料表「1」有 %1 個欄位，加上用來識別每一筆的 rowid 就超過 SQLite 一次能讀取的 %2 "
                   "個欄位，"
                   "所以表格只能檢視，不能修改。")
            .arg(shape_.columns.size())
            .arg(kMaxReadColumns);
    if (shape_.rowid_name.isEmpty() && shape_.key_columns.isEmpty())
        return QStringLiteral(
            "資料表「1」沒有主鍵，也沒有可用的 rowid，無法確定每一筆資料是哪一筆，"
            "所以表格只能檢視，不能修改。");
    if (file_.path.isEmpty())
        return std::nullopt;
    const QByteArray file = QFile::encodeName(file_.path);
    struct statvfs volume {};
    if (statvfs(file.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        return Shown(
            QStringLiteral("資料庫檔案「%1」位於唯讀的檔案系統上，表格裡的資料不能修改、新增或刪除。"));
    if (access(file.constData(), W_OK) != 0)
        return Shown(QStringLiteral("您沒有資料庫檔案「%1」的寫入權限，表格裡的資料不能修改、新增或刪除。"));
    // SQLite writes its journal beside the file.
    const QByteArray folder = QFile::encodeName(QFileInfo(file_.path).absolutePath());
    if (access(folder.constData(), W_OK) != 0)
        return Shown(
            QStringLiteral("您沒有資料庫檔案「%1」所在資料夾的寫入權限（寫入時需要在該資料夾建立暫存檔），"
                           "表格裡的資料不能修改、新增或刪除。"));
    return std::nullopt;
}

std::optional<QString> SqliteTableModel::GoneReason() const
{
    if (file_.path.isEmpty())
        return std::nullopt;
    const std::optional<FileIdentity> now = FileIdentityOf(file_.path);
    if (!now)
        return Shown(
            QStringLiteral("資料庫檔案「%1」已被刪除或移走。表格裡的修改不會再寫入；"
                           "請重新開啟程式。"));
    if (!(*now == file_))
        return Shown(
            QStringLiteral("資料庫檔案「%1」已被另一個檔案取代（例如被覆蓋或還原）。為免寫到別的資料上，"
                           "表格裡的修改不會再寫入；請重新開啟程式。"));
    return std::nullopt;
}

QVariant SqliteTableModel::ReadChangeCounter() const
{
    QSqlQuery query(db_);
    if (!query.exec(Dialect().changes_probe) || !query.next())
        return QVariant();
    return query.value(0);
}

Result<std::unique_ptr<GridTableModel>, QString> MakeSqliteGridModel(const RoadDatabase& database,
                                                                     QObject* parent)
{
    auto connected = SqliteConnectionOrFail(database);
    if (auto* error = std::get_if<StorageError>(&connected))
        return error->message;
    FileIdentity file = database.opened;
    if (file.path.isEmpty())
        file.path = database.path;
    auto model = std::make_unique<SqliteTableModel>(parent, std::get<QSqlDatabase>(connected), file);
    if (auto problem = model->SelectRoadTableOrFail())
        return *problem;
    return std::unique_ptr<GridTableModel>(std::move(model));
}
