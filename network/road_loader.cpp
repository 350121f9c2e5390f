// SPDX-License-Identifier: MIT
#include "road_loader.h"

#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Thrown and caught only inside this file: the first failed read ends loading.
struct LoadFailure {
    LoadError error;
};

const char* const kConversionError = "Invalid variant type conversion";

std::string Where(int row, const std::string& column)
{
    std::string where = "位置：第 " + std::to_string(row + 1) + " 列";
    if (!column.empty())
        where += "，欄位「" + column + "」";
    return where;
}

bool SameColumnName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c); };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool ParseDecimal(const std::string& text, double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() && end == last && std::isfinite(value);
}

// Reads one row's values on demand, in the order the caller asks for them.
class RowReader {
public:
    RowReader(const RoadTable& table, int row) : table_(table), row_(row) {}

    std::int32_t AsInteger(const std::string& column) const
    {
        const CellValue& cell = Cell(column);
        if (cell.kind == CellValue::Kind::Integer)
            return CheckedInt32(double(cell.integer), column);
        return CheckedInt32(std::nearbyint(AsNumber(column)), column);  // half to even
    }

    double AsNumber(const std::string& column) const
    {
        const CellValue& cell = Cell(column);
        double value = 0.0;
        switch (cell.kind) {
        case CellValue::Kind::Integer: return double(cell.integer);
        case CellValue::Kind::Real: return cell.real;
        case CellValue::Kind::Text:
            if (ParseDecimal(cell.text, value))
                return value;
            break;
        default: break;
        }
        Fail(kConversionError, column);
    }

    std::string AsText(const std::string& column) const
    {
        const CellValue& cell = Cell(column);
        switch (cell.kind) {
        case CellValue::Kind::Text: return cell.text;
        case CellValue::Kind::Integer: return IntToStr(cell.integer);
        case CellValue::Kind::Real: return FloatToStr(cell.real);
        default: Fail(kConversionError, column);
        }
    }

    // length / speed, with the floating point errors the table can cause.
    double Quotient(const std::string& length_column, const std::string& speed_column) const
    {
        const double length = AsNumber(length_column);
        const double speed = AsNumber(speed_column);
        if (speed == 0.0)
            Fail(length == 0.0 ? "Invalid floating point operation" : "Floating point division by zero",
                 speed_column);
        const double time = length / speed;
        if (std::isinf(time))
            Fail("Floating point overflow", speed_column);
        return time;
    }

    [[noreturn]] void Fail(const std::string& message, const std::string& column) const
    {
        throw LoadFailure{{message, Where(row_, column)}};
    }

private:
    const CellValue& Cell(const std::string& column) const
    {
        for (size_t i = 0; i < table_.columns.size(); ++i) {
            if (SameColumnName(table_.columns[i], column)) {
                static const CellValue missing;
                const auto& cells = table_.rows[row_];
                return i < cells.size() ? cells[i] : missing;
            }
        }
        Fail("Table1: Field '" + column + "' not found", column);
    }

    std::int32_t CheckedInt32(double value, const std::string& column) const
    {
        constexpr double lo = std::numeric_limits<std::int32_t>::min();
        constexpr double hi = std::numeric_limits<std::int32_t>::max();
        if (!(value >= lo && value <= hi))
            Fail(kConversionError, column);
        return std::int32_t(value);
    }

    const RoadTable& table_;
    int row_;
};

bool HasShapeLink(int r, LinkSide side)
{
    return LinkTarget(r, side) != kNoRow;
}

DList* LinkedNode(std::array<DList, kRoadCount>& nodes, int r, LinkSide side)
{
    const int target = LinkTarget(r, side);
    return target == kNoRow ? nullptr : &nodes[target];
}

// Row 3's left link may be switched off (an unrounded length of 0), and then its speed
// is not read at all.
bool ReadsLeftSpeed(const RowReader& row, int r)
{
    return HasShapeLink(r, LinkSide::Left) && (r != 2 || row.AsNumber("road_numeral") != 0.0);
}

