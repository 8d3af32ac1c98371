#pragma once

#include "platform/screens.h"

#include <vector>

namespace pilvo {

/// The same displays in the same order, at the same places, scales and rates; their visible
/// frames (what panels reserve) may differ.
bool sameDisplayArrangement(const std::vector<ScreenInfo>& first, const std::vector<ScreenInfo>& second);

} // namespace pilvo
