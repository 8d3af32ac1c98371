#include "dock/image_scale.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(ImageScaleTest, KeepsFlatColourExactAndEdgesInPlace) {
    QImage source(200, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    const QColor translucent(255, 0, 0, 128);
    QPainter(&source).fillRect(0, 0, 100, 100, translucent);
    const QRgb expected = source.pixel(10, 10);
    for (const QSize size : {QSize(100, 50), QSize(150, 75), QSize(300, 150)}) {
        const QImage scaled = ImageScale::bilinear(source, size, size.height());
        ASSERT_EQ(scaled.size(), size);
        const int half = size.width() / 2;
        EXPECT_EQ(scaled.pixel(1, 1), expected) << size.width();
        EXPECT_EQ(scaled.pixel(half - 2, size.height() - 1), expected) << size.width();
        EXPECT_EQ(qAlpha(scaled.pixel(half + 1, 1)), 0) << size.width();
    }
}

TEST(ImageScaleTest, MakesOnlyTheRowsAskedFor) {
    QImage source(64, 64, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    EXPECT_EQ(ImageScale::bilinear(source, QSize(100, 100), 30).size(), QSize(100, 30));
    EXPECT_EQ(ImageScale::bilinear(source, QSize(100, 100), 300).size(), QSize(100, 100));
    EXPECT_TRUE(ImageScale::bilinear(source, QSize(100, 100), 0).isNull());
    EXPECT_TRUE(ImageScale::bilinear(QImage(), QSize(100, 100), 10).isNull());
}

} // namespace
} // namespace pilvo
