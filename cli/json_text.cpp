#include "json_text.h"

#include "number_format.h"

#include <cmath>

void AppendJsonString(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendJsonNumber(std::string& out, double value)
{
    out += std::isfinite(value) ? FloatToStr(value, ".") : "null";
}

void AppendJsonNumberText(std::string& out, const std::string& text)
{
    const bool number = !text.empty() && text.find_first_not_of("0123456789.E+-") == std::string::npos &&
                        text.find_first_of("0123456789") != std::string::npos;
    out += number ? text : "null";
}

void AppendJsonStringArray(std::string& out, const std::vector<std::string>& items)
{
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendJsonString(out, items[i]);
    }
    out += ']';
}
