// SPDX-License-Identifier: MIT
#pragma once
// The traffic-flow route: a greedy walk that takes the shorter link at every fork.

#include "road_records.h"

#include <string>

// Walks from `node`, appending each road to the route list and summing total_distance,
// until it reaches `destination` or a dead end. Publishes the passed-over branches.
DList* WalkShortestLink(WorkingState& state, DList* node, const std::string& destination);

// A pick of `destination`: the greedy route from the working start node, retried from
// the branch passed over at the first fork when the first walk misses.
void ChooseDestination(WorkingState& state, const std::string& destination);
