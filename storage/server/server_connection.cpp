// Connecting to a PostgreSQL server: libpq parses the URI (it is the authority on its own
// syntax), QPSQL gets the result as connect options, and a failure is told apart by asking libpq.
#include "server_connection.h"

#include "checked_write.h"
#include "server_libpq.h"

#include <libpq-fe.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kDriver = QStringLiteral("QPSQL");
// libpq waits for an unreachable or silent host as long as the network does; a window must not.
// Unless the URI or a PG* variable says otherwise: the connect ends after 10 s, and a server that
// vanishes mid-statement is noticed by keepalives (after 30 s of silence, 3 probes 10 s apart) or
// by sent data unacknowledged for 60 s. Unix sockets ignore all but the first.
const std::pair<const char*, const char*> kNetworkLimits[] = {{"connect_timeout", "10"},
                                                              {"keepalives_idle", "30"},
                                                              {"keepalives_interval", "10"},
                                                              {"keepalives_count", "3"},
                                                              {"tcp_user_timeout", "60000"}};
// Another session's lock (an open ALTER TABLE) would hold a statement without end; a limit the
// server's administrator set stays.
const char* const kLockLimit =
    "SELECT set_config('lock_timeout', '10s', false) WHERE current_setting('lock_timeout') = '0'";

using Keywords = std::vector<std::pair<QByteArray, QByteArray>>;

// A password in the URI itself would end up in shell history and process lists.
bool HasPasswordInUri(const QString& uri)
{
    static const QRegularExpression user_password(QStringLiteral("^[a-z]+://[^/@?]*:[^/@?]*@"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression password_option(QStringLiteral("[?&](ssl)?password="),
                                                    QRegularExpression::CaseInsensitiveOption);
    return user_password.match(uri).hasMatch() || password_option.match(uri).hasMatch();
}

bool IsSecretKeyword(const char* keyword)
{
    return qstrcmp(keyword, "password") == 0 || qstrcmp(keyword, "sslpassword") == 0;
}

StorageError PasswordRefused()
{
    return StorageError{
        QStringLiteral("PostgreSQL 位址中不可含有密碼；請把密碼放在 PGPASSWORD、~/.pgpass "
                       "或服務檔（pg_service.conf）。")};
}

// What the URI sets, under libpq's names.
Result<Keywords> ParseUriOrFail(const QString& uri)
{
    const Libpq* libpq = LoadLibpq();
    if (!libpq)
        return StorageError{
            QStringLiteral("無法開啟 PostgreSQL 伺服器上的資料表：找不到 PostgreSQL 用戶端程式庫 libpq；"
                           "請安裝套件 libqt6sql6-psql（會一併安裝 libpq5）。")};
    if (HasPasswordInUri(uri))
        return PasswordRefused();
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        libpq->conninfo_parse(uri.toUtf8().constData(), &error), libpq->conninfo_free);
    if (!options) {
        const QString said = QString::fromUtf8(error ? error : "").trimmed();
        libpq->freemem(error);
        return StorageError{QStringLiteral("PostgreSQL 位址的格式不正確（%1）。").arg(said)};
    }
    Keywords keywords;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        // libpq's own reading decides, however the URI spelled it (percent-encoded, a '?' in
        // the user part): any password there is refused, and never shown.
        if (option->val && IsSecretKeyword(option->keyword))
            return PasswordRefused();
        if (option->val && *option->val)
            keywords.emplace_back(option->keyword, option->val);
    }
    return keywords;
}

QByteArray Value(const Keywords& keywords, const char* name)
{
    for (const auto& [key, value] : keywords) {
        if (key == name)
            return value;
    }
    return QByteArray();
}

// What libpq would use for `name` when the URI leaves it out: the PG* variables, then its own default.
QByteArray DefaultValue(const char* name)
{
    const Libpq* libpq = LoadLibpq();  // loaded: the URI was parsed with it
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> defaults(libpq->conndefaults(),
                                                                          libpq->conninfo_free);
    for (const PQconninfoOption* option = defaults.get(); option && option->keyword; ++option) {
        if (qstrcmp(option->keyword, name) == 0)
            return option->val ? QByteArray(option->val) : QByteArray();
    }
    return QByteArray();
}

QString Effective(const Keywords& keywords, const char* name)
{
    QByteArray value = Value(keywords, name);
    if (value.isEmpty())
        value = DefaultValue(name);
    return QString::fromUtf8(value);
}

Keywords WithNetworkLimits(Keywords keywords)
{
    for (const auto& [name, value] : kNetworkLimits) {
        if (Effective(keywords, name).isEmpty())
            keywords.emplace_back(name, value);
    }
    return keywords;
}

// QPSQL appends its connect options to the conninfo string after turning every ';' into a space.
Result<QString> ConnectOptionsOrFail(const Keywords& keywords)
{
    QStringList options;
    for (const auto& [key, value] : keywords) {
        if (value.contains(';'))
            return StorageError{QStringLiteral("PostgreSQL 位址的「%1」含有分號，無法傳給驅動程式。")
                                    .arg(QString::fromUtf8(key))};
        QString quoted = QString::fromUtf8(value);
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\''), QLatin1String("\\'"));
        options << QStringLiteral("%1='%2'").arg(QString::fromUtf8(key), quoted);
    }
    return options.join(QLatin1Char(';'));
}

