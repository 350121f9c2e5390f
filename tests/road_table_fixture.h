#pragma once
// Road tables built in memory for the core's tests.

#include "road_loader.h"
#include "road_table.h"

#include <optional>
#include <string>
#include <vector>

namespace fixture {

inline std::vector<std::string> StandardColumns()
{
    return {"number", "roadname", "road_numeral", "an_road_numeral", "vw", "an_vw"};
}

// One row: number, name, left length, right length, left speed, right speed (nullopt: NULL).
inline std::vector<CellValue> Row(int number, const std::string& name, double left, double right,
                                  std::optional<double> vw, std::optional<double> an_vw)
{
    auto speed = [](std::optional<double> v) { return v ? CellValue::FromReal(*v) : CellValue::Null(); };
    return {CellValue::FromInteger(number),
            CellValue::FromText(name),
            CellValue::FromReal(left),
            CellValue::FromReal(right),
            speed(vw),
            speed(an_vw)};
}

// Left lengths 4, 3, 5, 2, 6; right lengths 7 (row 2) and 1 (row 4); speeds 10 x the length.
inline RoadTable ExampleTable(const std::vector<std::string>& names = {"R1", "R2", "R3", "R4", "R5", "R6"})
{
    RoadTable table;
    table.columns = StandardColumns();
    table.rows = {
        Row(1, names[0], 4, 0, 40, std::nullopt), Row(2, names[1], 3, 7, 30, 70),
        Row(3, names[2], 5, 0, 50, std::nullopt), Row(4, names[3], 2, 1, 20, 10),
        Row(5, names[4], 6, 0, 60, std::nullopt), Row(6, names[5], 0, 0, std::nullopt, std::nullopt)};
    return table;
}

// Sets row `row` (1-based) column `column` of the standard layout.
inline void Set(RoadTable& table, int row, const std::string& column, CellValue value)
{
    for (size_t c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c] == column) {
            table.rows[row - 1][c] = std::move(value);
            return;
        }
    }
}

// The links of the fixed shape as the columns of their length and speed, 1-based rows.
struct LinkColumn {
    int row;
    const char* length;
    const char* speed;
};
inline const std::vector<LinkColumn>& ShapeLinks()
{
    static const std::vector<LinkColumn> links = [] {
        std::vector<LinkColumn> columns;
        for (const ShapeLink& link : kShapeLinks) {
            const bool left = link.side == LinkSide::Left;
            columns.push_back(
                {link.from + 1, left ? "road_numeral" : "an_road_numeral", left ? "vw" : "an_vw"});
        }
        return columns;
    }();
    return links;
}

}  // namespace fixture
