#pragma once

#include "platform/workspace.h"
#include "support/simulated_accessibility.h"

namespace pilvo {

/// The workspace of the simulated desktop: its applications as running applications.
class SimulatedAccessibilityWorkspace final : public Workspace {
public:
    explicit SimulatedAccessibilityWorkspace(SimulatedAccessibility& desktop) : desktop_(desktop) {}

    std::vector<RunningApplication> runningApplications() override;
    std::vector<RunningApplication> runningApplications(const QString&) override { return {}; }
    NotificationCenter& notificationCenter() override { return center_; }
    std::optional<QString> urlForApplication(const QString&) override { return std::nullopt; }
    ImageRef iconForFile(const QString&, int) override { return nullptr; }

    /// The running application `pid` as the workspace reports it.
    RunningApplication application(pid_t pid);

private:
    SimulatedAccessibility& desktop_;
    NotificationCenter center_;
};

} // namespace pilvo
