/*
 * Plays presses by calling the shared handlers of the live observations. Each observation removes
 * its handler when destroyed and refers back to the monitor, which must therefore outlive it.
 */
#include "support/fake_global_click_monitor.h"

#include <algorithm>

namespace pilvo {

class FakeGlobalClickMonitor::Observation final : public GlobalClickObservation {
public:
    Observation(FakeGlobalClickMonitor& monitor, std::shared_ptr<std::function<void()>> handler)
        : monitor_(monitor), handler_(std::move(handler)) {}
    ~Observation() override { std::erase(monitor_.handlers_, handler_); }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;

private:
    FakeGlobalClickMonitor& monitor_;
    std::shared_ptr<std::function<void()>> handler_;
};

std::unique_ptr<GlobalClickObservation>
FakeGlobalClickMonitor::observePresses(std::function<void()> pressed) {
    if (!available_) {
        return nullptr;
    }
    auto handler = std::make_shared<std::function<void()>>(std::move(pressed));
    handlers_.push_back(handler);
    return std::make_unique<Observation>(*this, std::move(handler));
}

void FakeGlobalClickMonitor::click() {
    // A copy, since handlers may change the list while it is walked. The check against the current
    // list skips a handler whose observation an earlier one ended.
    const auto live = handlers_;
    for (const auto& handler : live) {
        if (std::ranges::find(handlers_, handler) != handlers_.end()) {
            (*handler)();
        }
    }
}

} // namespace pilvo
