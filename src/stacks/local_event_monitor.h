#pragma once

#include <QObject>
#include <functional>

class QInputEvent;
class QWindow;

namespace pilvo {

/// Sees the program's own key presses and left and right mouse presses before the window they go
/// to handles them, while it lives: an event filter on the application. Each event is seen once,
/// at its window, not again as it travels to the widgets inside.
class LocalEventMonitor final : public QObject {
public:
    /// Called with the window the event goes to and the event (a `QKeyEvent` or a `QMouseEvent`).
    /// Answering true swallows a key press; mouse presses always go on to their window. The
    /// handler may destroy the monitor.
    using Handler = std::function<bool(QWindow* window, const QInputEvent& event)>;

    explicit LocalEventMonitor(Handler handler);
    ~LocalEventMonitor() override;
    LocalEventMonitor(const LocalEventMonitor&) = delete;
    LocalEventMonitor& operator=(const LocalEventMonitor&) = delete;

    /// True when `window` is `owner`, or is held by it: a window inside it, or a dialog or pop-up
    /// menu opened for it (its transient parent), at any depth.
    static bool belongsTo(const QWindow* window, const QWindow* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
};

} // namespace pilvo
