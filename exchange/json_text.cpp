#include "json_text.h"

#include "number_format.h"

#include <array>
#include <cmath>

namespace {

// The bytes that stop the plain copy: control characters, the quote, the backslash and DEL (written
// escaped), and every byte above ASCII (checked to begin a whole UTF-8 character). A table, because
// every byte of every name in a batch's answers is looked up.
constexpr std::array<bool, 256> kNeedsLook = [] {
    std::array<bool, 256> looked{};
    for (size_t byte = 0; byte < 0x20; ++byte)
        looked[byte] = true;
    for (size_t byte = 0x7f; byte < 0x100; ++byte)
        looked[byte] = true;
    looked['"'] = looked['\\'] = true;
    return looked;
}();

// What a byte that cannot be read as UTF-8 becomes: U+FFFD, so that the answer stays valid UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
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

size_t Utf8CharacterLength(std::string_view text, size_t at)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = at + 2; i < at + length; ++i) {
        if (!IsContinuation(byte(i)))
            return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8CharacterLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t plain = 0;  // start of the run of bytes that go out as they are
    for (size_t at = 0; at < size;) {
        const unsigned char byte = bytes[at];
        if (!kNeedsLook[byte]) {
            ++at;
            continue;
        }
        // Most names are Chinese: three-byte characters whose lead byte needs no range check.
        if (byte >= 0xE1 && byte != 0xED && byte <= 0xEF && at + 2 < size && IsContinuation(bytes[at + 1]) &&
            IsContinuation(bytes[at + 2])) {
            at += 3;
            continue;
        }
        if (byte > 0x7f) {
            if (const size_t length = Utf8CharacterLength(text, at)) {
                at += length;  // a whole character: part of the plain run
                continue;
            }
            out.append(text.data() + plain, at - plain);
            out += kReplacementCharacter;
        } else {
            out.append(text.data() + plain, at - plain);
            AppendEscaped(out, byte);
        }
        plain = ++at;
    }
    out.append(text.data() + plain, size - plain);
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
