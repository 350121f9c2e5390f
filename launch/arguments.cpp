/*
 * Sorts command-line words into the program's own options, options handed on to Qt and plain
 * words, and builds the help, version and misuse texts. ParseArgumentsOrFail walks the words and
 * gives each option to TakeOption, which looks it up through FindAnyDefinition and may also use up
 * the next word as its value. The option tables drive both the parsing and the help, so an entry
 * added to one of them takes effect in both. The first problem ends the parsing.
 */
#include "arguments.h"

#include <algorithm>

namespace {

// The pointer returned points into `definitions`, so that vector must outlive its use. The empty
// short name is ruled out so that an empty word matches nothing.
const OptionDefinition* FindDefinition(const std::vector<OptionDefinition>& definitions,
                                       const std::string& word)
{
    const auto found =
        std::find_if(definitions.begin(), definitions.end(), [&word](const OptionDefinition& definition) {
            return definition.name == word ||
                   (!definition.short_name.empty() && definition.short_name == word);
        });
    return found == definitions.end() ? nullptr : &*found;
}

// A lone "-" is a plain word, while "--" counts as an option word and is handled by the caller.
bool IsOptionWord(const std::string& word)
{
    return word.size() > 1 && word[0] == '-';
}

std::string Quoted(const std::string& text)
{
    return "「" + text + "」";
}

}  // namespace

// An empty second text means that the option takes no value; TakeOption and OptionsHelp both go by
// it.
std::vector<OptionDefinition> CommonOptionSpecs()
{
    return {{"--db", "PATH", "道路資料庫檔案（預設為目前資料夾中的 db2.mdb）", ""},
            {"--version", "", "顯示版本", ""},
            {"--help", "", "顯示這份說明", "-h"}};
}

// Names have one dash here because FindAnyDefinition shortens "--style" to "-style" before
// looking; an entry with two dashes would never be found.
std::vector<OptionDefinition> QtOptionSpecs()
{
    return {{"-platform", "NAME", "Qt 的視窗平台（xcb、wayland、offscreen…）", ""},
            {"-platformpluginpath", "DIR", "另外尋找平台外掛的資料夾", ""},
            {"-platformtheme", "NAME", "Qt 的平台主題", ""},
            {"-plugin", "NAME", "另外載入的 Qt 外掛", ""},
            {"-qwindowgeometry", "GEOMETRY", "第一個視窗的位置與大小（如 956x597+0+0）", ""},
            {"-qwindowicon", "FILE", "視窗的圖示", ""},
            {"-qwindowtitle", "TITLE", "第一個視窗的標題", ""},
            {"-reverse", "", "由右至左排列版面", ""},
            {"-session", "ID", "桌面的工作階段管理所用的識別碼", ""},
            {"-style", "NAME", "介面樣式（fusion、windows…）", ""},
            {"-stylesheet", "FILE", "Qt 樣式表檔案", ""},
            {"-widgetcount", "", "結束時列出還存在的元件數", ""},
            {"-display", "DISPLAY", "X11：使用的顯示器", ""},
            {"-geometry", "GEOMETRY", "X11：同 -qwindowgeometry", ""}};
}

