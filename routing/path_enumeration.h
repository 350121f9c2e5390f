#pragma once
// Every path from a road, one entry of path_list/path_distance each.

#include "road_records.h"

#include <string>
#include <vector>

// Separator between the road names of a path text.
extern const char* const kPathSeparator;

// Extends entry `index` through `node`, opening a new entry at every right link.
// Stops at the destination and where no left link is present. Totals are lengths.
void VisitByLength(WorkingState& state, const DList* node, const std::string& destination, int index);

// As VisitByLength, with link times instead of lengths; a time of 0 is no link.
void VisitByTime(WorkingState& state, const DList* node, const std::string& destination, int index);

struct FoundPath {
    std::string text;       // the road names joined by kPathSeparator
    std::vector<int> rows;  // the roads as table rows (0-based)
};

// Every path from the working start road to where it ends, in the order the length
// enumeration finds them (no destination stops it).
std::vector<FoundPath> EnumerateAllPaths(WorkingState& state);
