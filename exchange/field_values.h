#pragma once
// A field of text read from a file, fitted to its column as the grid fits typed text, but
// locale-free: numbers with "." as the decimal point and no group separators, whatever the
// system's locale (a file is not typed by its reader).

#include "table_exchange.h"

#include <QString>

#include <optional>
#include <string_view>

// `field` is empty for an empty field without quotes: NULL. Text goes to a text column as it is
// (an empty text stays empty text); in any other column a field of only spaces is NULL. Numbers:
// whole ones into an integer column ("2.0" and "1e3" too), any into a real one ("inf" included,
// so that what an export wrote reads back), whole ones as integers into a numeric one. A column
// without a declared type takes a number `quoted` is false for as that number, anything else as
// text. The reason a field does not fit names the column, as the grid says it.
Result<CellValue, QString> FitFieldOrFail(const ExchangeColumn& column,
                                          const std::optional<std::string_view>& field, bool quoted);

// Whether `text` without quotes is read as a number (in a column without a declared type).
bool ReadsAsNumber(std::string_view text);
