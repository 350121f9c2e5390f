// SPDX-License-Identifier: MIT
#pragma once
// The show command: checks the choices and produces what Memo1 and Edit1 show.

#include "criterion.h"
#include "road_records.h"
#include "route_measure.h"

#include <string>
#include <vector>

extern const char* const kNotChosenMessage;  // start or destination missing
extern const char* const kNoRouteMessage;    // no path reaches the destination

struct ShowRequest {
    std::string start_text;        // ComboBox1's text
    std::string destination_text;  // ComboBox2's text
    Criterion criterion = Criterion::Length;
    std::string decimal_separator = ".";  // the system locale's
};

struct ShowOutcome {
    enum class Kind {
        Unchanged,  // no criterion chosen: nothing happens
        Result,     // show memo and edit
        Message,    // show message; boxes stay as they were
        NoRoute,    // empty both boxes, then show message
    };
    Kind kind = Kind::Unchanged;
    std::string memo;
    std::string edit;
    std::string message;
    std::vector<int> route_rows;           // the shown route's roads as table rows (0-based), for drawing
    std::vector<std::string> route_names;  // the shown route's roads, in travel order
    // Whether the route is one walk through the network, each road linked to the next; its
    // legs when it is. The traffic-flow retry can list roads that are not.
    bool route_is_walk = false;
    std::vector<RouteLeg> legs;
};

ShowOutcome ShowRoute(WorkingState& state, const ShowRequest& request);

// ShowRoute into an outcome that is kept from show to show (a batch of queries): every field
// is set anew, reusing the room its strings and lists already have.
void ShowRouteInto(WorkingState& state, const ShowRequest& request, ShowOutcome& outcome);
