// SPDX-License-Identifier: MIT
// Fuzzes opening arbitrary bytes as the road database: SQLite through Qt's driver, Access
// through the reader process. Every refusal must be one of the program's messages.

#include "road_database.h"
#include "road_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Where each input is written, and removed after it; the folder goes when the fuzzer ends.
QString InputPath()
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("roadfinder-fuzz-open-XXXXXX")));
    return dir.filePath(QStringLiteral("input.mdb"));
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The input's check, on the file written from it.
void OpenAndLoad(const QString& input_path)
{
    auto opened = OpenRoadDatabaseOrFail(input_path, QStringLiteral("fuzz"));
    if (const auto* error = std::get_if<StorageError>(&opened)) {
        Check(!error->message.isEmpty());
        return;
    }
    RoadDatabase database = std::get<RoadDatabase>(opened);
    auto rows = ReadRoadRowsOrFail(database, kRoadCount);
    CloseRoadDatabase(database);
    if (const auto* error = std::get_if<StorageError>(&rows)) {
        Check(!error->message.isEmpty());
        return;
    }
    WorkingState state;
    const std::optional<LoadError> error = LoadRoadNetwork(std::get<RoadTable>(rows), state);
    Check(error ? !error->message.empty() : state.loaded);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // Plugins and the reader process need an application. It lives as long as the process:
    // destroying it at exit would outlive the arguments it keeps a reference to.
    static int argc = 1;
    static char* arguments[] = {(*argv)[0], nullptr};
    new QCoreApplication(argc, arguments);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input_path = InputPath();
    QFile file(input_path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();
    OpenAndLoad(input_path);
    QFile::remove(input_path);
    return 0;
}
