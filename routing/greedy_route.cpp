// SPDX-License-Identifier: MIT
#include "greedy_route.h"

#include "walk_common.h"

namespace {

// At a fork the shorter link is taken (a tie goes left) and the other successor saved,
// with the distance it would have, under the fork's name.
DList* TakeShorterLink(WorkingState& state, DList& fork, SavedAlternatives& saved)
{
    const bool go_right = fork.road_numeral > fork.an_road_numeral;
    DList* taken = go_right ? fork.right : fork.left;
    DList* skipped = go_right ? fork.left : fork.right;
    const std::int32_t taken_length = go_right ? fork.an_road_numeral : fork.road_numeral;
    const std::int32_t skipped_length = go_right ? fork.road_numeral : fork.an_road_numeral;

    if (saved.count < kForkNameCount) {
        skipped->distance = state.total_distance + skipped_length;
        state.fork_names[saved.count] = fork.roadname;
        saved.Save(skipped);
    }
    state.total_distance += taken_length;
    return taken;
}

DList* StepShortestLink(WorkingState& state, DList& node, SavedAlternatives& saved)
{
    if (IsFork(node))
        return TakeShorterLink(state, node, saved);
    if (HasLeftLink(node)) {
        state.total_distance += node.road_numeral;
        return node.left;
    }
    state.total_distance += node.an_road_numeral;
    return node.right;
}

}  // namespace

DList* WalkShortestLink(WorkingState& state, DList* node, const std::string& destination)
{
    SavedAlternatives saved;
    DList* current = node;
    AddRouteName(state, current->roadname, RowOfNode(state, current));
    while (!IsDeadEnd(*current) && current->roadname != destination) {
        DList* next = StepShortestLink(state, *current, saved);
        if (!next)
            break;  // a length without a road behind it; loading refuses such tables
        current = next;
        AddRouteName(state, current->roadname, RowOfNode(state, current));
    }
    PublishAlternatives(state, saved);
    return current;
}

void ChooseDestination(WorkingState& state, const std::string& destination)
{
    if (!state.loaded)
        return;
    NewRoadNameList(state);
    state.total_distance = 0;

    const DList* end = WalkShortestLink(state, &state.start_road, destination);
    if (end->roadname == destination)
        return;
    // Retry from the branch passed over at the first fork. Every walk republishes
    // save_list and save_count, so the bound is read afresh on each pass.
    for (int i = 0; i < state.save_count; ++i) {
        CutRouteAfter(state, state.fork_names[i]);
        state.total_distance = state.save_list[i]->distance;
        WalkShortestLink(state, state.save_list[i], destination);
    }
}
