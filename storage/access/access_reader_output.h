#pragma once
// Turning roadfinder-mdb-reader's output, read whole, into values. Every record is read
// through the wire format's parsers; running the reader is access_reader_process's part.

#include "access_rows.h"
#include "reader_wire.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The reader's own error record, when it is the output's last line.
std::optional<reader_wire::ReaderFailure> ReportedFailure(std::string_view output);

// True when the output's last line is the end record: the reader wrote everything.
bool EndsComplete(std::string_view output);

// The "tables" command's output.
[[nodiscard]] bool ParseTablesOrFail(std::string_view output, std::vector<std::string>& tables);

// The "read" command's output; each row's cells in their column's kind.
[[nodiscard]] bool ParseRowsOrFail(std::string_view output, AccessRows& rows);
