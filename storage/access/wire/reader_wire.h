#pragma once
// The line format between roadfinder-mdb-reader and the program that runs it: every record's
// tag, the value kinds, a write/parse pair per record and the failure the reader reports. Plain
// C++, included by both sides, so a word renamed here changes both or neither compiles.
//
// One record per line, fields separated by a tab:
//   table   NAME                    (command "tables", one per user table)
//   count   N                       (command "read": the table's row count from its definition)
//   column  NAME TYPE KIND          (KIND: integer, real, text or other)
//   row     VALUE...                (one value per column; \N is NULL, anything else is a value)
//   fetched N                       (rows libmdb delivered, skipped ones included)
//   end                             (output is complete)
//   error   CODE MESSAGE            (last line on failure; the reader then exits non-zero)
// Inside a field, backslash, tab, newline and carriage return are written as \\ \t \n \r.

#include "result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reader_wire {

inline constexpr std::string_view kTableTag = "table";
inline constexpr std::string_view kCountTag = "count";
inline constexpr std::string_view kColumnTag = "column";
inline constexpr std::string_view kRowTag = "row";
inline constexpr std::string_view kFetchedTag = "fetched";
inline constexpr std::string_view kEndTag = "end";
inline constexpr std::string_view kErrorTag = "error";

inline constexpr std::string_view kNullField = "\\N";

// The environment variable in which the parent names its process id (decimal) before it starts
// the reader: the reader ends at once when its parent is another, that is when it was orphaned
// before it could ask to end with its parent.
inline constexpr const char* kParentVariable = "ROADFINDER_READER_PARENT";

// What a column's non-NULL values are; Other is sent as libmdb renders it.
enum class ValueKind { Integer, Real, Text, Other };

// Why the reader gave up; the parent turns each into its own error kind.
enum class FailureCode {
    File,       // cannot open the file at all
    Damaged,    // not a readable Access file
    Encrypted,  // password or encryption
    NoTable,    // no table of the name asked for
    Text,       // text that does not decode
    Usage,      // wrong arguments
};

// The one shape of every failure inside the reader, and of its "error" record.
struct ReaderFailure {
    FailureCode code = FailureCode::Damaged;
    std::string message;  // Traditional Chinese
};

// Done, or the failure that stopped the reader.
using ReaderStatus = BasicStatus<ReaderFailure>;

struct ColumnRecord {
    std::string name;
    std::string type_name;  // Access's name of the type, e.g. "Long Integer"
    ValueKind kind = ValueKind::Other;
};

using Fields = std::vector<std::string_view>;               // one line's fields, still escaped
using RowValues = std::vector<std::optional<std::string>>;  // nullopt is NULL

std::string EscapeField(const std::string& value);

// False when the field holds a backslash not followed by one of \ t n r.
[[nodiscard]] bool UnescapeFieldOrFail(std::string_view field, std::string& value);

// Splits one line (without its newline) at tabs; fields stay escaped and point into `line`.
Fields SplitLine(std::string_view line);

// Each writer returns the whole line, newline included. Each parser takes a line's fields and
// is false when they are not that record, or not well formed.
std::string WriteTable(const std::string& name);
[[nodiscard]] bool ParseTableOrFail(const Fields& fields, std::string& name);

std::string WriteCount(std::int64_t count);
[[nodiscard]] bool ParseCountOrFail(const Fields& fields, std::int64_t& count);

std::string WriteColumn(const ColumnRecord& column);
[[nodiscard]] bool ParseColumnOrFail(const Fields& fields, ColumnRecord& column);

std::string WriteRow(const RowValues& values);
[[nodiscard]] bool ParseRowOrFail(const Fields& fields, RowValues& values);

std::string WriteFetched(std::int64_t fetched);
[[nodiscard]] bool ParseFetchedOrFail(const Fields& fields, std::int64_t& fetched);

std::string WriteEnd();
bool IsEnd(const Fields& fields);

std::string WriteError(const ReaderFailure& failure);
[[nodiscard]] bool ParseErrorOrFail(const Fields& fields, ReaderFailure& failure);

}  // namespace reader_wire
