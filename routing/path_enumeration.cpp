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
    std::string& text = state.path_list[index];
    if (!text.empty())
        text += kPathSeparator;
    text += node->roadname;
    state.path_last_road[index] = node->roadname;

    const LinkWeights weights = weigh(*node);
    const bool stop_here = node->roadname == destination;
    if (Present(weights.right) && node->right && !stop_here) {
        // The right link opens a new entry: a copy of this one so far.
        const std::string copy = state.path_list[index];
        const double total = state.path_distance[index];
        state.path_list.push_back(copy);
        state.path_distance.push_back(total + weights.right);
        state.path_last_road.push_back(node->roadname);
        Visit(state, node->right, destination, int(state.path_list.size()) - 1, weigh);
    }
    if (Present(weights.left) && node->left && !stop_here) {
        state.path_distance[index] += weights.left;
        Visit(state, node->left, destination, index, weigh);
    }
}

} // namespace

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
