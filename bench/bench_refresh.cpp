// The grid's refresh after another program's change: every row of the file given loaded (with
// --first-page only the first page, as right after opening), the design's six rows shown, the
// refresh timed again and again. Prints the median in microseconds.
//
//   bench_refresh [--first-page] FILE [ROUNDS]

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
    QStringList arguments = app.arguments().mid(1);
    const bool first_page = arguments.removeAll(QStringLiteral("--first-page")) > 0;
    if (arguments.isEmpty()) {
        std::fputs("usage: bench_refresh [--first-page] FILE [ROUNDS]\n", stderr);
        return 2;
    }
    const QString path = arguments[0];
    const int rounds = arguments.size() > 1 ? std::max(arguments[1].toInt(), 1) : 200;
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
        while (!first_page && model.canFetchMore())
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
