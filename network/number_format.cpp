// SPDX-License-Identifier: MIT
#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kSignificantDigits = 15;

void AppendScientific(std::string& out, std::string_view digits, int exponent, std::string_view separator)
{
    out += digits[0];
    if (digits.size() > 1) {
        out += separator;
        out += digits.substr(1);
    }
    out += 'E';
    AppendIntText(out, exponent);
}

void AppendFixed(std::string& out, std::string_view digits, int exponent, std::string_view separator)
{
    if (exponent < 0) {
        out += '0';
        out += separator;
        out.append(size_t(-exponent - 1), '0');
        out += digits;
        return;
    }
    const size_t whole = size_t(exponent) + 1;  // digits before the separator
    out += digits.substr(0, whole);
    if (digits.size() < whole)
        out.append(whole - digits.size(), '0');
    if (digits.size() > whole) {
        out += separator;
        out += digits.substr(whole);
    }
}

}  // namespace

std::string FloatToStr(double value, const std::string& decimal_separator)
{
    std::string text;
    AppendFloatText(text, value, decimal_separator);
    return text;
}

std::string IntToStr(std::int64_t value)
{
    std::string text;
    AppendIntText(text, value);
    return text;
}

void AppendFloatText(std::string& out, double value, std::string_view decimal_separator)
{
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    if (value == 0.0) {
        out += '0';
        return;
    }
    // A whole number below 10^15 has all its digits within the 15 shown.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        AppendIntText(out, std::int64_t(value));
        return;
    }

    // Rounding to 15 digits first, so that 9.9999999999999999 becomes 10.
    char text[64];
    char* const end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific,
                                    kSignificantDigits - 1)
                          .ptr;  // d.dddddddddddddde[+-]xx
    char* const e = std::find(text, end, 'e');
    int exponent = 0;
    std::from_chars(e + 2, end, exponent);
    if (e[1] == '-')
        exponent = -exponent;

    char digits[kSignificantDigits];
    digits[0] = text[0];
    const size_t count = size_t(std::copy(text + 2, e, digits + 1) - digits);
    std::string_view significant(digits, count);
    while (significant.size() > 1 && significant.back() == '0')
        significant.remove_suffix(1);

    if (value < 0)
        out += '-';
    if (exponent < -4 || exponent >= kSignificantDigits)
        AppendScientific(out, significant, exponent, decimal_separator);
    else
        AppendFixed(out, significant, exponent, decimal_separator);
}

void AppendIntText(std::string& out, std::int64_t value)
{
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}
