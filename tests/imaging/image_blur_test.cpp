/*
 * Checks the Gaussian blur by measuring alpha values: the spread of a thin line, the fall-off at
 * the border of a filled image, and a deviation too small to change anything.
 */
#include "imaging/image_blur.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

QImage transparent(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(ImageBlurTest, LineSpreadsWithTheRequestedDeviation) {
    for (const double sigma : {2.0, 5.0, 12.0}) {
        // Five deviations on each side of the line, so hardly any of it is lost at the border:
        // sigma 2 gives 21 pixels with the line at 10.
        const int width = static_cast<int>(10 * sigma) + 1;
        const int centre = width / 2;
        QImage image = transparent(width, width);
        QPainter(&image).fillRect(centre, 0, 1, width, Qt::white);
        ImageBlur::gaussian(image, sigma);

        double mass = 0;
        double mean = 0;
        double variance = 0;
        // The middle row crosses the line, so its alphas form the profile of the blur. Their sum
        // should stay near the 255 of the one white pixel.
        for (int x = 0; x < width; ++x) {
            const double alpha = qAlpha(image.pixel(x, centre));
            mass += alpha;
            mean += alpha * x;
            variance += alpha * (x - centre) * (x - centre);
        }
        mean /= mass;
        variance /= mass;
        EXPECT_NEAR(mass, 255, 255 * 0.03) << sigma;
        EXPECT_NEAR(mean, centre, 0.5) << sigma;
        EXPECT_NEAR(std::sqrt(variance), sigma, sigma * 0.1) << sigma;
    }
}

TEST(ImageBlurTest, OutsideTheImageCountsAsTransparent) {
    QImage image = transparent(60, 60);
    image.fill(Qt::white);
    ImageBlur::gaussian(image, 5);
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 255);
    EXPECT_NEAR(qAlpha(image.pixel(0, 30)), 255 / 2, 20) << "an edge keeps about half";
    EXPECT_NEAR(qAlpha(image.pixel(0, 0)), 255 / 4, 15) << "a corner keeps about a quarter";
}

TEST(ImageBlurTest, TinyDeviationLeavesPixelsAlone) {
    QImage image = transparent(9, 9);
    image.setPixel(4, 4, qRgba(255, 255, 255, 255));
    const QImage before = image.copy();
    ImageBlur::gaussian(image, 0.4);
    EXPECT_EQ(image, before);
}

} // namespace
} // namespace pilvo
