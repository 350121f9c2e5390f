#pragma once
// How storage says it failed: result.h's Result and status, with storage's own problems.

#include "result.h"

#include <QString>

struct StorageError {
    QString message;  // Traditional Chinese; says what is wrong and names the file (and table)
};

// In storage a Result's problem is a StorageError unless its signature names another (the
// Access reader's AccessError).
template <typename T, typename Problem = StorageError>
class Result;

// Done (empty), or the problem that stopped the work, in Traditional Chinese.
using Status = BasicStatus<QString>;
