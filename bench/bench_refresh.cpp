// The grid's refresh after another program's change: every row of the file given loaded, the
// design's six rows shown, the refresh timed again and again. Prints the median in microseconds.
//
//   bench_refresh FILE [ROUNDS]

#include "database_handle.h"
#include "sqlite_table_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench_refresh FILE [ROUNDS]\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 200;
    std::vector<qint64> times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open())
            return 1;
        SqliteTableModel model(nullptr, db, FileIdentity{path, 0, 0});
        if (auto problem = model.SelectRoadTableOrFail()) {
            std::fprintf(stderr, "bench_refresh: %s\n", qPrintable(*problem));
            return 1;
        }
        while (model.canFetchMore())
            model.fetchMore();
        std::fprintf(stderr, "bench_refresh: %d rows loaded\n", model.rowCount());
        model.SetShownRows(0, 5);
        QElapsedTimer timer;
        for (int round = 0; round < rounds; ++round) {
            timer.start();
            if (auto problem = model.RefreshOrFail()) {
                std::fprintf(stderr, "bench_refresh: %s\n", qPrintable(*problem));
                return 1;
            }
            times.push_back(timer.nsecsElapsed());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", double(times[times.size() / 2]) / 1000.0);
    return 0;
}
