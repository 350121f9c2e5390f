#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kSignificantDigits = 15;

std::string StripTrailingZeros(std::string digits)
{
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return digits;
}

std::string Scientific(const std::string& digits, int exponent, const std::string& separator)
{
    std::string out(1, digits[0]);
    if (digits.size() > 1)
        out += separator + digits.substr(1);
    return out + "E" + std::to_string(exponent);
}

std::string Fixed(const std::string& digits, int exponent, const std::string& separator)
{
    if (exponent < 0)
        return "0" + separator + std::string(-exponent - 1, '0') + digits;
    std::string whole = digits.substr(0, std::min<size_t>(digits.size(), exponent + 1));
    whole.append(exponent + 1 - whole.size(), '0');
    if (digits.size() > size_t(exponent) + 1)
        return whole + separator + digits.substr(exponent + 1);
    return whole;
}

}  // namespace

std::string FloatToStr(double value, const std::string& decimal_separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0.0)
        return "0";

    // A whole number below 10^15 has all its digits within the 15 shown.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return IntToStr(std::int64_t(value));

    // Rounding to 15 digits first, so that 9.9999999999999999 becomes 10.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, kSignificantDigits - 1);
    const std::string text(buffer, written.ptr);  // d.dddddddddddddde[+-]xx
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    const std::string digits = StripTrailingZeros(text.substr(0, 1) + text.substr(2, e - 2));

    const std::string sign = value < 0 ? "-" : "";
    if (exponent < -4 || exponent >= kSignificantDigits)
        return sign + Scientific(digits, exponent, decimal_separator);
    return sign + Fixed(digits, exponent, decimal_separator);
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}
