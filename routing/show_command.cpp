#include "show_command.h"

#include "greedy_route.h"
#include "number_format.h"
#include "path_enumeration.h"

const char* const kNotChosenMessage = "您未選擇起始道路或目的地哦！！";
const char* const kNoRouteMessage = "找不到通往目的地的路徑哦！！";

namespace {

const char* const kFrom = "從";

ShowOutcome Message(const char* text)
{
    ShowOutcome outcome;
    outcome.kind = ShowOutcome::Kind::Message;
    outcome.message = text;
    return outcome;
}

ShowOutcome NoRoute()
{
    ShowOutcome outcome = Message(kNoRouteMessage);
    outcome.kind = ShowOutcome::Kind::NoRoute;
    return outcome;
}

ShowOutcome Result(const std::string& path, const std::string& total)
{
    ShowOutcome outcome;
    outcome.kind = ShowOutcome::Kind::Result;
    outcome.memo = kFrom + path;
    outcome.edit = total;
    return outcome;
}

// A start counts as chosen only while the box shows the road picked last from its list.
bool StartIsChosen(const WorkingState& state, const std::string& start_text)
{
    return state.loaded && state.picked_start && *state.picked_start == start_text;
}

// The entry that ends at the destination with the smallest total; of equal totals the
// first. -1 when no entry ends there.
int BestEntryEndingAt(const WorkingState& state, const std::string& destination)
{
    int best = -1;
    for (size_t i = 0; i < state.path_list.size(); ++i) {
        const int last = state.path_rows[i].back();
        if (last == kNoRow || state.nodes[last].roadname != destination)
            continue;
        if (best < 0 || state.path_distance[i] < state.path_distance[best])
            best = int(i);
    }
    return best;
}

using Visitor = void (*)(WorkingState&, const DList*, const std::string&, int);

ShowOutcome ShowBestPath(WorkingState& state, const ShowRequest& request, Visitor visit)
{
    state.path_list.assign(1, std::string());
    state.path_distance.assign(1, 0.0);
    state.path_rows.assign(1, std::vector<int>());
    visit(state, &state.start_road, request.destination_text, 0);

    const int best = BestEntryEndingAt(state, request.destination_text);
    ShowOutcome outcome = best < 0 ? NoRoute()
                                   : Result(state.path_list[best],
                                            FloatToStr(state.path_distance[best], request.decimal_separator));
    if (best >= 0) {
        outcome.route_rows = state.path_rows[best];
        for (const int row : outcome.route_rows)
            outcome.route_names.push_back(row >= 0 ? state.nodes[size_t(row)].roadname : std::string());
    }
    state.path_list.clear();
    state.path_distance.clear();
    state.path_rows.clear();
    return outcome;
}

// The greedy route's names as table rows, following the links from the start road.
// Stops early where rows share names and the list left one out.
std::vector<int> RowsAlongNames(const WorkingState& state, const std::vector<std::string>& names)
{
    std::vector<int> rows = {state.start_row};
    for (size_t i = 1; i < names.size() && rows.back() != kNoRow; ++i) {
        const DList& node = state.nodes[rows.back()];
        const DList* next = HasLeftLink(node) && node.left && node.left->roadname == names[i] ? node.left
                            : HasRightLink(node) && node.right && node.right->roadname == names[i]
                                ? node.right
                                : nullptr;
        if (!next)
            break;
        rows.push_back(RowOfNode(state, next));
    }
    return rows;
}

ShowOutcome ShowGreedyRoute(WorkingState& state, const std::string& destination)
{
    ChooseDestination(state, destination);
    const std::vector<std::string> route = FillDestinationBox(state);
    if (route.back() != destination)
        return NoRoute();
    std::string path = route.front();
    for (size_t i = 1; i < route.size(); ++i)
        path += kPathSeparator + route[i];
    ShowOutcome outcome = Result(path, IntToStr(state.total_distance));
    outcome.route_rows = RowsAlongNames(state, route);
    outcome.route_names = route;
    return outcome;
}

}  // namespace

ShowOutcome ShowRoute(WorkingState& state, const ShowRequest& request)
{
    if (!StartIsChosen(state, request.start_text) || request.destination_text.empty())
        return Message(kNotChosenMessage);
    switch (request.criterion) {
    case Criterion::Length: return ShowBestPath(state, request, VisitByLength);
    case Criterion::Traffic: return ShowGreedyRoute(state, request.destination_text);
    case Criterion::Time: return ShowBestPath(state, request, VisitByTime);
    case Criterion::None: break;
    }
    return {};
}
