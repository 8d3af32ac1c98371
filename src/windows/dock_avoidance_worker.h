#pragma once

#include "core/logger.h"
#include "platform/accessibility.h"
#include "platform/window_server.h"
#include "windows/dock_avoidance_permit.h"
#include "windows/dock_avoidance_region.h"
#include "windows/window_control_services.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace pilvo {

/// Keeps other applications' standard windows out of the dock's bands. It observes the tracked
/// applications, collects the ones whose windows may have changed, and in a debounced pass on its
/// queue moves or shrinks each offending window, verifies the write and rests the window for a
/// cool-down. Every Accessibility step first checks the shared permit.
class DockAvoidanceWorker : public std::enable_shared_from_this<DockAvoidanceWorker> {
public:
    /// `queue` runs the worker's jobs and must outlive it.
    static std::shared_ptr<DockAvoidanceWorker> create(std::shared_ptr<DockAvoidancePermit> permit,
                                                       WindowControlServices services, WorkQueue& queue);
    ~DockAvoidanceWorker();
    DockAvoidanceWorker(const DockAvoidanceWorker&) = delete;
    DockAvoidanceWorker& operator=(const DockAvoidanceWorker&) = delete;

    /// Applies the bands and the tracked applications on the queue. Active: observes them and,
    /// with `fullScan`, examines every one. Inactive: forgets all pending work, cool-downs and
    /// observers.
    void configure(std::vector<DockAvoidanceRegion> regions, std::vector<pid_t> processes, bool active,
                   bool fullScan);

    /// The per-second safety net: examines the frontmost regular application and every tracked
    /// one whose notifications do not fully work.
    void fallback(std::optional<pid_t> frontPID);

    /// One notification of an application's windows; main thread.
    void receive(pid_t pid);

private:
    struct Observation {
        AccessibilityElement app;
        std::unique_ptr<AccessibilityObserver> observer;
        std::vector<AccessibilityElement> windows;
        bool fullySupported = true;
    };
    struct Cooldown {
        Rect frame;
        double until = 0;
    };
    using Rows = std::vector<WindowServerRow>;
    enum class Step { next, stop };

    DockAvoidanceWorker(std::shared_ptr<DockAvoidancePermit> permit, WindowControlServices services,
                        WorkQueue& queue);

    void apply(std::vector<DockAvoidanceRegion> regions, std::vector<pid_t> processes, bool active,
               bool fullScan);
    void ensureObserver(pid_t pid);
    void observeWindow(const AccessibilityElement& window, pid_t pid);
    void removeAllObservers();
    void scheduleDrain();
    void drain();
    std::map<pid_t, Rows> visibleWindows();
    void correctWindows(pid_t pid, const Rows& visible);
    Step correctWindow(AccessibilityElement window, pid_t pid, const Rows& visible);
    bool isCandidate(const AccessibilityElement& window);
    bool fillsDisplay(const Rect& frame) const;
    bool isCoolingDown(const QString& key, const Rect& frame) const;
    std::optional<bool> write(const AccessibilityElement& window, const Rect& frame, const Rect& target);
    void record(const QString& key, const Rect& readBack, bool corrected);
    void logSummaryWhenDue();
    void pruneCooldowns();
    std::optional<Rect> frame(const AccessibilityElement& element);
    bool isVisible(const AccessibilityElement& window, const Rect& frame, const Rows& rows);
    bool isTrue(const AccessibilityElement& element, const QString& name);
    AccessibilityResult<AccessibilityValue> attribute(const AccessibilityElement& element,
                                                      const QString& name);
    bool isTracked(pid_t pid) const { return processes_.contains(pid); }

    WorkQueue& queue_;
    std::shared_ptr<DockAvoidancePermit> permit_;
    WindowControlServices services_;
    Logger logger_;
    std::vector<DockAvoidanceRegion> regions_;
    std::set<pid_t> processes_;
    std::map<pid_t, Observation> observations_;
    std::set<pid_t> pending_;
    bool drainScheduled_ = false;
    std::map<QString, Cooldown> cooldowns_;
    std::optional<double> lastTelemetry_;
    long correctedSinceLog_ = 0;
    long rejectedSinceLog_ = 0;
    const bool hasWindowNumbers_;
};

} // namespace pilvo
