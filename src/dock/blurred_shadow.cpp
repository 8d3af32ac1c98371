/*
 * Renders blurred silhouettes as stretchable images. make() fills a path and fromImage() blackens
 * a picture; both pass their painting as a callback to render(), which sizes the padded canvas,
 * sets up y-up shape units, runs the callback and blurs the pixels. Lengths stay in shape units
 * until pixelsPerUnit converts them.
 */
#include "dock/blurred_shadow.h"

#include "dock/dock_canvas.h"
#include "imaging/image_blur.h"

#include <QPainter>
#include <cmath>

namespace pilvo {

namespace {

// Three box passes reach a little under three standard deviations; one pixel more is spare.
constexpr double blurReach = 3;

} // namespace

StretchImage BlurredShadow::make(const QPainterPath& shape, Size shapeSize, double capWidth, double sigma,
                                 double pixelsPerUnit, QColor color) {
    color.setAlphaF(1);
    return render(shapeSize, capWidth, sigma, pixelsPerUnit,
                  [&](QPainter& painter) { painter.fillPath(shape, color); });
}

StretchImage BlurredShadow::fromImage(const QImage& silhouette, Size shapeSize, double sigma,
                                      double pixelsPerUnit) {
    // Caps of half the width each leave no middle part to stretch.
    return render(shapeSize, shapeSize.width / 2, sigma, pixelsPerUnit, [&](QPainter& painter) {
        const Rect box(0, 0, shapeSize.width, shapeSize.height);
        DockCanvas::drawImage(painter, silhouette, box);
        // SourceIn keeps the alpha already painted and replaces its colour, so the black fill
        // takes on the picture's outline.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(DockCanvas::qtRect(box), Qt::black);
    });
}

StretchImage BlurredShadow::render(Size shapeSize, double capWidth, double sigma, double pixelsPerUnit,
                                   const std::function<void(QPainter&)>& paint) {
    // Rounding up in pixels and dividing back makes the margin a whole number of pixels: sigma 2
    // at 2 pixels per unit gives 13 pixels, or 6.5 units.
    const double margin = std::ceil(blurReach * sigma * pixelsPerUnit + 1) / pixelsPerUnit;
    const int width = static_cast<int>(std::ceil((shapeSize.width + 2 * margin) * pixelsPerUnit));
    const int height = static_cast<int>(std::ceil((shapeSize.height + 2 * margin) * pixelsPerUnit));
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the blur works on the same image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(0, height);
        painter.scale(pixelsPerUnit, -pixelsPerUnit);
        painter.translate(margin, margin);
        paint(painter);
    }
    ImageBlur::gaussian(image, sigma * pixelsPerUnit);
    return StretchImage::make(std::move(image), pixelsPerUnit, margin,
                              std::clamp(capWidth, 0.0, shapeSize.width / 2));
}

} // namespace pilvo
