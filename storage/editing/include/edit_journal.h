#pragma once
// The recovery journal: edits confirmed but not yet written, kept in a small file of the user's
// state folder so that a crash, a kill or a power cut loses none of them. One file per
// database, named from a hash of its location; it is replaced whole (written beside, synced,
// renamed, the folder synced), so the file on disk is always the old journal or the new one.
// Qt Core only.

#include "result.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>
#include <utility>

// One confirmed edit of one cell.
struct JournalEntry {
    QString key_column;                                 // the row's identity: its key (or rowid) column ...
    QVariant key;                                       // ... and its value as the user saw it
    QVector<std::pair<QString, QVariant>> row_as_read;  // every column of the row, as read
    QString column;                                     // the edited column
    QVariant value;                                     // as stored: null, integer, real or text
    QDateTime when;                                     // UTC, when it was confirmed
};

struct Journal {
    QString database;  // the database's location: a file's absolute path or a server's address
    QVector<JournalEntry> entries;
};

struct LoadedJournal {
    Journal journal;
    // A file that could not be read: it has been kept aside, and this says where.
    std::optional<QString> problem;
};

// $XDG_STATE_HOME/roadfinder, or ~/.local/state/roadfinder.
QString JournalFolder();

// A server address without its password (URI user info or a password=… option).
QString WithoutPassword(const QString& address);

// The journal's file for `database` in `folder`: named from a hash of the location (without
// any password), never from the location itself.
QString JournalPathFor(const QString& folder, const QString& database);

// Replaces the journal's file by `journal`; an empty journal removes the file.
[[nodiscard]] BasicStatus<QString> SaveJournalOrFail(const QString& path, const Journal& journal);

// Reads the journal at `path` (none there: an empty journal). A damaged file is renamed aside,
// never read in part and never removed.
LoadedJournal LoadJournal(const QString& path);