QString Describe(const Keywords& keywords)
{
    QString host = Effective(keywords, "host");
    if (host.isEmpty())
        host = Effective(keywords, "hostaddr");
    if (host.isEmpty())
        host = QStringLiteral("本機");
    QString port = Effective(keywords, "port");
    if (port.isEmpty())
        port = QStringLiteral("5432");
    QString database = Effective(keywords, "dbname");
    if (database.isEmpty())
        database = Effective(keywords, "user");
    return QStringLiteral("PostgreSQL 伺服器「%1」（連接埠 %2）上的資料庫「%3」").arg(host, port, database);
}

QString FirstLine(const QString& text)
{
    return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

// libpq gave up waiting: its deadline is counted in whole seconds, and at least 2.
bool RanOutOfTime(const Keywords& keywords, qint64 waited_ms)
{
    const int timeout = Effective(keywords, "connect_timeout").toInt();
    return timeout > 0 && waited_ms >= (std::max(timeout, 2) - 1) * qint64(1000);
}

// libpq's answer to whether a server answers there, with the keywords' time limits.
PGPing Ping(const Libpq& libpq, const Keywords& keywords)
{
    std::vector<const char*> names, values;
    for (const auto& [key, value] : keywords) {
        names.push_back(key.constData());
        values.push_back(value.constData());
    }
    names.push_back(nullptr);
    values.push_back(nullptr);
    return libpq.ping_params(names.data(), values.data(), 0);
}

// QPSQL keeps only libpq's text; libpq itself tells an unreachable server from a refusal, asked
// with the same time limit, and not at all when the connect already ran out of time.
QString DescribeConnectFailure(const Keywords& keywords, const QString& driver_text, bool timed_out)
{
    const QString where = Describe(keywords);
    const QString detail = FirstLine(driver_text);
    if (timed_out || Ping(*LoadLibpq(), keywords) == PQPING_NO_RESPONSE)
        return QStringLiteral(
                   "無法連上 %1：伺服器沒有回應；請確認主機名稱、連接埠，以及伺服器正在執行（%2）。")
            .arg(where, detail);
    if (detail.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("authentication"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("role"), Qt::CaseInsensitive))
        return QStringLiteral(
                   "無法登入 %1：帳號或密碼不被接受；密碼只從 PGPASSWORD、~/.pgpass 或服務檔讀取（%2）。")
            .arg(where, detail);
    if (detail.contains(QLatin1String("does not exist")))
        return QStringLiteral("無法開啟 %1：伺服器上沒有這個資料庫（%2）。").arg(where, detail);
    return QStringLiteral("無法連線到 %1（%2）。").arg(where, detail);
}

}  // namespace

QString DescribeServerLocation(const QString& uri)
{
    const auto parsed = ParseUriOrFail(uri);
    const auto* keywords = std::get_if<Keywords>(&parsed);
    return keywords ? Describe(*keywords) : QStringLiteral("PostgreSQL 伺服器");
}

BasicStatus<StorageError> ConnectToServerOrFail(const QString& uri, const QString& connection_name)
{
    const auto parsed = ParseUriOrFail(uri);
    if (const auto* error = std::get_if<StorageError>(&parsed))
        return *error;
    const Keywords keywords = WithNetworkLimits(std::get<Keywords>(parsed));
    const auto options = ConnectOptionsOrFail(keywords);
    if (const auto* error = std::get_if<StorageError>(&options))
        return *error;
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        return StorageError{
            QStringLiteral(
                "無法開啟 %1：找不到 Qt 的 PostgreSQL 驅動程式（QPSQL）；請安裝套件 libqt6sql6-psql。")
                .arg(Describe(keywords))};
    if (QSqlDatabase::contains(connection_name))
        return StorageError{QStringLiteral("無法開啟 %1：連線名稱「%2」已在使用中。")
                                .arg(Describe(keywords), connection_name)};
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connection_name);
        db.setConnectOptions(std::get<QString>(options));
        QElapsedTimer waited;
        waited.start();
        if (!db.open())
            failure = DescribeConnectFailure(keywords, db.lastError().databaseText(),
                                             RanOutOfTime(keywords, waited.elapsed()));
        else
            QSqlQuery(db).exec(QLatin1String(kLockLimit));
    }
    if (failure.isEmpty())
        return std::nullopt;
    QSqlDatabase::removeDatabase(connection_name);
    return StorageError{failure};
}

bool ServerAnswers(const QString& uri)
{
    const auto parsed = ParseUriOrFail(uri);
    const Libpq* libpq = LoadLibpq();
    if (std::holds_alternative<StorageError>(parsed) || !libpq)
        return true;  // the connect itself says what is wrong
    const Keywords keywords = WithNetworkLimits(std::get<Keywords>(parsed));
    return Ping(*libpq, keywords) != PQPING_NO_RESPONSE;
}

QString DescribeServerError(const QString& uri, const QSqlError& error)
{
    const QString said = FirstLine(DriverText(error));
    if (error.nativeErrorCode() == QLatin1String("55P03"))  // lock_not_available
        return QStringLiteral(
                   "%1的資料表「1」被另一個連線鎖住，等候後仍未釋放；請稍後再試，"
                   "或請資料庫管理者查看是哪個連線鎖住了它（伺服器的訊息：%2）。")
            .arg(DescribeServerLocation(uri), said);
    return QStringLiteral("讀寫 %1 的資料表「1」時發生錯誤（伺服器的訊息：%2）。")
        .arg(DescribeServerLocation(uri), said);
}
