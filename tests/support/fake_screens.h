#pragma once

#include "platform/screens.h"

#include <vector>

namespace pilvo {

/// Screens the test plugs in and out; every change posts `parametersChanged` at once, as the real
/// service does on the main thread.
class FakeScreens final : public ScreenService {
public:
    /// A screen with `frame` (global coordinates, y down) and display number `displayID`; its UUID
    /// text is made from the number.
    static ScreenInfo screen(std::uint32_t displayID, const Rect& frame, double backingScale = 1);

    /// Adds `screen` after the others and posts the change.
    void add(ScreenInfo screen);

    /// Removes the screen with `displayID` and posts the change; false when there is none.
    bool remove(std::uint32_t displayID);

    std::vector<ScreenInfo> screens() override { return screens_; }
    std::optional<ScreenInfo> info(const QScreen* screen) override;
    NotificationCenter& notificationCenter() override { return center_; }

private:
    std::vector<ScreenInfo> screens_;
    NotificationCenter center_;
};

} // namespace pilvo
