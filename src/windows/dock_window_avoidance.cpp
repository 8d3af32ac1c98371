/*
 * Decides when other applications' windows are kept out of the bands and passes that decision to a
 * worker that is created on first use. Workspace and space notifications, and changes made through
 * `update`, lead to `reconcile`, which sets the permit shared with the worker, chooses the
 * processes and the polling, and sends the configuration on. `poll` watches for a trust flip,
 * which also reconciles, and on a quiet tick only asks the worker for its fallback. Once
 * `stopped_` is set, these entry points return early.
 */
#include "windows/dock_window_avoidance.h"

#include <algorithm>
#include <chrono>

namespace pilvo {

namespace {

constexpr std::chrono::milliseconds pollInterval{1000};

} // namespace

// `previousTrust_` starts from the present trust, so the first `poll` sees a flip only when trust
// changed after construction. Nothing is reconciled here, because without regions and with
// `enabled_` false the worker is not needed yet.
DockWindowAvoidance::DockWindowAvoidance(WindowControlServices services)
    : services_(std::move(services)), previousTrust_(services_.isTrusted()) {
    const auto reconcileAll = [this](const Notification&) { reconcile(true); };
    NotificationCenter& workspace = services_.workspace->notificationCenter();
    for (const QString& name : {Workspace::didLaunchApplication, Workspace::didTerminateApplication,
                                Workspace::didActivateApplication}) {
        observations_.push_back(workspace.observe(name, reconcileAll));
    }
    if (services_.spaces) {
        observations_.push_back(services_.spaces->notificationCenter().observe(
            FullScreenSpaces::activeSpaceChanged, reconcileAll));
    }
    observations_.push_back(workspace.observe(Workspace::didWake, reconcileAll));
    if (NotificationCenter* trust =
            services_.accessibility ? services_.accessibility->trustNotifications() : nullptr) {
        trustReported_ = true;
        observations_.push_back(
            trust->observe(Accessibility::trustDidChange, [this](const Notification&) { poll(); }));
    }
    timer_ = std::make_unique<AlignedTimer>([this] { poll(); });
    // Relies on `trustReported_` being settled above: with trust reports the timer rests, without
    // them it starts now so that a later grant is noticed.
    updatePolling(false);
}

DockWindowAvoidance::~DockWindowAvoidance() {
    permit_->setActive(false);
    stopObserving();
}

void DockWindowAvoidance::update(std::vector<DockAvoidanceRegion> regions, bool enabled) {
    if (stopped_) {
        return;
    }
    // Repeating the same regions and flag does nothing, so a caller may update freely without
    // causing a full scan.
    if (regions == regions_) {
        const bool changed = enabled != enabled_;
        enabled_ = enabled;
        if (changed) {
            reconcile(true);
        }
        return;
    }
    regions_ = std::move(regions);
    enabled_ = enabled;
    reconcile(true);
}

void DockWindowAvoidance::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    enabled_ = false;
    permit_->setActive(false);
    stopObserving();
    worker().configure({}, {}, false, false);
}

// The timer and the observers capture `this`, so both must be gone before the object is.
void DockWindowAvoidance::stopObserving() {
    timer_.reset();
    observations_.clear();
}

void DockWindowAvoidance::reconcile(bool fullScan) {
    if (stopped_) {
        return;
    }
    const bool active = enabled_ && services_.isTrusted() && !regions_.empty();
    // The permit changes at once on this thread, while the configuration below is applied later on
    // the worker's queue. Switching off therefore reaches work that is already queued.
    permit_->setActive(active);
    std::vector<pid_t> processes = active ? trackedProcesses() : std::vector<pid_t>{};
    updatePolling(!processes.empty());
    worker().configure(regions_, std::move(processes), active, fullScan);
}

// Where trust changes are reported, the poll has nothing to notice while its safety net has no
// application to look at, and rests; the workspace's events bring it back.
void DockWindowAvoidance::updatePolling(bool tracking) {
    if (!timer_) {
        return;
    }
    if (!trustReported_ || tracking) {
        if (!timer_->isActive()) {
            timer_->start(pollInterval);
        }
    } else {
        timer_->stop();
    }
}

bool DockWindowAvoidance::isTracked(const RunningApplication& application) const {
    return application.activationPolicy == ActivationPolicy::regular && !application.isTerminated &&
           application.processIdentifier != services_.processIdentifier;
}

std::vector<pid_t> DockWindowAvoidance::trackedProcesses() const {
    std::vector<pid_t> processes;
    for (const RunningApplication& application : services_.workspace->runningApplications()) {
        if (isTracked(application)) {
            processes.push_back(application.processIdentifier);
        }
    }
    return processes;
}

void DockWindowAvoidance::poll() {
    if (stopped_) {
        return;
    }
    const bool trusted = services_.isTrusted();
    if (trusted != previousTrust_) {
        // Stored before the callback, so that a `poll` made from inside it does not see the same
        // flip again. `reconcile` checks `stopped_` itself, which covers a handler that calls
        // `stop`.
        previousTrust_ = trusted;
        if (onPermissionChange) {
            onPermissionChange();
        }
        reconcile(true);
        return;
    }
    if (!trusted || !enabled_ || regions_.empty()) {
        return;
    }
    const auto running = services_.workspace->runningApplications();
    // Without an application to look at, the fallback has nothing to do: its queue is not woken.
    if (std::ranges::none_of(
            running, [this](const RunningApplication& application) { return isTracked(application); })) {
        return;
    }
    const auto front =
        std::find_if(running.begin(), running.end(),
                     [](const RunningApplication& application) { return application.isActive; });
    // Stays empty when the active application is not a regular one. The worker is still called,
    // since its fallback also looks at tracked applications whose notifications do not fully work.
    std::optional<pid_t> frontPID;
    if (front != running.end() && front->activationPolicy == ActivationPolicy::regular) {
        frontPID = front->processIdentifier;
    }
    worker().fallback(frontPID);
}

DockAvoidanceWorker& DockWindowAvoidance::worker() {
    if (!worker_) {
        queue_ = services_.makeQueue(QStringLiteral("com.quorvalen.Pilvo.window-avoidance"));
        worker_ = DockAvoidanceWorker::create(permit_, services_, *queue_);
    }
    return *worker_;
}

} // namespace pilvo
