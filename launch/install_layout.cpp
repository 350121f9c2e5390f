#include "install_layout.h"

#include <QDir>
#include <QFileInfo>

namespace {

// /proc/self/exe rather than QCoreApplication: the command line looks for its picture module
// before it creates the application object, and the window may open a server before it. Symbolic links to the
// program are followed.
QString FromRunningProgram(const char* folder, const char* name)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString relative = QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name);
    return QDir::cleanPath(QFileInfo(program).dir().filePath(relative));
}

}  // namespace

QString MdbReaderInstallPath()
{
    return FromRunningProgram(ROADFINDER_HELPER_FROM_BIN, ROADFINDER_MDB_READER_NAME);
}

QString PictureModuleInstallPath()
{
    return FromRunningProgram(ROADFINDER_MODULE_FROM_BIN, ROADFINDER_PICTURE_MODULE_NAME);
}

QString SqlModuleInstallPath()
{
    return FromRunningProgram(ROADFINDER_MODULE_FROM_BIN, ROADFINDER_SQL_MODULE_NAME);
}

const char* MdbReaderName()
{
    return ROADFINDER_MDB_READER_NAME;
}
