/*
 * Checks where a dock tile's hover label is placed and when it redraws itself. The placement tests
 * give numbers to frame(), whose rectangles have y pointing up, then show a real label, whose
 * widget geometry has y pointing down. The picture test grabs one long-lived label after each
 * change and compares it with a label made anew in the same state.
 */
#include "dock/dock_hover_label.h"
#include "support/qt_printing.h"

#include <QFont>
#include <QImage>
#include <QPalette>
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
    // The width is the text plus 24 pt, rounded up: 40.4 gives 64.4, so 65, and centring on the
    // tile's middle at 200 puts the left edge at 167.5. The bottom is 10 pt above the tile, 30 +
    // 40 + 10 = 80. In the 15-pt bounds the right limit, 15 - 10 - 0 = 5, beats the left limit of
    // 10. Above the tall tile 330 would end at 356, so it is lowered to 340 - 4 - 26 = 310.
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

// The label keeps its last picture; each thing it shows must redraw it, as a new label would draw it.
TEST(HoverLabel, RedrawsWhenTheTextThePaletteOrTheFontChanges) {
    const Rect tile(20, 30, 40, 40);
    const Rect narrow(0, 0, 100, 340);
    const auto shown = [&](const QString& text, const QPalette& palette) {
        QWidget dock;
        dock.resize(100, 340);
        // Declared after its parent, so it is destroyed first and the dock does not try to delete
        // a label that lives on the stack.
        DockHoverLabel label(&dock);
        label.setPalette(palette);
        label.show(text, tile, narrow);
        return label.grab().toImage();
    };
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    // Both titles are cut to the same width, so only the text tells the pictures apart.
    const QString first = QStringLiteral("A long first title");
    const QString second = QStringLiteral("Another long title");

    QWidget dock;
    dock.resize(100, 340);
    DockHoverLabel label(&dock);
    label.show(first, tile, narrow);
    const QImage before = label.grab().toImage();
    label.show(second, tile, narrow);
    EXPECT_NE(label.grab().toImage(), before);
    // Differing from the old picture is not enough: a redraw that mixed old and new state would
    // pass the check above but not this one.
    EXPECT_EQ(label.grab().toImage(), shown(second, QPalette()));
    label.setPalette(dark);
    EXPECT_EQ(label.grab().toImage(), shown(second, dark));
    label.setPalette(QPalette());
    label.show(first, tile, narrow);
    EXPECT_EQ(label.grab().toImage(), before) << "a title shown again looks as it did";

    QFont larger = label.font();
    larger.setPixelSize(DockHoverLabel::fontPixelSize + 4);
    // No show() follows, so the font change alone has to discard the kept picture.
    label.setFont(larger);
    EXPECT_NE(label.grab().toImage(), before) << "a new font draws the same title anew";
}

} // namespace
} // namespace pilvo