void CheckAbsentLink(const RowReader& row, std::int32_t length, const std::string& column)
{
    if (length != 0)
        row.Fail(
            "這條道路在固定的路網中沒有這個連接，長度「" + column + "」必須是 0，目前是 " + IntToStr(length),
            column);
}

void LoadRow(const RoadTable& table, int r, std::array<DList, kRoadCount>& nodes)
{
    if (r >= int(table.rows.size()))
        throw LoadFailure{{"道路資料表至少需要 " + std::to_string(kRoadCount) + " 列資料，目前只有 " +
                               std::to_string(table.rows.size()) + " 列",
                           Where(r, "")}};
    const RowReader row(table, r);
    DList& node = nodes[r];
    node.number = row.AsInteger("number");
    node.roadname = row.AsText("roadname");
    node.road_numeral = row.AsInteger("road_numeral");
    node.an_road_numeral = row.AsInteger("an_road_numeral");

    node.left_time = ReadsLeftSpeed(row, r) ? row.Quotient("road_numeral", "vw") : 0.0;
    node.right_time = HasShapeLink(r, LinkSide::Right) ? row.Quotient("an_road_numeral", "an_vw") : 0.0;

    if (!HasShapeLink(r, LinkSide::Left))
        CheckAbsentLink(row, node.road_numeral, "road_numeral");
    if (!HasShapeLink(r, LinkSide::Right))
        CheckAbsentLink(row, node.an_road_numeral, "an_road_numeral");
}

std::string CellText(const CellValue& cell)
{
    switch (cell.kind) {
    case CellValue::Kind::Integer: return IntToStr(cell.integer);
    case CellValue::Kind::Real: return FloatToStr(cell.real);
    case CellValue::Kind::Text: return cell.text;
    case CellValue::Kind::Null: return "";
    case CellValue::Kind::Other: break;
    }
    return "?";
}

// NaN where the loader reads no speed, or where the value cannot be read.
double SpeedOrNaN(const RoadTable& table, int r, LinkSide side)
{
    const double not_read = std::numeric_limits<double>::quiet_NaN();
    try {
        const RowReader row(table, r);
        if (side == LinkSide::Left)
            return ReadsLeftSpeed(row, r) ? row.AsNumber("vw") : not_read;
        return HasShapeLink(r, side) ? row.AsNumber("an_vw") : not_read;
    } catch (const LoadFailure&) {
        return not_read;
    }
}

}  // namespace

TableSnapshot SnapshotOfTable(const RoadTable& table)
{
    TableSnapshot snapshot;
    snapshot.columns = table.columns;
    snapshot.left_speed.fill(std::numeric_limits<double>::quiet_NaN());
    snapshot.right_speed.fill(std::numeric_limits<double>::quiet_NaN());
    const int rows = std::min(int(table.rows.size()), kRoadCount);
    for (int r = 0; r < rows; ++r) {
        for (const CellValue& cell : table.rows[r])
            snapshot.row_texts[r].push_back(CellText(cell));
        snapshot.left_speed[r] = SpeedOrNaN(table, r, LinkSide::Left);
        snapshot.right_speed[r] = SpeedOrNaN(table, r, LinkSide::Right);
    }
    return snapshot;
}

BasicStatus<LoadError> LoadRoadNetwork(const RoadTable& table, WorkingState& state)
{
    std::array<DList, kRoadCount> nodes;
    try {
        for (int r = 0; r < kRoadCount; ++r)
            LoadRow(table, r, nodes);
    } catch (const LoadFailure& failure) {
        return failure.error;
    }

    // Wired only now, into the state's own nodes.
    for (int r = 0; r < kRoadCount; ++r) {
        state.nodes[r] = nodes[r];
        state.nodes[r].left = LinkedNode(state.nodes, r, LinkSide::Left);
        state.nodes[r].right = LinkedNode(state.nodes, r, LinkSide::Right);
        state.start_items.push_back(nodes[r].roadname);
    }
    state.road_head = &state.nodes[0];
    state.start_road = DList{};
    state.total_distance = 0;
    state.loaded = true;
    return std::nullopt;
}

std::string FormatLoadError(const LoadError& error)
{
    return error.where.empty() ? error.message : error.message + "\n" + error.where;
}
