/*
 * Checks that a destroyed window takes its registrations with it, using a registry whose backend
 * accepts every request. The test calls deliver() itself, playing the system's part, and counts
 * the moves that reach the observer's handler.
 */
#include "platform/accessibility_observer_registry.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

constexpr pid_t application = 41;

TEST(AccessibilityObserverRegistry, DestroyedWindowLeavesNoRegistrationBehind) {
    const auto registry = std::make_shared<AccessibilityObserverRegistry>(
        [](const AccessibilityElement&, const QString&) { return AccessibilityError::success; });
    int moves = 0;
    const auto observer =
        registry->create(application, [&moves](const AccessibilityElement&, const QString& notification) {
            // The handler gets destroyed notifications as well, so only moves are counted.
            moves += notification == AccessibilityName::moved ? 1 : 0;
        });
    const AccessibilityElement app = AccessibilityElement::application(application);
    ASSERT_EQ(observer->addNotification(app, AccessibilityName::windowCreated), AccessibilityError::success);
    for (std::uint64_t window = 1; window <= 3; ++window) {
        const AccessibilityElement element = AccessibilityElement::window(application, window);
        for (const QString& name : {AccessibilityName::moved, AccessibilityName::elementDestroyed}) {
            ASSERT_EQ(observer->addNotification(element, name), AccessibilityError::success);
        }
        // Each window adds two registrations and this removes both, so the count goes 1, 3, 1 in
        // every round.
        registry->deliver(element, AccessibilityName::elementDestroyed);
    }
    EXPECT_EQ(registry->registrationCount(), 1U) << "only the application's own registration stays";

    // A new window that gets a used id is observed afresh, and nothing reaches the old registration.
    const AccessibilityElement reused = AccessibilityElement::window(application, 2);
    // Window 2 was destroyed above. A registration left behind would match this equal element and
    // count a move.
    registry->deliver(reused, AccessibilityName::moved);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(observer->addNotification(reused, AccessibilityName::moved), AccessibilityError::success);
    registry->deliver(reused, AccessibilityName::moved);
    EXPECT_EQ(moves, 1);
}

} // namespace
} // namespace pilvo
