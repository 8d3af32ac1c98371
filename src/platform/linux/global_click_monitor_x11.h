#pragma once

#include "platform/global_click_monitor.h"

#include <memory>

namespace pilvo {

/// Button presses from the input extension's raw events, read on a connection of each
/// observation's own. A press counts as this program's when a window of this process
/// (`_NET_WM_PID`) lies under the pointer at that moment, at any depth below the root.
class GlobalClickMonitorX11 final : public GlobalClickMonitor {
public:
    /// Called on the main thread for every left or right press an observation sees, with whether
    /// it counts as outside the program (after `pressed`, for one that does).
    using Verdicts = std::function<void(bool outside)>;

    /// The monitor of the toolkit's display: null unless the toolkit runs on X11.
    static std::unique_ptr<GlobalClickMonitorX11> create();

    /// Tells `verdicts`, when given, of every press judged, also of those inside the program that
    /// nothing else reports.
    explicit GlobalClickMonitorX11(Verdicts verdicts = {}) : verdicts_(std::move(verdicts)) {}

    /// Observes $DISPLAY; null when it cannot be reached or lacks the input extension.
    std::unique_ptr<GlobalClickObservation> observePresses(std::function<void()> pressed) override;

private:
    Verdicts verdicts_;
};

} // namespace pilvo
