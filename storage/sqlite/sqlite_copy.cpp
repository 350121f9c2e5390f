// A new SQLite file made from another database's table: written under a temporary name beside
// the target and renamed at the end, never half a file under its name.

#include "sqlite_grid.h"

#include "checked_write.h"
#include "road_table_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

const char* const kConnection = "roadfinder-convert";

QString SqlType(CopyColumnType type)
{
    switch (type) {
    case CopyColumnType::Integer: return QStringLiteral("INTEGER");
    case CopyColumnType::Real: return QStringLiteral("REAL");
    case CopyColumnType::Text: break;
    }
    return QStringLiteral("TEXT");
}

QVariant Bound(const CellValue& cell)
{
    switch (cell.kind) {
    case CellValue::Kind::Null: return QVariant();
    case CellValue::Kind::Integer: return QVariant::fromValue<qlonglong>(cell.integer);
    case CellValue::Kind::Real: return cell.real;
    case CellValue::Kind::Text:
    case CellValue::Kind::Other: return QString::fromStdString(cell.text);
    }
    return QVariant();
}

Status Exec(QSqlQuery& query, const QString& sql)
{
    if (query.exec(sql))
        return std::nullopt;
    return query.lastError().text();
}

// Creates table "1" and fills it in one transaction; a failure leaves the file to be removed.
Status FillNewTable(QSqlDatabase& db, const RoadTable& table, const std::vector<CopyColumnType>& types,
                    const CopyProgress& progress)
{
    QStringList columns, marks;
    for (size_t c = 0; c < table.columns.size(); ++c) {
        columns << QuotedName(QString::fromStdString(table.columns[c])) + ' ' + SqlType(types.at(c));
        marks << QStringLiteral("?");
    }
    QSqlQuery query(db);
    if (auto problem = Exec(
            query,
            QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(kRoadTableSql), columns.join(", "))))
        return problem;
    if (!db.transaction())
        return db.lastError().text();
    if (!query.prepare(
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QLatin1String(kRoadTableSql), marks.join(", "))))
        return query.lastError().text();
    const auto total = std::int64_t(table.rows.size());
    std::int64_t written = 0;
    for (const auto& row : table.rows) {
        for (int c = 0; c < int(row.size()); ++c)
            query.bindValue(c, Bound(row[size_t(c)]));
        if (!query.exec())
            return query.lastError().text();
        if (progress)
            progress(++written, total);
    }
    if (!db.commit())
        return db.lastError().text();
    return std::nullopt;
}

Status WriteFile(const QString& path, const RoadTable& table, const std::vector<CopyColumnType>& types,
                 const CopyProgress& progress)
{
    Status problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        problem = db.open() ? FillNewTable(db, table, types, progress) : db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    return problem;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void RemoveSidecars(const QString& file)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// Gives the finished copy its name only if nothing has it, a dangling link included: never
// through a link, never over a file made meanwhile, never by copying.
Status MoveIntoPlaceOrFail(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int moved = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without it: a new link
        moved = ::link(source.constData(), target.constData());
        if (moved == 0)
            ::unlink(source.constData());
    }
    if (moved == 0)
        return std::nullopt;
    if (errno == EEXIST)
        return QStringLiteral("「%1」已經存在，不會覆寫；請指定新的檔名。").arg(to);
    return QStringLiteral("無法建立「%1」：%2。").arg(to, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

Status WriteSqliteCopyOrFail(const QString& path, const RoadTable& table,
                             const std::vector<CopyColumnType>& types, const CopyProgress& progress)
{
    QTemporaryFile partial(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral(".roadfinder-convert-XXXXXX")));
    if (!partial.open())
        return QStringLiteral("無法在「%1」建立檔案：%2。")
            .arg(QFileInfo(path).absolutePath(), partial.errorString());
    partial.close();
    // Whatever ends the copy, none of its files stays behind: the copy, nor SQLite's own beside it.
    const auto cleanup = qScopeGuard([&partial] { RemoveSidecars(partial.fileName()); });
    // A temporary file is private (0600); the copy is a new file like any other.
    ::chmod(QFile::encodeName(partial.fileName()).constData(), 0666 & ~CurrentUmask());
    if (auto problem = WriteFile(partial.fileName(), table, types, progress))
        return QStringLiteral("無法寫入「%1」：%2").arg(path, *problem);
    if (auto problem = MoveIntoPlaceOrFail(partial.fileName(), path))
        return problem;
    partial.setAutoRemove(false);
    return std::nullopt;
}
