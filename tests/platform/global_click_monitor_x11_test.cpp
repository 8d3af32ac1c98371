#include "platform/linux/global_click_monitor_x11.h"
#include "platform/linux/x11_raw_input.h"
#include "platform/linux/x11_sync.h"
#include "private_display_test.h"
#include "support/event_wait.h"
#include "test_x_window.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xinput.h>

namespace pilvo {
namespace {

constexpr QRect windowGeometry{300, 200, 400, 300};

class GlobalClickMonitorX11Test : public PrivateDisplayTest {
protected:
    void setUpOnDisplay() override {
        allPresses = X11RawInput::create(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS,
                                         [this](const std::vector<X11RawInputEvent>& events, X11Connection&) {
                                             buttonPresses += static_cast<int>(events.size());
                                         });
        ASSERT_TRUE(allPresses);
    }

    // The middle of `window` on the screen, wherever the window manager put it.
    QPoint middleOf(const TestXWindow& window) {
        const X11Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
            client->raw(),
            xcb_translate_coordinates(client->raw(), window.id(), client->root(), windowGeometry.width() / 2,
                                      windowGeometry.height() / 2),
            nullptr));
        return place ? QPoint(place->dst_x, place->dst_y) : QPoint();
    }

    // Presses at `place` and returns once the monitor has been shown the press: the pointer
    // stays there meanwhile, as the monitor reads it when the press arrives.
    void press(const QPoint& place, int button) {
        const int before = buttonPresses;
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(place.x()),
                               QString::number(place.y()), QStringLiteral("click"), QString::number(button)}),
            0);
        // The server sends the press to every client at once; the monitor's share is read by the
        // next round of the event loop after the test's own.
        ASSERT_TRUE(waitUntil([&] { return buttonPresses > before; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void ownedBy(const TestXWindow& window, std::uint32_t pid) {
        xcb_ewmh_set_wm_pid(client->ewmh(), window.id(), pid);
        syncX11(*client);
    }

    GlobalClickMonitorX11 monitor;
    int presses = 0;
    // Every button press, as the test's own connection reads it.
    int buttonPresses = 0;
    std::unique_ptr<X11RawInput> allPresses;
};

TEST_F(GlobalClickMonitorX11Test, reportsLeftAndRightPressesOutsideTheProgramOnly) {
    TestXWindow ours(*client, windowGeometry);
    ownedBy(ours, static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(ours.show());
    TestXWindow theirs(*client, windowGeometry.translated(1920, 0));
    ownedBy(theirs, 1);
    ASSERT_TRUE(theirs.show());
    const auto observation = monitor.observePresses([this] { ++presses; });
    ASSERT_TRUE(observation);

    const struct {
        const char* description;
        QPoint place;
        int button;
        bool counts;
    } cases[] = {
        {"a left press on another program's window counts", middleOf(theirs), 1, true},
        {"a right press on another program's window counts", middleOf(theirs), 3, true},
        {"a press on the bare desktop counts", QPoint(1000, 900), 1, true},
        {"a press on one of the program's windows does not", middleOf(ours), 1, false},
        {"a right press on one of the program's windows does not", middleOf(ours), 3, false},
        {"a middle press does not", middleOf(theirs), 2, false},
        {"a turn of the wheel does not", middleOf(theirs), 4, false},
    };
    for (const auto& row : cases) {
        presses = 0;
        press(row.place, row.button);
        EXPECT_EQ(presses, row.counts ? 1 : 0) << row.description;
    }
}

TEST_F(GlobalClickMonitorX11Test, anObservationDroppedByItsOwnHandlerReportsNothingMore) {
    std::unique_ptr<GlobalClickObservation> observation;
    observation = monitor.observePresses([&] {
        ++presses;
        observation.reset();
    });
    ASSERT_TRUE(observation);
    press(QPoint(1000, 900), 1);
    ASSERT_EQ(observation, nullptr);

    // A second observation sees the next press; the dropped one does not.
    int later = 0;
    const auto next = monitor.observePresses([&] { ++later; });
    press(QPoint(1000, 900), 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace pilvo
