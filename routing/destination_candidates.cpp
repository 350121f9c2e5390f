// SPDX-License-Identifier: MIT
#include "destination_candidates.h"

#include "walk_common.h"

namespace {

// One left-first step: a fork saves its right successor. Returns null at a dead end.
DList* StepLeftFirst(const DList& node, SavedAlternatives& saved)
{
    if (IsFork(node)) {
        saved.Save(node.right);
        return node.left;
    }
    if (HasLeftLink(node))
        return node.left;
    if (HasRightLink(node))
        return node.right;
    return nullptr;
}

}  // namespace

DList* FindStartRoad(WorkingState& state, DList* node, const std::string& name)
{
    SavedAlternatives saved;
    DList* current = node;
    while (current->roadname != name) {
        DList* next = StepLeftFirst(*current, saved);
        if (!next)
            break;
        current = next;
    }
    PublishAlternatives(state, saved);
    return current;
}

void CollectReachable(WorkingState& state, DList* node, const std::string& start_name)
{
    SavedAlternatives saved;
    DList* current = node;
    while (!IsDeadEnd(*current)) {
        if (current->roadname != start_name)
            AddDestinationName(state, current->roadname);
        DList* next = StepLeftFirst(*current, saved);
        if (!next)
            break;
        current = next;
    }
    AddDestinationName(state, current->roadname);
    PublishAlternatives(state, saved);
}

void PickStartRoad(WorkingState& state, const std::string& chosen_name)
{
    if (!state.loaded)
        return;
    state.picked_start = chosen_name;
    NewRoadNameList(state);

    DList* found = FindStartRoad(state, state.road_head, chosen_name);
    if (found->roadname != chosen_name) {
        // save_count is read afresh: every search republishes it.
        for (int r = 0; r < state.save_count; ++r)
            found = FindStartRoad(state, state.save_list[r], chosen_name);
    }
    if (found->roadname != chosen_name) {
        // The walks cannot reach every road (e.g. behind a switched-off link): start
        // from the road the user picked, not from wherever the last search stopped.
        const int named = FirstRowNamed(state, chosen_name);
        if (named != kNoRow)
            found = &state.nodes[named];
    }
    state.start_road = *found;
    state.start_row = RowOfNode(state, found);

    CollectReachable(state, found, chosen_name);
    const SavedAlternatives taken{state.save_list, state.save_count};
    for (int k = 0; k < taken.count; ++k)
        CollectReachable(state, taken.nodes[k], chosen_name);
}

std::vector<std::string> ChooseStartRoad(WorkingState& state, const std::string& chosen_name)
{
    if (!state.loaded)
        return {};
    PickStartRoad(state, chosen_name);
    return FillDestinationBox(state);
}
