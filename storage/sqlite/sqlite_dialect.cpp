/*
 * Supplies the SQLite wording and error classes that the table model works with.
 */
#include "sqlite_table_model.h"

#include "sqlite_result_codes.h"

namespace {

SqlFailure ClassifySqliteError(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt();
    // Compared before the code is reduced: SQLITE_READONLY_DBMOVED is 1032, whose low byte is 8,
    // plain SQLITE_READONLY.
    if (code == sqlite_code::kReadOnlyDbMoved)
        return SqlFailure::FileGone;
    switch (sqlite_code::Primary(code)) {
    case sqlite_code::kBusy:
    case sqlite_code::kLocked: return SqlFailure::Busy;
    case sqlite_code::kReadOnly: return SqlFailure::ReadOnly;
    case sqlite_code::kFull: return SqlFailure::DiskFull;
    case sqlite_code::kIoError:
    case sqlite_code::kCantOpen: return SqlFailure::InputOutput;
    default: return SqlFailure::Other;
    }
}

}  // namespace

const SqlDialect& SqliteDialect()
{
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer shows up at the start of
    // the transaction.
    static const SqlDialect dialect{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("IS NOT DISTINCT FROM"),
                                    QStringLiteral("PRAGMA data_version"), &ClassifySqliteError};
    return dialect;
}
