#include "server_table_model.h"

#include "road_table_name.h"
#include "server_connection.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <thread>

namespace {

// Reopening happens on the window's thread. A refused connection fails at once and is tried at
// every retry; one that ran into the connect timeout froze the window, so the next try waits.
constexpr qint64 kSlowConnectMs = 1000;
constexpr qint64 kAfterSlowConnectMs = 30000;

// Another user's transaction holds the row: wait this long, then keep the edit and let the grid
// retry, so the window repaints meanwhile.
const char* const kLockTimeout = "SET lock_timeout = '100ms'";

// not_null_violation: a column left empty that may not be, such as a key without a default.
const char* const kNotNullViolation = "23502";

SqlFailure ClassifyPostgresError(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();  // QPSQL gives the SQLSTATE
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return SqlFailure::Busy;
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return SqlFailure::ReadOnly;
    if (state == QLatin1String("53100"))
        return SqlFailure::DiskFull;
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return SqlFailure::InputOutput;
    return SqlFailure::Other;
}

QString ServerLine(const QSqlError& error)
{
    const QString said = DriverText(error);
    return QStringLiteral("\n（伺服器的訊息：%1）").arg(said.trimmed());
}

}  // namespace

const SqlDialect& PostgresDialect()
{
    static const SqlDialect dialect{QStringLiteral("BEGIN"), QStringLiteral("IS NOT DISTINCT FROM"),
                                    QString(), &ClassifyPostgresError};
    return dialect;
}

ServerTableModel::ServerTableModel(QObject* parent, const QSqlDatabase& database, const QString& uri)
    : CheckedTableModel(parent, database), uri_(uri)
{
    Listen();
}

const SqlDialect& ServerTableModel::Dialect() const
{
    return PostgresDialect();
}

// Subscriptions end with the connection: made again after every reconnect.
void ServerTableModel::Listen()
{
    QSqlQuery(db_).exec(QLatin1String(kLockTimeout));
    QSqlDriver* driver = db_.driver();
    driver->subscribeToNotification(QLatin1String(kRoadTableChannel));
    disconnect(driver, &QSqlDriver::notification, this, nullptr);
    connect(driver, &QSqlDriver::notification, this, [this] { ++notifications_; });
}

// The column list, declared types and key from the catalog: a server table has no rowid.
Status ServerTableModel::ReadShapeOrFail()
{
    const auto order = ServerRowOrderOrFail(db_, uri_);  // says what is missing: the table or its key
    if (const auto* error = std::get_if<StorageError>(&order))
        return error->message;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral(
                "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                "coalesce(array_position(i.indkey::int2[], a.attnum) + 1, 0), "
                "a.attnotnull AND NOT a.atthasdef AND a.attidentity = '' FROM pg_catalog.pg_attribute a "
                "LEFT JOIN pg_catalog.pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
                "WHERE a.attrelid = to_regclass('%1') AND a.attnum > 0 AND NOT a.attisdropped ORDER BY "
                "a.attnum")
                .arg(QLatin1String(kRoadTableSql))))
        return DescribeServerError(uri_, query.lastError());
    QVector<QPair<int, int>> key;  // (position in the key, column)
    while (query.next()) {
        shape_.columns << query.value(0).toString();
        affinities_ << AffinityOfDeclaredType(query.value(1).toString());
        if (query.value(2).toInt() > 0)
            key << qMakePair(query.value(2).toInt(), int(shape_.columns.size()) - 1);
        if (query.value(3).toBool())
            needs_value_ << int(shape_.columns.size()) - 1;
    }
    std::sort(key.begin(), key.end());
    for (const auto& part : key)
        shape_.key_columns << part.second;
    shape_.table = QLatin1String(kRoadTable);
    // Values such as microseconds or a long numeric change on their way through Qt: a row is
    // matched by its key and the server's own row version instead.
    shape_.row_version = QStringLiteral("xmin::text");
    return std::nullopt;
}

std::optional<QString> ServerTableModel::ReadOnlyAtOpen() const
{
    QSqlQuery query(db_);
    if (!query.exec(
            QStringLiteral("SELECT has_table_privilege('%1', 'UPDATE') AND "
                           "has_table_privilege('%1', 'INSERT') AND has_table_privilege('%1', 'DELETE'), "
                           "current_setting('transaction_read_only') = 'on'")
                .arg(QLatin1String(kRoadTableSql))) ||
        !query.next())
        return DescribeServerError(uri_, query.lastError());
    const QString where = DescribeServerLocation(uri_);
    if (query.value(1).toBool())
        return QStringLiteral("%1只接受讀取（例如備援伺服器），表格裡的資料不能修改、新增或刪除。")
            .arg(where);
    if (!query.value(0).toBool())
        return QStringLiteral(
                   "您的帳號在%1沒有修改資料表「1」的權限（需要 UPDATE、INSERT 與 DELETE），"
                   "表格只能檢視；請向資料庫管理者申請。")
            .arg(where);
    return std::nullopt;
}

QVariant ServerTableModel::ReadChangeCounter() const
{
    return notifications_;
}

