#pragma once
// What the command line asks the core: a loaded network, and a route answered as a freshly
// started window would answer it.

#include "road_records.h"
#include "route_measure.h"
#include "show_command.h"

#include <ostream>
#include <string>
#include <vector>

// Opens the database and builds the network; on failure says why on `err`.
[[nodiscard]] bool LoadNetworkOrFail(const std::string& path, WorkingState& state, std::ostream& err);

// True when `start` is one of the start roads; otherwise says so on `err` (a misuse).
[[nodiscard]] bool CheckStartRoad(const WorkingState& state, const std::string& start, std::ostream& err);
std::string NotAStartRoad(const std::string& start);

struct RouteQuery {
    std::string start;  // one of state.start_items
    std::string destination;
    Criterion criterion = Criterion::Length;
};

struct RouteAnswer {
    std::vector<std::string> destinations;  // offered after picking the start
    ShowOutcome shown;
    RouteMeasure measure;  // of the shown route when it is one walk, as the drawing's caption has it
};

// Forgets earlier choices and picks `start` from the start list: the destinations offered.
std::vector<std::string> PickStart(WorkingState& state, const std::string& start);

// Forgets earlier choices, picks the start, gives the destination (picked from the list or
// typed, which 顯示 answers alike), and presses 顯示. Numbers are written with `separator`.
RouteAnswer AnswerRoute(WorkingState& state, const RouteQuery& query, const std::string& separator);

// AnswerRoute into an answer kept from query to query (a batch), reusing its room.
void AnswerRouteInto(WorkingState& state, const RouteQuery& query, const std::string& separator,
                     RouteAnswer& answer);

// The route's JSON object: the result, or the message the window would show. A route that is
// not one walk through the network has null length, time and legs: it has no such figures.
void AppendRouteJson(std::string& out, const RouteQuery& query, const RouteAnswer& answer);
