// SPDX-License-Identifier: MIT
#include "route_measure.h"

// Adds up what a route costs from the left and right links held in the working state, and resets
// that state's choices. One path sums a row list directly and passes over pairs without a link;
// the other turns the rows into legs, gives up at the first broken pair, and sums the legs
// afterwards. Links are pointers into the nodes of this same state, so a pair is matched by
// comparing addresses, after both rows are checked against kRoadCount.
RouteMeasure MeasureRoute(const WorkingState& state, const std::vector<int>& route_rows)
{
    RouteMeasure measure;
    for (size_t i = 1; i < route_rows.size(); ++i) {
        const int from = route_rows[i - 1], to = route_rows[i];
        if (from < 0 || from >= kRoadCount || to < 0 || to >= kRoadCount)
            continue;
        const DList& node = state.nodes[size_t(from)];
        if (node.left == &state.nodes[size_t(to)]) {
            measure.length += node.road_numeral;
            measure.time += node.left_time;
        } else if (node.right == &state.nodes[size_t(to)]) {
            measure.length += node.an_road_numeral;
            measure.time += node.right_time;
        }
    }
    return measure;
}

bool LegsOfWalkInto(const WorkingState& state, const std::vector<int>& route_rows,
                    std::vector<RouteLeg>& legs)
{
    legs.clear();
    for (size_t i = 1; i < route_rows.size(); ++i) {
        const int from = route_rows[i - 1], to = route_rows[i];
        if (from < 0 || from >= kRoadCount || to < 0 || to >= kRoadCount) {
            legs.clear();
            return false;
        }
        const DList& node = state.nodes[size_t(from)];
        const DList* next = &state.nodes[size_t(to)];
        // The left link is tried first, so if both led to the same road, the left one's length and
        // time would count.
        if (HasLeftLink(node) && node.left == next) {
            legs.push_back({from, to, double(node.road_numeral), node.left_time});
        } else if (HasRightLink(node) && node.right == next) {
            legs.push_back({from, to, double(node.an_road_numeral), node.right_time});
        } else {
            legs.clear();
            return false;
        }
    }
    // A single row such as {2} never enters the loop, so its range is tested here; it is a walk
    // with no legs, while an empty list is none.
    return !route_rows.empty() && route_rows.front() >= 0 && route_rows.front() < kRoadCount;
}

RouteMeasure MeasureLegs(const std::vector<RouteLeg>& legs)
{
    RouteMeasure measure;
    for (const RouteLeg& leg : legs) {
        measure.length += leg.length;
        measure.time += leg.time;
    }
    return measure;
}

// The loaded names, lengths, times and links stay in the nodes; only their distances go back to 0.
void ForgetChoices(WorkingState& state)
{
    state.start_road = DList{};
    state.start_row = -1;
    state.picked_start.reset();
    state.save_list.fill(nullptr);
    state.save_count = 0;
    for (std::string& name : state.fork_names)
        name.clear();
    for (DList& node : state.nodes)
        node.distance = 0;
    state.road_name_list.clear();
    state.road_name_rows.clear();
    state.total_distance = 0;
    state.path_list.clear();
    state.path_distance.clear();
    state.path_rows.clear();
}
