#pragma once
// The command line's words, read into a plain struct.

#include "show_command.h"

#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    std::string db_path = "db2.mdb";
    std::string command;                 // roads | destinations | route
    std::vector<std::string> arguments;  // the command's own words
    Criterion criterion = Criterion::Length;
    std::string picture_path;  // route: also draw the network with the route on it
    bool help = false;
};

struct CliParse {
    std::optional<CliOptions> options;  // set when the words make sense
    std::string error;                  // otherwise what is wrong
};

CliParse ParseCliArguments(const std::vector<std::string>& args);

std::string CliUsage();