bool ServerTableModel::ReconnectedOrFine()
{
    connection_lost_ = connection_lost_ || !db_.isOpen();
    if (!connection_lost_)
        return true;
    if (last_attempt_slow_ && !last_attempt_.hasExpired(kAfterSlowConnectMs))
        return false;
    if (!ServerAnswersNow())
        return false;
    last_attempt_.start();
    db_.close();
    const bool opened = db_.open();
    last_attempt_slow_ = !opened && last_attempt_.elapsed() > kSlowConnectMs;
    if (!opened)
        return false;
    connection_lost_ = false;
    Listen();
    ++notifications_;  // what others committed meanwhile was not announced to this connection
    return true;
}

// True once a ping made on another thread has found the server answering; each false asks again
// if no question is under way.
bool ServerTableModel::ServerAnswersNow()
{
    if (answer_ && answer_->load() == Answer::Asking)
        return false;
    if (answer_ && answer_->load() == Answer::Yes) {
        answer_.reset();
        return true;
    }
    answer_ = std::make_shared<std::atomic<Answer>>(Answer::Asking);
    // Detached: a window closed meanwhile does not wait for a host that does not answer.
    std::thread([answer = answer_, uri = uri_] {
        answer->store(ServerAnswers(uri) ? Answer::Yes : Answer::No);
    }).detach();
    return false;
}

RowWrite ServerTableModel::ConnectionLost(int row)
{
    connection_lost_ = true;
    RowWrite write;
    write.outcome = RowWrite::Outcome::Busy;  // the grid keeps the edit and tries again by itself
    write.message = QStringLiteral(
                        "與%1的連線中斷，這一筆的修改還沒有寫入；程式會自己重新連線再試，"
                        "您也可以繼續編輯。")
                        .arg(DescribeServerLocation(uri_));
    if (row >= 0)
        SetUnwritten(row, write.message);
    return write;
}

// A failed statement may be a failed connection: one trivial query tells them apart.
RowWrite ServerTableModel::Failure(int row, const QSqlError& error)
{
    if (!QSqlQuery(db_).exec(QStringLiteral("SELECT 1")))
        return ConnectionLost(row);
    RowWrite write;
    write.outcome = RowWrite::Outcome::Failed;
    if (error.nativeErrorCode() == QLatin1String(kNotNullViolation)) {
        if (auto message = EmptyColumnMessage(row)) {
            write.message = *message;
            SetUnwritten(row, write.message);
            return write;
        }
    }
    const QString where = DescribeServerLocation(uri_);
    switch (ClassifyPostgresError(error)) {
    case SqlFailure::Busy:
        write.outcome = RowWrite::Outcome::Busy;
        write.message = QStringLiteral(
                            "另一位使用者正在修改%1資料表「1」的這一筆，這一筆的修改還沒有寫入；"
                            "程式會自己再試，您也可以繼續編輯。")
                            .arg(where);
        break;
    case SqlFailure::ReadOnly:
        write.message =
            QStringLiteral("%1不允許這項修改（唯讀或沒有權限），這一筆的修改沒有寫入。").arg(where) +
            ServerLine(error);
        break;
    case SqlFailure::DiskFull:
    case SqlFailure::InputOutput:
        write.worth_retrying = true;
        write.message = QStringLiteral("%1暫時無法寫入，這一筆的修改沒有寫入；程式會自己再試。").arg(where) +
                        ServerLine(error);
        break;
    case SqlFailure::FileGone:
    case SqlFailure::Other:
        write.message =
            QStringLiteral("無法把這一筆的修改寫入%1的資料表「1」。").arg(where) + ServerLine(error);
        break;
    }
    SetUnwritten(row, write.message.section(QLatin1Char('\n'), 0, 0));
    return write;
}

// The server's words name the column only in the user's language: the catalog says which
// empty column it must have been.
std::optional<QString> ServerTableModel::EmptyColumnMessage(int row) const
{
    for (int column : needs_value_) {
        if (!data(index(row, column), Qt::EditRole).isNull())
            continue;
        const QString name = shape_.columns[column];
        if (IsNewRow(row) && shape_.key_columns.contains(column))
            return QStringLiteral(
                       "資料表「1」的欄位「%1」沒有預設值，新增的資料列無法取得編號；請資料表的管理者為"
                       "這個欄位設定預設值（例如 GENERATED BY DEFAULT AS IDENTITY），或在表格中自行填入。")
                .arg(name);
        return QStringLiteral(
                   "資料表「1」的欄位「%1」不可空白，這一筆的修改沒有寫入；請在表格中填入這個欄位。")
            .arg(name);
    }
    return std::nullopt;
}

RowWrite ServerTableModel::WriteRow(int row)
{
    if (!RowHasEdits(row))
        return {};
    return ReconnectedOrFine() ? CheckedTableModel::WriteRow(row) : ConnectionLost(row);
}

RowWrite ServerTableModel::DeleteRowOrFail(int row)
{
    return ReconnectedOrFine() ? CheckedTableModel::DeleteRowOrFail(row) : ConnectionLost(-1);
}

// QPSQL closes a connection the server dropped as soon as it notices (its notification socket
// reads the end), so an idle window finds out here and reopens before the user's next write.
OutsideChange ServerTableModel::PollOutsideChanges()
{
    if (!ReconnectedOrFine())
        return {};
    return CheckedTableModel::PollOutsideChanges();
}

Status ServerTableModel::RefreshOrFail()
{
    if (!ReconnectedOrFine())
        return ConnectionLost(-1).message;
    auto problem = CheckedTableModel::RefreshOrFail();
    if (problem && !QSqlQuery(db_).exec(QStringLiteral("SELECT 1")))
        connection_lost_ = true;
    return problem;
}
