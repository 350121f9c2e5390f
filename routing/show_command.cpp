// SPDX-License-Identifier: MIT
#include "show_command.h"

#include "greedy_route.h"
#include "number_format.h"
#include "path_enumeration.h"

const char* const kNotChosenMessage = "您未選擇起始道路或目的地哦！！";
const char* const kNoRouteMessage = "找不到通往目的地的路徑哦！！";

namespace {

const char* const kFrom = "從";

// Empties the outcome for a new show, keeping its strings' and lists' room.
void Reset(ShowOutcome& outcome, ShowOutcome::Kind kind)
{
    outcome.kind = kind;
    outcome.memo.clear();
    outcome.edit.clear();
    outcome.message.clear();
    outcome.route_rows.clear();
    outcome.route_names.clear();
    outcome.route_is_walk = false;
    outcome.legs.clear();
}

void Message(ShowOutcome& outcome, const char* text)
{
    Reset(outcome, ShowOutcome::Kind::Message);
    outcome.message = text;
}

void NoRoute(ShowOutcome& outcome)
{
    Message(outcome, kNoRouteMessage);
    outcome.kind = ShowOutcome::Kind::NoRoute;
}

// A start counts as chosen only while the box shows the road picked last from its list.
bool StartIsChosen(const WorkingState& state, const std::string& start_text)
{
    return state.loaded && state.picked_start && *state.picked_start == start_text;
}

// The entry that ends at the destination with the smallest total; of equal totals the
// first. -1 when no entry ends there.
int BestEntryEndingAt(const std::vector<EndedEntry>& entries)
{
    int best = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].count == 0)
            continue;
        if (best < 0 || entries[i].total < entries[size_t(best)].total)
            best = int(i);
    }
    return best;
}

void ShowBestPath(WorkingState& state, const ShowRequest& request, PathWeight weight, ShowOutcome& outcome)
{
    SearchEntriesEndingAt(state, &state.start_road, request.destination_text, weight);
    const PathSearchRoom& room = state.path_search;
    const int best = BestEntryEndingAt(room.entries);
    if (best < 0) {
        NoRoute(outcome);
        return;
    }
    Reset(outcome, ShowOutcome::Kind::Result);
    const EndedEntry& entry = room.entries[size_t(best)];
    outcome.memo = kFrom;
    const size_t path_start = outcome.memo.size();
    for (size_t i = entry.first; i < entry.first + entry.count; ++i) {
        const DList* road = room.ended[i];
        AppendRoadToPath(outcome.memo, path_start, road->roadname);
        const int row = RowOfNode(state, road);
        outcome.route_rows.push_back(row);
        outcome.route_names.push_back(row >= 0 ? state.nodes[size_t(row)].roadname : std::string());
    }
    AppendFloatText(outcome.edit, entry.total, request.decimal_separator);
}

void ShowGreedyRoute(WorkingState& state, const std::string& destination, ShowOutcome& outcome)
{
    ChooseDestination(state, destination);
    const std::vector<std::string>& route = state.road_name_list;
    if (route.back() != destination) {
        NoRoute(outcome);
        return;
    }
    Reset(outcome, ShowOutcome::Kind::Result);
    outcome.memo = kFrom;
    outcome.memo += route.front();
    for (size_t i = 1; i < route.size(); ++i) {
        outcome.memo += kPathSeparator;
        outcome.memo += route[i];
    }
    AppendIntText(outcome.edit, state.total_distance);
    // The rows the walks added each name from: where the retry's cut by name joins roads that
    // are not linked, the route is not one walk, and says so below.
    outcome.route_rows = state.road_name_rows;
    outcome.route_names = route;
}

}  // namespace

void ShowRouteInto(WorkingState& state, const ShowRequest& request, ShowOutcome& outcome)
{
    if (!StartIsChosen(state, request.start_text) || request.destination_text.empty()) {
        Message(outcome, kNotChosenMessage);
        return;
    }
    switch (request.criterion) {
    case Criterion::Length: ShowBestPath(state, request, PathWeight::Length, outcome); break;
    case Criterion::Traffic: ShowGreedyRoute(state, request.destination_text, outcome); break;
    case Criterion::Time: ShowBestPath(state, request, PathWeight::Time, outcome); break;
    case Criterion::None: Reset(outcome, ShowOutcome::Kind::Unchanged); return;
    }
    if (outcome.kind == ShowOutcome::Kind::Result) {
        // Each road must be linked to the next: the traffic-flow retry can list roads that are not.
        outcome.route_is_walk = outcome.route_rows.size() == outcome.route_names.size() &&
                                LegsOfWalkInto(state, outcome.route_rows, outcome.legs);
        if (!outcome.route_is_walk)
            outcome.legs.clear();
    }
}

ShowOutcome ShowRoute(WorkingState& state, const ShowRequest& request)
{
    ShowOutcome outcome;
    ShowRouteInto(state, request, outcome);
    return outcome;
}
