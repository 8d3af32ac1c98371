/*
 * Paints small dock scenes into an off-screen image and checks single pixels, mostly by comparing
 * two renders that differ in one property. The fixture takes its tile frames from the real layout,
 * paints them through DockPainter and reads colours back at points derived from those same frames.
 * Points have y running up, so a smaller y lies lower on the screen. A test that wants another
 * scale must set it before calling scene(), which copies it into the scene that render() later
 * sizes its canvas from.
 */
#include "dock/dock_painter.h"
#include "dock/dock_palette.h"
#include "dock_test_images.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

using testing::colourDistance;
using testing::pixelAt;
using testing::squareIcon;

constexpr Size view{400, 120};

class DockPainterTest : public ::testing::Test {
protected:
    // Three 56-pt tiles of opaque icons; the first two are applications.
    DockScene scene(const QColor& colour = Qt::red, std::optional<int> separator = std::nullopt) const {
        DockScene result;
        for (const char* key : {"mail", "web", "documents"}) {
            result.tiles.push_back({.key = key,
                                    .icon = squareIcon(colour),
                                    .isWindow = false,
                                    .isRunning = false,
                                    .badge = std::nullopt});
        }
        // The layout gets the same separator index as the scene, so the gap between the tiles and
        // the line drawn in it agree.
        result.frames = DockLayout::frames(3, view.width, 56, 1, std::nullopt, 150, std::nullopt, separator);
        result.separatorIndex = separator;
        result.viewHeight = view.height;
        result.backingScale = scale;
        return result;
    }

    QImage render(const DockScene& s) {
        QImage image = testing::transparentCanvas(view, s.backingScale);
        QPainter painter(&image);
        DockPainter::draw(painter, s, cache);
        return image;
    }

    QColor at(const QImage& image, Point p) const { return pixelAt(image, view.height, p); }

    double scale = 1;
    // One cache serves all renders of a test, so a later render can meet images left by an earlier
    // one. Each test gets a fresh fixture and so starts with an empty cache.
    DockImageCache cache;
};

TEST_F(DockPainterTest, NoFramesDrawNothingNotEvenTheShelf) {
    DockScene s = scene();
    // The tiles stay in place; the empty frame list alone must be enough to draw nothing.
    s.frames.clear();
    EXPECT_FALSE(testing::anythingDrawn(render(s)));
}

TEST_F(DockPainterTest, ShelfColoursFollowTheAppearance) {
    DockScene s = scene();
    const Rect shelf = DockLayout::shelfFrame(s.frames);
    // 3 pt below the shelf's upper edge, halfway along it.
    const Point inside{shelf.midX(), shelf.maxY() - 3};
    const QColor light = at(render(s), inside);
    s.dark = true;
    const QColor dark = at(render(s), inside);
    EXPECT_GT(light.alpha(), 128);
    EXPECT_GT(dark.alpha(), 128);
    // The margin of 60 makes the two appearances clearly different, not merely unequal.
    EXPECT_GT(light.lightness(), dark.lightness() + 60);
}

TEST_F(DockPainterTest, ReflectionAppearsBelowTheIconAndFades) {
    // The two scenes differ in icon colour alone, so the shelf's own colour cancels out when their
    // red channels are subtracted and what remains comes from the mirrored icon.
    const DockScene red = scene(Qt::red);
    const DockScene blue = scene(Qt::blue);
    const Rect tile = red.frames[1];
    const Point near{tile.midX(), tile.minY() - 4};
    const Point far{tile.midX(), tile.minY() - 16};
    const QImage redImage = render(red);
    const QImage blueImage = render(blue);
    const int nearDifference = at(redImage, near).red() - at(blueImage, near).red();
    const int farDifference = at(redImage, far).red() - at(blueImage, far).red();
    EXPECT_GT(nearDifference, 15) << "the red icon tints the shelf below it";
    EXPECT_GT(nearDifference, farDifference + 5) << "and the tint fades downwards";
    // This point is 10 pt inside the tile's own frame, where red and blue icons would differ if
    // this painter drew them.
    const Point above{tile.midX(), tile.minY() + 10};
    EXPECT_LE(colourDistance(at(redImage, above), at(blueImage, above)), 1) << "nothing is mirrored above";
}

TEST_F(DockPainterTest, DraggedTileLosesItsReflectionAndIndicatorOnly) {
    DockScene s = scene();
    for (DockScene::Tile& tile : s.tiles) {
        tile.isRunning = true;
    }
    const QImage before = render(s);
    s.activeDragID = "mail";
    const QImage during = render(s);
    // Copied after activeDragID was set, so the reference still has the drag in progress. It
    // differs from the dragged scene only in that its first tile has no icon and is not running.
    DockScene bare = s;
    bare.tiles[0].icon = nullptr;
    bare.tiles[0].isRunning = false;
    const QImage withoutTile = render(bare);

    const auto indicator = [&](std::size_t i) {
        // The middle of the front band, which reaches down from shelfBottom; its height is asked
        // for with the tile size of 56.
        return Point{s.frames[i].midX(), DockLayout::shelfBottom - DockPainter::frontBandHeight(56) / 2};
    };
    const auto reflection = [&](std::size_t i) { return Point{s.frames[i].midX(), s.frames[i].minY() - 4}; };
    EXPECT_LE(colourDistance(at(during, reflection(0)), at(withoutTile, reflection(0))), 1);
    EXPECT_LE(colourDistance(at(during, indicator(0)), at(withoutTile, indicator(0))), 1);
    // Shows that the indicator was visible before the drag; without this, the comparison above
    // would also pass if no indicator were ever drawn.
    EXPECT_GT(colourDistance(at(before, indicator(0)), at(during, indicator(0))), 20);
    // The second tile must match exactly, since the drag concerns the first tile alone.
    EXPECT_EQ(at(during, reflection(1)), at(before, reflection(1)));
    EXPECT_EQ(at(during, indicator(1)), at(before, indicator(1)));
}

