#pragma once
// Every libmdb call of the reader. Results are written to `out` in the reader_wire format; a
// failure is returned, never printed, so main reports it in one place.

#include "reader_wire.h"

#include <cstdio>
#include <string>

using reader_wire::ReaderFailure;
using reader_wire::ReaderStatus;

// Writes a "table" line per user table (system tables left out), then "end".
ReaderStatus WriteUserTablesOrFail(const std::string& path, std::FILE* out);

// Writes the table's columns, its row count, rows offset .. offset+limit-1 in stored order and
// "end". Fetches no row past the last one asked for. `table` must match a name exactly.
ReaderStatus WriteTableRowsOrFail(const std::string& path, const std::string& table, long long offset,
                                  long long limit, std::FILE* out);
