// SPDX-License-Identifier: MIT
#include "network_picture.h"

#include "number_format.h"
#include "route_measure.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the working state and a highlight into a drawing with fixed positions, and finds the
// tooltip under a point. DescribeNetwork drops a route it cannot draw, then builds the road
// figures, the link figures and last the caption. Tooltips stay empty until AddTooltips fills them
// on a described picture, so that must happen before TooltipAt can give any text. The same 0-based
// row indexes the centres, the nodes and the table's texts.
constexpr double kWidth = 216;
constexpr double kHeight = 332;
constexpr double kRoadWidth = 84;
constexpr double kRoadHeight = 26;

// Row 1 on top, row 2 under it, rows 3 and 4 side by side, then row 5 and row 6; row 5
// sits left so that the link from row 4 to row 6 passes it.
constexpr PicturePoint kCentres[kRoadCount] = {{108, 22},  {108, 82}, {52, 142},
                                               {164, 142}, {76, 206}, {108, 272}};

bool Contains(const std::vector<int>& rows, int row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// True when the route goes straight from `from` to `to`.
bool RouteUses(const std::vector<int>& route, int from, int to)
{
    // Direction counts: for {0, 1, 3} the links 0 to 1 and 1 to 3 match, but 1 to 0 and 0 to 3 do
    // not.
    for (size_t i = 1; i < route.size(); ++i) {
        if (route[i - 1] == from && route[i] == to)
            return true;
    }
    return false;
}

// Beside the link's middle, on its right-hand side as the page is read, clear of the line.
PicturePoint LabelPlace(PicturePoint from, PicturePoint to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    // (dy, -dx) is perpendicular to the line, and dividing by the length makes it one unit long,
    // so the two points must differ. From (108, 35) to (108, 69) it is (1, 0), which puts the
    // label at (118, 52).
    double nx = dy / length, ny = -dx / length;
    if (nx < 0) {
        nx = -nx;
        ny = -ny;
    }
    const double offset = 10;
    return {(from.x + to.x) / 2 + nx * offset, (from.y + to.y) / 2 + ny * offset};
}

std::string RoadTooltip(const TableSnapshot& table, int row)
{
    std::string text = "第 " + std::to_string(row + 1) + " 列";
    const auto& values = table.row_texts[row];
    // Stops at the shorter of the two lists, so a row with fewer texts than there are columns is
    // not read past its end.
    for (size_t c = 0; c < table.columns.size() && c < values.size(); ++c)
        text += "\n" + table.columns[c] + "：" + (values[c].empty() ? "（空）" : values[c]);
    return text;
}

struct LinkValues {
    std::int32_t length;
    double time;
};

// The right link's length and time sit in the node's an_road_numeral and right_time, the left
// link's in road_numeral and left_time; both belong to the road the link leaves.
LinkValues ValuesOf(const WorkingState& state, const ShapeLink& link)
{
    const DList& node = state.nodes[link.from];
    if (link.side == LinkSide::Right)
        return {node.an_road_numeral, node.right_time};
    return {node.road_numeral, node.left_time};
}

std::string LinkTooltip(const LinkValues& values, double speed, const std::string& separator)
{
    std::string text = "長度 " + IntToStr(values.length);
    // Length 0 marks a switched-off link, so its speed and time are left out.
    if (values.length == 0)
        return text + "（不通）";
    // NaN stands for a speed that cannot be shown; the time still follows.
    if (!std::isnan(speed))
        text += "，速度 " + FloatToStr(speed, separator);
    return text + "，時間 " + FloatToStr(values.time, separator);
}

LinkFigure DescribeLink(const WorkingState& state, const ShapeLink& link, const PictureHighlight& highlight)
{
    LinkFigure figure;
    figure.from_row = link.from;
    figure.to_row = link.to;
    // Links run from the middle of the lower edge to the middle of the upper edge: from row 1 at
    // (108, 82) to row 3 at (164, 142) the line goes from (108, 95) to (164, 129).
    figure.from = {kCentres[link.from].x, kCentres[link.from].y + kRoadHeight / 2};
    figure.to = {kCentres[link.to].x, kCentres[link.to].y - kRoadHeight / 2};
    figure.label_at = LabelPlace(figure.from, figure.to);
    // Without loaded values the link keeps its place but gets no label, and is marked switched off
    // so that it is drawn faint.
    if (!state.loaded) {
        figure.switched_off = true;
        return figure;
    }
    const LinkValues values = ValuesOf(state, link);
    figure.label = IntToStr(values.length);
    figure.switched_off = values.length == 0;
    figure.on_route = RouteUses(highlight.route_rows, link.from, link.to);
    return figure;
}

RoadFigure DescribeRoad(const WorkingState& state, int row, const PictureHighlight& highlight)
{
    RoadFigure figure;
    figure.row = row;
    figure.centre = kCentres[row];
    if (!state.loaded)
        return figure;
    figure.label = state.nodes[row].roadname;
    figure.on_route = Contains(highlight.route_rows, row);
    // Start wins when the start road is also among the candidates. Being on the route is kept
    // apart from the mark, so a road can have both.
    if (row == highlight.start_row)
        figure.mark = RoadFigure::Mark::Start;
    else if (Contains(highlight.candidate_rows, row))
        figure.mark = RoadFigure::Mark::Candidate;
    return figure;
}

// "距離 12　時間 0.3": the shown route's length and time, whatever the criterion chose it by.
std::string RouteCaption(double length, double time, const std::string& separator)
{
    return "距離 " + FloatToStr(length, separator) + "　時間 " + FloatToStr(time, separator);
}

// A listed route whose roads are not linked one after another has no length or time to tell.
const char* const kNotOneWalkCaption = "此路線不是路網中一條相連的路徑，沒有距離與時間";

bool ValidRoute(const std::vector<int>& rows)
{
    // One row out of range rejects the whole route. The test for empty is needed because all_of is
    // true for an empty list.
    return !rows.empty() &&
           std::all_of(rows.begin(), rows.end(), [](int r) { return r >= 0 && r < kRoadCount; });
}

}  // namespace

