/*
 * Checks the tray item without needing a real tray: its icon, tooltip and menu are read back,
 * clicks are simulated by emitting the tray icon's signal, and the drawn symbol is sampled pixel
 * by pixel.
 */
#include "app/status_item.h"
#include "core/logger.h"
#include "support/qt_printing.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

std::unique_ptr<QMenu> programMenu() {
    auto menu = std::make_unique<QMenu>(QStringLiteral("Pilvo"));
    menu->addAction(QStringLiteral("Settings…"));
    return menu;
}

TEST(StatusItemTest, ShowsTheSymbolAndTooltipAndPopsTheMenuUpOnAPrimaryClick) {
    StatusItem item(programMenu(), Logger(programSubsystem, QStringLiteral("lifecycle")));

    EXPECT_EQ(item.trayIcon().toolTip(), QStringLiteral("Pilvo"));
    EXPECT_FALSE(item.trayIcon().icon().isNull());
    EXPECT_EQ(item.trayIcon().contextMenu(), &item.menu());
    EXPECT_TRUE(item.trayIcon().isVisible()) << "shown, to appear once a tray does";

    // A double click must leave the menu closed; only the primary click, which Qt reports as
    // Trigger, opens it.
    item.trayIcon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(item.menu().isVisible());
    item.trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(item.menu().isVisible());
    item.menu().hide();
}

// A template-like symbol: a light screen with a dark outline and a dark dock bar near its bottom.
TEST(StatusItemTest, TheSymbolIsAScreenWithADockAlongItsBottom) {
    // Column 16 is the middle of the image, so rows 5, 10 and 21 pass down through the outline,
    // the screen and the dock bar. Lightness runs from 0 to 255.
    const QImage symbol = StatusItem::symbol(32);
    ASSERT_EQ(symbol.size(), QSize(32, 32));
    EXPECT_EQ(symbol.pixelColor(0, 0).alpha(), 0) << "transparent around the screen";
    EXPECT_GT(symbol.pixelColor(16, 10).lightness(), 200) << "the screen is light";
    EXPECT_LT(symbol.pixelColor(16, 21).lightness(), 80) << "the dock bar is dark";
    EXPECT_LT(symbol.pixelColor(16, 5).lightness(), 80) << "the outline is dark";
}

} // namespace
} // namespace pilvo
