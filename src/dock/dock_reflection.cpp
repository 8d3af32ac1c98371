/*
 * Turns an icon into a mirrored picture that grows softer and fainter from top to bottom. Two
 * copies of the flipped icon are blurred by different amounts; the row loop then writes their
 * weighted sum into the less blurred one, which is returned. Weights are 16-bit fixed-point
 * fractions, computed per row so that the pixel loop works on integers.
 */
#include "dock/dock_reflection.h"

#include "imaging/image_blur.h"

#include <algorithm>

namespace pilvo {

namespace {

constexpr int fixedOne = 1 << 16;

int fixedWeight(double weight) {
    return static_cast<int>(weight * fixedOne + 0.5);
}

// Half of fixedOne is added so that the shift rounds to nearest. The weights together come to
// about fixedOne at most, so the sum stays near 255 * 65536 and fits an int.
int mix(int soft, int sharp, int softWeight, int sharpWeight) {
    return (soft * softWeight + sharp * sharpWeight + fixedOne / 2) >> 16;
}

QRgb blend(QRgb soft, QRgb sharp, int softWeight, int sharpWeight) {
    return qRgba(mix(qRed(soft), qRed(sharp), softWeight, sharpWeight),
                 mix(qGreen(soft), qGreen(sharp), softWeight, sharpWeight),
                 mix(qBlue(soft), qBlue(sharp), softWeight, sharpWeight),
                 mix(qAlpha(soft), qAlpha(sharp), softWeight, sharpWeight));
}

} // namespace

QImage DockReflection::make(const QImage& icon) {
    if (icon.isNull() || icon.width() <= 0 || icon.height() <= 0) {
        return {};
    }
    QImage sharp = icon.scaledToWidth(width, Qt::SmoothTransformation)
                       .mirrored(false, true)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sharp.isNull()) {
        return {};
    }
    sharp.setDevicePixelRatio(1);
    QImage soft = sharp.copy();
    ImageBlur::gaussian(sharp, sharpRadius);
    ImageBlur::gaussian(soft, softRadius);

    // The ramps are measured from the top row at pixel centres: the soft blur takes over towards 40 px
    // and everything fades to nothing at 58 px.
    for (int row = 0; row < sharp.height(); ++row) {
        const double distance = row + 0.5;
        const double softShare = std::clamp(distance / softRamp, 0.0, 1.0);
        const double fade = 1 - std::clamp(distance / fadeRamp, 0.0, 1.0);
        // Row 19 has distance 19.5: softShare 0.4875 and fade about 0.664 give weights of about
        // 0.324 and 0.340. Alpha takes the same weights as the colours, which keeps the pixels
        // premultiplied.
        const int softWeight = fixedWeight(softShare * fade);
        const int sharpWeight = fixedWeight((1 - softShare) * fade);
        auto* out = reinterpret_cast<QRgb*>(sharp.scanLine(row));
        const auto* blurred = reinterpret_cast<const QRgb*>(soft.constScanLine(row));
        for (int x = 0; x < width; ++x) {
            out[x] = blend(blurred[x], out[x], softWeight, sharpWeight);
        }
    }
    return sharp;
}

} // namespace pilvo
