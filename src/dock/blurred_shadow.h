#pragma once

#include "core/geometry.h"
#include "dock/stretch_image.h"

#include <QColor>
#include <QPainterPath>
#include <functional>

namespace pilvo {

/// Makes blurred silhouettes of shapes, to be drawn under the shapes as shadows and glows.
///
/// The shape is laid out in its own units with its bottom left at the origin, y up; the result keeps
/// a transparent margin around the shape's box so the blur is not cut off.
struct BlurredShadow {
    /// `shape` (inside `shapeSize`) filled with the opaque `color` and blurred with standard deviation
    /// `sigma`, both in shape units. `capWidth` is clamped to half the shape's width.
    static StretchImage make(const QPainterPath& shape, Size shapeSize, double capWidth, double sigma,
                             double pixelsPerUnit, QColor color = Qt::black);

    /// The shadow of an image's opaque parts: `silhouette` fills the whole `shapeSize` box, and its
    /// alpha, blurred with standard deviation `sigma` (shape units), becomes the shadow's; the colour is
    /// black. The shape does not stretch.
    static StretchImage fromImage(const QImage& silhouette, Size shapeSize, double sigma,
                                  double pixelsPerUnit);

private:
    /// Lays out the padded canvas, lets `paint` fill the shape (painter in shape units, y up), blurs.
    static StretchImage render(Size shapeSize, double capWidth, double sigma, double pixelsPerUnit,
                               const std::function<void(QPainter&)>& paint);
};

} // namespace pilvo
