// SPDX-License-Identifier: MIT
#include "road_records.h"

#include <algorithm>

int RowOfNode(const WorkingState& state, const DList* node)
{
    if (node == &state.start_road)
        return state.start_row;
    for (int r = 0; r < kRoadCount; ++r) {
        if (node == &state.nodes[r])
            return r;
    }
    return kNoRow;
}

int FirstRowNamed(const WorkingState& state, const std::string& name)
{
    for (int r = 0; r < kRoadCount; ++r) {
        if (state.nodes[r].roadname == name)
            return r;
    }
    return kNoRow;
}

void NewRoadNameList(WorkingState& state)
{
    state.road_name_list.assign(1, std::string());
    state.road_name_rows.assign(1, kNoRow);
}

namespace {

void AddName(WorkingState& state, const std::string& name, bool skip_equal_last, int row)
{
    std::vector<std::string>& list = state.road_name_list;
    if (list.empty())
        list.emplace_back();  // no list yet: start one, as NewRoadNameList would
    std::vector<int>& rows = state.road_name_rows;
    rows.resize(list.size(), kNoRow);
    // From the first cell until one holds `name`, has an empty name, or is the last cell.
    size_t at = 0;
    while (list[at] != name && !list[at].empty() && at + 1 < list.size())
        ++at;
    if (at + 1 < list.size())
        return;  // stopped early: the name is already held
    if (skip_equal_last && list[at] == name)
        return;
    if (list[at].empty()) {
        list[at] = name;
        rows[at] = row;
        return;
    }
    list.push_back(name);
    rows.push_back(row);
}

}  // namespace

void AddDestinationName(WorkingState& state, const std::string& name)
{
    AddName(state, name, true, kNoRow);
}

void AddRouteName(WorkingState& state, const std::string& name, int row)
{
    AddName(state, name, false, row);
}

std::vector<std::string> FillDestinationBox(const WorkingState& state)
{
    return state.road_name_list;
}

void CutRouteAfter(WorkingState& state, const std::string& name)
{
    std::vector<std::string>& list = state.road_name_list;
    const auto held = std::find(list.begin(), list.end(), name);
    if (held != list.end())
        list.erase(held + 1, list.end());
    state.road_name_rows.resize(list.size(), kNoRow);
}
