#pragma once
// What went wrong with an SQLite file, in the user's words: one sentence per kind of failure.

#include <QString>

// What went wrong, in Traditional Chinese, for an SQLite result `code` (primary or extended)
// met on the file at `path`; `said` is SQLite's own message, shown after it.
QString DescribeSqliteProblem(const QString& path, int code, const QString& said);

// The file at `path` has no table "1".
QString NoSqliteTableProblem(const QString& path);
