#include "cli_options.h"

#include <map>

namespace {

struct CommandInfo {
    size_t arguments;
};

const std::map<std::string, CommandInfo>& Commands()
{
    static const std::map<std::string, CommandInfo> commands = {
        {"roads", {0}}, {"destinations", {1}}, {"route", {2}}, {"convert", {1}}};
    return commands;
}

std::optional<Criterion> ParseCriterion(const std::string& word)
{
    static const std::map<std::string, Criterion> names = {
        {"1", Criterion::Length},        {"length", Criterion::Length}, {"2", Criterion::Traffic},
        {"traffic", Criterion::Traffic}, {"3", Criterion::Time},        {"time", Criterion::Time}};
    const auto found = names.find(word);
    return found == names.end() ? std::nullopt : std::optional<Criterion>(found->second);
}

// "--name value" or "--name=value"; advances `i` past what it used.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       const std::string& name)
{
    const std::string& word = args[i];
    if (word.rfind(name + "=", 0) == 0)
        return word.substr(name.size() + 1);
    if (word == name && i + 1 < args.size())
        return args[++i];
    return std::nullopt;
}

bool IsOption(const std::string& word, const std::string& name)
{
    return word == name || word.rfind(name + "=", 0) == 0;
}

}  // namespace

CliParse ParseCliArguments(const std::vector<std::string>& args)
{
    CliOptions options;
    std::vector<std::string> words;
    bool criterion_given = false;
    bool only_words = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (only_words || word.empty() || word[0] != '-' || word == "-") {
            words.push_back(word);
        } else if (word == "--") {
            only_words = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (IsOption(word, "--db")) {
            const auto value = OptionValue(args, i, "--db");
            if (!value || value->empty())
                return {std::nullopt, "--db needs a file name"};
            options.db_path = *value;
        } else if (IsOption(word, "--criterion")) {
            const auto value = OptionValue(args, i, "--criterion");
            const auto criterion = value ? ParseCriterion(*value) : std::nullopt;
            if (!criterion)
                return {std::nullopt, "--criterion takes 1, 2, 3, length, traffic or time"};
            options.criterion = *criterion;
            criterion_given = true;
        } else if (IsOption(word, "--picture")) {
            const auto value = OptionValue(args, i, "--picture");
            if (!value || value->empty())
                return {std::nullopt, "--picture needs a file name (.png or .svg)"};
            options.picture_path = *value;
        } else {
            return {std::nullopt, "unknown option " + word};
        }
    }
    if (options.help)
        return {options, ""};
    if (words.empty())
        return {std::nullopt, "no command given"};

    options.command = words.front();
    options.arguments.assign(words.begin() + 1, words.end());
    const auto command = Commands().find(options.command);
    if (command == Commands().end())
        return {std::nullopt, "unknown command " + options.command};
    if (options.arguments.size() != command->second.arguments)
        return {std::nullopt,
                options.command + " takes " + std::to_string(command->second.arguments) + " argument(s)"};
    if ((criterion_given || !options.picture_path.empty()) && options.command != "route")
        return {std::nullopt, "--criterion and --picture go with route"};
    return {options, ""};
}

std::string CliUsage()
{
    return "usage: roadfinder-cli [--db PATH] COMMAND [ARGS]\n"
           "\n"
           "commands:\n"
           "  roads                       the start roads, one per line, in table order\n"
           "  destinations START          the destinations offered after picking START\n"
           "  route START DEST [--criterion C] [--picture FILE]\n"
           "                              the route shown by 顯示: the path, then its total\n"
           "  convert OUT                 copy table \"1\" of an Access file (--db) into a new\n"
           "                              SQLite file OUT that the window can edit\n"
           "\n"
           "options:\n"
           "  --db PATH        the road database (default: db2.mdb in the current directory)\n"
           "  --criterion C    1 or length (最佳路徑長度, the default), 2 or traffic\n"
           "                   (考慮車流量之最短路徑), 3 or time (依時性虛擬最短路徑)\n"
           "  --picture FILE   with route: also write the network with the route drawn on it,\n"
           "                   as PNG or SVG by FILE's extension\n"
           "  -h, --help       this text\n";
}
