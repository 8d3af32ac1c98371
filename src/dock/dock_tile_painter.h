#pragma once

#include "core/geometry.h"
#include "dock/dock_image_cache.h"
#include "dock/dock_scene.h"

class QPainter;

namespace pilvo {

/// Paints one tile into its own bounds: an item's icon with its drop shadow, or a minimised window's
/// card (a light card with a grey title strip and the application's icon at 48 %, without shadow).
struct DockTilePainter {
    static constexpr double cardHorizontalInset = 2;
    static constexpr double cardVerticalInsetFactor = 0.12;
    static constexpr double cardCornerRadius = 4;
    static constexpr double cardWhite = 0.92;
    static constexpr double cardTitleHeight = 9;
    static constexpr double cardTitleWhite = 0.63;
    static constexpr double cardIconX = 0.26;
    static constexpr double cardIconY = 0.2;
    static constexpr double cardIconScale = 0.48;

    /// Paints `tile` on `painter`, which is in the tile's widget coordinates (points, y down) with the
    /// tile's top left at the origin; `bounds` is the tile's size. The tile is copied onto the device
    /// pixels of `backingScale` from a picture the cache keeps until the tile's size changes.
    static void draw(QPainter& painter, Size bounds, const DockScene::Tile& tile, DockImageCache& cache,
                     double backingScale);
};

} // namespace pilvo
