// SPDX-License-Identifier: MIT
#pragma once
// The network's fixed shape, by table row (0-based). The table supplies names, lengths and
// speeds; which road leads to which is decided here, and the loader, the drawing and the tests
// all take their links from this one table.

constexpr int kRoadCount = 6;  // rows of the table that make the network
constexpr int kNoRow = -1;     // no road: a link the shape does not have, or a name not found
static_assert(kNoRow < 0, "kNoRow must never be a row of the table");

// Left is the link of road_numeral and vw; right that of an_road_numeral and an_vw.
enum class LinkSide { Left, Right };

struct ShapeLink {
    int from;
    int to;
    LinkSide side;
};

// 1 leads to 2; 2 to 3 (left) and 4 (right); 3 to 5; 4 to 5 (left) and 6 (right); 5 to 6.
constexpr ShapeLink kShapeLinks[] = {{0, 1, LinkSide::Left}, {1, 2, LinkSide::Left}, {1, 3, LinkSide::Right},
                                     {2, 4, LinkSide::Left}, {3, 4, LinkSide::Left}, {3, 5, LinkSide::Right},
                                     {4, 5, LinkSide::Left}};

// The row that `row`'s link on `side` leads to, or kNoRow when the shape has no such link.
constexpr int LinkTarget(int row, LinkSide side)
{
    for (const ShapeLink& link : kShapeLinks) {
        if (link.from == row && link.side == side)
            return link.to;
    }
    return kNoRow;
}

static_assert(LinkTarget(kRoadCount - 1, LinkSide::Left) == kNoRow &&
                  LinkTarget(kRoadCount - 1, LinkSide::Right) == kNoRow,
              "the last road is the dead end every path ends at");
