#include "road_records.h"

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
    state.route_head = std::make_unique<Save_roadname>();
}

namespace {

// Walks from the head until a cell holds `name`, has an empty name, or is the last cell.
Save_roadname* FindAddPosition(Save_roadname* cell, const std::string& name)
{
    while (cell->roadname != name && !cell->roadname.empty() && cell->next)
        cell = cell->next.get();
    return cell;
}

void AddName(WorkingState& state, const std::string& name, bool skip_equal_last)
{
    Save_roadname* cell = FindAddPosition(state.route_head.get(), name);
    if (cell->next)
        return;  // stopped early: the name is already held
    if (skip_equal_last && cell->roadname == name)
        return;
    if (cell->roadname.empty()) {
        cell->roadname = name;
        return;
    }
    cell->next = std::make_unique<Save_roadname>();
    cell->next->roadname = name;
}

}  // namespace

void AddDestinationName(WorkingState& state, const std::string& name)
{
    AddName(state, name, true);
}

void AddRouteName(WorkingState& state, const std::string& name)
{
    AddName(state, name, false);
}

std::vector<std::string> FillDestinationBox(const WorkingState& state)
{
    std::vector<std::string> names;
    for (const Save_roadname* cell = state.route_head.get(); cell; cell = cell->next.get())
        names.push_back(cell->roadname);
    return names;
}

void CutRouteAfter(WorkingState& state, const std::string& name)
{
    for (Save_roadname* cell = state.route_head.get(); cell; cell = cell->next.get()) {
        if (cell->roadname == name) {
            cell->next.reset();
            return;
        }
    }
}