namespace {

// Ours first, then Qt's by their one-dash name or the same with two dashes.
const OptionDefinition* FindAnyDefinition(const std::vector<OptionDefinition>& definitions,
                                          const std::vector<OptionDefinition>& handed_on,
                                          const std::string& name, bool& is_handed_on)
{
    is_handed_on = false;
    if (const OptionDefinition* ours = FindDefinition(definitions, name))
        return ours;
    const std::string one_dash = name.rfind("--", 0) == 0 ? name.substr(1) : name;
    // Set even when the search finds nothing, so the flag means something only with a non-null
    // result.
    is_handed_on = true;
    return FindDefinition(handed_on, one_dash);
}

// Files the option word args[i] (and its value, which may be the next word) into `parsed`.
// Empty when that worked, else the problem.
std::string TakeOption(const std::vector<std::string>& args, size_t& i,
                       const std::vector<OptionDefinition>& definitions,
                       const std::vector<OptionDefinition>& handed_on, ParsedArguments& parsed)
{
    // Cut at the first '=', so "--db=a=b" gives the value "a=b". Without one, substr takes the
    // whole word as the name.
    const size_t equals = args[i].find('=');
    const std::string name = args[i].substr(0, equals);
    bool is_handed_on = false;
    const OptionDefinition* definition = FindAnyDefinition(definitions, handed_on, name, is_handed_on);
    if (!definition)
        return "不明的選項" + Quoted(name) + "。";
    // Filed under the definition's full name, not the word typed, so "-h" is stored as "--help"
    // and giving both counts as a repeat.
    std::vector<std::string> taken{definition->name};
    if (definition->value_name.empty() && equals != std::string::npos)
        return "選項" + Quoted(definition->name) + "不接受值。";
    if (!definition->value_name.empty()) {
        if (equals != std::string::npos)
            taken.push_back(args[i].substr(equals + 1));
        else if (i + 1 < args.size())
            taken.push_back(args[++i]);
        // Catches a missing value at the end of the line as well as an empty one, as in "--db=".
        if (taken.size() < 2 || taken.back().empty())
            return "選項" + Quoted(definition->name) + "需要一個值（" + definition->value_name + "）。";
    }
    if (is_handed_on) {
        // Name and value go on as two words, so "--style=fusion" becomes "-style", "fusion".
        // Repeats are kept in the order given.
        parsed.handed_on.insert(parsed.handed_on.end(), taken.begin(), taken.end());
        return "";
    }
    if (parsed.options.count(definition->name))
        return "選項" + Quoted(definition->name) + "只能指定一次。";
    parsed.options[definition->name] = taken.size() > 1 ? taken.back() : "";
    return "";
}

}  // namespace

Result<ParsedArguments, std::string> ParseArgumentsOrFail(const std::vector<std::string>& args,
                                                          const std::vector<OptionDefinition>& definitions,
                                                          const std::vector<OptionDefinition>& handed_on)
{
    ParsedArguments parsed;
    bool only_words = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // After the first "--" each word is plain, even one that begins with '-' or is another
        // "--".
        if (only_words || !IsOptionWord(word))
            parsed.words.push_back(word);
        else if (word == "--")
            only_words = true;
        else if (std::string problem = TakeOption(args, i, definitions, handed_on, parsed); !problem.empty())
            return problem;
    }
    return parsed;
}

std::string OptionsHelp(const std::vector<OptionDefinition>& definitions)
{
    // Two passes, because the help column cannot be placed before the widest head is known. "
    // --db PATH" is 13 wide and "-h, --help" is 10, so the latter gets 13 - 10 + 2 = 5 spaces.
    std::vector<std::string> heads;
    size_t width = 0;
    for (const OptionDefinition& definition : definitions) {
        std::string head = definition.short_name.empty() ? "    " : definition.short_name + ", ";
        head += definition.name + (definition.value_name.empty() ? "" : " " + definition.value_name);
        // Widths are counted in bytes, so names and value names must be ASCII for the columns to
        // line up.
        width = std::max(width, head.size());
        heads.push_back(head);
    }
    std::string text;
    for (size_t i = 0; i < definitions.size(); ++i)
        text += "  " + heads[i] + std::string(width - heads[i].size() + 2, ' ') + definitions[i].help + "\n";
    return text;
}

std::string VersionText(const std::string& program)
{
    return program + " " + ROADFINDER_VERSION + "\n";
}

std::string MisuseText(const std::string& program, const std::string& error)
{
    return program + ": " + error + "\n請執行「" + program + " --help」查看用法。\n";
}

std::vector<std::string> ArgumentWords(int argc, char** argv)
{
    // Skips the program's name; with an argc of 0, min keeps the start from passing the end.
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}