TEST_F(DockPainterTest, RunningIndicatorOnlyUnderRunningItems) {
    for (const bool dark : {false, true}) {
        DockScene s = scene();
        s.dark = dark;
        s.tiles[0].isRunning = true;
        s.tiles[2].isRunning = true;
        // Running and a window at once: being a window has to win, so this tile must look like the
        // second one, which is not running.
        s.tiles[2].isWindow = true;
        const QImage image = render(s);
        const double bandMiddle = DockLayout::shelfBottom - DockPainter::frontBandHeight(56) / 2;
        const auto under = [&](std::size_t i) { return at(image, {s.frames[i].midX(), bandMiddle}); };
        const QColor fill = DockPalette::forAppearance(dark).indicatorFill;
        EXPECT_LT(colourDistance(under(0), fill), 40) << "running item, dark " << dark;
        EXPECT_GT(colourDistance(under(0), under(1)), 20) << "item not running, dark " << dark;
        EXPECT_LE(colourDistance(under(1), under(2)), 1) << "window entries never have one, dark " << dark;
    }
}

TEST_F(DockPainterTest, SeparatorLineOnlyWithAValidIndex) {
    // Set before scene() so that the scene and its canvas both use two pixels per point.
    scale = 2;
    const DockScene separated = scene(Qt::red, 2);
    const Rect left = separated.frames[1];
    const Rect right = separated.frames[2];
    const DockLayout::Metrics m = DockLayout::metrics(separated.frames);
    // Halfway across the gap between the second and third tile. The 0.25 pt to the left is half a
    // device pixel at this scale, which keeps the sample off the boundary between two pixels.
    const Point middle{(left.maxX() + right.minX()) / 2 - 0.25, (m.shelfTop - 3 + m.shelfBottom + 1) / 2};

    DockScene none = separated;
    // The frames keep their separator gap, so the two renders differ by the line alone.
    none.separatorIndex.reset();
    const QColor withoutLine = at(render(none), middle);
    EXPECT_GT(colourDistance(at(render(separated), middle), withoutLine), 30);
    // With three tiles, 0 has no tile to its left, 3 equals the tile count and so has none to its
    // right, and 7 and -1 lie outside the row.
    for (const int invalid : {0, 3, 7, -1}) {
        DockScene s = separated;
        s.separatorIndex = invalid;
        EXPECT_EQ(at(render(s), middle), withoutLine) << invalid;
    }
}

TEST_F(DockPainterTest, DropMarkerLeftOfTheTargetOrRightOfTheLastTile) {
    const DockScene base = scene();
    const QColor accent = base.accentColor;
    const double y = DockPainter::dropMarkerY + DockPainter::dropMarkerHeight / 2;
    // markerX is where the marker would be, also in the cases that expect none. The third case
    // repeats the first one's drop index and adds a reorder slot, so the slot alone must suppress
    // the marker. Index 3 equals the tile count and means after the last tile.
    const struct {
        const char* name;
        std::optional<int> dropIndex;
        std::optional<int> reorderSlot;
        double markerX;
        bool shown;
    } cases[] = {
        {"before the second tile", 1, std::nullopt, base.frames[1].minX() - 3.5, true},
        {"past the end", 3, std::nullopt, base.frames[2].maxX() + 6.5, true},
        {"an application drag with a reorder slot shows none", 1, 1, base.frames[1].minX() - 3.5, false},
        {"a negative index shows none", -1, std::nullopt, base.frames[0].minX() - 3.5, false},
    };
    for (const auto& c : cases) {
        DockScene s = base;
        s.dropIndex = c.dropIndex;
        s.reorderSlot = c.reorderSlot;
        const QColor pixel = at(render(s), {c.markerX, y});
        EXPECT_EQ(pixel == accent, c.shown) << c.name;
    }
}

TEST_F(DockPainterTest, HiddenDockSlidesDownByTheHideDistance) {
    DockScene s = scene();
    s.magnification = 2;
    // Finds the first clearly opaque pixel from the top in the column through the shelf's middle.
    // Faint pixels are skipped, and an empty column gives the image height.
    const auto topRow = [&](const QImage& image) {
        const int column = static_cast<int>(DockLayout::shelfFrame(s.frames).midX());
        for (int row = 0; row < image.height(); ++row) {
            if (qAlpha(image.pixel(column, row)) > 100) {
                return row;
            }
        }
        return image.height();
    };
    const int shown = topRow(render(s));
    s.hiddenAmount = 0.25;
    const int quarterHidden = topRow(render(s));
    // At scale 1 a row is one point, and rows count downwards, so sliding down raises the number.
    // The tolerance of 1 covers rounding to whole rows.
    EXPECT_NEAR(quarterHidden - shown, DockLayout::hideDistance(s.frames, 2) / 4, 1);
    s.hiddenAmount = 1;
    EXPECT_FALSE(testing::anythingDrawn(render(s)));
}

} // namespace
} // namespace pilvo
