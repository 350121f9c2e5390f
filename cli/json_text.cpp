#include "json_text.h"

#include "number_format.h"

#include <array>
#include <cmath>

namespace {

// The bytes written escaped: control characters, the quote, the backslash and DEL. A table,
// because every byte of every name in a batch's answers is looked up.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> escaped{};
    for (size_t byte = 0; byte < 0x20; ++byte)
        escaped[byte] = true;
    escaped['"'] = escaped['\\'] = escaped[0x7f] = true;
    return escaped;
}();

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

// The position of the first byte at or after `from` that is written escaped; text.size() if none.
size_t NextEscape(std::string_view text, size_t from)
{
    while (from < text.size() && !kNeedsEscape[static_cast<unsigned char>(text[from])])
        ++from;
    return from;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    size_t plain = 0;  // start of the run of bytes that go out as they are
    for (size_t at = NextEscape(text, 0); at < text.size(); at = NextEscape(text, plain)) {
        out.append(text.data() + plain, at - plain);
        AppendEscaped(out, static_cast<unsigned char>(text[at]));
        plain = at + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void AppendJsonNumber(std::string& out, double value)
{
    if (std::isfinite(value))
        AppendFloatText(out, value, ".");
    else
        out += "null";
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
