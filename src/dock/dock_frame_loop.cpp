#include "dock/dock_frame_loop.h"

#include "dock/dock_view.h"

#include <algorithm>
#include <cmath>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pilvo {

DockFrameLoop::DockFrameLoop(std::shared_ptr<PointerService> pointer, const Clock& clock)
    : pointerService_(std::move(pointer)), clock_(clock) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { runRound(); });
    wakeRound_.setSingleShot(true);
    wakeRound_.setInterval(0);
    QObject::connect(&wakeRound_, &QTimer::timeout, this, [this] { runRound(); });
    // A resting loop polls slowly; motion anywhere brings the next round within a frame, so a
    // pointer entering a zone outside the panels' input shapes is noticed at once.
    if (pointerService_) {
        motionReported_ = pointerService_->observeMotion([loop = QPointer<DockFrameLoop>(this)] {
            if (loop) {
                loop->wake();
            }
        });
    }
}

void DockFrameLoop::add(DockView& view, double refreshRate) {
    if (!contains(view)) {
        members_.push_back(Member{&view, refreshRate});
        awake_ = true;
        restartTimer();
    }
}

void DockFrameLoop::remove(DockView& view) {
    std::erase_if(members_, [&view](const Member& member) { return member.view == &view || !member.view; });
    restartTimer();
}

bool DockFrameLoop::contains(const DockView& view) const {
    return std::any_of(members_.begin(), members_.end(),
                       [&view](const Member& member) { return member.view == &view; });
}

std::optional<Point> DockFrameLoop::pointer() {
    if (!sample_) {
        sample_ = samplePointer();
    }
    return *sample_;
}

void DockFrameLoop::notePointerOver(Point global) {
    const std::optional<double> previous = report_ ? std::optional(report_->uptime) : std::nullopt;
    report_ = Report{global, clock_.uptime()};
    answerReport(previous);
}

void DockFrameLoop::answerReport(std::optional<double> previousReport) {
    if (!awake_ || members_.empty() || !lastRound_) {
        return;
    }
    const double period = framePeriod();
    const double now = clock_.uptime();
    const double since = now - *lastRound_;
    // Reports at the screens' own rate come a frame apart give or take a little.
    if (since >= period - reportSlack || since < 0) {
        answeringReport_ = true;
        wakeRound_.start();
    } else if (awaitingReport_) {
        // Too soon for a round of its own: the round comes at the full rate's time after all.
        awaitingReport_ = false;
        nextFrame_ = *lastRound_ + period;
        timer_.start(static_cast<int>(std::lround((period - since) * 1000)));
    } else if (previousReport && now - *previousReport >= period - reportSlack &&
               now - *previousReport <= reportPatience * period) {
        // Reports about a frame apart that the full rate's rounds got out of step with: the next
        // one gets its round again.
        awaitNextReport();
    }
}

void DockFrameLoop::notePointerGone() {
    report_.reset();
}

const DockFrameLoop::Report* DockFrameLoop::freshReport() const {
    if (report_) {
        const double age = clock_.uptime() - report_->uptime;
        if (age >= 0 && age < reportLifetime) {
            return &*report_;
        }
    }
    return nullptr;
}

std::optional<Point> DockFrameLoop::samplePointer() const {
    if (const Report* report = freshReport()) {
        return report->position;
    }
    return pointerService_ ? pointerService_->position() : std::nullopt;
}

void DockFrameLoop::requestPointer() {
    if (pointerService_ && !freshReport()) {
        pointerService_->requestPosition();
    }
}

void DockFrameLoop::runRound() {
    wakeRound_.stop();
    const bool answering = std::exchange(answeringReport_, false);
    awaitingReport_ = false;
    lastRound_ = clock_.uptime();
    sample_ = samplePointer();
    // A tick may rebuild the docks (a full-screen change updates the avoidance regions), so walk a
    // copy and skip views that went away meanwhile.
    const std::vector<Member> members = members_;
    for (const Member& member : members) {
        if (member.view && contains(*member.view)) {
            member.view->tick();
        }
    }
    const bool wasAwake = awake_;
    awake_ = anyViewWantsFrames();
    if (wasAwake && !awake_) {
        releaseFreedMemory();
    }
    if (answering && awake_) {
        awaitNextReport();
    } else {
        restartTimer();
    }
}

void DockFrameLoop::awaitNextReport() {
    nextFrame_ = *lastRound_ + reportPatience * framePeriod();
    awaitingReport_ = true;
    timer_.start(std::max(0, static_cast<int>(std::lround((*nextFrame_ - clock_.uptime()) * 1000))));
}

// Start-up and every magnified frame allocate and free images; the allocator keeps what was freed
// in its heaps, so a dock coming to rest hands it back to the system.
void DockFrameLoop::releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool DockFrameLoop::anyViewWantsFrames() const {
    for (const Member& member : members_) {
        if (const DockView* view = member.view.data(); view != nullptr && view->wantsFrames()) {
            return true;
        }
    }
    return false;
}

// Waiting for the full rate's next tick would put a frame interval between the motion that woke
// the loop and the first frame that answers it.
void DockFrameLoop::wake() {
    if (!awake_) {
        awake_ = true;
        restartTimer();
        if (!members_.empty()) {
            wakeRound_.start();
        }
    }
}

int DockFrameLoop::interval() const {
    if (awake_) {
        if (!timer_.isActive()) {
            return 0;
        }
        return awaitingReport_ ? reportWaitInterval() : frameInterval();
    }
    return restingTimer_.isActive() ? static_cast<int>(restingTimer_.interval().count()) : 0;
}

double DockFrameLoop::framePeriod() const {
    double rate = minimumRefreshRate;
    for (const Member& member : members_) {
        rate = std::max(rate, member.refreshRate);
    }
    return 1 / rate;
}

int DockFrameLoop::frameInterval() const {
    // Rounded down, so the loop never runs slower than the fastest screen.
    return std::max(1, static_cast<int>(std::floor(framePeriod() * 1000)));
}

int DockFrameLoop::reportWaitInterval() const {
    return static_cast<int>(std::floor(reportPatience * framePeriod() * 1000));
}

int DockFrameLoop::millisecondsToNextFrame() {
    const double now = clock_.uptime();
    const double period = framePeriod();
    double next = nextFrame_ ? *nextFrame_ + period : now + period;
    // Behind schedule (a long frame, a stall) or ahead of a clock that went back: start afresh
    // instead of catching up with a burst of rounds.
    if (next < now || next > now + period) {
        next = now + period;
    }
    nextFrame_ = next;
    return static_cast<int>(std::lround((next - now) * 1000));
}

void DockFrameLoop::restartTimer() {
    if (members_.empty()) {
        timer_.stop();
        restingTimer_.stop();
        wakeRound_.stop();
        nextFrame_.reset();
        return;
    }
    if (!awake_) {
        nextFrame_.reset();
        timer_.stop();
        const std::chrono::milliseconds poll(restingInterval());
        if (!restingTimer_.isActive() || restingTimer_.interval() != poll) {
            restingTimer_.start(poll);
        }
        return;
    }
    restingTimer_.stop();
    // A round already due at the full rate keeps its time.
    if (!timer_.isActive() || !nextFrame_) {
        timer_.start(millisecondsToNextFrame());
    }
}

} // namespace pilvo
