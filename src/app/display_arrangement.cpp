/*
 * Compares two screen lists pair by pair, so a different count or order is a change, while a
 * visible frame altered by a reserved band is not.
 */
#include "app/display_arrangement.h"

#include <algorithm>

namespace pilvo {

bool sameDisplayArrangement(const std::vector<ScreenInfo>& first, const std::vector<ScreenInfo>& second) {
    return std::ranges::equal(first, second, [](const ScreenInfo& a, const ScreenInfo& b) {
        return a.displayID == b.displayID && a.displayUUID == b.displayUUID && a.frame == b.frame &&
               a.backingScale == b.backingScale && a.refreshRate == b.refreshRate && a.screen == b.screen;
    });
}

} // namespace pilvo
