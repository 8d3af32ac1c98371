#include "dock/dock_hover_label.h"
#include "support/qt_printing.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(HoverLabelGeometry, PillIsCentredAboveTheTileAndKeptInsideTheBounds) {
    const Rect bounds(0, 0, 400, 340);
    struct Case {
        const char* name;
        double textWidth;
        Rect tile;
        Rect bounds;
        Rect expected;
    };
    const std::vector<Case> cases{
        {"centred 10 pt above the tile", 40.4, {180, 30, 40, 40}, bounds, {167.5, 80, 65, 26}},
        {"kept 10 pt from the left edge", 40, {0, 30, 40, 40}, bounds, {10, 80, 64, 26}},
        {"kept 10 pt from the right edge", 40, {370, 30, 40, 40}, bounds, {326, 80, 64, 26}},
        {"bounds narrower than 20 pt leave no width, the right limit winning",
         40,
         {0, 30, 10, 10},
         {0, 0, 15, 340},
         {5, 50, 0, 26}},
        {"a long title is cut to the bounds less 20 pt", 900, {180, 30, 40, 40}, bounds, {10, 80, 380, 26}},
        {"a tall tile keeps 4 pt below the top", 40, {180, 280, 40, 40}, bounds, {168, 310, 64, 26}},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(DockHoverLabel::frame(row.textWidth, row.tile, row.bounds), row.expected) << row.name;
    }
}

TEST(HoverLabel, StartsHiddenAndShowsTheTextWherePlaced) {
    QWidget dock;
    dock.resize(400, 340);
    DockHoverLabel label(&dock);
    EXPECT_TRUE(label.isHidden());
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));

    const Rect tile(180, 30, 40, 40);
    label.show(QStringLiteral("Mail"), tile, Rect(0, 0, 400, 340));
    EXPECT_FALSE(label.isHidden());
    EXPECT_EQ(label.text(), QStringLiteral("Mail"));
    const Rect placed =
        DockHoverLabel::frame(label.textWidth(QStringLiteral("Mail")), tile, Rect(0, 0, 400, 340));
    EXPECT_EQ(label.dockFrame(), placed);
    EXPECT_EQ(label.geometry().top(), 340 - 80 - 26) << "placed y down from the dock's top";
}

} // namespace
} // namespace pilvo
