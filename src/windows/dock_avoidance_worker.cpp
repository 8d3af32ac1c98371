/*
 * Keeps standard windows clear of the regions' bands by reading and setting their frames through
 * Accessibility. configure(), fallback() and receive() post work to the queue, where process ids
 * gather in pending_ until a delayed drain() takes them as one batch. A drain matches each
 * application's windows with the window server's on-screen rows, corrects those that need it and
 * records a cool-down. The queued closures share the worker's state without a lock, so they rely
 * on the queue running one at a time. The permit is read again between steps, so switching it off
 * ends a pass midway.
 */
#include "windows/dock_avoidance_worker.h"

#include "windows/dock_window.h"
#include "windows/dock_window_constraint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pilvo {

namespace {

// Limits how long one Accessibility call to an unresponsive application can hold up the queue.
constexpr float messagingTimeout = 0.1f;
constexpr double passDelay = 0.1;
constexpr std::size_t windowsPerApplication = 64;
constexpr double frameTolerance = 1.0;
// Wider than frameTolerance because it compares frames from two sources, the window server and
// Accessibility.
constexpr double rowTolerance = 3.0;
constexpr double changeThreshold = 0.5;
constexpr double correctedCooldown = 0.8;
// Longer than the rest after a success, so that a window that resists correction is not written to
// on every pass.
constexpr double rejectedCooldown = 4.0;
constexpr std::size_t cooldownPruneSize = 512;
constexpr double summaryInterval = 10.0;

// Each edge and dimension is compared separately: with a tolerance of 1, x values of 100 and 101
// match, while 100 and 101.5 do not.
bool approximatelyEqual(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.minX() - b.minX()) <= tolerance && std::abs(a.minY() - b.minY()) <= tolerance &&
           std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

bool isSupported(AccessibilityError error) {
    return error == AccessibilityError::success || error == AccessibilityError::notificationAlreadyRegistered;
}

} // namespace

// The closures depend on weak_from_this(), which gives an empty pointer unless a shared_ptr owns
// the worker.
std::shared_ptr<DockAvoidanceWorker> DockAvoidanceWorker::create(std::shared_ptr<DockAvoidancePermit> permit,
                                                                 WindowControlServices services,
                                                                 WorkQueue& queue) {
    return std::shared_ptr<DockAvoidanceWorker>(
        new DockAvoidanceWorker(std::move(permit), std::move(services), queue));
}

// logger_ and hasWindowNumbers_ read services_, so the class must declare services_ before them.
DockAvoidanceWorker::DockAvoidanceWorker(std::shared_ptr<DockAvoidancePermit> permit,
                                         WindowControlServices services, WorkQueue& queue)
    : queue_(queue), permit_(std::move(permit)), services_(std::move(services)),
      logger_(services_.logSubsystem, QStringLiteral("WindowAvoidance")),
      hasWindowNumbers_(services_.accessibility && services_.accessibility->hasWindowNumbers()) {}

DockAvoidanceWorker::~DockAvoidanceWorker() {
    removeAllObservers();
}

void DockAvoidanceWorker::configure(std::vector<DockAvoidanceRegion> regions, std::vector<pid_t> processes,
                                    bool active, bool fullScan) {
    queue_.async([weak = weak_from_this(), regions = std::move(regions), processes = std::move(processes),
                  active, fullScan]() mutable {
        if (const auto worker = weak.lock()) {
            worker->apply(std::move(regions), std::move(processes), active, fullScan);
        }
    });
}

void DockAvoidanceWorker::apply(std::vector<DockAvoidanceRegion> regions, std::vector<pid_t> processes,
                                bool active, bool fullScan) {
    regions_ = std::move(regions);
    processes_ = std::set<pid_t>(processes.begin(), processes.end());
    // The permit may have gone off while this call waited in the queue, so the requested state
    // alone is not enough.
    if (!active || !permit_->isActive()) {
        pending_.clear();
        cooldowns_.clear();
        removeAllObservers();
        return;
    }
    std::erase_if(observations_, [this](const auto& entry) { return !isTracked(entry.first); });
    for (const pid_t pid : processes) {
        ensureObserver(pid);
    }
    // Without a full scan, windows are looked at once a notification or fallback() queues their
    // process.
    if (fullScan) {
        pending_.insert(processes.begin(), processes.end());
        scheduleDrain();
    }
}

void DockAvoidanceWorker::fallback(std::optional<pid_t> frontPID) {
    queue_.async([weak = weak_from_this(), frontPID] {
        const auto worker = weak.lock();
        if (!worker || !worker->permit_->isActive()) {
            return;
        }
        // The front application is queued even if its observer is complete; the loop below adds
        // those with no observer or with a refused notification.
        if (frontPID && worker->isTracked(*frontPID)) {
            worker->pending_.insert(*frontPID);
        }
        for (const pid_t pid : worker->processes_) {
            const auto observation = worker->observations_.find(pid);
            if (observation == worker->observations_.end() || !observation->second.fullySupported) {
                // Tries again where no observer could be created. An existing entry is left as it
                // is.
                worker->ensureObserver(pid);
                worker->pending_.insert(pid);
            }
        }
        worker->scheduleDrain();
    });
}

