#pragma once
// The versions of the libraries the window runs with, for the About box.

#include <QString>

#include <vector>

struct LibraryVersion {
    QString library;  // "Qt"
    QString version;  // "6.4.2", or why there is none
    QString source;   // where the version was read: at run time, or the package built against
};

// Qt and SQLite as loaded now; mdbtools as built against (it runs only in the reader child);
// libpq only when a server's table has loaded it.
std::vector<LibraryVersion> LibraryVersionsInUse();

// PQlibVersion's number as people write it: 150018 is "15.18", 90624 is "9.6.24".
QString LibpqVersionText(int number);
