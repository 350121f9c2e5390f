/*
 * Answers route queries by making the window's calls on one WorkingState, then writes the outcome
 * as JSON. LoadNetworkOrFail has to fill the state first; after that, PickStart and
 * AnswerRouteInto both begin by forgetting earlier choices, so one loaded state can serve many
 * queries in turn. The result is gathered in a RouteAnswer, and AppendRouteJson works from that
 * and the query alone, without going back to the state.
 */
#include "cli_query.h"

#include "cli_options.h"
#include "destination_candidates.h"
#include "greedy_route.h"
#include "json_text.h"
#include "road_database.h"
#include "road_loader.h"

#include <algorithm>

namespace {

const char* const kConnection = "roadfinder-cli";

bool Contains(const std::vector<std::string>& items, const std::string& text)
{
    return std::find(items.begin(), items.end(), text) != items.end();
}

}  // namespace

bool LoadNetworkOrFail(const std::string& path, WorkingState& state, std::ostream& err)
{
    auto opened = OpenRoadDatabaseOrFail(QString::fromStdString(path), kConnection);
    if (auto* error = std::get_if<StorageError>(&opened)) {
        err << error->message.toStdString() << '\n';
        return false;
    }
    RoadDatabase database = std::get<RoadDatabase>(opened);
    auto rows = ReadRoadRowsOrFail(database, kRoadCount);
    // Closed before the rows are examined, so that a failed read leaves by the return below with
    // the database already closed.
    CloseRoadDatabase(database);
    if (auto* error = std::get_if<StorageError>(&rows)) {
        err << error->message.toStdString() << '\n';
        return false;
    }
    if (const std::optional<LoadError> error = LoadRoadNetwork(std::get<RoadTable>(rows), state)) {
        err << FormatLoadError(*error) << '\n';
        return false;
    }
    return true;
}

std::string NotAStartRoad(const std::string& start)
{
    return "「" + start + "」不在起點道路清單中。";
}

bool CheckStartRoad(const WorkingState& state, const std::string& start, std::ostream& err)
{
    if (Contains(state.start_items, start))
        return true;
    err << kCliName << ": " << NotAStartRoad(start) << '\n';
    return false;
}

std::vector<std::string> PickStart(WorkingState& state, const std::string& start)
{
    ForgetChoices(state);
    return ChooseStartRoad(state, start);
}

RouteAnswer AnswerRoute(WorkingState& state, const RouteQuery& query, const std::string& separator)
{
    RouteAnswer answer;
    AnswerRouteInto(state, query, separator, answer);
    return answer;
}

void AnswerRouteInto(WorkingState& state, const RouteQuery& query, const std::string& separator,
                     RouteAnswer& answer)
{
    ForgetChoices(state);
    PickStartRoad(state, query.start);
    // Taken right after the start is picked: the calls below may change the state, and the answer
    // must hold the list that this pick offered.
    answer.destinations = state.road_name_list;
    // The window's steps, the destination's pick included, though 顯示 walks the greedy route
    // afresh: the command line answers as the window does.
    if (Contains(answer.destinations, query.destination))
        ChooseDestination(state, query.destination);
    // The destination is passed on even when the list lacks it, so a typed name gets its result or
    // message from here.
    ShowRouteInto(state, {query.start, query.destination, query.criterion, separator}, answer.shown);
    // The answer may still hold the previous query's figures, so a route that is not a walk resets
    // them to the defaults.
    answer.measure = answer.shown.route_is_walk ? MeasureLegs(answer.shown.legs) : RouteMeasure{};
}

namespace {

void AppendLegsJson(std::string& out, const ShowOutcome& shown)
{
    out += '[';
    // Leg i joins names i and i + 1, so there must be one more name than legs: A, B, C with two
    // legs gives A to B, then B to C.
    for (size_t i = 0; i < shown.legs.size(); ++i) {
        out += i == 0 ? "{\"from\":" : ",{\"from\":";
        AppendJsonString(out, shown.route_names[i]);
        out += ",\"to\":";
        AppendJsonString(out, shown.route_names[i + 1]);
        out += ",\"length\":";
        AppendJsonNumber(out, shown.legs[i].length);
        out += ",\"time\":";
        AppendJsonNumber(out, shown.legs[i].time);
        out += '}';
    }
    out += ']';
}

}  // namespace

void AppendRouteJson(std::string& out, const RouteQuery& query, const RouteAnswer& answer)
{
    out += "{\"start\":";
    AppendJsonString(out, query.start);
    out += ",\"destination\":";
    AppendJsonString(out, query.destination);
    out += ",\"criterion\":";
    AppendJsonString(out, CriterionName(query.criterion));
    const ShowOutcome& shown = answer.shown;
    if (shown.kind != ShowOutcome::Kind::Result) {
        out += ",\"message\":";
        AppendJsonString(out, shown.message);
        out += '}';
        return;
    }
    out += ",\"path\":";
    AppendJsonStringArray(out, shown.route_names);
    out += ",\"total\":";
    // The total is the displayed text, so the query's separator must be ".": with a comma, "12,5"
    // would be refused as a number and written as null.
    AppendJsonNumberText(out, shown.edit);
    if (!shown.route_is_walk) {
        out += ",\"length\":null,\"time\":null,\"legs\":null}";
        return;
    }
    out += ",\"length\":";
    AppendJsonNumber(out, answer.measure.length);
    out += ",\"time\":";
    AppendJsonNumber(out, answer.measure.time);
    out += ",\"legs\":";
    AppendLegsJson(out, shown);
    out += '}';
}
