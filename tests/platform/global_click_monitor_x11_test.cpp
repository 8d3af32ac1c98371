#include "platform/linux/global_click_monitor_x11.h"
#include "platform/linux/x11_sync.h"
#include "private_display_test.h"
#include "support/event_wait.h"
#include "test_x_window.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pilvo {
namespace {

constexpr QRect windowGeometry{300, 200, 400, 300};

class GlobalClickMonitorX11Test : public PrivateDisplayTest {
protected:
    // The middle of `window` on the screen, wherever the window manager put it.
    QPoint middleOf(const TestXWindow& window) {
        const X11Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
            client->raw(),
            xcb_translate_coordinates(client->raw(), window.id(), client->root(), windowGeometry.width() / 2,
                                      windowGeometry.height() / 2),
            nullptr));
        return place ? QPoint(place->dst_x, place->dst_y) : QPoint();
    }

    static void click(const QPoint& place, int button) {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(place.x()),
                               QString::number(place.y()), QStringLiteral("click"), QString::number(button)}),
            0);
    }

    // Presses at `place` and returns once the monitor has judged the press; the pointer stays
    // there meanwhile, as the monitor reads it when the press arrives. The monitor judges no
    // middle press and no turn of the wheel: those are followed by a left press on the bare
    // desktop, judged after them.
    void press(const QPoint& place, int button) {
        const int before = judged;
        click(place, button);
        if (button != 1 && button != 3) {
            click(desktop, 1);
        }
        ASSERT_TRUE(waitUntil([&] { return judged > before; }));
    }

    static constexpr QPoint desktop{1000, 900};

    void ownedBy(const TestXWindow& window, std::uint32_t pid) {
        xcb_ewmh_set_wm_pid(client->ewmh(), window.id(), pid);
        syncX11(*client);
    }

    int judged = 0;
    GlobalClickMonitorX11 monitor{[this](bool) { ++judged; }};
    int presses = 0;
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
        {"a press on the bare desktop counts", desktop, 1, true},
        {"a press on one of the program's windows does not", middleOf(ours), 1, false},
        {"a right press on one of the program's windows does not", middleOf(ours), 3, false},
        {"a middle press does not", middleOf(theirs), 2, false},
        {"a turn of the wheel does not", middleOf(theirs), 4, false},
    };
    for (const auto& row : cases) {
        presses = 0;
        press(row.place, row.button);
        const bool followedByDesktopPress = row.button != 1 && row.button != 3;
        EXPECT_EQ(presses, (row.counts ? 1 : 0) + (followedByDesktopPress ? 1 : 0)) << row.description;
    }
}

TEST_F(GlobalClickMonitorX11Test, anObservationDroppedByItsOwnHandlerReportsNothingMore) {
    std::unique_ptr<GlobalClickObservation> observation;
    observation = monitor.observePresses([&] {
        ++presses;
        observation.reset();
    });
    ASSERT_TRUE(observation);
    press(desktop, 1);
    ASSERT_EQ(observation, nullptr);

    // A second observation sees the next press; the dropped one does not.
    int later = 0;
    const auto next = monitor.observePresses([&] { ++later; });
    press(desktop, 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace pilvo
