#include "install_layout.h"

#include <QDir>
#include <QFileInfo>

namespace {

// /proc/self/exe rather than QCoreApplication: the command line looks for its picture module
// before it creates the application object. Symbolic links to the program are followed.
QString FromRunningProgram(const char* relative_path)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).dir().filePath(QString::fromUtf8(relative_path)));
}

}  // namespace

QString MdbReaderInstallPath()
{
    return FromRunningProgram(ROADFINDER_HELPER_FROM_BIN "/roadfinder-mdb-reader");
}

QString PictureModuleInstallPath()
{
    return FromRunningProgram(ROADFINDER_MODULE_FROM_BIN "/roadfinder-picture.so");
}
