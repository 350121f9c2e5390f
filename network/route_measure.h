// SPDX-License-Identifier: MIT
#pragma once
// What a route costs, whatever criterion chose it, and the working state as a fresh start has it.

#include "road_records.h"

#include <vector>

struct RouteMeasure {
    double length = 0;  // the sum of the links' lengths
    double time = 0;    // the sum of the links' times (length ÷ speed)
};

// The link from one road of a route to the next.
struct RouteLeg {
    int from_row = kNoRow;  // table rows, 0-based
    int to_row = kNoRow;
    double length = 0;
    double time = 0;
};

// The length and time of the links between consecutive rows of `route_rows` (table rows,
// 0-based). A pair of rows without a link between them adds nothing.
RouteMeasure MeasureRoute(const WorkingState& state, const std::vector<int>& route_rows);

// The links between consecutive rows of `route_rows` into `legs` (whose room is reused). False,
// with `legs` empty, when some pair has no switched-on link between them: the rows are not one
// walk through the network, and no length or time of theirs means anything.
[[nodiscard]] bool LegsOfWalkInto(const WorkingState& state, const std::vector<int>& route_rows,
                                  std::vector<RouteLeg>& legs);

// The sum of the legs' lengths and times.
RouteMeasure MeasureLegs(const std::vector<RouteLeg>& legs);

// Forgets every choice made since loading: the state answers as a freshly started window.
void ForgetChoices(WorkingState& state);