void DockAvoidanceWorker::receive(pid_t pid) {
    if (!permit_->isActive()) {
        return;
    }
    // Permit and process list are checked again inside the queue, since both may change before the
    // closure runs. The set merges repeated notifications for one process.
    queue_.async([weak = weak_from_this(), pid] {
        const auto worker = weak.lock();
        if (worker && worker->permit_->isActive() && worker->isTracked(pid)) {
            worker->pending_.insert(pid);
            worker->scheduleDrain();
        }
    });
}

void DockAvoidanceWorker::ensureObserver(pid_t pid) {
    if (observations_.contains(pid) || !permit_->isActive() || !services_.accessibility) {
        return;
    }
    Accessibility& accessibility = *services_.accessibility;
    // The observer holds the worker weakly, so a notification delivered after the worker is gone
    // does nothing.
    auto observer = accessibility.createObserver(
        pid, [weak = weak_from_this(), pid](const AccessibilityElement&, const QString&) {
            if (const auto worker = weak.lock()) {
                worker->receive(pid);
            }
        });
    // Nothing is stored on failure, so the next fallback() finds no entry and tries again.
    if (!observer) {
        return;
    }
    // The final `true` is fullySupported. One refused notification clears it, and fallback() then
    // keeps queueing the process.
    Observation observation{AccessibilityElement::application(pid), std::move(observer), {}, true};
    observation.app.setMessagingTimeout(messagingTimeout);
    for (const QString& name : {AccessibilityName::windowCreated, AccessibilityName::focusedWindowChanged}) {
        if (!isSupported(observation.observer->addNotification(observation.app, name))) {
            observation.fullySupported = false;
        }
    }
    observations_.emplace(pid, std::move(observation));
}

void DockAvoidanceWorker::observeWindow(const AccessibilityElement& window, pid_t pid) {
    const auto found = observations_.find(pid);
    if (found == observations_.end()) {
        return;
    }
    Observation& observation = found->second;
    if (std::find(observation.windows.begin(), observation.windows.end(), window) !=
        observation.windows.end()) {
        return;
    }
    // Remembered before registering, so a refused notification is not requested again on each
    // pass.
    observation.windows.push_back(window);
    for (const QString& name :
         {AccessibilityName::moved, AccessibilityName::resized, AccessibilityName::windowDeminiaturized,
          AccessibilityName::elementDestroyed}) {
        if (!isSupported(observation.observer->addNotification(window, name))) {
            observation.fullySupported = false;
        }
    }
}

void DockAvoidanceWorker::removeAllObservers() {
    observations_.clear();
}

void DockAvoidanceWorker::scheduleDrain() {
    // One drain waits at a time: three notifications in quick succession give one pass, counted
    // from the first.
    if (drainScheduled_ || pending_.empty()) {
        return;
    }
    drainScheduled_ = true;
    queue_.asyncAfter(passDelay, [weak = weak_from_this()] {
        if (const auto worker = weak.lock()) {
            worker->drain();
        }
    });
}

void DockAvoidanceWorker::drain() {
    // Cleared first, or the scheduleDrain() calls below would return without posting anything.
    drainScheduled_ = false;
    if (!permit_->isActive() || !services_.isTrusted() || regions_.empty()) {
        pending_.clear();
        return;
    }
    // A held button may mean that the user is dragging a window. pending_ stays as it is and the
    // pass is tried again after the delay.
    if (services_.windowServer->isLeftMouseButtonDown()) {
        scheduleDrain();
        return;
    }
    // Emptying pending_ first lets ids that correctWindow() puts back during this pass belong to
    // the next one.
    const std::set<pid_t> taken = std::exchange(pending_, {});
    const std::map<pid_t, Rows> rows = visibleWindows();
    for (const pid_t pid : taken) {
        if (!permit_->isActive()) {
            break;
        }
        if (const auto found = rows.find(pid); found != rows.end() && !found->second.empty()) {
            correctWindows(pid, found->second);
        }
    }
    logSummaryWhenDue();
    // Does nothing unless a process was put back during the pass.
    scheduleDrain();
}

