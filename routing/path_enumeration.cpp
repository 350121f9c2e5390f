// SPDX-License-Identifier: MIT
#include "path_enumeration.h"

const char* const kPathSeparator = "－＞";

namespace {

struct LinkWeights {
    double left;
    double right;
};

LinkWeights LengthWeights(const DList& node)
{
    return {double(node.road_numeral), double(node.an_road_numeral)};
}

LinkWeights TimeWeights(const DList& node)
{
    return {node.left_time, node.right_time};
}

// A link is present when its weight is nonzero; a NaN weight counts as absent.
bool Present(double weight)
{
    return weight < 0.0 || weight > 0.0;
}

// The walk both enumerations share. An entry is one path: a right link opens a new entry
// (numbered in the order opened), a left link extends the current one, and the destination or
// a missing left link ends it. Only the roads walked so far are kept, in `walked`; `ended` is
// told each entry's number and total when it ends, so no path is copied at a fork.
template <typename Ended>
struct EntryWalk {
    const std::string& destination;
    LinkWeights (*weigh)(const DList&);
    std::vector<const DList*>& walked;
    Ended ended;
    int opened = 1;  // entry 0 is the one the walk starts in

    void Visit(const DList* node, int entry, double total)
    {
        walked.push_back(node);
        const LinkWeights weights = weigh(*node);
        const bool stop_here = node->roadname == destination;
        if (Present(weights.right) && node->right && !stop_here)
            Visit(node->right, opened++, total + weights.right);
        if (Present(weights.left) && node->left && !stop_here)
            Visit(node->left, entry, total + weights.left);
        else
            ended(entry, total);
        walked.pop_back();
    }
};

template <typename Ended>
void WalkEntries(const DList* node, const std::string& destination, LinkWeights (*weigh)(const DList&),
                 double total, std::vector<const DList*>& walked, Ended ended)
{
    walked.clear();
    EntryWalk<Ended>{destination, weigh, walked, ended}.Visit(node, 0, total);
}

// Entry `index` and the entries opened after it go into path_list and its kin: each opened
// entry starts as a copy of entry `index` and is appended in the order opened.
void VisitIntoList(WorkingState& state, const DList* node, const std::string& destination, int index,
                   LinkWeights (*weigh)(const DList&))
{
    if (state.path_rows.size() < state.path_list.size())
        state.path_rows.resize(state.path_list.size());  // a caller that seeded only the texts
    const std::string text = state.path_list[index];
    const std::vector<int> rows = state.path_rows[index];
    const size_t first_opened = state.path_list.size();
    std::vector<const DList*> walked;
    WalkEntries(node, destination, weigh, state.path_distance[index], walked, [&](int entry, double total) {
        const size_t at = entry == 0 ? size_t(index) : first_opened + size_t(entry) - 1;
        if (state.path_list.size() <= at) {
            state.path_list.resize(at + 1);
            state.path_distance.resize(at + 1);
            state.path_rows.resize(at + 1);
        }
        state.path_list[at] = text;
        state.path_rows[at] = rows;
        for (const DList* road : walked) {
            AppendRoadToPath(state.path_list[at], 0, road->roadname);
            state.path_rows[at].push_back(RowOfNode(state, road));
        }
        state.path_distance[at] = total;
    });
}

// True when the entry's last road is a road of the table named `destination`.
bool EndsAt(const WorkingState& state, const DList* last, const std::string& destination)
{
    const int row = RowOfNode(state, last);
    return row != kNoRow && state.nodes[size_t(row)].roadname == destination;
}

}  // namespace

void AppendRoadToPath(std::string& text, size_t path_start, const std::string& name)
{
    if (text.size() > path_start)
        text += kPathSeparator;
    text += name;
}

void VisitByLength(WorkingState& state, const DList* node, const std::string& destination, int index)
{
    VisitIntoList(state, node, destination, index, LengthWeights);
}

void VisitByTime(WorkingState& state, const DList* node, const std::string& destination, int index)
{
    VisitIntoList(state, node, destination, index, TimeWeights);
}

void SearchEntriesEndingAt(WorkingState& state, const DList* node, const std::string& destination,
                           PathWeight weight)
{
    PathSearchRoom& room = state.path_search;
    room.ended.clear();
    room.entries.clear();
    const auto weigh = weight == PathWeight::Time ? TimeWeights : LengthWeights;
    WalkEntries(node, destination, weigh, 0.0, room.walked, [&](int entry, double total) {
        if (room.entries.size() <= size_t(entry))
            room.entries.resize(size_t(entry) + 1);
        if (!EndsAt(state, room.walked.back(), destination))
            return;
        room.entries[size_t(entry)] = {room.ended.size(), room.walked.size(), total};
        room.ended.insert(room.ended.end(), room.walked.begin(), room.walked.end());
    });
}

std::vector<FoundPath> EnumerateAllPaths(WorkingState& state)
{
    // Names are UTF-8 text, where the byte 0xFF never occurs: no road stops the walk.
    const std::string no_destination = "\xff";
    state.path_list.assign(1, std::string());
    state.path_distance.assign(1, 0.0);
    state.path_rows.assign(1, std::vector<int>());
    VisitByLength(state, &state.start_road, no_destination, 0);
    std::vector<FoundPath> found;
    for (size_t i = 0; i < state.path_list.size(); ++i)
        found.push_back({std::move(state.path_list[i]), std::move(state.path_rows[i])});
    state.path_list.clear();
    state.path_distance.clear();
    state.path_rows.clear();
    return found;
}
