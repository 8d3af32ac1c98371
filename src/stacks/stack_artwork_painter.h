#pragma once

#include "platform/image.h"

#include <vector>

namespace pilvo::StackArtworkPainter {

/// The side of the composed picture, in pixels and points.
inline constexpr int canvasSide = 512;

/// Up to three document pictures (already normalised), fanned and shadowed on a transparent,
/// premultiplied canvas; the first lies on top. Each is drawn 350 points square, the first
/// upright at (81, 28), the second at (91, 56) turned 4 degrees counter-clockwise, the third at
/// (73, 84) turned 5 degrees clockwise (bottom-left corners, y up). Null when the canvas cannot
/// be made or there is nothing to draw.
ImageRef render(const std::vector<ImageRef>& documents);

} // namespace pilvo::StackArtworkPainter
