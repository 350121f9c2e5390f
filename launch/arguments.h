#pragma once
// The one way both programs read their command line: options by name (`--db PATH`,
// `--db=PATH`, flags), the rest as words in order. Pure C++, so it runs before Qt does.

#include "result.h"

#include <map>
#include <string>
#include <vector>

// Exit statuses shared by both programs.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // a message, a database or load error, output that could not be written
constexpr int kExitMisuse = 2;  // arguments that make no sense

struct OptionDefinition {
    std::string name;        // "--db"
    std::string value_name;  // "PATH"; empty for a flag
    std::string help;        // one line, Traditional Chinese
    std::string short_name;  // "-h", or empty
};

struct ParsedArguments {
    std::map<std::string, std::string> options;  // given options by long name; flags map to ""
    std::vector<std::string> words;              // everything else, in order ("--" ends the options)
    // Options read for another reader (Qt's), in order, each as its name then its value if any.
    std::vector<std::string> handed_on;
};

// The options both programs take: --db PATH, --version, -h/--help.
std::vector<OptionDefinition> CommonOptionSpecs();

// Qt's own options for a window (-platform NAME, -style NAME, -reverse, ...), by their one-dash
// names; Qt also takes them with two dashes.
std::vector<OptionDefinition> QtOptionSpecs();

// `args` excludes the program name. The problem says what is wrong, a sentence ending in 。.
// An option of `handed_on` (one not in `definitions`: ours are read first) is checked as ours
// are and collected, in the one form Qt reads ("-style", "fusion"), for another reader.
Result<ParsedArguments, std::string> ParseArgumentsOrFail(
    const std::vector<std::string>& args, const std::vector<OptionDefinition>& definitions,
    const std::vector<OptionDefinition>& handed_on = {});

// The options' help lines, aligned, one per option.
std::string OptionsHelp(const std::vector<OptionDefinition>& definitions);

// "roadfinder-cli 0.1\n": the version both programs were built as.
std::string VersionText(const std::string& program);

// A misuse report for stderr: the prefixed error, then where to read the usage.
std::string MisuseText(const std::string& program, const std::string& error);

// argv without the program name, as UTF-8 bytes whatever the locale.
std::vector<std::string> ArgumentWords(int argc, char** argv);
