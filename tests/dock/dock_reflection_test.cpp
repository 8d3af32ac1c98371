/*
 * Checks the mirror image that DockReflection::make builds from an icon: flipped, 128 pixels wide,
 * fading and growing softer with distance. Row 0 of the result is the edge that touches the tile,
 * so a higher row number means further from it.
 */
#include "dock/dock_reflection.h"
#include "dock_test_images.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using testing::squareIcon;

// Alpha along the middle column, `distance` pixels down from the edge that meets the tile.
int alphaBelowTile(const QImage& reflection, int distance) {
    return qAlpha(reflection.pixel(reflection.width() / 2, distance));
}

// How much the alpha swings along a row, relative to its mean.
double rowContrast(const QImage& image, int row) {
    int low = 255;
    int high = 0;
    double sum = 0;
    // Leaves out 16 columns at each side so that the image's outer edges do not count as contrast;
    // the divisor below subtracts the same 32.
    for (int x = 16; x < image.width() - 16; ++x) {
        const int alpha = qAlpha(image.pixel(x, row));
        low = std::min(low, alpha);
        high = std::max(high, alpha);
        sum += alpha;
    }
    // Dividing by the mean keeps the fade from passing for blur, since a fainter row swings less
    // in absolute terms. The row must have some alpha, or the mean is zero.
    return (high - low) / (sum / (image.width() - 32));
}

TEST(DockReflectionTest, FadesOutAwayFromTheTileAndIsGone58PixelsFromIt) {
    const QImage reflection = DockReflection::make(*squareIcon(Qt::white));
    ASSERT_EQ(reflection.size(), QSize(128, 128));
    EXPECT_GT(alphaBelowTile(reflection, 10), alphaBelowTile(reflection, 30));
    EXPECT_GT(alphaBelowTile(reflection, 30), alphaBelowTile(reflection, 50));
    EXPECT_GT(alphaBelowTile(reflection, 50), 0);
    for (int distance = 58; distance < 128; distance += 7) {
        EXPECT_EQ(alphaBelowTile(reflection, distance), 0) << distance;
    }
}

TEST(DockReflectionTest, SharpWhereItMeetsTheTileAndSoftFurtherAway) {
    QImage stripes(512, 512, QImage::Format_ARGB32_Premultiplied);
    stripes.fill(Qt::transparent);
    {
        QPainter painter(&stripes);
        // Stripes 64 pixels wide with gaps of 64 become 16 and 16 once 512 pixels are reduced to
        // 128.
        for (int x = 0; x < 512; x += 128) {
            painter.fillRect(x, 0, 64, 512, Qt::white);
        }
    }
    const QImage reflection = DockReflection::make(stripes);
    EXPECT_GT(rowContrast(reflection, 8), 4 * rowContrast(reflection, 45));
}

TEST(DockReflectionTest, ShowsTheIconUpsideDownWithItsBottomAgainstTheTile) {
    QImage icon(512, 512, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&icon);
        painter.fillRect(0, 0, 512, 256, Qt::red);
        painter.fillRect(0, 256, 512, 256, Qt::blue);
    }
    // Blue is the icon's lower half, so finding it in row 4 proves the flip. pixelColor undoes the
    // premultiplication, so the fade does not darken the channels compared here.
    const QColor nearTile = DockReflection::make(icon).pixelColor(64, 4);
    EXPECT_GT(nearTile.blue(), 200);
    EXPECT_LT(nearTile.red(), 40);
}

TEST(DockReflectionTest, KeepsTheIconsAspectAt128PixelsWide) {
    // Halving 256 by 128 gives 128 by 64. The size alone is checked, so the image needs no
    // content.
    const QImage wide(256, 128, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(DockReflection::make(wide).size(), QSize(128, 64));
}

TEST(DockReflectionTest, IconWithoutPixelsGivesNothing) {
    EXPECT_TRUE(DockReflection::make(QImage()).isNull());
}

} // namespace
} // namespace pilvo
