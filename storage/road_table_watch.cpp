// What happens to the file under the model: opened read-only, deleted or replaced, or
// changed by another program's commit.

#include "road_table_model.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <sys/statvfs.h>
#include <unistd.h>

// Returns the first reason that applies, or nothing when the table may be edited.
std::optional<QString> RoadTableModel::ReadOnlyAtOpen() const
{
    if (db_.connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY")))
        return Shown(QStringLiteral("資料庫檔案「%1」以唯讀方式開啟，表格裡的資料不能修改、新增或刪除。"));
    // Either one is enough to address a row, so a table without a usable rowid name remains
    // editable through its primary key.
    if (shape_.rowid_name.isEmpty() && shape_.key_columns.isEmpty())
        return QStringLiteral(
            "資料表「1」沒有主鍵，也沒有可用的 rowid，無法確定每一筆資料是哪一筆，"
            "所以表格只能檢視，不能修改。");
    if (file_.path.isEmpty())
        return std::nullopt;
    const QByteArray file = QFile::encodeName(file_.path);
    struct statvfs volume {};
    // Asked before access(), which also fails on a read-only mount and would blame the user's
    // permissions. If statvfs itself fails, the access() checks still decide.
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

std::optional<QString> RoadTableModel::FileGoneReason() const
{
    if (file_.path.isEmpty())
        return std::nullopt;
    const std::optional<FileIdentity> now = FileIdentityOf(file_.path);
    if (!now)
        return Shown(
            QStringLiteral("資料庫檔案「%1」已被刪除或移走。表格裡的修改不會再寫入；"
                           "請重新開啟程式。"));
    // The path exists but holds another file. On Unix the open connection still refers to the old
    // one, so writes would not reach the file now at that path.
    if (!(*now == file_))
        return Shown(
            QStringLiteral("資料庫檔案「%1」已被另一個檔案取代（例如被覆蓋或還原）。為免寫到別的資料上，"
                           "表格裡的修改不會再寫入；請重新開啟程式。"));
    return std::nullopt;
}

std::optional<QString> RoadTableModel::ReadOnlyReason() const
{
    // A vanished file outranks the reason found at open, since it also applies to a model that was
    // writable until then.
    return file_gone_ ? file_gone_ : read_only_;
}

QVariant RoadTableModel::ReadChangeCounter() const
{
    QSqlQuery query(db_);
    // A failed read gives an invalid value, which PollOutsideChanges compares like a counter: 7,
    // failure, 7 reports a change twice, while two failures in a row report none.
    if (!query.exec(SqliteDialect().changes_probe) || !query.next())
        return QVariant();
    return query.value(0);
}

OutsideChange RoadTableModel::PollOutsideChanges()
{
    OutsideChange change;
    // The loss is reported by one poll only; later polls return an empty change.
    if (file_gone_)
        return change;
    // The assignment is intended: it stores the reason for ReadOnlyReason as well as testing it.
    // It precedes the counter because a deleted file can still answer queries through the open
    // connection.
    if ((file_gone_ = FileGoneReason())) {
        change.file_gone = file_gone_;
        return change;
    }
    const QVariant counter = ReadChangeCounter();
    change.rows_changed = counter != change_counter_;
    // Remembered at once, so each outside commit is reported by a single poll.
    change_counter_ = counter;
    return change;
}
