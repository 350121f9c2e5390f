#include "edit_journal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFormat = 1;

// Values keep their stored type exactly: an integer beyond a double's 53 bits and a real's
// every bit survive, and a null stays apart from an empty text.
QJsonObject ValueToJson(const QVariant& value)
{
    if (value.isNull())
        return {{QStringLiteral("type"), QStringLiteral("null")}};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return {{QStringLiteral("type"), QStringLiteral("int")}, {QStringLiteral("v"), value.toString()}};
    case QMetaType::Double:
    case QMetaType::Float:
        return {{QStringLiteral("type"), QStringLiteral("real")},
                {QStringLiteral("v"), QString::number(value.toDouble(), 'g', 17)}};
    case QMetaType::QByteArray:
        return {{QStringLiteral("type"), QStringLiteral("blob")},
                {QStringLiteral("v"), QString::fromLatin1(value.toByteArray().toBase64())}};
    default:
        return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("v"), value.toString()}};
    }
}

std::optional<QVariant> ValueFromJson(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue v = object.value(QStringLiteral("v"));
    if (type == QLatin1String("null"))
        return QVariant();
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    if (type == QLatin1String("int")) {
        const qlonglong number = v.toString().toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    if (type == QLatin1String("real")) {
        const double number = v.toString().toDouble(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    if (type == QLatin1String("blob"))
        return QVariant(QByteArray::fromBase64(v.toString().toLatin1()));
    if (type == QLatin1String("text"))
        return QVariant(v.toString());
    return std::nullopt;
}

QJsonObject EntryToJson(const JournalEntry& entry)
{
    QJsonArray row;
    for (const auto& [name, value] : entry.row_as_read)
        row.append(
            QJsonObject{{QStringLiteral("column"), name}, {QStringLiteral("value"), ValueToJson(value)}});
    return {{QStringLiteral("key_column"), entry.key_column},
            {QStringLiteral("key"), ValueToJson(entry.key)},
            {QStringLiteral("row"), row},
            {QStringLiteral("column"), entry.column},
            {QStringLiteral("value"), ValueToJson(entry.value)},
            {QStringLiteral("when"), entry.when.toUTC().toString(Qt::ISODateWithMs)}};
}

std::optional<JournalEntry> EntryFromJson(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    JournalEntry entry;
    entry.key_column = object.value(QStringLiteral("key_column")).toString();
    entry.column = object.value(QStringLiteral("column")).toString();
    entry.when = QDateTime::fromString(object.value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
    const auto key = ValueFromJson(object.value(QStringLiteral("key")));
    const auto value = ValueFromJson(object.value(QStringLiteral("value")));
    if (entry.column.isEmpty() || !entry.when.isValid() || !key || !value ||
        !object.value(QStringLiteral("row")).isArray())
        return std::nullopt;
    entry.key = *key;
    entry.value = *value;
    for (const QJsonValue cell : object.value(QStringLiteral("row")).toArray()) {
        const QString name = cell.toObject().value(QStringLiteral("column")).toString();
        const auto read = ValueFromJson(cell.toObject().value(QStringLiteral("value")));
        if (name.isEmpty() || !read)
            return std::nullopt;
        entry.row_as_read.push_back({name, *read});
    }
    return entry;
}

std::optional<Journal> JournalFromBytes(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject top = document.object();
    if (error.error != QJsonParseError::NoError || top.value(QStringLiteral("format")).toInt() != kFormat ||
        !top.value(QStringLiteral("entries")).isArray())
        return std::nullopt;
    Journal journal;
    journal.database = top.value(QStringLiteral("database")).toString();
    for (const QJsonValue json : top.value(QStringLiteral("entries")).toArray()) {
        auto entry = EntryFromJson(json);
        if (!entry)
            return std::nullopt;
        journal.entries.push_back(std::move(*entry));
    }
    return journal;
}

// The rename is durable only once the folder itself is on disk.
bool SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

QString CannotSave(const QString& path, const QString& why)
{
    return QStringLiteral("無法寫入未完成修改的復原記錄 %1：%2").arg(QDir::toNativeSeparators(path), why);
}

}  // namespace

QString JournalFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/roadfinder");
}

QString WithoutPassword(const QString& address)
{
    QString cleaned = address;
    // postgresql://user:secret@host/db → postgresql://user@host/db
    cleaned.replace(QRegularExpression(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*://[^:/@]*):[^@/]*@")),
                    QStringLiteral("\\1@"));
    // password=secret, password='a b' in a key=value address or a URI's query
    cleaned.replace(
        QRegularExpression(QStringLiteral("(^|[\\s?&])password\\s*=\\s*('(\\\\.|[^'])*'|[^\\s&]*)")),
        QStringLiteral("\\1"));
    return cleaned.trimmed();
}

QString JournalPathFor(const QString& folder, const QString& database)
{
    const QByteArray hash =
        QCryptographicHash::hash(WithoutPassword(database).toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder + QStringLiteral("/edits-") + QString::fromLatin1(hash.left(32)) + QStringLiteral(".json");
}

BasicStatus<QString> SaveJournalOrFail(const QString& path, const Journal& journal)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (journal.entries.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            return CannotSave(path, QStringLiteral("無法刪除已不需要的記錄檔。"));
        SyncFolder(folder);
        return std::nullopt;
    }
    // The journal holds the user's data: only the user may read it.
    if (!QDir().mkpath(folder))
        return CannotSave(path, QStringLiteral("無法建立資料夾。"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QJsonArray entries;
    for (const JournalEntry& entry : journal.entries)
        entries.append(EntryToJson(entry));
    const QJsonObject top{{QStringLiteral("format"), kFormat},
                          {QStringLiteral("database"), WithoutPassword(journal.database)},
                          {QStringLiteral("entries"), entries}};
    QSaveFile file(path);  // writes beside, syncs the data and renames it over the old one
    if (!file.open(QIODevice::WriteOnly))
        return CannotSave(path, file.errorString());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return CannotSave(path, file.errorString());
    if (!SyncFolder(folder))
        return CannotSave(path, QStringLiteral("無法確定記錄已寫到磁碟上。"));
    return std::nullopt;
}

LoadedJournal LoadJournal(const QString& path)
{
    LoadedJournal loaded;
    QFile file(path);
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.problem = QStringLiteral("無法讀取未完成修改的復原記錄 %1：%2")
                             .arg(QDir::toNativeSeparators(path), file.errorString());
        return loaded;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (auto journal = JournalFromBytes(bytes)) {
        loaded.journal = std::move(*journal);
        return loaded;
    }
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (QFile::rename(path, aside))
        loaded.problem = QStringLiteral("未完成修改的復原記錄 %1 已損壞，無法讀取；原檔已保留為 %2。")
                             .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside));
    else
        loaded.problem = QStringLiteral("未完成修改的復原記錄 %1 已損壞，無法讀取；原檔保留在原處。")
                             .arg(QDir::toNativeSeparators(path));
    return loaded;
}
