#pragma once

#include "platform/global_click_monitor.h"

#include <memory>
#include <vector>

namespace pilvo {

/// Clicks elsewhere for tests: `click()` plays a press outside the program for every live
/// observation; an unavailable monitor hands out none, as without a window system.
class FakeGlobalClickMonitor final : public GlobalClickMonitor {
public:
    std::unique_ptr<GlobalClickObservation> observePresses(std::function<void()> pressed) override;

    /// Runs the handler of every live observation (a handler may end any of them).
    void click();

    std::size_t observationCount() const { return handlers_.size(); }

    void setAvailable(bool available) { available_ = available; }

private:
    class Observation;

    std::vector<std::shared_ptr<std::function<void()>>> handlers_;
    bool available_ = true;
};

} // namespace pilvo
