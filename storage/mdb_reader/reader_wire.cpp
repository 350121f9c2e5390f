/*
 * Escapes and splits the fields of the tab-separated lines that the reader and its parent
 * exchange. A received line has to be split before its fields are unescaped, since unescaping
 * brings back real tabs.
 */
#include "reader_wire.h"

namespace reader_wire {

std::string EscapeField(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        // Doubling the backslash also keeps a value that reads \N apart from the NULL field: it is
        // sent as \\N.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

bool UnescapeFieldOrFail(std::string_view field, std::string& value)
{
    value.clear();
    value.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            value += field[i];
            continue;
        }
        // Steps onto the character after the backslash; a field ending in a lone backslash fails,
        // leaving `value` partly filled.
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\': value += '\\'; break;
        case 't': value += '\t'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        default: return false;  // \N is only ever a whole field, checked by the caller
        }
    }
    return true;
}

std::vector<std::string_view> SplitLine(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // Empty fields are kept: an empty line gives one, and a trailing tab adds one at the end.
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

}  // namespace reader_wire
