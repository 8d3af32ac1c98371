#pragma once

#include <QString>
#include <gtest/gtest.h>

namespace pilvo {

/// A test that needs the X display or a D-Bus daemon asserts it with these, so that a run without
/// them (plain `ctest`) fails and says how to run the tests, instead of passing them as skipped. A
/// test that may run without them says so itself: `if (!displayAvailable()) GTEST_SKIP() << ...`.
testing::AssertionResult displayAvailable();

/// `address` is the address of a bus daemon the test started; empty when it could not start one.
testing::AssertionResult busDaemonStarted(const QString& address);

} // namespace pilvo
