// SPDX-License-Identifier: MIT
#pragma once
// Pieces shared by the walks: the alternatives a walk passes over, published when it stops.

#include "road_records.h"

#include <array>

struct SavedAlternatives {
    std::array<DList*, kSaveListSize> nodes{};
    int count = 0;

    // False when there is no room left; the fixed shape never fills it.
    bool Save(DList* node)
    {
        if (count >= kSaveListSize)
            return false;
        nodes[count++] = node;
        return true;
    }
};

inline void PublishAlternatives(WorkingState& state, const SavedAlternatives& saved)
{
    state.save_list = saved.nodes;
    state.save_count = saved.count;
}
