#pragma once

#include "core/clock.h"
#include "core/geometry.h"
#include "platform/pointer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace pilvo {

class DockView;

/// The frame loop every dock view runs on: one timer at the fastest refresh rate among the views'
/// screens (at least 60 per second), one pointer sample per round for all views, and the clock
/// they read. Main thread only.
class DockFrameLoop : public QObject {
public:
    /// `pointer` is the platform's pointer service; without one the pointer counts as unreadable.
    DockFrameLoop(std::shared_ptr<PointerService> pointer, const Clock& clock);

    const Clock& clock() const { return clock_; }

    /// Ticks `view` in every round from now on, at least `refreshRate` rounds per second.
    void add(DockView& view, double refreshRate);

    /// Stops ticking `view`; the timer stops with the last view.
    void remove(DockView& view);

    bool contains(const DockView& view) const;

    /// The pointer in global coordinates (y down) as sampled for the current round; sampled now when
    /// no round has run yet. None when it cannot be read.
    std::optional<Point> pointer();

    /// One round: samples the pointer once and ticks every view. The timer runs it; tests call it
    /// to step frames by hand.
    void runRound();

    /// The timer's interval in milliseconds; 0 while no view is ticked.
    int interval() const { return timer_.isActive() ? timer_.interval() : 0; }

    static constexpr double minimumRefreshRate = 60;

private:
    struct Member {
        QPointer<DockView> view;
        double refreshRate;
    };

    void restartTimer();
    std::optional<Point> samplePointer() const;

    std::shared_ptr<PointerService> pointerService_;
    const Clock& clock_;
    QTimer timer_;
    std::vector<Member> members_;
    std::optional<std::optional<Point>> sample_;
};

} // namespace pilvo
