#pragma once
// Table "1" written out whole as CSV or JSON: every column and every row in the order the grid
// shows them, values exact and locale-free.

#include "storage_result.h"

#include <QString>

#include <functional>
#include <string_view>

// CSV: RFC 4180, UTF-8 without a BOM, CRLF line ends, a header row of the column names; NULL an
// empty field, an empty text "". JSON: an array of objects {column: value}, one a line.
enum class ExportFormat { Csv, Json };

// Hands the text to `write` in pieces as the rows are read; a problem `write` returns stops the
// export. A value no such file can hold (a blob; for JSON also an infinite number) stops it
// with a sentence naming its row and column.
Status WriteRoadTableOrFail(const QString& location, ExportFormat format,
                            const std::function<Status(std::string_view)>& write);

// The same into the file at `path`, written beside it and renamed over it at the end: on any
// failure an existing file is left as it was. A symbolic link is refused, not written through.
Status ExportRoadTableToFileOrFail(const QString& location, ExportFormat format, const QString& path);
