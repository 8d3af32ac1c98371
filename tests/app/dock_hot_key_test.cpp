/*
 * Checks on a fake service that a DockHotKey holds its key chord from construction until it is
 * unregistered or destroyed, and that a failed registration throws.
 */
#include "app/dock_hot_key.h"
#include "support/fake_hot_key_service.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(DockHotKeyTest, RunsItsHandlerAtEachPressUntilUnregistered) {
    FakeHotKeyService service;
    int presses = 0;
    DockHotKey hotKey(service, [&presses] { ++presses; });
    EXPECT_TRUE(service.press());
    EXPECT_EQ(presses, 1);

    hotKey.unregister();
    // The repeated call checks that unregistering twice does no harm.
    hotKey.unregister();
    EXPECT_FALSE(hotKey.isRegistered());
    EXPECT_FALSE(service.press()) << "the chord was given back";
    EXPECT_NO_THROW(DockHotKey(service, [] {})) << "and can be had again";
}

TEST(DockHotKeyTest, AChordThatCannotBeHadThrowsAndLeavesNothingRegistered) {
    FakeHotKeyService service;
    // Set before construction, because the constructor is what registers the chord and throws.
    service.failWith(std::pair(HotKeyError::registerStage, HotKeyError::alreadyTakenStatus));
    EXPECT_THROW(DockHotKey(service, [] {}), HotKeyError);
    EXPECT_FALSE(service.isRegistered());
}

} // namespace
} // namespace pilvo
