#pragma once

#include "core/aligned_timer.h"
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
/// screens (at least 60 per second, paced to the rate rather than to whole milliseconds), one pointer sample
/// per round for all views, and the clock they read. While no view wants frames the timer drops to
/// a slow poll (`slowPollInterval`; `blindPollInterval` without motion reports), so that a pointer arriving
/// in a zone or a full-screen change is still noticed; `wake()` runs a round at once and brings the full rate
/// back, and so does any pointer motion where the pointer service reports it. Coming to rest, it gives the
/// memory the frames freed back to the system. Main thread only.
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

    /// Where a view's own window saw the pointer (global coordinates, y down), from its pointer
    /// events. Rounds take the latest report instead of asking the window system while it is younger
    /// than `reportLifetime`, so a pointer moving over a dock costs no request per frame. While the
    /// loop runs at the full rate, a report that comes a frame or more after the last round is
    /// answered by a round in the next turn of the event loop, and the timer then waits
    /// `reportPatience` frames for the next report: a pointer moving steadily gets one round per
    /// report, at most one per frame, and wakes the program for nothing in between. A report sooner
    /// than a frame waits for the frame; when it came about a frame after the report before it, the
    /// timer waits for the next report again.
    void notePointerOver(Point global);

    /// The pointer left the window that reported it, or that window went away: rounds ask the window
    /// system again.
    void notePointerGone();

    /// One round: samples the pointer once and ticks every view, then picks the next round's
    /// interval from what the views want. The timer runs it; tests call it to step frames by hand.
    void runRound();

    /// Runs the following rounds at the full rate until a round finds no view wanting frames; from
    /// rest, the first of them as soon as the event loop is free.
    void wake();

    /// The interval between rounds in milliseconds, rounded down: `frameInterval()` at the full
    /// rate, `reportWaitInterval()` while waiting for the next pointer report, the resting poll's at
    /// rest, 0 while no view is ticked.
    int interval() const;

    /// The interval of the full rate for the views ticked now, rounded down.
    int frameInterval() const;

    /// How long the timer waits for the next pointer report after a round that answered one.
    int reportWaitInterval() const;

    static constexpr double minimumRefreshRate = 60;
    /// Milliseconds between rounds while every view is at rest, where the pointer service reports
    /// motion: a round then only catches what sends no report, such as a pointer warped into a zone.
    /// The period of the program's other resting work (window and process scans), with which it
    /// shares its wakes.
    static constexpr int slowPollInterval = 2000;
    /// The same where the pointer service cannot report motion, so that a pointer arriving is
    /// noticed soon.
    static constexpr int blindPollInterval = 200;
    /// Seconds a reported pointer position stands for the pointer without a newer event.
    static constexpr double reportLifetime = 0.25;
    /// Frames the timer waits for the next pointer report after a round that answered one.
    static constexpr double reportPatience = 1.5;
    /// Seconds short of a frame that still count as a frame between a round and a report.
    static constexpr double reportSlack = 0.001;

private:
    struct Member {
        QPointer<DockView> view;
        double refreshRate;
    };
    struct Report {
        Point position;
        double uptime;
    };

    void restartTimer();
    /// The next round at the next report, or `reportPatience` frames after the last round.
    void awaitNextReport();
    void answerReport(std::optional<double> previousReport);
    int restingInterval() const { return motionReported_ ? slowPollInterval : blindPollInterval; }
    double framePeriod() const;
    int millisecondsToNextFrame();
    bool anyViewWantsFrames() const;
    static void releaseFreedMemory();
    std::optional<Point> samplePointer() const;
    const Report* freshReport() const;
    void requestPointer();

    std::shared_ptr<PointerService> pointerService_;
    const Clock& clock_;
    QTimer timer_;
    /// The poll at rest, due with the program's other periodic work, so that it wakes nothing of
    /// its own. The pointer is asked for first and read after that work, so that the
    /// thread does not sleep for the answer.
    AlignedTimer restingTimer_{[this] { runRound(); }, [this] { requestPointer(); }};
    QTimer wakeRound_;
    std::vector<Member> members_;
    bool awake_ = true;
    bool motionReported_ = false;
    /// When the next round at the full rate is due (uptime); rounds keep to the screens' rate
    /// exactly, though the timer counts whole milliseconds.
    std::optional<double> nextFrame_;
    /// When the latest round ran (uptime).
    std::optional<double> lastRound_;
    /// The coming round answers a pointer report.
    bool answeringReport_ = false;
    /// The timer waits for a report past the full rate's next frame.
    bool awaitingReport_ = false;
    std::optional<std::optional<Point>> sample_;
    std::optional<Report> report_;
};

} // namespace pilvo
