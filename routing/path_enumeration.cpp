#include "path_enumeration.h"

const char* const kPathSeparator = "－＞";

namespace {

struct LinkWeights {
    double left;
    double right;
};

// A link is present when its weight is nonzero; a NaN weight counts as absent.
bool Present(double weight)
{
    return weight < 0.0 || weight > 0.0;
}

template <typename Weigh>
void Visit(WorkingState& state, const DList* node, const std::string& destination, int index, Weigh weigh)
{
    if (state.path_rows.size() < state.path_list.size())
        state.path_rows.resize(state.path_list.size());  // a caller that seeded only the texts
    std::string& text = state.path_list[index];
    if (!text.empty())
        text += kPathSeparator;
    text += node->roadname;
    state.path_rows[index].push_back(RowOfNode(state, node));

    const LinkWeights weights = weigh(*node);
    const bool stop_here = node->roadname == destination;
    if (Present(weights.right) && node->right && !stop_here) {
        // The right link opens a new entry: a copy of this one so far.
        const std::string copy = state.path_list[index];
        const double total = state.path_distance[index];
        state.path_list.push_back(copy);
        state.path_distance.push_back(total + weights.right);
        const std::vector<int> rows = state.path_rows[index];
        state.path_rows.push_back(rows);
        Visit(state, node->right, destination, int(state.path_list.size()) - 1, weigh);
    }
    if (Present(weights.left) && node->left && !stop_here) {
        state.path_distance[index] += weights.left;
        Visit(state, node->left, destination, index, weigh);
    }
}

}  // namespace

void VisitByLength(WorkingState& state, const DList* node, const std::string& destination, int index)
{
    Visit(state, node, destination, index, [](const DList& n) {
        return LinkWeights{double(n.road_numeral), double(n.an_road_numeral)};
    });
}

void VisitByTime(WorkingState& state, const DList* node, const std::string& destination, int index)
{
    Visit(state, node, destination, index, [](const DList& n) {
        return LinkWeights{n.left_time, n.right_time};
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
