#pragma once
// The line format between roadfinder-mdb-reader and the program that runs it. Plain C++ so both
// sides share one definition of the escaping.
//
// One record per line, fields separated by a tab:
//   table  NAME                     (command "tables", one per user table)
//   count  N                        (command "read": the table's row count from its definition)
//   column NAME TYPE KIND           (KIND: integer, real, text or other)
//   row    VALUE...                 (one value per column; \N is NULL, anything else is a value)
//   fetched N                       (rows libmdb delivered, skipped ones included)
//   end                             (output is complete)
//   error  CODE MESSAGE             (last line on failure; the reader then exits non-zero)
// Inside a field, backslash, tab, newline and carriage return are written as \\ \t \n \r.

#include <string>
#include <string_view>
#include <vector>

namespace reader_wire {

inline constexpr const char* kNullField = "\\N";

// Error codes the reader reports; the parent maps them to its own error kinds.
inline constexpr const char* kErrorFile = "file";            // cannot open the file at all
inline constexpr const char* kErrorDamaged = "damaged";      // not a readable Access file
inline constexpr const char* kErrorEncrypted = "encrypted";  // password or encryption
inline constexpr const char* kErrorNoTable = "no-table";
inline constexpr const char* kErrorText = "text";  // text that does not decode
inline constexpr const char* kErrorUsage = "usage";

std::string EscapeField(const std::string& value);

// False when the field holds a backslash not followed by one of \ t n r N.
bool UnescapeFieldOrFail(std::string_view field, std::string& value);

// Splits one line (without its newline) at tabs; fields stay escaped and point into `line`.
std::vector<std::string_view> SplitLine(std::string_view line);

}  // namespace reader_wire
