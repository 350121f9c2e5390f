// SPDX-License-Identifier: MIT
#pragma once
// Builds the six-road network from the first rows of the road table.

#include "result.h"
#include "road_records.h"
#include "road_table.h"

#include <array>
#include <string>
#include <vector>

struct LoadError {
    std::string message;  // the error itself, e.g. "Invalid variant type conversion"
    std::string where;    // which row and column, in the user's language
};

// Loads the network into `state`, all or nothing: on error `state` is left as it was
// (nothing loaded, no start items) and the first error met in reading order is returned.
BasicStatus<LoadError> LoadRoadNetwork(const RoadTable& table, WorkingState& state);

// What the table said, kept for showing (the drawing's tooltips) and never used for routing:
// each row's cells as text and the speeds its times were divided by (NaN where none was read).
struct TableSnapshot {
    std::vector<std::string> columns;
    std::array<std::vector<std::string>, kRoadCount> row_texts;
    std::array<double, kRoadCount> left_speed{};
    std::array<double, kRoadCount> right_speed{};
};

// The snapshot of the table's first rows. Meant for a table the network was loaded from; for
// any other it keeps what it can read.
TableSnapshot SnapshotOfTable(const RoadTable& table);

// The error as one text: the message, then the place on a second line.
std::string FormatLoadError(const LoadError& error);