std::map<pid_t, DockAvoidanceWorker::Rows> DockAvoidanceWorker::visibleWindows() {
    std::map<pid_t, Rows> result;
    const auto rows = services_.windowServer->onScreenWindows();
    if (!rows) {
        return result;
    }
    for (const WindowServerRow& row : *rows) {
        // A row without an alpha value counts as opaque.
        const bool opaque = !row.alpha || *row.alpha > 0;
        // Layer 0 is the normal window level, so menus and floating panels are left out. A process
        // without a matching row gets no entry, and drain() skips it.
        if (isTracked(row.ownerPID) && row.layer == 0 && opaque && !row.bounds.isEmpty()) {
            result[row.ownerPID].push_back(row);
        }
    }
    return result;
}

void DockAvoidanceWorker::correctWindows(pid_t pid, const Rows& visible) {
    const auto observation = observations_.find(pid);
    AccessibilityElement app =
        observation != observations_.end() ? observation->second.app : AccessibilityElement::application(pid);
    app.setMessagingTimeout(messagingTimeout);
    const auto windows = attribute(app, AccessibilityName::windows).as<std::vector<AccessibilityElement>>();
    // A failed read leaves the list of observed windows untouched instead of treating every window
    // as closed.
    if (!windows) {
        return;
    }
    // Forgets windows the application no longer lists, so the list does not grow with each window
    // ever opened.
    if (observation != observations_.end()) {
        std::erase_if(observation->second.windows, [&](const AccessibilityElement& known) {
            return std::find(windows->begin(), windows->end(), known) == windows->end();
        });
    }
    // Bounds the work for one application: with 100 windows, the first 64 are handled.
    const std::size_t count = std::min(windows->size(), windowsPerApplication);
    for (std::size_t index = 0; index < count; ++index) {
        if (correctWindow((*windows)[index], pid, visible) == Step::stop) {
            return;
        }
    }
    pruneCooldowns();
}

DockAvoidanceWorker::Step DockAvoidanceWorker::correctWindow(AccessibilityElement window, pid_t pid,
                                                             const Rows& visible) {
    if (!permit_->isActive() || !services_.isTrusted()) {
        return Step::stop;
    }
    if (services_.windowServer->isLeftMouseButtonDown()) {
        // The button went down during the pass: the process is put back so that its windows are
        // checked again later.
        pending_.insert(pid);
        return Step::stop;
    }
    window.setMessagingTimeout(messagingTimeout);
    // Comes before the tests below, so that a window skipped now can still report a later move or
    // resize.
    observeWindow(window, pid);
    const auto current = frame(window);
    if (!current || !isVisible(window, *current, visible) || !isCandidate(window) || fillsDisplay(*current)) {
        return Step::next;
    }
    const auto target = DockWindowConstraint::adjustedFrame(*current, regions_);
    const QString key = DockWindow::identifier(window);
    if (!target || isCoolingDown(key, *current)) {
        return Step::next;
    }
    const auto succeeded = write(window, *current, *target);
    // No write was tried, so no cool-down is recorded and the next pass may try again.
    if (!succeeded) {
        return Step::next;
    }
    // The application may accept a write and still choose another frame. If the target height is
    // 700 and it settles at 750, the difference exceeds the tolerance of 1 and the correction
    // counts as rejected.
    const Rect readBack = frame(window).value_or(*current);
    record(key, readBack, *succeeded && approximatelyEqual(readBack, *target, frameTolerance));
    return Step::next;
}

bool DockAvoidanceWorker::isCandidate(const AccessibilityElement& window) {
    // A role or subrole that cannot be read compares unequal, so the window is left alone.
    if (!permit_->isActive() ||
        attribute(window, AccessibilityName::role).as<QString>() != AccessibilityName::roleWindow ||
        attribute(window, AccessibilityName::subrole).as<QString>() !=
            AccessibilityName::subroleStandardWindow) {
        return false;
    }
    // Flags that cannot be read count as false, so a window without these attributes still
    // qualifies.
    return !isTrue(window, AccessibilityName::minimized) && !isTrue(window, AccessibilityName::modal) &&
           !isTrue(window, AccessibilityName::fullScreen);
}

bool DockAvoidanceWorker::fillsDisplay(const Rect& frame) const {
    return std::any_of(regions_.begin(), regions_.end(), [&](const DockAvoidanceRegion& region) {
        return approximatelyEqual(frame, region.screenFrame, frameTolerance);
    });
}

// The rest holds for an unchanged frame only. After a rejection at uptime 100 it lasts until 104:
// at 102 the window is skipped, but if it has moved by 20 it is tried at once.
bool DockAvoidanceWorker::isCoolingDown(const QString& key, const Rect& frame) const {
    const auto found = cooldowns_.find(key);
    return found != cooldowns_.end() && found->second.until > services_.clock->uptime() &&
           approximatelyEqual(found->second.frame, frame, frameTolerance);
}

