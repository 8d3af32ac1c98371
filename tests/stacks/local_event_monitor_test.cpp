/*
 * Sends synthetic key and mouse events to a shown widget's window and compares what a
 * LocalEventMonitor handler sees with what the widget still receives. The handler's return value
 * decides whether a key goes on to the widget, while presses arrive regardless. A last test covers
 * how windows are related through parents and transient parents.
 */
#include "stacks/local_event_monitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pilvo {
namespace {

// A window whose widget counts what reaches it.
class CountingWidget final : public QWidget {
public:
    // Showing the widget creates its native window; until then windowHandle() would be null and
    // there would be nothing to send events to.
    CountingWidget() {
        resize(200, 100);
        show();
    }

    QWindow* handle() const { return windowHandle(); }

    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

struct Seen {
    QWindow* window;
    QEvent::Type type;
};

void sendKey(QWindow* window, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // Delivery is synchronous, so the event can live on the stack and the counters can be checked
    // as soon as the call returns.
    QCoreApplication::sendEvent(window, &event);
}

void sendPress(QWindow* window, Qt::MouseButton button) {
    // The point lies inside the 200 by 100 widget, so the window passes the press on to it.
    const QPointF place(150, 50);
    QMouseEvent event(QEvent::MouseButtonPress, place, window->mapToGlobal(place), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

TEST(LocalEventMonitor, seesKeysAndLeftAndRightPressesOnceAtTheirWindow) {
    CountingWidget widget;
    std::vector<Seen> seen;
    const LocalEventMonitor monitor([&](QWindow* window, const QInputEvent& event) {
        seen.push_back({window, event.type()});
        return false;
    });
    sendKey(widget.handle(), Qt::Key_Space);
    sendPress(widget.handle(), Qt::LeftButton);
    sendPress(widget.handle(), Qt::RightButton);
    sendPress(widget.handle(), Qt::MiddleButton);

    // Four events are sent but three are seen: the middle press skips the handler, yet still
    // counts among the widget's three presses. Qt passes a window's event on to the widget as a
    // second delivery, which must not be reported again.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, QEvent::KeyPress);
    EXPECT_EQ(seen[1].type, QEvent::MouseButtonPress);
    EXPECT_EQ(seen[2].type, QEvent::MouseButtonPress);
    for (const Seen& event : seen) {
        EXPECT_EQ(event.window, widget.handle());
    }
    EXPECT_EQ(widget.keys, 1);
    EXPECT_EQ(widget.presses, 3);
}

TEST(LocalEventMonitor, swallowsTheKeysItsHandlerTakesButNeverAPress) {
    CountingWidget widget;
    const LocalEventMonitor monitor([](QWindow*, const QInputEvent&) { return true; });
    sendKey(widget.handle(), Qt::Key_Escape);
    sendPress(widget.handle(), Qt::LeftButton);
    EXPECT_EQ(widget.keys, 0);
    EXPECT_EQ(widget.presses, 1);
}

TEST(LocalEventMonitor, aHandlerMayEndItsMonitor) {
    CountingWidget widget;
    int calls = 0;
    std::unique_ptr<LocalEventMonitor> monitor;
    // The pointer is declared beforehand so that the handler can reset it, destroying the monitor
    // in the middle of its own call. The first key is still swallowed by the returned true; the
    // second finds no monitor and reaches the widget, giving one call and one key.
    monitor = std::make_unique<LocalEventMonitor>([&](QWindow*, const QInputEvent&) {
        ++calls;
        monitor.reset();
        return true;
    });
    sendKey(widget.handle(), Qt::Key_Escape);
    sendKey(widget.handle(), Qt::Key_Escape);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(widget.keys, 1);
}

TEST(LocalEventMonitor, tellsTheWindowsThatBelongToAnother) {
    QWindow panel;
    // Declared after its parent, this child is destroyed first and detaches itself, so the parent
    // does not delete a stack object.
    QWindow inside(&panel);
    QWindow dialog;
    dialog.setTransientParent(&panel);
    QWindow menuOfDialog;
    menuOfDialog.setTransientParent(&dialog);
    QWindow other;

    EXPECT_TRUE(LocalEventMonitor::belongsTo(&panel, &panel));
    EXPECT_TRUE(LocalEventMonitor::belongsTo(&inside, &panel));
    // This takes two steps, from the menu to the dialog and from there to the panel.
    EXPECT_TRUE(LocalEventMonitor::belongsTo(&menuOfDialog, &panel));
    EXPECT_FALSE(LocalEventMonitor::belongsTo(&other, &panel));
    // The relation runs one way: a parent does not belong to its child.
    EXPECT_FALSE(LocalEventMonitor::belongsTo(&panel, &inside));
    EXPECT_FALSE(LocalEventMonitor::belongsTo(nullptr, &panel));
}

} // namespace
} // namespace pilvo
