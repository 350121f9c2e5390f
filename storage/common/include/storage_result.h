#pragma once
// How storage says it failed: result.h's Result and status, with storage's own problems.

#include "result.h"

#include <QString>

struct StorageError {
    QString message;  // Traditional Chinese; says what is wrong and names the file (and table)
};

// The same template as result.h's, given a default here so that storage's signatures stay
// short: a Result's problem is a StorageError unless the signature names another (AccessError,
// QSqlError, or a bare sentence for the grid).
template <typename T, typename Problem = StorageError>
class Result;

// Done (empty), or the problem that stopped the work, in Traditional Chinese.
using Status = BasicStatus<QString>;
