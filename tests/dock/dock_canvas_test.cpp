/*
 * Renders one path in a single stroke and again through DockCanvas::inBands, and requires
 * identical images at whole and fractional device pixel ratios.
 */
#include "dock/dock_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

QImage stroked(double ratio, bool banded) {
    QImage image(static_cast<int>(160 * ratio), static_cast<int>(300 * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const DockCanvas canvas(painter, 300);
    QPainterPath path;
    path.addRoundedRect(QRectF(10.3, 7.6, 130, 281), 24, 24);
    path.moveTo(30, 20);
    path.lineTo(110.5, 270);
    // The pen is translucent, so a pixel painted by two bands would come out stronger than in the
    // single stroke, and a gap would show too.
    const auto draw = [&] { painter.strokePath(path, QPen(QColor(200, 40, 90, 150), 1.5)); };
    if (banded) {
        // The path's bounds leave out the pen. The margin of 2 covers its half width of 0.75 and
        // the antialiased edge.
        DockCanvas::inBands(painter, path.boundingRect().adjusted(-2, -2, 2, 2), draw);
    } else {
        draw();
    }
    return image;
}

// Banding must leave no seam: every pixel gets what one stroke over the whole height gives it.
TEST(DockCanvas, StrokesInBandsMatchOneStroke) {
    for (const double ratio : {1.0, 2.0, 1.5}) {
        EXPECT_EQ(stroked(ratio, true), stroked(ratio, false)) << "device pixel ratio " << ratio;
    }
}

} // namespace
} // namespace pilvo
