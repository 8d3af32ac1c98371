/*
 * Paints single dock tiles onto a transparent image and checks chosen pixels, so the drawing is
 * judged by its result alone. paintTile makes the image and runs the painter on it, and at reads a
 * pixel back in dock points with y up. Every painted tile gets a fresh image cache, so nothing
 * carries over from one to the next. The icons are plain red squares, whose edges and colour are
 * easy to work out by hand.
 */
#include "dock/dock_tile_painter.h"
#include "dock_test_images.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

using testing::pixelAt;
using testing::squareIcon;

constexpr Size tileSize{64, 64};

QImage paintTile(const DockScene::Tile& tile, DockImageCache& cache, Size size = tileSize, double scale = 1) {
    QImage image = testing::transparentCanvas(size, scale);
    QPainter painter(&image);
    DockTilePainter::draw(painter, size, tile, cache, scale);
    return image;
}

// `height` must be the height in points the tile was painted with, because it turns y up into
// image rows; the default only fits a 64 pt tile.
QColor at(const QImage& image, Point p, double height = tileSize.height) {
    return pixelAt(image, height, p);
}

TEST(DockTilePainterTest, ItemIconFillsTheTileWithItsShadowBelow) {
    // The opaque square covers the middle half of the tile; a big tile on a fresh cache first asks for
    // the full-size icon.
    const struct {
        double size;
        double scale;
    } cases[] = {{64, 1}, {200, 2}, {40, 2}};
    for (const auto& c : cases) {
        DockImageCache cache;
        const DockScene::Tile tile{.key = "mail",
                                   .icon = squareIcon(Qt::red, 128),
                                   .isWindow = false,
                                   .isRunning = false,
                                   .badge = std::nullopt};
        const Size size{c.size, c.size};
        const QImage image = paintTile(tile, cache, size, c.scale);
        // The margin of 128 in 512 pixels is a quarter, so at 64 pt the square spans 16…48 both
        // ways. The two shadow samples lie equally far outside it, 1.6 pt, at y 14.4 and 49.6.
        const double quarter = c.size / 4;
        const auto pixel = [&](double x, double y) { return at(image, {x, y}, c.size); };
        EXPECT_EQ(pixel(2 * quarter, 2 * quarter), QColor(Qt::red)) << c.size;
        const QColor below = pixel(2 * quarter, quarter - c.size / 40);
        const QColor above = pixel(2 * quarter, 3 * quarter + c.size / 40);
        EXPECT_GT(below.alpha(), 40) << c.size << ": the shadow falls below the icon";
        EXPECT_LT(below.lightness(), 30) << c.size << ": and is black";
        EXPECT_GT(below.alpha(), above.alpha() + 20) << c.size << ": it is offset downwards";
        EXPECT_EQ(pixel(1, c.size - 1).alpha(), 0) << c.size;
    }
}

TEST(DockTilePainterTest, WindowCardHasATitleStripAndTheApplicationIconWithoutShadow) {
    DockImageCache cache;
    const DockScene::Tile tile{.key = "window-7:1",
                               .icon = squareIcon(Qt::red),
                               .isWindow = true,
                               .isRunning = false,
                               .badge = std::nullopt};
    const QImage image = paintTile(tile, cache);
    // Card: 2…62 across, 7.68…56.32 up; strip: the top 9 pt; icon: 16.64…47.36 across, 12.8…43.52 up.
    const struct {
        const char* name;
        Point point;
        QColor expected;
    } cases[] = {
        {"card body", {8, 20}, QColor::fromRgbF(0.92, 0.92, 0.92)},
        {"title strip", {32, 52}, QColor::fromRgbF(0.63, 0.63, 0.63)},
        {"application icon at 48 %", {32, 28}, QColor(Qt::red)},
        {"no shadow under the card", {32, 5}, QColor(Qt::transparent)},
        {"nothing beside the card", {1, 32}, QColor(Qt::transparent)},
    };
    // One step per channel is allowed for rounding: 0.92, for example, comes to 234.6 of 255.
    for (const auto& c : cases) {
        EXPECT_LE(testing::colourDistance(at(image, c.point), c.expected), 1) << c.name;
    }
}

TEST(DockTilePainterTest, TileWithoutIconDrawsNothing) {
    DockImageCache cache;
    const DockScene::Tile tile{
        .key = "mail", .icon = nullptr, .isWindow = false, .isRunning = false, .badge = std::nullopt};
    // The whole image is searched, since a stray shadow or card could show up anywhere in it.
    EXPECT_FALSE(testing::anythingDrawn(paintTile(tile, cache)));
}

} // namespace
} // namespace pilvo
