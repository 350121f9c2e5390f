#pragma once
// A private copy of the sample database for one test, so that edits never reach the original.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A fresh copy in `dir` for every call: QFile::copy never overwrites.
inline QString CopySample(const QTemporaryDir& dir)
{
    static int copies = 0;
    const QString sample = QStringLiteral(ROADFINDER_SAMPLE_DB);
    QString path = dir.filePath(QStringLiteral("db2-%1.mdb").arg(++copies));
    if (!QFile::copy(sample, path))
        qFatal("cannot copy %s", qPrintable(sample));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
