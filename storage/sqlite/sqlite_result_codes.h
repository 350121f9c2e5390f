#pragma once
// SQLite's result codes as QSQLITE reports them in QSqlError::nativeErrorCode(): the primary
// code is the low byte of an extended code.

namespace sqlite_code {

constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
constexpr int kIoError = 10;
constexpr int kCorrupt = 11;
constexpr int kFull = 13;
constexpr int kCantOpen = 14;
constexpr int kTooBig = 18;
constexpr int kConstraint = 19;
constexpr int kMismatch = 20;
constexpr int kNotADatabase = 26;
// Extended: the file was moved or deleted under the open connection.
constexpr int kReadOnlyDbMoved = 1032;

constexpr int Primary(int code)
{
    return code & 0xff;
}

}  // namespace sqlite_code
