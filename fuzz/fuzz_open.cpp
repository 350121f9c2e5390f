// SPDX-License-Identifier: MIT
// Fuzzes opening arbitrary bytes as the road database: SQLite through Qt's driver, Access
// through the reader process. Every refusal must be one of the program's messages.

#include "road_database.h"
#include "road_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

QString input_path;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // Plugins and the reader process need an application. It lives as long as the process:
    // destroying it at exit would outlive the arguments it keeps a reference to.
    static int argc = 1;
    static char* arguments[] = {(*argv)[0], nullptr};
    new QCoreApplication(argc, arguments);
    input_path = QDir::temp().filePath(
        QStringLiteral("roadfinder-fuzz-%1.mdb").arg(QCoreApplication::applicationPid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(input_path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();

    auto opened = OpenRoadDatabaseOrFail(input_path, QStringLiteral("fuzz"));
    if (const auto* error = std::get_if<StorageError>(&opened)) {
        Check(!error->message.isEmpty());
        return 0;
    }
    RoadDatabase database = std::get<RoadDatabase>(opened);
    auto rows = ReadRoadRowsOrFail(database, kRoadCount);
    CloseRoadDatabase(database);
    if (const auto* error = std::get_if<StorageError>(&rows)) {
        Check(!error->message.isEmpty());
        return 0;
    }
    WorkingState state;
    const std::optional<LoadError> error = LoadRoadNetwork(std::get<RoadTable>(rows), state);
    Check(error ? !error->message.empty() : state.loaded);
    return 0;
}
