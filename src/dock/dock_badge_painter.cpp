/*
 * Sizes and paints the badge pills over dock tiles. drawOverlay() flips the painter to y up and
 * picks the tiles; draw() then fetches the text's glyphs from the cache, gets the pill from
 * pillFrame() and paints shadow, pill and text in that order. Padding, offsets and font size scale
 * with the pill's height, which follows the tile's width.
 */
#include "dock/dock_badge_painter.h"

#include "dock/dock_canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace pilvo {

namespace {

const QColor badgeRed = QColor::fromRgbF(1.0, 0.23, 0.19);

// Converts reference-size glyph units to dock units: a pill 25 high gives 0.64 * 25 / 100 = 0.16.
double fontScale(double pillHeight) {
    return DockBadgePainter::fontFactor * pillHeight / BadgeGlyphs::referencePixelSize;
}

} // namespace

double DockBadgePainter::pillHeight(double tileWidth) {
    // A tile 50 wide gets a pill 19 high; one 20 wide would get 7.6 and is raised to 12.
    return std::max(tileWidth * heightFactor, minimumHeight);
}

Rect DockBadgePainter::pillFrame(const Rect& tileFrame, const BadgeGlyphs& glyphs) {
    const double d = pillHeight(tileFrame.width());
    // At height 25, an advance of 50 gives 12 + 8 = 20, which is raised to 25, a circle.
    const double width = std::max(d * paddingFactor + glyphs.advance * fontScale(d), d);
    return {tileFrame.maxX() - width + d * rightOverhangFactor, tileFrame.maxY() - d * topInsetFactor, width,
            d};
}

void DockBadgePainter::draw(QPainter& painter, const QString& key, const QString& text, const Rect& tileFrame,
                            DockImageCache& cache, double backingScale) {
    const BadgeGlyphs& glyphs = cache.badgeGlyphs(key, text);
    const Rect pill = pillFrame(tileFrame, glyphs);
    const double d = pill.height();
    cache.badgeShadow(backingScale).draw(painter, pill.offsetBy(0, d * shadowOffsetFactor), d, shadowAlpha);
    QPainterPath shape;
    shape.addRoundedRect(DockCanvas::qtRect(pill), d / 2, d / 2);
    painter.fillPath(shape, badgeRed);

    // The glyphs' outline, not the line's typographic box, is centred, so digits sit in the middle.
    const QTransform outer = painter.transform();
    const double scale = fontScale(d);
    painter.translate(pill.midX(), pill.midY());
    // The outline is y down while the painter is y up, so the negative y scale turns the text
    // upright.
    painter.scale(scale, -scale);
    painter.translate(-glyphs.outlineCentre);
    painter.fillPath(glyphs.outline, Qt::white);
    painter.setTransform(outer);
}

void DockBadgePainter::drawOverlay(QPainter& painter, const DockScene& scene,
                                   const DockLayout::Frames& tileFrames, DockImageCache& cache) {
    if (!painter.isActive()) {
        return;
    }
    DockCanvas canvas(painter, scene.viewHeight);
    // Tiles and frames pair up by index, and the shorter list ends the loop.
    for (std::size_t i = 0; i < scene.tiles.size() && i < tileFrames.size(); ++i) {
        const DockScene::Tile& tile = scene.tiles[i];
        if (tile.badge && !tile.isWindow && scene.activeDragID != tile.key) {
            draw(painter, tile.key, *tile.badge, tileFrames[i], cache, scene.backingScale);
        }
    }
}

} // namespace pilvo
