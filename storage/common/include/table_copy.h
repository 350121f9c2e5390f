#pragma once
// How the columns of a table copied into a new SQLite file are typed.

// The SQL type each column of a copy gets.
enum class CopyColumnType { Integer, Real, Text };
