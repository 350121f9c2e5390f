// The SqlSide loaded from roadfinder-sql.so, where install_layout says it is (the window).
// The module stays loaded to the end: its models and connections may live as long.

#include "install_layout.h"
#include "sql_side.h"

#include <QFile>

#include <dlfcn.h>

namespace {

const SqlSide* EntryOf(void* module)
{
    auto* entry = reinterpret_cast<decltype(&roadfinder_sql_side)>(dlsym(module, kSqlSideEntryPoint));
    return entry ? entry() : nullptr;
}

}  // namespace

Result<const SqlSide*, QString> SqlSideOrFail()
{
    const QString path = SqlModuleInstallPath();
    if (!QFile::exists(path))
        return QStringLiteral("找不到資料庫元件「%1」；請重新安裝 roadfinder。").arg(path);
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)  // most often Qt Sql itself is missing (package libqt6sql6)
        return QStringLiteral("無法載入資料庫元件「%1」（%2）。")
            .arg(path, QString::fromLocal8Bit(dlerror()));
    if (const SqlSide* side = EntryOf(module))
        return side;
    return QStringLiteral("資料庫元件「%1」不完整：找不到 %2。")
        .arg(path, QString::fromLatin1(kSqlSideEntryPoint));
}

const SqlSide* SqlSideIfLoaded()
{
    void* module =
        dlopen(QFile::encodeName(SqlModuleInstallPath()).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    return module ? EntryOf(module) : nullptr;
}
