// SPDX-License-Identifier: MIT
#pragma once
// Numbers as the window shows them.

#include <cstdint>
#include <string>
#include <string_view>

// General format with at most 15 significant digits: trailing zeros dropped, no
// separator for whole numbers, scientific form ("1.5E-5", "2E20") for a nonzero
// magnitude below 0.0001 or more than 15 digits before the separator.
std::string FloatToStr(double value, const std::string& decimal_separator = ".");

std::string IntToStr(std::int64_t value);

// FloatToStr and IntToStr appended to `out`, for a writer that reuses one string.
void AppendFloatText(std::string& out, double value, std::string_view decimal_separator);
void AppendIntText(std::string& out, std::int64_t value);
