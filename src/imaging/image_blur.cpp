/*
 * Approximates a Gaussian with three box blurs, each run along rows and then along columns. The
 * image is copied into a transparent padded buffer, the passes swap that buffer with a scratch
 * image of the same size and format, and the centre is copied back. A running sum per line keeps
 * the cost per pixel the same for any radius.
 */
#include "imaging/image_blur.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pilvo {

namespace {

constexpr int passes = 3;
constexpr double smallestSigma = 0.5;

// Box radii whose three passes together have the variance of the wanted Gaussian.
std::array<int, passes> boxRadii(double sigma) {
    // The ideal box width is rarely an odd integer, so the passes mix the odd widths around it.
    // For sigma 2 it is about 4.12, giving widths 3 and 5; lowerCount is 1.5, rounded to 2, so the
    // radii are 1, 1 and 2.
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double lowerCount =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int m = static_cast<int>(std::lround(lowerCount));
    std::array<int, passes> radii{};
    for (int i = 0; i < passes; ++i) {
        radii[static_cast<std::size_t>(i)] = ((i < m ? lower : upper) - 1) / 2;
    }
    return radii;
}

// Channel totals of the pixels under the box. They stay unsigned because only pixels added earlier
// are subtracted.
struct Sums {
    std::uint32_t a = 0, r = 0, g = 0, b = 0;

    void add(QRgb p) {
        a += qAlpha(p);
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    }
    void subtract(QRgb p) {
        a -= qAlpha(p);
        r -= qRed(p);
        g -= qGreen(p);
        b -= qBlue(p);
    }
    QRgb average(std::uint32_t count) const {
        // Adding half the count rounds to nearest. All channels round alike, so premultiplied
        // colour never exceeds alpha.
        const std::uint32_t half = count / 2;
        return qRgba(static_cast<int>((r + half) / count), static_cast<int>((g + half) / count),
                     static_cast<int>((b + half) / count), static_cast<int>((a + half) / count));
    }
};

// One box pass over `length` pixels `stride` apart, reading `source` and writing `target`.
void boxLine(const QRgb* source, QRgb* target, int length, std::ptrdiff_t stride, int radius) {
    const auto count = static_cast<std::uint32_t>(2 * radius + 1);
    Sums sums;
    // Loads the box around pixel 0; positions before the line add nothing, as if transparent.
    for (int i = 0; i <= radius && i < length; ++i) {
        sums.add(source[i * stride]);
    }
    for (int i = 0; i < length; ++i) {
        // Divides by the full box width even where the box hangs over an end, which makes edges
        // fade. The target must not be the source, since pixels already passed are read again when
        // they leave the box.
        target[i * stride] = sums.average(count);
        if (i + radius + 1 < length) {
            sums.add(source[(i + radius + 1) * stride]);
        }
        if (i - radius >= 0) {
            sums.subtract(source[(i - radius) * stride]);
        }
    }
}

void boxPass(QImage& image, QImage& scratch, int radius, bool horizontal) {
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    // Steps are counted in pixels, and a row may be longer than the image is wide. The same steps
    // serve both images, so scratch must match image in size and format.
    const std::ptrdiff_t rowStride = image.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb));
    const std::ptrdiff_t lineStep = horizontal ? rowStride : 1;
    const std::ptrdiff_t pixelStep = horizontal ? 1 : rowStride;
    const auto* source = reinterpret_cast<const QRgb*>(image.constBits());
    auto* target = reinterpret_cast<QRgb*>(scratch.bits());
    for (int line = 0; line < lines; ++line) {
        boxLine(source + line * lineStep, target + line * lineStep, length, pixelStep, radius);
    }
    // The result is in image again after every pass, ready to be the next source.
    image.swap(scratch);
}

void copyRows(const QImage& source, int sourceX, int sourceY, QImage& target, int targetX, int targetY,
              int width, int height) {
    const auto bytes = static_cast<std::size_t>(width) * sizeof(QRgb);
    for (int row = 0; row < height; ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sourceY + row)) + sourceX;
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(targetY + row)) + targetX;
        std::memcpy(to, from, bytes);
    }
}

} // namespace

void ImageBlur::gaussian(QImage& image, double sigma) {
    // Written as a negation so that a NaN sigma also returns here.
    if (image.isNull() || !(sigma >= smallestSigma)) {
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    // Each pass spreads colour beyond the edges; padding by the total reach keeps that colour for the
    // next pass, so the result is one Gaussian of the image over a transparent surround.
    const std::array<int, passes> radii = boxRadii(sigma);
    // The farthest a pixel's colour can travel: radii 1, 1 and 2 need 4 pixels of padding on each
    // side.
    const int reach = radii[0] + radii[1] + radii[2];
    QImage padded(image.width() + 2 * reach, image.height() + 2 * reach, image.format());
    padded.fill(Qt::transparent);
    copyRows(image, 0, 0, padded, reach, reach, image.width(), image.height());
    QImage scratch(padded.size(), padded.format());
    for (const int radius : radii) {
        if (radius > 0) {
            boxPass(padded, scratch, radius, true);
            boxPass(padded, scratch, radius, false);
        }
    }
    copyRows(padded, reach, reach, image, 0, 0, image.width(), image.height());
}

} // namespace pilvo
