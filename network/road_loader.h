#pragma once
// Builds the six-road network from the first rows of the road table.

#include "road_records.h"
#include "road_table.h"

#include <optional>
#include <string>

struct LoadError {
    std::string message;  // the error itself, e.g. "Invalid variant type conversion"
    std::string where;    // which row and column, in the user's language
};

// Loads the network into `state`, all or nothing: on error `state` is left as it was
// (nothing loaded, no start items) and the first error met in reading order is returned.
std::optional<LoadError> LoadRoadNetwork(const RoadTable& table, WorkingState& state);

// The error as one text: the message, then the place on a second line.
std::string FormatLoadError(const LoadError& error);