// None when the window is skipped without a cool-down (a frame part that must change cannot be
// set, or the permit went off); otherwise whether every write that was made succeeded.
std::optional<bool> DockAvoidanceWorker::write(const AccessibilityElement& window, const Rect& frame,
                                               const Rect& target) {
    Accessibility& accessibility = *services_.accessibility;
    const bool sizeChanges = std::abs(target.width() - frame.width()) > changeThreshold ||
                             std::abs(target.height() - frame.height()) > changeThreshold;
    const bool positionChanges = std::abs(target.minX() - frame.minX()) > changeThreshold ||
                                 std::abs(target.minY() - frame.minY()) > changeThreshold;
    const auto settable = [&](const QString& name) {
        return accessibility.isAttributeSettable(window, name).as<bool>().value_or(false);
    };
    // Both parts are checked before the first write, so a window that allows just one of two
    // needed changes is not left half corrected.
    if ((sizeChanges && !settable(AccessibilityName::size)) ||
        (positionChanges && !settable(AccessibilityName::position)) || !permit_->isActive()) {
        return std::nullopt;
    }
    bool succeeded = true;
    if (sizeChanges) {
        succeeded = accessibility.setAttributeValue(window, AccessibilityName::size, target.size) ==
                    AccessibilityError::success;
    }
    if (positionChanges && permit_->isActive()) {
        // The call stands before `&& succeeded`, so the position is written even when the size was
        // refused, and the result still reports that failure.
        succeeded = accessibility.setAttributeValue(window, AccessibilityName::position, target.origin) ==
                        AccessibilityError::success &&
                    succeeded;
    }
    return succeeded;
}

void DockAvoidanceWorker::record(const QString& key, const Rect& readBack, bool corrected) {
    const double rest = corrected ? correctedCooldown : rejectedCooldown;
    // Stores the frame the window really has, not the target, because isCoolingDown() compares it
    // with the frame found on a later pass.
    cooldowns_[key] = Cooldown{readBack, services_.clock->uptime() + rest};
    ++(corrected ? correctedSinceLog_ : rejectedSinceLog_);
}

void DockAvoidanceWorker::logSummaryWhenDue() {
    const double now = services_.clock->uptime();
    // The first summary goes out as soon as something was counted. Later counts add up until more
    // than summaryInterval has passed and a drain runs.
    if (correctedSinceLog_ + rejectedSinceLog_ == 0 ||
        (lastTelemetry_ && now - *lastTelemetry_ <= summaryInterval)) {
        return;
    }
    logger_.info(QStringLiteral("Window clearance corrected=%1 rejected=%2")
                     .arg(correctedSinceLog_)
                     .arg(rejectedSinceLog_));
    correctedSinceLog_ = 0;
    rejectedSinceLog_ = 0;
    lastTelemetry_ = now;
}

void DockAvoidanceWorker::pruneCooldowns() {
    // Expired entries may stay below this size, since isCoolingDown() checks the time itself.
    if (cooldowns_.size() <= cooldownPruneSize) {
        return;
    }
    const double now = services_.clock->uptime();
    // Drops just the entries that no longer hold, so the map can stay above the limit while many
    // windows rest.
    std::erase_if(cooldowns_, [now](const auto& entry) { return !(entry.second.until > now); });
}

std::optional<Rect> DockAvoidanceWorker::frame(const AccessibilityElement& element) {
    const auto position = attribute(element, AccessibilityName::position).as<Point>();
    const auto size = attribute(element, AccessibilityName::size).as<Size>();
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones.
    if (!position || !size || !(size->width > 0) || !(size->height > 0)) {
        return std::nullopt;
    }
    return Rect(*position, *size);
}

bool DockAvoidanceWorker::isVisible(const AccessibilityElement& window, const Rect& frame, const Rows& rows) {
    if (hasWindowNumbers_) {
        // A window number settles the question alone: if no row carries it, the window is not
        // visible, even where another row has a similar frame. Frames are compared when no number
        // can be had.
        if (const auto number = services_.accessibility->windowNumber(window); number.ok()) {
            return std::any_of(rows.begin(), rows.end(),
                               [&](const WindowServerRow& row) { return row.number == *number.value; });
        }
    }
    return std::any_of(rows.begin(), rows.end(), [&](const WindowServerRow& row) {
        return approximatelyEqual(row.bounds, frame, rowTolerance);
    });
}

bool DockAvoidanceWorker::isTrue(const AccessibilityElement& element, const QString& name) {
    return attribute(element, name).as<bool>().value_or(false);
}

AccessibilityResult<AccessibilityValue> DockAvoidanceWorker::attribute(const AccessibilityElement& element,
                                                                       const QString& name) {
    // With the permit off, the application is not contacted and callers see an ordinary failed
    // read, which makes frame() and isCandidate() turn the window down.
    if (!permit_->isActive()) {
        return AccessibilityResult<AccessibilityValue>::failed(AccessibilityError::cannotComplete);
    }
    return services_.accessibility->copyAttributeValue(element, name);
}

} // namespace pilvo
