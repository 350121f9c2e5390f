/*
 * Collects library names, versions and where each version was found, as rows for display.
 * LibraryVersionsInUse asks Qt and SQLite directly, takes mdbtools from a build-time macro and
 * leaves libpq to LibpqVersion, which looks it up without linking to it.
 */
#include "library_versions.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <QtGlobal>

namespace {

const QString kAtRunTime = QStringLiteral("執行中的程式庫");

// libpq brings TLS, Kerberos and LDAP with it: asked only when a server's table already loaded it.
LibraryVersion LibpqVersion()
{
    LibraryVersion libpq{QStringLiteral("libpq"), QStringLiteral("未載入"),
                         QStringLiteral("只在開啟 PostgreSQL 伺服器上的資料表時載入")};
    // RTLD_NOLOAD gives null unless the library is already in the process; otherwise it adds a
    // reference, which dlclose gives back.
    void* handle = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return libpq;
    using VersionFunction = int (*)();
    if (auto version = reinterpret_cast<VersionFunction>(dlsym(handle, "PQlibVersion"))) {
        libpq.version = LibpqVersionText(version());
        libpq.source = kAtRunTime;
    }
    dlclose(handle);
    return libpq;
}

}  // namespace

QString LibpqVersionText(int number)
{
    // From version 10 on, two parts: major * 10000 + minor.
    if (number >= 100000)
        return QStringLiteral("%1.%2").arg(number / 10000).arg(number % 10000);
    // 90624 splits into 90624 / 10000 = 9, 906 % 100 = 6 and 90624 % 100 = 24.
    return QStringLiteral("%1.%2.%3").arg(number / 10000).arg(number / 100 % 100).arg(number % 100);
}

std::vector<LibraryVersion> LibraryVersionsInUse()
{
    // qVersion() and sqlite3_libversion() answer from the loaded libraries; the headers' version
    // macros would give those of the build.
    return {{QStringLiteral("Qt"), QString::fromLatin1(qVersion()), kAtRunTime},
            {QStringLiteral("SQLite"), QString::fromLatin1(sqlite3_libversion()), kAtRunTime},
            {QStringLiteral("mdbtools"), QStringLiteral(ROADFINDER_MDBTOOLS_VERSION),
             QStringLiteral("建置時的套件版本，由 roadfinder-mdb-reader 使用")},
            LibpqVersion()};
}
