#include "cli_convert.h"

#include "access_reader.h"
#include "road_database.h"
#include "road_table_sql.h"
#include "server_convert.h"
#include "server_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <limits>
#include <optional>

namespace {

const char* const kConnection = "roadfinder-convert";
constexpr int kConvertTimeLimitMs = 10 * 60 * 1000;  // a whole large table, not six rows

QString Quoted(const std::string& name)
{
    return '"' + QString::fromStdString(name).replace('"', QLatin1String("\"\"")) + '"';
}

QString SqliteType(CellValue::Kind kind)
{
    switch (kind) {
    case CellValue::Kind::Integer: return QStringLiteral("INTEGER");
    case CellValue::Kind::Real: return QStringLiteral("REAL");
    default: return QStringLiteral("TEXT");
    }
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
Status WriteTable(QSqlDatabase& db, const AccessRows& table, const RowProgress& progress)
{
    QStringList columns, marks;
    for (const AccessColumn& column : table.columns) {
        columns << Quoted(column.name) + ' ' + SqliteType(column.kind);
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
    const auto total = static_cast<std::int64_t>(table.rows.size());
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

Status WriteSqliteFile(const QString& path, const AccessRows& table, const RowProgress& progress)
{
    Status problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        problem = db.open() ? WriteTable(db, table, progress) : db.lastError().text();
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

int ConvertToServer(const QString& from, const QString& uri, std::ostream& err)
{
    const auto converted = ConvertToServerTableOrFail(from, uri);
    if (const auto* error = std::get_if<StorageError>(&converted)) {
        err << "roadfinder-cli: " << error->message.toStdString() << '\n';
        return 1;
    }
    const QString& sql = std::get<ServerConvertOutcome>(converted).administrator_sql;
    if (!sql.isEmpty())
        err << "roadfinder-cli: 資料表已建立，但這個帳號無法安裝即時更新所需的觸發程序；"
               "請資料庫管理者執行下列 SQL，其他使用者的修改才會即時出現在表格中：\n"
            << sql.toStdString();
    return 0;
}

}  // namespace

int ConvertToSqlite(const std::string& source, const std::string& out, std::ostream& err,
                    const RowProgress& progress)
{
    const QString from = QString::fromStdString(source), to = QString::fromStdString(out);
    if (!QFileInfo::exists(from)) {
        err << "roadfinder-cli: 找不到資料庫檔案「" << source << "」。\n";
        return 1;
    }
    if (IsServerLocation(to))  // a team's table: SQLite and Access files alike go to the server
        return ConvertToServer(from, to, err);
    if (DetectDatabaseFormat(from) != DatabaseFormat::Access) {
        err << "roadfinder-cli: convert 只讀取 Microsoft Access 檔；「" << source
            << "」不是 Access 檔案（SQLite 檔可以直接複製使用）。\n";
        return 1;
    }
    if (QFileInfo::exists(to)) {
        err << "roadfinder-cli: 「" << out << "」已經存在，不會覆寫；請指定新的檔名。\n";
        return 1;
    }
    AccessReaderOptions options;
    options.time_limit_ms = kConvertTimeLimitMs;
    auto read = ReadAccessRowsOrFail(from, kRoadTable, 0, std::numeric_limits<std::int32_t>::max(), options);
    if (const auto* error = std::get_if<AccessError>(&read)) {
        err << error->message.toStdString() << '\n';
        return 1;
    }
    // Written beside the target and renamed at the end: never half a file under its name.
    QTemporaryFile partial(
        QFileInfo(to).absoluteDir().filePath(QStringLiteral(".roadfinder-convert-XXXXXX")));
    if (!partial.open()) {
        err << "roadfinder-cli: 無法在「" << QFileInfo(to).absolutePath().toStdString() << "」建立檔案："
            << partial.errorString().toStdString() << "。\n";
        return 1;
    }
    partial.close();
    // A temporary file is private (0600); the copy is a new file like any other.
    ::chmod(QFile::encodeName(partial.fileName()).constData(), 0666 & ~CurrentUmask());
    if (auto problem = WriteSqliteFile(partial.fileName(), std::get<AccessRows>(read), progress)) {
        err << "roadfinder-cli: 無法寫入「" << out << "」：" << problem->toStdString() << '\n';
        return 1;
    }
    if (!QFile::rename(partial.fileName(), to)) {  // refuses to replace a file made meanwhile
        err << "roadfinder-cli: 無法建立「" << out << "」（檔案已存在或無法寫入）。\n";
        return 1;
    }
    partial.setAutoRemove(false);
    return 0;
}
