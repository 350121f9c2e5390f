#pragma once
// roadfinder-cli's words, read once into a plain struct, and its table of commands.

#include "picture_module.h"
#include "road_database.h"
#include "show_command.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct CliCommand;

struct CliOptions {
    std::string db_path = kDefaultDatabaseFile;
    const CliCommand* command = nullptr;
    std::vector<std::string> arguments;  // the command's own words
    Criterion criterion = Criterion::Length;
    std::string picture_path;    // route: also draw the network with the route on it
    std::string format = "csv";  // export: "csv" or "json"
    std::string output_path;     // export: a file instead of standard output
    bool replace = false;        // import: every row deleted first
    bool dry_run = false;        // import: checked, not written
    bool json = false;
    bool help = false;
    bool version = false;
};

// Where a command reads and writes. `write_picture` is set when --picture was given.
struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    PictureWriter write_picture = nullptr;
    bool in_open = true;  // false: standard input was closed when the program started
};

struct CliCommand {
    const char* name;
    std::vector<std::string> arguments;  // their names, for the usage
    std::vector<std::string> options;    // the options it takes besides --db
    const char* help;                    // one line
    // Exit status: kExitDone, kExitFailed (said on err) or kExitMisuse.
    int (*run)(const CliOptions& options, CliStreams& streams);
    // Streamed: writes as it goes (batch). Otherwise its output reaches stdout only on success.
    bool streams_output = false;
};

// Every command, in the order the usage lists them.
const std::vector<CliCommand>& CliCommands();

// `args` excludes the program name. The problem says what is wrong with the words.
Result<CliOptions, std::string> ParseCliArgumentsOrFail(const std::vector<std::string>& args);

std::string CliUsage();

// "1", "length", "2", "traffic", "3", "time".
std::optional<Criterion> ParseCriterion(std::string_view word);
// "length", "traffic" or "time".
std::string_view CriterionName(Criterion criterion);

constexpr const char* kCliName = "roadfinder-cli";
