// SPDX-License-Identifier: MIT
#pragma once
// What a route costs, whatever criterion chose it, and the working state as a fresh start has it.

#include "road_records.h"

#include <vector>

struct RouteMeasure {
    double length = 0;  // the sum of the links' lengths
    double time = 0;    // the sum of the links' times (length ÷ speed)
};

// The length and time of the links between consecutive rows of `route_rows` (table rows,
// 0-based). A pair of rows without a link between them adds nothing.
RouteMeasure MeasureRoute(const WorkingState& state, const std::vector<int>& route_rows);

// Forgets every choice made since loading: the state answers as a freshly started window.
void ForgetChoices(WorkingState& state);
