/*
 * Answers whether a screen is full-screen from a cached set of display names, which a lookup
 * refreshes first when it is due. Space changes are passed on to the handler but do not touch the
 * cache themselves.
 */
#include "dock/dock_full_screen_state.h"

namespace pilvo {

DockFullScreenState::DockFullScreenState(std::shared_ptr<FullScreenSpaces> spaces, const Clock& clock)
    : spaces_(std::move(spaces)), clock_(clock) {}

bool DockFullScreenState::contains(const ScreenInfo& screen) {
    pollIfDue();
    if (screen.displayID == 0 || screen.displayUUID.isEmpty()) {
        return false;
    }
    return displays_.contains(screen.displayUUID) || displays_.contains(everyDisplay);
}

NotificationCenter::Observation DockFullScreenState::observeActiveSpace(std::function<void()> handler) const {
    if (!spaces_) {
        return {};
    }
    return spaces_->notificationCenter().observe(
        FullScreenSpaces::activeSpaceChanged,
        [handler = std::move(handler)](const Notification&) { handler(); });
}

void DockFullScreenState::pollIfDue() {
    const double now = clock_.uptime();
    // After a poll at uptime 10.00 the set is reused until 10.05.
    if (nextPoll_ > now) {
        return;
    }
    nextPoll_ = now + pollInterval;
    displays_ = spaces_ ? spaces_->fullScreenDisplays() : QSet<QString>();
}

} // namespace pilvo
