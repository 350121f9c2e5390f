// SPDX-License-Identifier: MIT
#pragma once
// A description of the drawing of the six-road network: where each road and link goes,
// what it says, and what is highlighted. Pure C++; painters turn it into pixels.

#include "criterion.h"
#include "road_loader.h"
#include "road_records.h"

#include <string>
#include <vector>

// What the drawing should mark, kept in step with the window's choices and result.
struct PictureHighlight {
    int start_row = kNoRow;                 // the start road picked last
    std::vector<int> candidate_rows;        // the destinations offered for it
    std::vector<int> route_rows;            // the route shown by the last 顯示, if any
    Criterion criterion = Criterion::None;  // the criterion of that route
    bool route_is_walk = true;              // false: its roads are not linked one after another
};

struct PicturePoint {
    double x = 0;
    double y = 0;
};

struct RoadFigure {
    enum class Mark { Plain, Start, Candidate };
    int row = 0;
    std::string label;  // the road's name; empty when nothing was loaded
    PicturePoint centre;
    Mark mark = Mark::Plain;
    bool on_route = false;
    std::string tooltip;
};

struct LinkFigure {
    int from_row = 0;
    int to_row = 0;
    std::string label;  // the link's length
    PicturePoint from;  // on the edge of the road it leaves
    PicturePoint to;    // on the edge of the road it enters
    PicturePoint label_at;
    bool switched_off = false;  // length 0: drawn faint and dashed
    bool on_route = false;
    std::string tooltip;
};

struct NetworkPicture {
    enum class RouteStyle { None, Best, Greedy };
    double width = 0;
    double height = 0;
    double road_width = 0;
    double road_height = 0;
    bool greyed = false;  // loading failed: the shape alone
    RouteStyle route_style = RouteStyle::None;
    std::vector<RoadFigure> roads;
    std::vector<LinkFigure> links;
    std::string caption;  // the route's length and time, when a route is shown
    PicturePoint caption_at;
};

// What the window and the command line mark once a start is picked: the start road and the
// destinations offered for it. The route and its criterion are added after a show.
PictureHighlight HighlightOfStart(const WorkingState& state, const std::vector<std::string>& candidates);

// `separator` is the decimal separator numbers are written with, as in the result box.
NetworkPicture DescribeNetwork(const WorkingState& state, const PictureHighlight& highlight,
                               const std::string& separator = ".");

// Gives each road and link of a loaded network the tooltip the window shows on hovering:
// a road's row of the table, a link's length, speed and time.
void AddTooltips(NetworkPicture& picture, const WorkingState& state, const TableSnapshot& table,
                 const std::string& separator = ".");

// The tooltip of the road or link under `point` (picture units), or "".
std::string TooltipAt(const NetworkPicture& picture, PicturePoint point);
