/*
 * Looks at a path on disk: its absolute spelling for messages, and the device and inode numbers
 * that tell one file from another.
 */
#include "database_handle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString ShownDatabasePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

std::optional<FileIdentity> FileIdentityOf(const QString& path)
{
    struct stat status {};
    // stat follows symbolic links, so the identity is the target's; any failure, not just a
    // missing file, gives nothing.
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{path, quint64(status.st_dev), quint64(status.st_ino)};
}
