#pragma once

#include "core/geometry.h"
#include "dock/dock_image_cache.h"
#include "dock/dock_scene.h"

#include <QString>

class QPainter;

namespace pilvo {

/// Paints badges: a red pill with white text over a tile's top-right corner, above the tiles.
struct DockBadgePainter {
    /// The pill's height is this share of the tile's width, but never below `minimumHeight`.
    static constexpr double heightFactor = 0.38;
    static constexpr double minimumHeight = 12;
    static constexpr double fontFactor = 0.64;
    /// Padding added to the text's width, as a share of the pill's height.
    static constexpr double paddingFactor = 0.48;
    /// The pill overhangs the tile's right edge by this share of its height…
    static constexpr double rightOverhangFactor = 0.2;
    /// …and sits this share of its height below the tile's top edge.
    static constexpr double topInsetFactor = 0.74;
    static constexpr double shadowAlpha = 0.18;
    static constexpr double shadowOffsetFactor = -0.04;

    /// The pill's height over a tile `tileWidth` wide.
    static double pillHeight(double tileWidth);

    /// The pill for the text `glyphs` over `tileFrame`: as wide as the text plus padding, at least a
    /// circle.
    static Rect pillFrame(const Rect& tileFrame, const BadgeGlyphs& glyphs);

    /// Draws the badge `text` of the entry `key` over `tileFrame`; `painter` must already be in the
    /// dock's coordinates (y up, as `DockCanvas` sets it up).
    static void draw(QPainter& painter, const QString& key, const QString& text, const Rect& tileFrame,
                     DockImageCache& cache, double backingScale);

    /// The badge overlay: the badges of every item tile of `scene` except the one being dragged out,
    /// each over its tile's frame in `tileFrames` (where the tiles are placed, hide offset included).
    /// `painter` is in the dock view's widget coordinates (points, y down).
    static void drawOverlay(QPainter& painter, const DockScene& scene, const DockLayout::Frames& tileFrames,
                            DockImageCache& cache);
};

} // namespace pilvo
