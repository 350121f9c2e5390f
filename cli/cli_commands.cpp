/*
 * Carries out the roads, destinations, route, paths and convert commands, and holds the table that
 * ties each command word to its arguments, options, help and function. The query commands each
 * load the network into a WorkingState of their own, check the start road if one was given, and
 * format what the core answers as text or JSON. Answers go to streams.out, problems to
 * streams.err, and the returned int is the exit status. The argument parser and the usage text
 * read the same table, so an entry there also decides which words are accepted.
 */
#include "cli_commands.h"

#include "arguments.h"
#include "cli_convert.h"
#include "cli_query.h"
#include "json_text.h"
#include "network_picture.h"
#include "number_format.h"
#include "path_enumeration.h"
#include "progress_line.h"
#include "system_locale.h"

#include <sstream>

namespace {

void PrintLines(const std::vector<std::string>& lines, bool json, std::ostream& out)
{
    // JSON puts the whole list on one line as a single array. The text form writes one name a
    // line, so an empty list prints nothing at all.
    if (json) {
        std::string text;
        AppendJsonStringArray(text, lines);
        out << text << '\n';
        return;
    }
    for (const std::string& line : lines)
        out << line << '\n';
}

// Loads the network and checks that `start` is a start road: kExitDone to go on, else the exit status.
int LoadForStart(const CliOptions& options, const std::string& start, WorkingState& state,
                 CliStreams& streams)
{
    if (!LoadNetworkOrFail(options.db_path, state, streams.err))
        return kExitFailed;
    // A start that is not in the list counts as a wrong argument, so its status differs from that
    // of a network that could not be loaded.
    return CheckStartRoad(state, start, streams.err) ? kExitDone : kExitMisuse;
}

int Roads(const CliOptions& options, CliStreams& streams)
{
    WorkingState state;
    if (!LoadNetworkOrFail(options.db_path, state, streams.err))
        return kExitFailed;
    PrintLines(state.start_items, options.json, streams.out);
    return kExitDone;
}

int Destinations(const CliOptions& options, CliStreams& streams)
{
    WorkingState state;
    // arguments[0] exists here because ParseCliArgumentsOrFail refuses a word count other than the
    // one in the command's table entry.
    if (const int status = LoadForStart(options, options.arguments[0], state, streams); status != kExitDone)
        return status;
    PrintLines(PickStart(state, options.arguments[0]), options.json, streams.out);
    return kExitDone;
}

// Returns true when the picture was written. PictureStatus works the other way round: it holds a
// value when there is a problem. Needs streams.write_picture to be set.
[[nodiscard]] bool WritePicture(const WorkingState& state, const RouteAnswer& answer,
                                const CliOptions& options, CliStreams& streams)
{
    PictureHighlight highlight = HighlightOfStart(state, answer.destinations);
    highlight.route_rows = answer.shown.route_rows;
    highlight.criterion = options.criterion;
    highlight.route_is_walk = answer.shown.route_is_walk;
    const PictureStatus written = streams.write_picture(
        DescribeNetwork(state, highlight, SystemDecimalSeparator()), options.picture_path);
    if (written)
        streams.err << kCliName << ": " << *written << "。\n";
    return !written;
}

int Route(const CliOptions& options, CliStreams& streams)
{
    WorkingState state;
    const RouteQuery query{options.arguments[0], options.arguments[1], options.criterion};
    if (const int status = LoadForStart(options, query.start, state, streams); status != kExitDone)
        return status;
    const RouteAnswer answer = AnswerRoute(state, query, options.json ? "." : SystemDecimalSeparator());
    // Any outcome but a route is reported on err with nothing on out, so a script can rely on the
    // exit status.
    if (answer.shown.kind != ShowOutcome::Kind::Result) {
        streams.err << answer.shown.message << '\n';
        return kExitFailed;
    }
    // Drawn before any text goes out: a picture that fails leaves the output empty.
    if (!options.picture_path.empty() && !WritePicture(state, answer, options, streams))
        return kExitFailed;
    if (options.json) {
        std::string text;
        AppendRouteJson(text, query, answer);
        streams.out << text << '\n';
    } else {
        streams.out << answer.shown.memo << '\n' << answer.shown.edit << '\n';
    }
    return kExitDone;
}

// A negative row becomes an empty name instead of being dropped, so names and rows keep the same
// positions: rows 2, -1, 0 give three names, the middle one empty.
std::vector<std::string> NamesOf(const WorkingState& state, const std::vector<int>& rows)
{
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const int row : rows)
        names.push_back(row >= 0 ? state.nodes[size_t(row)].roadname : std::string());
    return names;
}

