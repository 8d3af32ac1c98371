/*
 * Keeps a list of screens that a test edits and posts `parametersChanged` after each edit, so an
 * observer that reads the list from its handler finds the new state.
 */
#include "support/fake_screens.h"

#include <algorithm>

namespace pilvo {

ScreenInfo FakeScreens::screen(std::uint32_t displayID, const Rect& frame, double backingScale) {
    ScreenInfo info;
    info.displayID = displayID;
    // The number is padded to twelve decimal digits: display 7 gives a text ending in
    // -000000000007.
    info.displayUUID = QStringLiteral("00000000-0000-0000-0000-%1").arg(displayID, 12, 10, QLatin1Char('0'));
    info.frame = frame;
    info.visibleFrame = frame;
    info.backingScale = backingScale;
    return info;
}

void FakeScreens::add(ScreenInfo screen) {
    screens_.push_back(std::move(screen));
    center_.post(parametersChanged);
}

bool FakeScreens::remove(std::uint32_t displayID) {
    const auto removed = std::erase_if(
        screens_, [displayID](const ScreenInfo& screen) { return screen.displayID == displayID; });
    if (removed == 0) {
        return false;
    }
    center_.post(parametersChanged);
    return true;
}

std::optional<ScreenInfo> FakeScreens::info(const QScreen* screen) {
    // `screen()` leaves the `screen` pointer alone, so a test that wants to find a screen here
    // sets it before `add()`.
    const auto found = std::find_if(screens_.begin(), screens_.end(), [screen](const ScreenInfo& candidate) {
        return candidate.screen == screen;
    });
    if (found == screens_.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace pilvo
