// batch and matrix: many routes from one loading, each answered as a fresh window would.

#include "arguments.h"
#include "cli_commands.h"
#include "cli_query.h"
#include "json_text.h"
#include "result.h"

#include <algorithm>
#include <string_view>

namespace {

// Reads "START<TAB>DEST[<TAB>CRITERION]" into `query`, or says why it could not. Reuses the
// query's strings: a batch reads every line into the same one.
BasicStatus<std::string> ReadBatchLineOrFail(std::string_view line, const WorkingState& state,
                                             RouteQuery& query)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);  // a file written on Windows
    if (!IsValidUtf8(line))
        return std::string("這一行不是 UTF-8 文字。");
    std::string_view fields[3];
    size_t count = 0, begin = 0;
    for (; count < 3; ++count) {
        const size_t tab = line.find('\t', begin);
        fields[count] =
            line.substr(begin, tab == std::string_view::npos ? std::string_view::npos : tab - begin);
        if (tab == std::string_view::npos)
            break;
        begin = tab + 1;
    }
    if (count < 1 || count > 2)
        return "應為「起點<TAB>目的地」或「起點<TAB>目的地<TAB>準則」。";
    query.start.assign(fields[0]);
    query.destination.assign(fields[1]);
    query.criterion = Criterion::Length;
    if (count == 2) {
        const auto criterion = ParseCriterion(fields[2]);
        if (!criterion)
            return "準則「" + std::string(fields[2]) + "」不是 1、2、3、length、traffic 或 time。";
        query.criterion = *criterion;
    }
    if (std::find(state.start_items.begin(), state.start_items.end(), query.start) == state.start_items.end())
        return NotAStartRoad(query.start);
    return std::nullopt;
}

void AppendLineError(std::string& out, long line_number, const std::string& error)
{
    out += "{\"line\":" + std::to_string(line_number) + ",\"error\":";
    AppendJsonString(out, error);
    out += '}';
}

// The road names of the start list, each once, in row order.
std::vector<std::string> DistinctRoads(const WorkingState& state)
{
    std::vector<std::string> names;
    for (const std::string& name : state.start_items) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

// One CSV field: quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The total `route` would show for the pair, or "" when the pair is not offered or has no route.
std::string MatrixCell(WorkingState& state, const RouteQuery& query, const std::vector<std::string>& offered)
{
    if (std::find(offered.begin(), offered.end(), query.destination) == offered.end())
        return "";
    const RouteAnswer answer = AnswerRoute(state, query, ".");
    return answer.shown.kind == ShowOutcome::Kind::Result ? answer.shown.edit : "";
}

// Blank and whitespace-only lines (an editor's last newline, a spacer) are no queries.
bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
}

}  // namespace

int RunBatch(const CliOptions& options, CliStreams& streams)
{
    if (!streams.in_open) {
        streams.err << kCliName << ": 標準輸入已關閉，沒有可讀的查詢。\n";
        return kExitFailed;
    }
    WorkingState state;
    if (!LoadNetworkOrFail(options.db_path, state, streams.err))
        return kExitFailed;
    long line_number = 0, unreadable = 0;
    std::string line, answer;
    RouteQuery query;
    RouteAnswer route;  // kept from line to line, as are the strings: a query allocates nothing
    const std::string json_separator = ".";
    while (std::getline(streams.in, line)) {
        ++line_number;
        if (IsBlank(line))
            continue;
        answer.clear();
        const auto error = ReadBatchLineOrFail(line, state, query);
        if (!error) {
            AnswerRouteInto(state, query, json_separator, route);
            AppendRouteJson(answer, query, route);
        } else {
            AppendLineError(answer, line_number, *error);
            ++unreadable;
        }
        answer += '\n';
        if (!streams.out.write(answer.data(), std::streamsize(answer.size())))
            return kExitFailed;  // the caller reports the output error
        // About to wait for more input: let a reader that waits for this answer have it.
        if (streams.in.rdbuf()->in_avail() <= 0)
            streams.out.flush();
    }
    if (streams.in.bad()) {
        streams.err << kCliName << ": 無法讀取標準輸入的第 " << line_number + 1
                    << " 行：它是目錄，或讀取時出錯。\n";
        return kExitFailed;
    }
    if (unreadable > 0) {
        streams.err << kCliName << ": " << line_number << " 行中有 " << unreadable << " 行無法讀取。\n";
        return kExitFailed;
    }
    return kExitDone;
}

int RunMatrix(const CliOptions& options, CliStreams& streams)
{
    WorkingState state;
    if (!LoadNetworkOrFail(options.db_path, state, streams.err))
        return kExitFailed;
    const std::vector<std::string> roads = DistinctRoads(state);
    std::string text;
    if (options.json) {
        text = "{\"criterion\":";
        AppendJsonString(text, CriterionName(options.criterion));
        text += ",\"totals\":{";
    } else {
        for (const std::string& road : roads)
            text += "," + CsvField(road);
        text += "\n";
    }
    for (size_t s = 0; s < roads.size(); ++s) {
        const std::vector<std::string> offered = PickStart(state, roads[s]);
        if (options.json) {
            text += s == 0 ? "" : ",";
            AppendJsonString(text, roads[s]);
            text += ":{";
        } else {
            text += CsvField(roads[s]);
        }
        bool first = true;
        for (const std::string& destination : roads) {
            const bool is_offered = std::find(offered.begin(), offered.end(), destination) != offered.end();
            const std::string total = MatrixCell(state, {roads[s], destination, options.criterion}, offered);
            if (!options.json) {
                text += "," + total;
                continue;
            }
            if (!is_offered)
                continue;
            text += first ? "" : ",";
            first = false;
            AppendJsonString(text, destination);
            text += ':';
            AppendJsonNumberText(text, total);
        }
        text += options.json ? "}" : "\n";
    }
    streams.out << text << (options.json ? "}}\n" : "");
    return kExitDone;
}
