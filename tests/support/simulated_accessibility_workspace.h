#pragma once

#include "support/fake_workspace.h"
#include "support/simulated_accessibility.h"

namespace pilvo {

/// The workspace of the simulated desktop: its applications as running applications.
class SimulatedAccessibilityWorkspace final : public FakeWorkspace {
public:
    explicit SimulatedAccessibilityWorkspace(SimulatedAccessibility& desktop) : desktop_(desktop) {}

    using FakeWorkspace::runningApplications;
    std::vector<RunningApplication> runningApplications() override;

    /// The running application `pid` as the workspace reports it.
    RunningApplication application(pid_t pid);

private:
    SimulatedAccessibility& desktop_;
};

} // namespace pilvo
