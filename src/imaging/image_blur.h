#pragma once

#include <QImage>

namespace pilvo {

/// Gaussian blur on images, approximated by three box blurs (cost independent of the radius).
struct ImageBlur {
    /// Blurs `image` in place with standard deviation `sigma` pixels. Pixels outside the image count as
    /// transparent, so content near the edges fades; pad the image first to keep the whole spread.
    /// The image is converted to premultiplied ARGB32 first. A sigma below half a pixel leaves the
    /// pixels as they are.
    static void gaussian(QImage& image, double sigma);
};

} // namespace pilvo
