// SPDX-License-Identifier: MIT
#pragma once
// The road node, the road-name list cell, and the shared working state that the
// window's handlers (and the command line) hand their results through.

#include "road_shape.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One road of the network. Text is UTF-8 and compared byte for byte.
struct DList {
    std::string roadname;
    // Route distance recorded when the greedy walk saves this node as an alternative.
    // 64-bit so that sums of 32-bit lengths cannot overflow.
    std::int64_t distance = 0;
    std::int32_t number = 0;
    std::int32_t road_numeral = 0;     // length of the link to `left`; 0 = no link
    std::int32_t an_road_numeral = 0;  // length of the link to `right`; 0 = no link
    DList* left = nullptr;
    DList* right = nullptr;
    double left_time = 0.0;
    double right_time = 0.0;
};

inline bool HasLeftLink(const DList& n)
{
    return n.road_numeral != 0;
}
inline bool HasRightLink(const DList& n)
{
    return n.an_road_numeral != 0;
}
inline bool IsFork(const DList& n)
{
    return HasLeftLink(n) && HasRightLink(n);
}
inline bool IsDeadEnd(const DList& n)
{
    return !HasLeftLink(n) && !HasRightLink(n);
}

// An entry of the show command's path search that ended at the destination: its roads are
// `count` roads of PathSearchRoom::ended from `first`.
struct EndedEntry {
    size_t first = 0;
    size_t count = 0;  // 0: the entry ended elsewhere
    double total = 0.0;
};

// Room the show command's path search reuses from one show to the next, so that a query
// allocates nothing once the first has run. What it holds is read only by the show that wrote it.
struct PathSearchRoom {
    std::vector<const DList*> walked;  // the roads from the start to where the walk is
    std::vector<const DList*> ended;   // the roads of the entries that ended at the destination
    std::vector<EndedEntry> entries;   // by entry number, in the order the walk opened them
};

constexpr int kSaveListSize = 10;  // room for alternatives saved by one walk
constexpr int kForkNameCount = 6;  // forks whose names the greedy walk remembers

struct WorkingState {
    WorkingState() = default;
    // Nodes point at each other: the state never moves.
    WorkingState(const WorkingState&) = delete;
    WorkingState& operator=(const WorkingState&) = delete;

    bool loaded = false;                  // true once the network was built whole
    std::array<DList, kRoadCount> nodes;  // in table order; nodes[0] is road_head
    DList* road_head = nullptr;
    DList start_road;                         // working copy of the chosen start road
    int start_row = kNoRow;                   // the table row start_road was copied from
    std::vector<std::string> start_items;     // ComboBox1's items, in row order
    std::optional<std::string> picked_start;  // the start road picked last from the list

    std::array<DList*, kSaveListSize> save_list{};
    int save_count = 0;
    std::array<std::string, kForkNameCount> fork_names;

    // The road-name list: the destination box's items, or the greedy route. Empty until the
    // first start choice; a vector rather than linked cells so that a new list reuses the room.
    std::vector<std::string> road_name_list;
    // The table row of the road each cell of a route was added from (kNoRow for other lists):
    // names alone do not tell which of two roads of one name the route went through.
    std::vector<int> road_name_rows;
    std::int64_t total_distance = 0;

    // One enumeration's entries, parallel by index; empty between shows.
    std::vector<std::string> path_list;
    std::vector<double> path_distance;
    std::vector<std::vector<int>> path_rows;  // each entry's roads as table rows (0-based)
    PathSearchRoom path_search;
};

// The table row (0-based) of a node of the network or of the working start node; kNoRow if neither.
int RowOfNode(const WorkingState& state, const DList* node);

// The row of the first road of the table named `name` (rows may share a name), or kNoRow.
int FirstRowNamed(const WorkingState& state, const std::string& name);

// --- The road-name list at state.road_name_list ---------------------------------

// Replaces the list by a new one: a single cell with an empty name.
void NewRoadNameList(WorkingState& state);
// Adds `name` unless a cell already holds it (an empty last cell takes it).
void AddDestinationName(WorkingState& state, const std::string& name);
// As AddDestinationName, but a name equal to the last cell's is added again.
// `row` is the table row of the road it names, kept in road_name_rows beside the cell.
void AddRouteName(WorkingState& state, const std::string& name, int row = kNoRow);
// The names of the list's cells, in order: what the destination box receives.
std::vector<std::string> FillDestinationBox(const WorkingState& state);
// Cuts the list after the first cell that holds `name`; unchanged if none does.
void CutRouteAfter(WorkingState& state, const std::string& name);
