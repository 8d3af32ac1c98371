/*
 * Checks that one tracker reports tracking for as long as at least one menu is on screen, even
 * when a submenu closes or a showing menu is destroyed.
 */
#include "app/menu_tracking.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace pilvo {
namespace {

TEST(MenuTrackingTest, TracksWhileAnyMenuShowsSubmenusAndDeletedMenusIncluded) {
    int changes = 0;
    MenuTracking tracking([&changes] { ++changes; });
    EXPECT_FALSE(tracking.isTracking());

    QMenu menu;
    QMenu* submenu = menu.addMenu(QStringLiteral("Options"));
    submenu->addAction(QStringLiteral("Keep in Dock"));
    menu.popup(QPoint(10, 10));
    EXPECT_TRUE(tracking.isTracking());
    submenu->popup(QPoint(40, 10));
    submenu->hide();
    EXPECT_TRUE(tracking.isTracking()) << "the menu still shows while its submenu closed";
    menu.hide();
    EXPECT_FALSE(tracking.isTracking());
    // The four steps above change the state only twice: the first popup starts tracking and the
    // last hide ends it, while the submenu opening and closing causes no callback.
    EXPECT_EQ(changes, 2);

    auto other = std::make_unique<QMenu>();
    other->addAction(QStringLiteral("Quit"));
    other->popup(QPoint(10, 10));
    EXPECT_TRUE(tracking.isTracking());
    other.reset();
    EXPECT_FALSE(tracking.isTracking()) << "a menu deleted while it shows ends the tracking";
}

} // namespace
} // namespace pilvo
