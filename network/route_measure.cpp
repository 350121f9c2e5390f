// SPDX-License-Identifier: MIT
#include "route_measure.h"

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
    state.total_distance = 0;
    state.path_list.clear();
    state.path_distance.clear();
    state.path_rows.clear();
}
