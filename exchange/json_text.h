#pragma once
// A small JSON writer: appends to a string, so that a batch of answers costs no allocation
// per value. Text is UTF-8 and passed through, and what is not UTF-8 never reaches the answer;
// numbers never follow the locale.

#include <string>
#include <string_view>
#include <vector>

// The length of the UTF-8 character that starts at `at` (1 to 4), or 0 when the bytes there are
// not one (a stray continuation byte, an overlong form, a surrogate, a cut-off character).
size_t Utf8CharacterLength(std::string_view text, size_t at);
bool IsValidUtf8(std::string_view text);

// The text as a JSON string; each byte that is not part of a UTF-8 character becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

// A number as FloatToStr writes it with ".", which is JSON already; NaN and infinities are null.
void AppendJsonNumber(std::string& out, double value);

// A number already written as text with "." (what a result box shows); null when it is not one.
void AppendJsonNumberText(std::string& out, const std::string& text);

void AppendJsonStringArray(std::string& out, const std::vector<std::string>& items);