int Paths(const CliOptions& options, CliStreams& streams)
{
    WorkingState state;
    if (const int status = LoadForStart(options, options.arguments[0], state, streams); status != kExitDone)
        return status;
    // The destinations it returns are not needed. It is called for the start it sets in `state`,
    // which must be in place before EnumerateAllPaths reads it.
    PickStart(state, options.arguments[0]);
    const std::string separator = options.json ? "." : SystemDecimalSeparator();
    std::string text = options.json ? "[" : "";
    bool first = true;
    for (const FoundPath& path : EnumerateAllPaths(state)) {
        const RouteMeasure measure = MeasureRoute(state, path.rows);
        if (!options.json) {
            text += "從" + path.text + "\t" + FloatToStr(measure.length, separator) + "\t" +
                    FloatToStr(measure.time, separator) + "\n";
            continue;
        }
        // Only the first object goes without a leading comma, so two paths give [{...},{...}] and
        // none gives [].
        text += first ? "{\"path\":" : ",{\"path\":";
        first = false;
        AppendJsonStringArray(text, NamesOf(state, path.rows));
        text += ",\"length\":";
        AppendJsonNumber(text, measure.length);
        text += ",\"time\":";
        AppendJsonNumber(text, measure.time);
        text += '}';
    }
    streams.out << text << (options.json ? "]\n" : "");
    return kExitDone;
}

int Convert(const CliOptions& options, CliStreams& streams)
{
    // A table the network cannot be built from is the one most worth an editable copy: no loading.
    // What convert says comes after its progress line has gone.
    ProgressLine progress(streams.err, "roadfinder-cli: convert", StandardErrorIsTerminal());
    // ConvertTableOrFail writes its messages while the progress line still occupies err, so they
    // are held here until Erase().
    std::ostringstream said;
    const int status = ConvertTableOrFail(options.db_path, options.arguments[0], said, progress.Callback());
    progress.Erase();
    streams.err << said.str();
    return status;
}

}  // namespace

const std::vector<CliCommand>& CliCommands()
{
    // Built on the first call and kept until the program ends, so pointers to its entries, such as
    // CliOptions::command, stay valid.
    static const std::vector<CliCommand> commands = {
        {"roads", {}, {"--json"}, "起點道路，依資料表順序，一行一條", Roads},
        {"destinations", {"START"}, {"--json"}, "選擇起點 START 後可選的目的地", Destinations},
        {"route",
         {"START", "DEST"},
         {"--criterion", "--picture", "--json"},
         "按下「顯示」所得的路線：第一行為路徑，第二行為總距離",
         Route},
        {"paths", {"START"}, {"--json"}, "從 START 出發列舉到的每一條路徑，及其長度與時間", Paths},
        {"matrix",
         {},
         {"--criterion", "--json"},
         "每個起點到每個可選目的地的總距離（CSV 或 JSON）",
         RunMatrix},
        // Its answers are always JSON, one a line: it takes no --json.
        {"batch",
         {},
         {},
         "從標準輸入逐行讀取「起點<TAB>目的地[<TAB>準則]」，每行以一行 JSON 回答（空白行略過）",
         RunBatch,
         true},
        {"convert", {"OUT"}, {}, "把 Access 檔（--db）的資料表複製成新的 SQLite 檔 OUT，以便編輯", Convert},
        {"export",
         {},
         {"--format", "--output"},
         "資料表「1」的每一欄、每一列，依表格的順序寫成 CSV（預設）或 JSON",
         RunExport},
        {"import",
         {"FILE.csv"},
         {"--append", "--replace", "--dry-run"},
         "把 CSV 檔的每一列加進資料表「1」（標題列寫欄名；有一列不合就完全不寫入）",
         RunImport},
    };
    return commands;
}
