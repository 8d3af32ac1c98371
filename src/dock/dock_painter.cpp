#include "dock/dock_painter.h"

#include "dock/dock_canvas.h"
#include "dock/dock_palette.h"
#include "dock/dock_shelf.h"
#include "dock/stretch_image.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

constexpr double gradientMiddle = 0.45;
// The back is drawn this much wider than its two ends, so that it has middle columns to stretch.
constexpr double backdropMiddle = 2;

// Everything one paint needs, worked out once.
struct Pass {
    QPainter& painter;
    const DockScene& scene;
    DockImageCache& cache;
    const DockPalette& palette;
    DockLayout::Metrics m;
    Rect shelf;
    double bandHeight;
};

// A gradient running up through `rect`, first colour at the bottom.
QLinearGradient upward(const Rect& rect) {
    return QLinearGradient(0, rect.minY(), 0, rect.maxY());
}

QPainterPath shelfOutline(const Pass& pass) {
    return DockShelf::path(pass.shelf, DockShelf::narrowing(pass.m));
}

bool isDragged(const Pass& pass, const DockScene::Tile& tile) {
    return pass.scene.activeDragID == tile.key;
}

// A picture of `pass`'s shelf drawn by `paint` at device resolution, `margin` wide around the shelf's
// box, its middle `backdropMiddle` wide: `paint` gets a pass for the picture, whose shelf box has the
// real shelf's height and bottom.
template <typename Paint>
StretchImage makeShelfPicture(const Pass& pass, double margin, double capWidth, Paint&& paint) {
    const double scale = pass.scene.backingScale;
    // A whole number of pixels wide, so both ends line up with the pixel grid.
    const Size shape{std::ceil((2 * capWidth + backdropMiddle) * scale) / scale, pass.shelf.height()};
    QImage image(static_cast<int>(std::ceil((shape.width + 2 * margin) * scale)),
                 static_cast<int>(std::ceil((shape.height + 2 * margin) * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        const DockCanvas canvas(painter, image.height() / scale);
        painter.translate(margin, margin - pass.shelf.minY());
        const Rect box({0, pass.shelf.minY()}, shape);
        paint(Pass{
            .painter = painter,
            .scene = pass.scene,
            .cache = pass.cache,
            .palette = pass.palette,
            .m = pass.m,
            .shelf = box,
            .bandHeight = pass.bandHeight,
        });
    }
    return StretchImage::make(std::move(image), scale, margin, capWidth);
}

// Shadow, body and gradient are the same for every frame at one icon size, and their middle does
// not change along x: they are drawn once into a stretchable picture.
StretchImage makeBackdrop(const Pass& pass) {
    const StretchImage& shadow = pass.cache.shelfShadow(pass.m, pass.scene.backingScale);
    const double margin = shadow.margin - DockPainter::shelfShadowOffset;
    return makeShelfPicture(pass, margin, shadow.capWidth, [&](const Pass& picture) {
        const QColor& body = picture.palette.shelfBody;
        const QPainterPath outline = shelfOutline(picture);
        // A shadow follows the coverage of what casts it, so the translucent body casts a lighter one.
        shadow.draw(picture.painter, picture.shelf.offsetBy(0, DockPainter::shelfShadowOffset), 1,
                    DockPainter::shelfShadowAlpha * body.alphaF());
        picture.painter.fillPath(outline, body);
        QLinearGradient gradient = upward(picture.shelf);
        gradient.setColorAt(0, picture.palette.shelfGradientBottom);
        gradient.setColorAt(gradientMiddle, picture.palette.shelfGradientMiddle);
        gradient.setColorAt(1, picture.palette.shelfGradientTop);
        picture.painter.fillPath(outline, gradient);
    });
}

// What the shelf's pictures depend on besides its width.
std::array<double, 3> shelfKey(const Pass& pass) {
    return {pass.m.iconSize, pass.scene.dark ? 1.0 : 0.0, pass.scene.backingScale};
}

// The back is the first thing drawn where it lies, onto transparent pixels: copied rather than
// blended over them, it gives the same pixels for a fraction of the work.
void drawBody(const Pass& pass) {
    const StretchImage& back = pass.cache.shelfPicture(DockImageCache::ShelfLayer::back, shelfKey(pass),
                                                       [&] { return makeBackdrop(pass); });
    pass.painter.setCompositionMode(QPainter::CompositionMode_Source);
    back.draw(pass.painter, pass.shelf, 1, 1);
    pass.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawReflections(const Pass& pass) {
    QPainter& painter = pass.painter;
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * pass.palette.reflectionOpacity);
    for (std::size_t i = 0; i < pass.scene.tiles.size() && i < pass.scene.frames.size(); ++i) {
        const DockScene::Tile& tile = pass.scene.tiles[i];
        if (isDragged(pass, tile)) {
            continue;
        }
        // The tile mirrored about the line just below it. Reflections lie under their tiles, well
        // inside the shelf's slanted ends, so cutting them at the shelf's box is cutting them at the
        // shelf.
        const Rect& frame = pass.scene.frames[i];
        const double mirrorLine = frame.minY() - DockPainter::reflectionMirrorGap;
        const Rect mirrored(frame.minX(), 2 * mirrorLine - frame.maxY(), frame.width(), frame.height());
        const double scale = pass.scene.backingScale;
        const int rows = static_cast<int>(std::ceil((mirrored.maxY() - pass.shelf.minY()) * scale)) + 1;
        const QImage& image = pass.cache.reflectionImage(
            tile.key, tile.icon, DockCanvas::devicePixels(mirrored.size, scale), rows);
        DockCanvas::blit(painter, image, mirrored, pass.shelf);
    }
    painter.setOpacity(opacity);
}

// The floor glow fills the shelf from its bottom edge up to the icon bottom: the lower part of the
// trapezoid, whose sides keep the shelf's slant.
void drawFloorGlow(const Pass& pass) {
    const double shelfHeight = pass.shelf.height();
    const double height = std::min(std::max(pass.m.iconBottom - pass.m.shelfBottom, 1.0), shelfHeight);
    const Rect glow(pass.shelf.minX(), pass.m.shelfBottom, pass.shelf.width(), height);
    const double narrowing = shelfHeight > 0 ? DockShelf::narrowing(pass.m) * height / shelfHeight : 0;
    QLinearGradient gradient = upward(glow);
    gradient.setColorAt(0, pass.palette.floorGlow);
    gradient.setColorAt(1, Qt::transparent);
    pass.painter.fillPath(DockShelf::path(glow, narrowing), gradient);
}

void drawOutline(const Pass& pass) {
    const double w = DockPainter::outlineWidth;
    const QPainterPath outline = shelfOutline(pass);
    DockCanvas::inBands(pass.painter, outline.boundingRect().adjusted(-w, -w, w, w),
                        [&] { pass.painter.strokePath(outline, QPen(pass.palette.shelfOutline, w)); });
}

void drawFrontBand(const Pass& pass) {
    const double h = pass.bandHeight;
    const Rect band(pass.shelf.minX(), pass.m.shelfBottom - h, pass.shelf.width(), h);
    QLinearGradient gradient = upward(band);
    gradient.setColorAt(0, pass.palette.frontBandBottom);
    gradient.setColorAt(0.5, pass.palette.frontBandMiddle);
    gradient.setColorAt(1, pass.palette.frontBandTop);
    pass.painter.fillRect(DockCanvas::qtRect(band), gradient);
    const Rect line(band.minX(), band.minY() - 1, band.width(), 1);
    pass.painter.fillRect(DockCanvas::qtRect(line),
                          QColor::fromRgbF(0, 0, 0, DockPainter::frontBandShadowAlpha));
}

// The floor glow, the outline and the front band lie over the reflections; like the back they are
// the same for every frame at one icon size and stretch along x, so they share one picture.
StretchImage makeFront(const Pass& pass) {
    const double w = DockPainter::outlineWidth;
    // Antialiased edges reach a pixel beyond the shapes.
    const double margin = std::ceil(pass.bandHeight + w) + 1;
    const double capWidth = std::ceil(DockShelf::narrowing(pass.m) + w) + 1;
    return makeShelfPicture(pass, margin, capWidth, [](const Pass& picture) {
        drawFloorGlow(picture);
        drawOutline(picture);
        drawFrontBand(picture);
    });
}

void drawFront(const Pass& pass) {
    pass.cache
        .shelfPicture(DockImageCache::ShelfLayer::front, shelfKey(pass), [&] { return makeFront(pass); })
        .draw(pass.painter, pass.shelf, 1, 1);
}

void drawSeparator(const Pass& pass) {
    const DockLayout::Frames& frames = pass.scene.frames;
    const std::optional<int> index = pass.scene.separatorIndex;
    if (!index || *index < 1 || static_cast<std::size_t>(*index) >= frames.size()) {
        return;
    }
    const auto after = frames.begin() + *index;
    const double left = std::max_element(frames.begin(), after, [](const Rect& a, const Rect& b) {
                            return a.maxX() < b.maxX();
                        })->maxX();
    const double mid = (left + after->minX()) / 2;
    const double half = DockPainter::separatorSlantFactor * pass.m.iconSize;
    const double top = pass.m.shelfTop - DockPainter::separatorTopInset;
    const double bottom = pass.m.shelfBottom + DockPainter::separatorBottomInset;
    const QRectF bounds = QRectF(QPointF(mid - half, top), QPointF(mid + half + 1, bottom)).normalized();
    DockCanvas::inBands(pass.painter, bounds.adjusted(-1, -1, 1, 1), [&] {
        QPen pen(pass.palette.separatorLine, 1);
        pen.setCapStyle(Qt::FlatCap);
        pass.painter.setPen(pen);
        pass.painter.drawLine(QPointF(mid - half, top), QPointF(mid + half, bottom));
        pen.setColor(pass.palette.separatorHighlight);
        pass.painter.setPen(pen);
        pass.painter.drawLine(QPointF(mid - half + 1, top), QPointF(mid + half + 1, bottom));
    });
}

void drawIndicators(const Pass& pass) {
    const double height =
        std::min(DockPainter::indicatorHeightFactor * pass.bandHeight, DockPainter::indicatorMaximumHeight);
    const double y = pass.m.shelfBottom - pass.bandHeight / 2 - 1;
    const DockPalette& palette = pass.palette;
    const StretchImage& glow = pass.cache.indicatorGlow(height, palette.indicatorGlowBlur,
                                                        palette.indicatorGlow, pass.scene.backingScale);
    const double width = DockImageCache::indicatorWidth;
    for (std::size_t i = 0; i < pass.scene.tiles.size() && i < pass.scene.frames.size(); ++i) {
        const DockScene::Tile& tile = pass.scene.tiles[i];
        if (!tile.isRunning || tile.isWindow || isDragged(pass, tile)) {
            continue;
        }
        const Rect oval(pass.scene.frames[i].midX() - width / 2, y, width, height);
        glow.draw(pass.painter, oval, 1, palette.indicatorGlow.alphaF() * palette.indicatorFill.alphaF());
        pass.painter.setPen(Qt::NoPen);
        pass.painter.setBrush(palette.indicatorFill);
        pass.painter.drawEllipse(DockCanvas::qtRect(oval));
    }
}

void drawDropMarker(const Pass& pass) {
    const DockScene& scene = pass.scene;
    if (!scene.dropIndex || scene.reorderSlot || *scene.dropIndex < 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(*scene.dropIndex);
    const double x = index < scene.frames.size() ? scene.frames[index].minX() - DockPainter::dropMarkerOffset
                                                 : scene.frames.back().maxX() + DockPainter::dropMarkerOffset;
    const Rect marker(x, DockPainter::dropMarkerY, DockPainter::dropMarkerWidth,
                      DockPainter::dropMarkerHeight);
    pass.painter.fillRect(DockCanvas::qtRect(marker), scene.accentColor);
}

} // namespace

double DockPainter::frontBandHeight(double iconSize) {
    return std::min(std::max(frontBandFactor * iconSize, frontBandMinimum), frontBandMaximum);
}

void DockPainter::draw(QPainter& painter, const DockScene& scene, DockImageCache& cache) {
    if (scene.frames.empty() || !painter.isActive()) {
        return;
    }
    DockCanvas canvas(painter, scene.viewHeight);
    painter.translate(0, -scene.hiddenAmount * DockLayout::hideDistance(scene.frames, scene.magnification));
    const DockLayout::Metrics m = DockLayout::metrics(scene.frames);
    const Rect shelf = DockLayout::shelfFrame(scene.frames);
    const Pass pass{
        .painter = painter,
        .scene = scene,
        .cache = cache,
        .palette = DockPalette::forAppearance(scene.dark),
        .m = m,
        .shelf = shelf,
        .bandHeight = frontBandHeight(m.iconSize),
    };
    drawBody(pass);
    drawReflections(pass);
    drawFront(pass);
    drawSeparator(pass);
    drawIndicators(pass);
    drawDropMarker(pass);
}

} // namespace pilvo
