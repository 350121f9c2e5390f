// SPDX-License-Identifier: MIT
// Fuzzes loading and every query a user can make, on arbitrary road tables.
//
// Input, one item per line: the first line is the column names separated by ','; each
// following line is a row of cells separated by '|': "N" null, "i<integer>", "r<real>",
// "t<text>", anything else a value of another type. Lines starting with '?' are texts a
// user might type into the boxes.

#include "destination_candidates.h"
#include "greedy_route.h"
#include "network_picture.h"
#include "road_loader.h"
#include "show_command.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Empty parts in the middle are kept but one at the end is not: "a||b" gives three parts, "a|"
// gives one, and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// Malformed numbers are not refused: "i" alone is 0 and "i12x" is 12. strtod also reads "inf" and
// "nan", so such reals reach the loader.
CellValue ParseCell(const std::string& cell)
{
    if (cell == "N")
        return CellValue::Null();
    const std::string rest = cell.empty() ? "" : cell.substr(1);
    // An empty cell has no first character, so '\0' stands in and leads to the default case.
    switch (cell.empty() ? '\0' : cell[0]) {
    case 'i': return CellValue::FromInteger(std::strtoll(rest.c_str(), nullptr, 10));
    case 'r': return CellValue::FromReal(std::strtod(rest.c_str(), nullptr));
    case 't': return CellValue::FromText(rest);
    default: return CellValue::FromOther();
    }
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks what must hold after a ShowRoute call, whatever was asked: a result has its text and
// route rows inside the table, and a refusal has a message and no result text.
void CheckOutcome(const WorkingState& state, const ShowOutcome& shown)
{
    switch (shown.kind) {
    case ShowOutcome::Kind::Result:
        Check(shown.memo.rfind("從", 0) == 0 && !shown.edit.empty());
        for (int row : shown.route_rows)
            Check(row >= 0 && row < kRoadCount);
        break;
    case ShowOutcome::Kind::Message:
    case ShowOutcome::Kind::NoRoute: Check(!shown.message.empty() && shown.memo.empty()); break;
    case ShowOutcome::Kind::Unchanged: break;
    }
    // Holds for each outcome, refusals included: a path left behind here would leak into the next
    // query on the same state.
    Check(state.path_list.empty() && state.path_distance.empty());
}

// Runs each start against each destination and four criterion values, all on one state, so that
// leftovers from one query can upset the next. If no start items were loaded and nothing was
// typed, the loops do not run.
void QueryEverything(WorkingState& state, const TableSnapshot& table, const std::vector<std::string>& typed)
{
    std::vector<std::string> starts = state.start_items;
    starts.insert(starts.end(), typed.begin(), typed.end());
    for (const std::string& start : starts) {
        std::vector<std::string> destinations = ChooseStartRoad(state, start);
        // Besides the destinations offered for this start, tries the start itself, the other
        // starts, the typed texts and an empty choice.
        destinations.insert(destinations.end(), starts.begin(), starts.end());
        destinations.push_back("");
        PictureHighlight highlight = HighlightOfStart(state, destinations);
        for (const std::string& destination : destinations) {
            ChooseDestination(state, destination);
            for (int criterion = 0; criterion <= 3; ++criterion) {
                const ShowOutcome shown = ShowRoute(state, {start, destination, Criterion(criterion), "."});
                CheckOutcome(state, shown);
                // The highlight is made once per start; these two fields are renewed for each
                // query.
                highlight.route_rows = shown.route_rows;
                highlight.criterion = Criterion(criterion);
                NetworkPicture picture = DescribeNetwork(state, highlight);
                AddTooltips(picture, state, table);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> lines =
        Split(std::string(reinterpret_cast<const char*>(data), size), '\n');
    // The limit counts the column line too, and keeps the nested loops of QueryEverything short
    // enough for fuzzing.
    if (lines.empty() || lines.size() > 64)
        return 0;
    RoadTable table;
    table.columns = Split(lines[0], ',');
    std::vector<std::string> typed;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A line of just "?" stands for an empty typed text. The column line is not looked at
        // here, as the loop starts at 1.
        if (!lines[i].empty() && lines[i][0] == '?') {
            typed.push_back(lines[i].substr(1));
            continue;
        }
        std::vector<CellValue> row;
        for (const std::string& cell : Split(lines[i], '|'))
            row.push_back(ParseCell(cell));
        // Rows are not padded or cut to the number of columns, so the loader also meets rows of
        // the wrong length.
        table.rows.push_back(row);
    }
    WorkingState state;
    const std::optional<LoadError> error = LoadRoadNetwork(table, state);
    const TableSnapshot snapshot = SnapshotOfTable(table);  // also of tables that do not load
    // Exactly one must hold: an error, or a loaded state.
    Check(error.has_value() != state.loaded);
    if (error) {
        // With no start items after a failed load, the typed texts are the only starts tried.
        Check(!error->message.empty() && state.start_items.empty());
        QueryEverything(state, snapshot, typed);  // nothing picked can be shown
        return 0;
    }
    Check(state.start_items.size() == kRoadCount);
    QueryEverything(state, snapshot, typed);
    return 0;
}
