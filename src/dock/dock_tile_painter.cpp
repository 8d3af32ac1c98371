/*
 * Paints a tile by copying a picture that the image cache holds for its key, icon and pixel size.
 * When the cache needs that picture, the callback in draw renders it: a window card for a
 * minimised window, otherwise the shadowed icon scaled to the tile. Rectangles are y up, with a
 * DockCanvas set up on the painter before they are drawn.
 */
#include "dock/dock_tile_painter.h"

#include "dock/dock_canvas.h"
#include "dock/image_scale.h"

#include <QPainter>
#include <QPainterPath>

namespace pilvo {

namespace {

void drawWindowCard(QPainter& painter, const Rect& bounds, const DockScene::Tile& tile, DockImageCache& cache,
                    double backingScale) {
    using P = DockTilePainter;
    // On a 64 by 64 tile the vertical inset is 0.12 * 64 = 7.68, against a fixed 2 at the sides.
    const Rect card = bounds.insetBy(P::cardHorizontalInset, P::cardVerticalInsetFactor * bounds.height());
    QPainterPath body;
    body.addRoundedRect(DockCanvas::qtRect(card), P::cardCornerRadius, P::cardCornerRadius);
    painter.fillPath(body, QColor::fromRgbF(P::cardWhite, P::cardWhite, P::cardWhite));
    const Rect title(card.minX(), card.maxY() - P::cardTitleHeight, card.width(), P::cardTitleHeight);
    painter.fillRect(DockCanvas::qtRect(title),
                     QColor::fromRgbF(P::cardTitleWhite, P::cardTitleWhite, P::cardTitleWhite));
    // Position and size are shares of the whole tile, not of the card: a 64-point tile puts a
    // 30.72-point icon at (16.64, 12.8). At a backingScale of 2 the cache is asked for a width of
    // 61.44 pixels.
    const Rect icon(P::cardIconX * bounds.width(), P::cardIconY * bounds.height(),
                    P::cardIconScale * bounds.width(), P::cardIconScale * bounds.height());
    const QImage& image = cache.iconForWidth(tile.key, tile.icon, icon.width() * backingScale);
    if (!image.isNull()) {
        DockCanvas::drawImage(painter, image, icon);
    }
}

QImage windowCardImage(Size bounds, QSize pixels, const DockScene::Tile& tile, DockImageCache& cache,
                       double backingScale) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the card leaves the margins around it
    // unpainted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Scaling by the whole-pixel size rather than by backingScale makes the tile fill the image
    // exactly, even where its size in device pixels is fractional.
    painter.scale(pixels.width() / bounds.width, pixels.height() / bounds.height);
    const DockCanvas canvas(painter, bounds.height);
    drawWindowCard(painter, Rect({0, 0}, bounds), tile, cache, backingScale);
    return image;
}

} // namespace

void DockTilePainter::draw(QPainter& painter, Size bounds, const DockScene::Tile& tile, DockImageCache& cache,
                           double backingScale) {
    if (!tile.icon || !painter.isActive()) {
        return;
    }
    const QSize pixels = DockCanvas::devicePixels(bounds, backingScale);
    const QImage& image = cache.tileImage(tile.key, tile.icon, pixels, [&] {
        if (tile.isWindow) {
            return windowCardImage(bounds, pixels, tile, cache, backingScale);
        }
        return ImageScale::bilinear(cache.iconWithShadow(tile.key, tile.icon, pixels.width()), pixels,
                                    pixels.height());
    });
    const DockCanvas canvas(painter, bounds.height);
    const Rect box({0, 0}, bounds);
    DockCanvas::blit(painter, image, box, box);
}

} // namespace pilvo
