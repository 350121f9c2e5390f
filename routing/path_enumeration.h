// SPDX-License-Identifier: MIT
#pragma once
// Every path from a road, one entry of path_list/path_distance each.

#include "road_records.h"

#include <string>
#include <vector>

// Separator between the road names of a path text.
extern const char* const kPathSeparator;

// Adds a road to the path text that begins at `path_start` of `text`: the separator, unless
// the path is still empty (a first road without a name leaves it empty), then the name.
void AppendRoadToPath(std::string& text, size_t path_start, const std::string& name);

// Extends entry `index` through `node`, opening a new entry at every right link.
// Stops at the destination and where no left link is present. Totals are lengths.
void VisitByLength(WorkingState& state, const DList* node, const std::string& destination, int index);

// As VisitByLength, with link times instead of lengths; a time of 0 is no link.
void VisitByTime(WorkingState& state, const DList* node, const std::string& destination, int index);

enum class PathWeight { Length, Time };

// The entries VisitByLength (or VisitByTime) would make from `node` in a fresh list, without
// their texts: state.path_search.entries by entry number, where those that end at the road
// named `destination` keep their roads and total. path_list and its kin stay as they were.
void SearchEntriesEndingAt(WorkingState& state, const DList* node, const std::string& destination,
                           PathWeight weight);

struct FoundPath {
    std::string text;       // the road names joined by kPathSeparator
    std::vector<int> rows;  // the roads as table rows (0-based)
};

// Every path from the working start road to where it ends, in the order the length
// enumeration finds them (no destination stops it).
std::vector<FoundPath> EnumerateAllPaths(WorkingState& state);
