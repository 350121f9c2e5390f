// SPDX-License-Identifier: MIT
#pragma once
// The first rows of the road table as storage delivers them: plain values, no Qt.

#include <cstdint>
#include <string>
#include <vector>

struct CellValue {
    enum class Kind { Null, Integer, Real, Text, Other };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;  // UTF-8, for Kind::Text

    static CellValue Null() { return {}; }
    static CellValue FromInteger(std::int64_t v)
    {
        CellValue c;
        c.kind = Kind::Integer;
        c.integer = v;
        return c;
    }
    static CellValue FromReal(double v)
    {
        CellValue c;
        c.kind = Kind::Real;
        c.real = v;
        return c;
    }
    static CellValue FromText(std::string v)
    {
        CellValue c;
        c.kind = Kind::Text;
        c.text = std::move(v);
        return c;
    }
    // A value of a type the loader cannot convert (a blob, a date, ...).
    static CellValue FromOther()
    {
        CellValue c;
        c.kind = Kind::Other;
        return c;
    }
};

// The columns the network is made of. Storage reads these whole; any other column of the table
// is only shown (the drawing's tooltips), so its text may come cut to kShownTextBytes.
constexpr const char* kNetworkColumns[] = {"number",          "roadname", "road_numeral",
                                           "an_road_numeral", "vw",       "an_vw"};
constexpr int kShownTextBytes = 1000;

// `rows` holds at most the rows that were asked for, in the table's stored order.
struct RoadTable {
    std::vector<std::string> columns;
    std::vector<std::vector<CellValue>> rows;
};
