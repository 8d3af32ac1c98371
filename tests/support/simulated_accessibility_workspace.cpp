/*
 * Translates the simulated desktop's applications into the workspace's `RunningApplication`
 * values. Nothing is cached: each call reads the desktop again, so a change a test makes there
 * shows in the next result.
 */
#include "support/simulated_accessibility_workspace.h"

namespace pilvo {

RunningApplication SimulatedAccessibilityWorkspace::application(pid_t pid) {
    const SimulatedApplication& simulated = desktop_.application(pid);
    RunningApplication running;
    running.processIdentifier = pid;
    // An empty scripted name stands for an application that reports no name.
    running.localizedName = simulated.name.isEmpty() ? std::nullopt : std::optional(simulated.name);
    running.activationPolicy = simulated.policy;
    running.isActive = simulated.active;
    return running;
}

std::vector<RunningApplication> SimulatedAccessibilityWorkspace::runningApplications() {
    std::vector<RunningApplication> running;
    // The map is keyed by pid, so the result is in ascending pid order.
    for (const auto& [pid, simulated] : desktop_.applications()) {
        running.push_back(application(pid));
    }
    return running;
}

} // namespace pilvo
