#pragma once
// Values of the road table as the text of a CSV (RFC 4180) or JSON file: numbers locale-free and
// exact, text as UTF-8, and the values no such file can hold said so.

#include "road_table.h"

#include <optional>
#include <string>
#include <string_view>

// The line end of every CSV record written.
constexpr std::string_view kCsvLineEnd = "\r\n";

// A whole number as digits; a floating-point number in the shortest text that reads back as the
// same double ("0.1", "4", "1e+300", "-inf"), with "." whatever the locale.
void AppendIntegerText(std::string& out, std::int64_t value);
void AppendRealText(std::string& out, double value);

// Why `value` cannot be written to a text file (a blob, bytes that are not UTF-8), as the end of a
// sentence that names its row and column; nothing when it can.
std::optional<std::string> UnwritableBecause(const CellValue& value);

// One field: as it is, or in quotes (a quote doubled) when it holds a quote, a comma, a line
// break, begins or ends with a space or a tab, or is empty (so that it is not read as NULL).
void AppendCsvText(std::string& out, std::string_view text);

// One value as a CSV field: NULL as nothing, numbers as above, text as AppendCsvText, and in
// quotes when it would read as a number (so that a column without a type gets text back). The
// value must be writable (UnwritableBecause).
void AppendCsvValue(std::string& out, const CellValue& value);
