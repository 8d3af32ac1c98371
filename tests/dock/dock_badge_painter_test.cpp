/*
 * Checks the size and place of badge pills, then paints an overlay and reads pixels back to see
 * which tiles got one. The geometry tests and the pixel test share pillFrame, so the samples are
 * taken where a pill would be, even for tiles that must have none. Heights and offsets are
 * fractions of the pill height, which itself follows the tile width.
 */
#include "dock/dock_badge_painter.h"
#include "dock_test_images.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

using testing::pixelAt;
using testing::squareIcon;

constexpr Size view{300, 120};

TEST(DockBadgePainterTest, PillHeightFollowsTheTileWidthWithAFloor) {
    // The height is 0.38 of the tile width: 0.38 * 40 = 15.2. At 20 that would be 7.6, so the
    // floor of 12 applies.
    EXPECT_NEAR(DockBadgePainter::pillHeight(40), 15.2, 1e-9);
    EXPECT_EQ(DockBadgePainter::pillHeight(20), 12);
    EXPECT_NEAR(DockBadgePainter::pillHeight(100), 38, 1e-9);
}

TEST(DockBadgePainterTest, PillOverhangsTheTopRightCornerAndFitsItsText) {
    const Rect tile(100, 30, 56, 56);
    // d is 21.28 here, which puts the pill about 4.3 past the tile's right edge and 5.5 above its
    // top.
    const double d = 0.38 * 56;
    const Rect circle = DockBadgePainter::pillFrame(tile, BadgeGlyphs::make("3"));
    EXPECT_NEAR(circle.width(), d, 1e-9) << "one digit gives a circle";
    EXPECT_NEAR(circle.height(), d, 1e-9);
    EXPECT_NEAR(circle.maxX(), tile.maxX() + 0.2 * d, 1e-9);
    EXPECT_NEAR(circle.maxY(), tile.maxY() + 0.26 * d, 1e-9);

    const BadgeGlyphs wide = BadgeGlyphs::make("999+");
    const Rect pill = DockBadgePainter::pillFrame(tile, wide);
    // The padding is 0.48 d in total. The advance is measured at referencePixelSize and scaled to
    // a text size of 0.64 d, about 13.6 here.
    EXPECT_NEAR(pill.width(), 0.48 * d + wide.advance * 0.64 * d / BadgeGlyphs::referencePixelSize, 1e-9);
    EXPECT_GT(pill.width(), d);
    EXPECT_NEAR(pill.maxX(), circle.maxX(), 1e-9) << "a wider pill grows to the left";
}

TEST(DockBadgePainterTest, OverlayDrawsRedPillsWithWhiteTextForItemBadgesOnly) {
    const QString text = "8";
    DockScene scene;
    scene.viewHeight = view.height;
    scene.backingScale = 2;
    const struct {
        const char* key;
        bool isWindow;
        std::optional<QString> badge;
        bool drawn;
    } tiles[] = {
        {"mail", false, text, true},
        {"window-4:2", true, text, false},
        {"dragged", false, text, false},
        {"web", false, std::nullopt, false},
    };
    for (const auto& t : tiles) {
        scene.tiles.push_back({.key = t.key,
                               .icon = squareIcon(Qt::blue),
                               .isWindow = t.isWindow,
                               .isRunning = false,
                               .badge = t.badge});
    }
    // This tile has a badge and is no window, so being the active drag is the one thing that keeps
    // its pill away.
    scene.activeDragID = "dragged";
    scene.frames = DockLayout::frames(4, view.width, 56, 1, std::nullopt, 150, std::nullopt, std::nullopt);

    DockImageCache cache;
    QImage image = testing::transparentCanvas(view, scene.backingScale);
    {
        // The painter's scope ends before the image is read, so that painting is finished by then.
        QPainter painter(&image);
        DockBadgePainter::drawOverlay(painter, scene, scene.frames, cache);
    }
    const BadgeGlyphs glyphs = BadgeGlyphs::make(text);
    for (std::size_t i = 0; i < scene.frames.size(); ++i) {
        const Rect pill = DockBadgePainter::pillFrame(scene.frames[i], glyphs);
        // At 15% of the width the sample misses the digit and hits the red fill; the centre falls
        // on the white strokes of the 8.
        const QColor edge = pixelAt(image, view.height, {pill.minX() + 0.15 * pill.width(), pill.midY()});
        const QColor middle = pixelAt(image, view.height, {pill.midX(), pill.midY()});
        if (tiles[i].drawn) {
            EXPECT_GT(edge.red(), 230) << tiles[i].key;
            EXPECT_LT(edge.green(), 90) << tiles[i].key;
            EXPECT_GT(middle.lightness(), 200) << tiles[i].key << ": the text is white and centred";
        } else {
            EXPECT_EQ(edge.alpha(), 0) << tiles[i].key;
            EXPECT_EQ(middle.alpha(), 0) << tiles[i].key;
        }
    }
}

} // namespace
} // namespace pilvo
