/*
 * Turns the program's words into a CliOptions and builds the usage text, both from the option
 * definitions here and the command table of CliCommands(). Parsing splits the words by those
 * definitions, finds the command, counts its arguments, and then checks each option against the
 * command's own list before reading its value. The first problem found is returned as the message
 * in place of the options, so a caller never sees a half-filled struct. Criterion words are read
 * and written through one shared table.
 */
#include "cli_options.h"

#include "arguments.h"
#include "result.h"

#include <algorithm>

namespace {

// One row for each criterion with both spellings it accepts. ParseCriterion matches either one;
// CriterionName gives back only `name`.
struct CriterionWord {
    std::string_view number;
    std::string_view name;
    Criterion criterion;
};
constexpr CriterionWord kCriterionWords[] = {
    {"1", "length", Criterion::Length}, {"2", "traffic", Criterion::Traffic}, {"3", "time", Criterion::Time}};

const std::vector<OptionDefinition>& CliOptionSpecs()
{
    static const std::vector<OptionDefinition> definitions = [] {
        std::vector<OptionDefinition> all = {
            {"--criterion", "C",
             "1 或 length（最佳路徑長度，預設）、2 或 traffic（考慮車流量之最短路徑）、3 或 "
             "time（依時性虛擬最短路徑）",
             ""},
            {"--picture", "FILE", "同時畫出路網與路線，依副檔名寫成 PNG 或 SVG 圖檔", ""},
            {"--json", "", "以 JSON（UTF-8，小數點一律為「.」）輸出", ""},
            {"--format", "F", "export 的格式：csv（預設）或 json", ""},
            {"--output", "FILE", "export 寫到檔案 FILE 而非標準輸出（寫好才取代原檔，失敗時原檔不變）", ""},
            {"--append", "", "import：把檔案的每一列加在原有的資料之後（預設）", ""},
            {"--replace", "", "import：先刪除資料表原有的每一列，再寫入（同一個交易）", ""},
            {"--dry-run", "", "import：只檢查、不寫入，並說明會寫入幾列", ""}};
        // The options shared through CommonOptionSpecs() go in front, so they also come first in
        // the help.
        const std::vector<OptionDefinition> common = CommonOptionSpecs();
        all.insert(all.begin(), common.begin(), common.end());
        return all;
    }();
    return definitions;
}

// Exact match, case included. The pointer leads into the static command table, so it may be kept;
// null means there is no such command.
const CliCommand* FindCommand(const std::string& name)
{
    for (const CliCommand& command : CliCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

bool Takes(const CliCommand& command, const std::string& option)
{
    return std::find(command.options.begin(), command.options.end(), option) != command.options.end();
}

std::string LowerExtension(const std::string& path)
{
    // A dot before the last slash belongs to a directory name: in "out.d/map" the dot is at 3 and
    // the slash at 5, so there is no extension. "Map.PNG" gives "png".
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    // Lowers only A to Z by hand, so the result does not depend on the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

// export's and import's options.
BasicStatus<std::string> CheckExchangeOptions(const ParsedArguments& parsed, CliOptions& options)
{
    if (parsed.options.count("--format")) {
        options.format = parsed.options.at("--format");
        if (options.format != "csv" && options.format != "json")
            return std::string("--format 只接受 csv 或 json。");
    }
    if (parsed.options.count("--output")) {
        options.output_path = parsed.options.at("--output");
        // RunExport takes an empty output_path to mean standard output, so an empty file name has
        // to be refused here.
        if (options.output_path.empty())
            return std::string("--output 需要檔名。");
    }
    options.replace = parsed.options.count("--replace") > 0;
    options.dry_run = parsed.options.count("--dry-run") > 0;
    // --append is what import does anyway, so it sets nothing and matters only when it contradicts
    // --replace.
    if (options.replace && parsed.options.count("--append"))
        return std::string("--append 與 --replace 只能擇一。");
    return std::nullopt;
}

// The options that only some commands take: refused elsewhere, checked here.
BasicStatus<std::string> CheckCommandOptions(const ParsedArguments& parsed, CliOptions& options)
{
    // Needs options.command to be set. The three options skipped here go with any command; the
    // rest must be in the command's list, so `roads --picture x.png` is refused because roads
    // lists only --json.
    for (const auto& [name, value] : parsed.options) {
        if (name == "--db" || name == "--help" || name == "--version")
            continue;
        if (!Takes(*options.command, name))
            return std::string("指令「") + options.command->name + "」不接受選項「" + name + "」。";
    }
    if (parsed.options.count("--criterion")) {
        const auto criterion = ParseCriterion(parsed.options.at("--criterion"));
        if (!criterion)
            return "--criterion 只接受 1、2、3、length、traffic 或 time。";
        options.criterion = *criterion;
    }
    if (parsed.options.count("--picture")) {
        options.picture_path = parsed.options.at("--picture");
        const std::string extension = LowerExtension(options.picture_path);
        if (extension != "png" && extension != "svg")
            return "圖檔「" + options.picture_path + "」的副檔名必須是 .png 或 .svg。";
    }
    options.json = parsed.options.count("--json") > 0;
    // Runs for every command. The loop above has already refused these options where they don't
    // belong, so for other commands the defaults remain.
    return CheckExchangeOptions(parsed, options);
}

}  // namespace

std::optional<Criterion> ParseCriterion(std::string_view word)
{
    for (const CriterionWord& entry : kCriterionWords) {
        if (word == entry.number || word == entry.name)
            return entry.criterion;
    }
    return std::nullopt;
}

std::string_view CriterionName(Criterion criterion)
{
    for (const CriterionWord& entry : kCriterionWords) {
        if (entry.criterion == criterion)
            return entry.name;
    }
    return "";
}

Result<CliOptions, std::string> ParseCliArgumentsOrFail(const std::vector<std::string>& args)
{
    // Splits the words by the definitions alone; whether an option suits the command is checked
    // later, once the command is known.
    const auto read = ParseArgumentsOrFail(args, CliOptionSpecs());
    if (const auto* problem = std::get_if<std::string>(&read))
        return *problem;
    const auto& parsed = std::get<ParsedArguments>(read);
    CliOptions options;
    options.help = parsed.options.count("--help") > 0;
    options.version = parsed.options.count("--version") > 0;
    // Returns before a command is looked for, so `--help` works alone. `command` is then still
    // null: callers must look at help and version before they use it.
    if (options.help || options.version)
        return options;
    if (parsed.options.count("--db"))
        options.db_path = parsed.options.at("--db");
    if (parsed.words.empty())
        return std::string("沒有指定指令。");
    options.command = FindCommand(parsed.words.front());
    if (!options.command)
        return std::string("不明的指令「" + parsed.words.front() + "」。");
    // The first word was the command; the rest are its arguments, in the order of the names in the
    // table.
    options.arguments.assign(parsed.words.begin() + 1, parsed.words.end());
    const std::vector<std::string>& wanted = options.command->arguments;
    // The count must match exactly, which lets the commands index `arguments` without checking.
    // `route A` has 1 where 2 are wanted, and the message shows START DEST with both counts.
    if (options.arguments.size() != wanted.size()) {
        std::string names;
        for (const std::string& name : wanted)
            names += " " + name;
        return std::string("用法：") + kCliName + " " + options.command->name + names + "（需要 " +
               std::to_string(wanted.size()) + " 個引數，收到 " + std::to_string(options.arguments.size()) +
               " 個）。";
    }
    if (auto problem = CheckCommandOptions(parsed, options))
        return *problem;
    return options;
}

std::string CliUsage()
{
    std::string text = std::string("用法：") + kCliName + " [--db PATH] 指令 [引數…] [選項…]\n\n指令：\n";
    for (const CliCommand& command : CliCommands()) {
        std::string line = std::string("  ") + command.name;
        for (const std::string& argument : command.arguments)
            line += " " + argument;
        for (const std::string& option : command.options) {
            const auto& definitions = CliOptionSpecs();
            // Each option a command lists must also have a definition in CliOptionSpecs(), since
            // the entry found is used directly.
            const auto definition =
                std::find_if(definitions.begin(), definitions.end(),
                             [&option](const OptionDefinition& s) { return s.name == option; });
            // An option with a value shows its value name, as in " [--criterion C]"; a plain
            // switch gives " [--json]".
            line +=
                " [" + option + (definition->value_name.empty() ? "" : " " + definition->value_name) + "]";
        }
        text += line + "\n      " + command.help + "\n";
    }
    // The command table names one OUT; a server is the other kind of target.
    text += std::string(
        "  convert postgresql://…\n      把 --db 檔案的資料表複製到 PostgreSQL 伺服器上，供多人共用\n");
    text += "\n選項：\n" + OptionsHelp(CliOptionSpecs());
    text +=
        "\n結束狀態：0 完成；1 訊息、資料庫或資料表錯誤、convert／export／import 失敗或被拒、無法寫出輸出；"
        "2 引數錯誤。\n";
    return text;
}
