#pragma once
// How a table is copied into a new SQLite file: its columns' types, and who hears how far it got.

#include <cstdint>
#include <functional>

// The SQL type each column of a copy gets.
enum class CopyColumnType { Integer, Real, Text };

// Rows written of all rows, as the copy goes; may be empty.
using CopyProgress = std::function<void(std::int64_t done, std::int64_t total)>;
