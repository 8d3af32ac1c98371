#pragma once

#include "dock_test_environment.h"
#include "support/qt_printing.h"

#include <gtest/gtest.h>

namespace pilvo {

/// Dock tests on the scripted environment; every test starts with no dock open.
class DockViewFixture : public ::testing::Test, public DockTestEnvironment {
protected:
    /// Runs frames until the docks come to rest; fails the test when they do not.
    void settle() { EXPECT_TRUE(runUntilIdle()) << "the docks never came to rest"; }
};

} // namespace pilvo
