#pragma once

#include "core/aligned_timer.h"
#include "core/notification_center.h"
#include "windows/dock_avoidance_permit.h"
#include "windows/dock_avoidance_region.h"
#include "windows/dock_avoidance_worker.h"
#include "windows/window_control_services.h"

#include <functional>
#include <memory>
#include <vector>

namespace pilvo {

/// The main-thread side of "Keep windows above Pilvo": holds the bands and the on/off state,
/// decides when avoidance is active, follows the workspace and the Accessibility permission, and
/// hands it all to the worker. Avoidance is active exactly when it is enabled, the process is
/// trusted and there is at least one band. Main thread only.
class DockWindowAvoidance {
public:
    /// Starts inactive, observing the workspace and the trust state. Polls every second where trust
    /// changes are not reported, else only while avoidance is active with applications to track.
    explicit DockWindowAvoidance(WindowControlServices services);
    ~DockWindowAvoidance();
    DockWindowAvoidance(const DockWindowAvoidance&) = delete;
    DockWindowAvoidance& operator=(const DockWindowAvoidance&) = delete;

    /// Called when the Accessibility permission flips, before avoidance follows it.
    std::function<void()> onPermissionChange;

    /// Stores new bands and the enabled flag; reconciles only when something changed.
    void update(std::vector<DockAvoidanceRegion> regions, bool enabled);

    /// Turns avoidance off for good; later calls, notifications and ticks change nothing.
    void stop();

    /// The once-a-second check that the timer runs, and a reported trust change: notices a trust
    /// flip, else hands the frontmost regular application to the worker's safety net.
    void poll();

    bool isPolling() const { return timer_ && timer_->isActive(); }

    const DockAvoidancePermit& permit() const { return *permit_; }

private:
    void reconcile(bool fullScan);
    DockAvoidanceWorker& worker();
    bool isTracked(const RunningApplication& application) const;
    std::vector<pid_t> trackedProcesses() const;
    void stopObserving();
    /// Whether the timer runs: always without trust reports, else while `tracking` applications.
    void updatePolling(bool tracking);

    WindowControlServices services_;
    std::shared_ptr<DockAvoidancePermit> permit_ = std::make_shared<DockAvoidancePermit>();
    // Declared before the worker so that the queue outlives it.
    std::unique_ptr<WorkQueue> queue_;
    std::shared_ptr<DockAvoidanceWorker> worker_;
    std::vector<DockAvoidanceRegion> regions_;
    bool enabled_ = false;
    bool previousTrust_ = false;
    bool trustReported_ = false;
    std::unique_ptr<AlignedTimer> timer_;
    std::vector<NotificationCenter::Observation> observations_;
    bool stopped_ = false;
};

} // namespace pilvo
