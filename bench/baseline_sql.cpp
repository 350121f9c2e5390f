// SPDX-License-Identifier: MIT
// The least a program can do to answer from the road database: open the SQLite file with
// QtSql and read six rows of table "1". roadfinder-cli's start-up is measured against it.
// Usage: bench_baseline_sql FILE

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstdio>

namespace {

// Prints the rows so that the reading cannot be skipped; false when the file gives none.
bool PrintSixRows(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open())
        return false;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT * FROM \"1\" ORDER BY rowid LIMIT 6")))
        return false;
    int rows = 0;
    for (; query.next(); ++rows) {
        for (int c = 0; c < query.record().count(); ++c)
            std::printf("%s%s", c ? "|" : "", qPrintable(query.value(c).toString()));
        std::printf("\n");
    }
    return rows == 6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_baseline_sql FILE\n");
        return 2;
    }
    const bool read = PrintSixRows(QString::fromLocal8Bit(argv[1]));
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    return read ? 0 : 1;
}
