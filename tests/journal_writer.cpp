// Saves ever longer journals to the path it is given until it is killed; the test kills it
// between and during saves and reads what is left. Prints each count once it is saved.

#include "edit_journal.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    Journal journal{QStringLiteral("/tmp/roads.db"), {}};
    for (int count = 1;; ++count) {
        // Each entry is big enough that a save takes several writes.
        journal.entries.push_back({QStringLiteral("rowid"),
                                   count,
                                   {{QStringLiteral("roadname"), QString(400, QChar(0x8def))}},
                                   QStringLiteral("speed"),
                                   count,
                                   QDateTime::currentDateTimeUtc()});
        if (SaveJournalOrFail(path, journal))
            return 1;
        std::printf("%d\n", count);
        std::fflush(stdout);
    }
}
