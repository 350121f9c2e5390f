// SPDX-License-Identifier: MIT
#pragma once
// Choosing a start road: finding its node and the roads that can be reached from it.

#include "road_records.h"

#include <string>
#include <vector>

// Left-first walk from `node` toward the road named `name`; saves the right successor
// of every fork passed. Returns the node where it stopped and publishes the alternatives.
DList* FindStartRoad(WorkingState& state, DList* node, const std::string& name);

// Left-first walk from `node` adding the names it passes (but `start_name`) to the
// road-name list, ending with the dead end's name. Publishes the alternatives.
void CollectReachable(WorkingState& state, DList* node, const std::string& start_name);

// A pick of `chosen_name` from the start list: makes the working start node and a new
// list of destination candidates, and returns the destination box's new items.
std::vector<std::string> ChooseStartRoad(WorkingState& state, const std::string& chosen_name);

// ChooseStartRoad that leaves the destination box's new items in state.road_name_list only.
void PickStartRoad(WorkingState& state, const std::string& chosen_name);