NetworkPicture DescribeNetwork(const WorkingState& state, const PictureHighlight& highlight,
                               const std::string& separator)
{
    NetworkPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.road_width = kRoadWidth;
    picture.road_height = kRoadHeight;
    picture.greyed = !state.loaded;
    picture.caption_at = {kWidth / 2, kHeight - 18};

    PictureHighlight shown = highlight;
    // Clearing the rows in the copy is enough to remove the route everywhere: no figure is on it,
    // the style stays None and the caption stays empty. The start and candidates are kept.
    if (!state.loaded || !ValidRoute(shown.route_rows))
        shown.route_rows.clear();
    for (int row = 0; row < kRoadCount; ++row)
        picture.roads.push_back(DescribeRoad(state, row, shown));
    for (const ShapeLink& link : kShapeLinks)
        picture.links.push_back(DescribeLink(state, link, shown));
    if (!shown.route_rows.empty()) {
        // Any criterion other than Traffic, None included, gets the Best style.
        picture.route_style = shown.criterion == Criterion::Traffic ? NetworkPicture::RouteStyle::Greedy
                                                                    : NetworkPicture::RouteStyle::Best;
        // MeasureRoute skips unlinked pairs, so for a route that is not a walk the sums may cover
        // only part of it; the caption then shows the notice instead of numbers.
        const RouteMeasure measure = MeasureRoute(state, shown.route_rows);
        picture.caption =
            shown.route_is_walk ? RouteCaption(measure.length, measure.time, separator) : kNotOneWalkCaption;
    }
    return picture;
}

namespace {

double DistanceToSegment(PicturePoint p, PicturePoint a, PicturePoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is how far along the segment the nearest point lies, clamped so that a point beyond an end
    // is measured to that end. For p (113, 52) and a segment from (108, 35) to (108, 69), t is 578
    // / 1156 = 0.5 and the distance 5. A segment of no length is measured to its start.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

std::string TooltipAt(const NetworkPicture& picture, PicturePoint point)
{
    // Roads are tried before links because link ends lie on the roads' edges, where both would
    // match.
    for (const RoadFigure& road : picture.roads) {
        if (std::fabs(point.x - road.centre.x) <= picture.road_width / 2 &&
            std::fabs(point.y - road.centre.y) <= picture.road_height / 2)
            return road.tooltip;
    }
    for (const LinkFigure& link : picture.links) {
        // A link answers within 5 units of its line; where several are that near, the first in the
        // list wins.
        if (DistanceToSegment(point, link.from, link.to) <= 5)
            return link.tooltip;
    }
    return "";
}

PictureHighlight HighlightOfStart(const WorkingState& state, const std::vector<std::string>& candidates)
{
    // The route fields keep their defaults, so a picture described from this highlight shows no
    // route.
    PictureHighlight highlight;
    highlight.start_row = state.start_row;
    for (const std::string& name : candidates)
        highlight.candidate_rows.push_back(FirstRowNamed(state, name));
    return highlight;
}

void AddTooltips(NetworkPicture& picture, const WorkingState& state, const TableSnapshot& table,
                 const std::string& separator)
{
    if (!state.loaded)
        return;
    for (RoadFigure& road : picture.roads)
        road.tooltip = RoadTooltip(table, road.row);
    for (LinkFigure& figure : picture.links) {
        // A figure knows its two rows but not its side, so the shape link is looked up again by
        // its ends; the side decides which speed list and which node values belong to it.
        for (const ShapeLink& link : kShapeLinks) {
            if (link.from != figure.from_row || link.to != figure.to_row)
                continue;
            const auto& speeds = link.side == LinkSide::Left ? table.left_speed : table.right_speed;
            figure.tooltip = LinkTooltip(ValuesOf(state, link), speeds[link.from], separator);
        }
    }
}
