#pragma once

#include "platform/linux/x11_connection.h"
#include "private_display.h"
#include "support/required_services.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>

namespace pilvo {

/// Tests on a private X server (see `PrivateDisplay`) with a client connection of the test's own;
/// fails where the machine has no display to test with.
class PrivateDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(displayAvailable());
        display = std::make_unique<PrivateDisplay>();
        ASSERT_TRUE(display->isRunning());
        client = X11Connection::open();
        ASSERT_TRUE(client);
        setUpOnDisplay();
    }

    /// The test's own set-up, once the display runs.
    virtual void setUpOnDisplay() {}

    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<X11Connection> client;
};

} // namespace pilvo
