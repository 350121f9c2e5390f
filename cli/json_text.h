#pragma once
// A small JSON writer: appends to a string, so that a batch of answers costs no allocation
// per value. Text is UTF-8 and passed through; numbers never follow the locale.

#include <string>
#include <string_view>
#include <vector>

void AppendJsonString(std::string& out, std::string_view text);

// A number as FloatToStr writes it with ".", which is JSON already; NaN and infinities are null.
void AppendJsonNumber(std::string& out, double value);

// A number already written as text with "." (what a result box shows); null when it is not one.
void AppendJsonNumberText(std::string& out, const std::string& text);

void AppendJsonStringArray(std::string& out, const std::vector<std::string>& items);
