#include "cli_commands.h"

#include "cli_convert.h"
#include "destination_candidates.h"
#include "greedy_route.h"
#include "network_picture.h"
#include "road_database.h"
#include "road_loader.h"
#include "system_locale.h"

#include <algorithm>

namespace {

const char* const kConnection = "roadfinder-cli";

bool Contains(const std::vector<std::string>& items, const std::string& text)
{
    return std::find(items.begin(), items.end(), text) != items.end();
}

// Opens the database and builds the network; on failure says why on `err`.
bool LoadNetwork(const std::string& path, WorkingState& state, std::ostream& err)
{
    auto opened = OpenRoadDatabase(QString::fromStdString(path), kConnection);
    if (auto* error = std::get_if<StorageError>(&opened)) {
        err << error->message.toStdString() << '\n';
        return false;
    }
    RoadDatabase database = std::get<RoadDatabase>(opened);
    auto rows = ReadRoadRows(database, kRoadCount);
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

void PrintLines(const std::vector<std::string>& lines, std::ostream& out)
{
    for (const std::string& line : lines)
        out << line << '\n';
}

bool WritePicture(const WorkingState& state, const std::vector<std::string>& destinations,
                  const ShowOutcome& shown, const CliOptions& options, PictureWriter write_picture,
                  std::ostream& err)
{
    PictureHighlight highlight = HighlightOfStart(state, destinations);
    highlight.route_rows = shown.route_rows;
    highlight.criterion = options.criterion;
    const std::string error =
        write_picture(DescribeNetwork(state, highlight, SystemDecimalSeparator()), options.picture_path);
    if (!error.empty())
        err << error << '\n';
    return error.empty();
}

int Route(WorkingState& state, const std::vector<std::string>& destinations, const CliOptions& options,
          PictureWriter write_picture, std::ostream& out, std::ostream& err)
{
    const std::string& start = options.arguments[0];
    const std::string& destination = options.arguments[1];
    if (Contains(destinations, destination))
        ChooseDestination(state, destination);  // picked from the list; typed text runs nothing
    const ShowOutcome shown =
        ShowRoute(state, {start, destination, options.criterion, SystemDecimalSeparator()});
    if (shown.kind != ShowOutcome::Kind::Result) {
        err << shown.message << '\n';
        return 1;
    }
    if (!options.picture_path.empty() &&
        !WritePicture(state, destinations, shown, options, write_picture, err))
        return 1;
    out << shown.memo << '\n' << shown.edit << '\n';
    return 0;
}

}  // namespace

int RunCliCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
                  PictureWriter write_picture)
{
    // A table the network cannot be built from is the one most worth an editable copy.
    if (options.command == "convert")
        return ConvertToSqlite(options.db_path, options.arguments[0], err);
    WorkingState state;
    if (!LoadNetwork(options.db_path, state, err))
        return 1;
    if (options.command == "roads") {
        PrintLines(state.start_items, out);
        return 0;
    }
    const std::string& start = options.arguments[0];
    if (!Contains(state.start_items, start)) {
        err << "roadfinder-cli: 「" << start << "」不在起點道路清單中\n";
        return 2;
    }
    const std::vector<std::string> destinations = ChooseStartRoad(state, start);
    if (options.command == "destinations") {
        PrintLines(destinations, out);
        return 0;
    }
    return Route(state, destinations, options, write_picture, out, err);
}
