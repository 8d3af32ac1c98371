/*
 * Filters events for the whole application and reports key presses and left or right mouse presses
 * to a handler when they reach a window. The deliveries of the same press to widgets are skipped,
 * because only window objects pass the first test.
 */
#include "stacks/local_event_monitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace pilvo {

namespace {

bool isMonitoredPress(const QEvent& event) {
    if (event.type() != QEvent::MouseButtonPress) {
        return false;
    }
    const Qt::MouseButton button = static_cast<const QMouseEvent&>(event).button();
    return button == Qt::LeftButton || button == Qt::RightButton;
}

} // namespace

LocalEventMonitor::LocalEventMonitor(Handler handler) : handler_(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
}

LocalEventMonitor::~LocalEventMonitor() = default;

// Climbs from the window to its parent, or to its transient parent where it has no parent, until
// it meets the owner. A menu opened for a dialog of the owner takes two steps. Null on either side
// gives false.
bool LocalEventMonitor::belongsTo(const QWindow* window, const QWindow* owner) {
    for (; window != nullptr && owner != nullptr;
         window = window->parent() != nullptr ? window->parent() : window->transientParent()) {
        if (window == owner) {
            return true;
        }
    }
    return false;
}

bool LocalEventMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWindowType()) {
        return false;
    }
    const bool key = event->type() == QEvent::KeyPress;
    if (!key && !isMonitoredPress(*event)) {
        return false;
    }
    // A copy: the handler may destroy this monitor.
    const Handler handler = handler_;
    const bool consumed = handler(static_cast<QWindow*>(watched), static_cast<const QInputEvent&>(*event));
    return key && consumed;
}

} // namespace pilvo
