#pragma once
// The road node, the road-name list cell, and the shared working state that the
// window's handlers (and the command line) hand their results through.

#include "road_shape.h"

#include <array>
#include <cstdint>
#include <memory>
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

// One cell of the road-name list. The list owns its cells through `next`.
struct Save_roadname {
    std::string roadname;
    std::unique_ptr<Save_roadname> next;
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
    std::array<Save_roadname, kForkNameCount> fork_names;

    std::unique_ptr<Save_roadname> route_head;  // null until the first start choice
    std::int64_t total_distance = 0;

    // One enumeration's entries, parallel by index; empty between shows.
    std::vector<std::string> path_list;
    std::vector<double> path_distance;
    std::vector<std::vector<int>> path_rows;  // each entry's roads as table rows (0-based)
};

// The table row (0-based) of a node of the network or of the working start node; kNoRow if neither.
int RowOfNode(const WorkingState& state, const DList* node);

// The row of the first road of the table named `name` (rows may share a name), or kNoRow.
int FirstRowNamed(const WorkingState& state, const std::string& name);

// --- The road-name list at state.route_head -------------------------------------

// Replaces the list by a new one: a single cell with an empty name.
void NewRoadNameList(WorkingState& state);
// Adds `name` unless a cell already holds it (an empty last cell takes it).
void AddDestinationName(WorkingState& state, const std::string& name);
// As AddDestinationName, but a name equal to the last cell's is added again.
void AddRouteName(WorkingState& state, const std::string& name);
// The names of the list's cells, in order: what the destination box receives.
std::vector<std::string> FillDestinationBox(const WorkingState& state);
// Cuts the list after the first cell that holds `name`; unchanged if none does.
void CutRouteAfter(WorkingState& state, const std::string& name);
