#pragma once

#include <QImage>

namespace pilvo {

/// The reflection of an icon on the shelf: the icon at 128 pixels wide and upside down, as it shows
/// below its tile. It is sharp where it meets the tile (its top row, the icon's bottom edge), fully
/// soft from 40 pixels down, and faded out completely 58 pixels from that edge.
struct DockReflection {
    static constexpr int width = 128;
    /// Blur standard deviations in pixels of the 128-pixel image.
    static constexpr double sharpRadius = 5;
    static constexpr double softRadius = 12;
    /// Distances from the edge that meets the tile, in pixels, over which the blend and the fade ramp.
    static constexpr double softRamp = 40;
    static constexpr double fadeRamp = 58;

    /// The reflection image (premultiplied ARGB32, 128 pixels wide, the icon's aspect), or a null image
    /// when the icon has no pixels.
    static QImage make(const QImage& icon);
};

} // namespace pilvo
