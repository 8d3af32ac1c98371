#pragma once

#include "dock/dock_image_cache.h"
#include "dock/dock_scene.h"

class QPainter;

namespace pilvo {

/// Paints what lies under the tiles of a dock view: the shelf with its shadow, gradient, reflections,
/// floor glow, outline and front band, the separator, the running indicators and the drop marker.
/// The tiles' icons and the badges are drawn by `DockTilePainter` and `DockBadgePainter`.
struct DockPainter {
    static constexpr double shelfShadowOffset = -3;
    static constexpr double shelfShadowAlpha = 0.5;
    static constexpr double outlineWidth = 0.65;
    /// The mirror line lies this far below a tile's bottom edge.
    static constexpr double reflectionMirrorGap = 1;
    static constexpr double frontBandFactor = 0.075;
    static constexpr double frontBandMinimum = 2;
    static constexpr double frontBandMaximum = 4;
    static constexpr double frontBandShadowAlpha = 0.24;
    static constexpr double separatorSlantFactor = 0.06;
    static constexpr double separatorTopInset = 3;
    static constexpr double separatorBottomInset = 1;
    static constexpr double indicatorHeightFactor = 0.65;
    static constexpr double indicatorMaximumHeight = 2.5;
    static constexpr double dropMarkerOffset = 5;
    static constexpr double dropMarkerY = 20;
    static constexpr double dropMarkerWidth = 3;
    static constexpr double dropMarkerHeight = 48;

    /// Paints `scene` on `painter`, which is in the dock view's widget coordinates (points, y down,
    /// `scene.viewHeight` high) and transparent where it paints: the shelf's back replaces what lies
    /// there. Draws nothing when the scene has no frames. Reflections and shadows come from `cache`
    /// and are made there on first use only.
    static void draw(QPainter& painter, const DockScene& scene, DockImageCache& cache);

    /// The height of the front band under the shelf for resting icon size `iconSize`.
    static double frontBandHeight(double iconSize);
};

} // namespace pilvo
