#include "json_text.h"

#include "number_format.h"

#include <cmath>

namespace {

bool NeedsEscape(unsigned char byte)
{
    return byte < 0x20 || byte == '"' || byte == '\\' || byte == 0x7f;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789abcdef";
    switch (byte) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: break;
    }
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    size_t plain = 0;  // start of the run of bytes that go out as they are
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(byte))
            continue;
        out.append(text.data() + plain, i - plain);
        AppendEscaped(out, byte);
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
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
