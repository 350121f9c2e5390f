#pragma once
// Reading one table's columns and rows through libmdb and writing them in the reader_wire format.

#include "reader_wire.h"

#include <glib.h>
#include <mdbtools.h>

#include <cstdio>
#include <string>

using reader_wire::ReaderFailure;
using reader_wire::ReaderStatus;

struct TableScan {
    MdbTableDef* table = nullptr;  // columns already read
    std::string name;              // as the caller asked for it, for messages
    std::string jet3_charset;      // empty unless the file is Jet3
    long long offset = 0;
    long long limit = 0;
};

// Access allows no more columns in a table; a definition that claims more is damaged or forged.
constexpr unsigned int kMostAccessColumns = 255;

// The Access name of a libmdb column type, e.g. "Long Integer".
std::string AccessTypeName(int col_type);

// Writes "count", "column" lines, the rows asked for, "fetched" and "end".
ReaderStatus WriteScanOrFail(const TableScan& scan, std::FILE* out);
