#pragma once

#include "core/geometry.h"

#include <QImage>
#include <QLinearGradient>

class QPainter;

namespace pilvo {

/// A picture of a shape and its surroundings that can be drawn at any width.
///
/// The shape is laid out in its own units. Drawing maps the shape's box onto a target rectangle: the
/// two ends keep their look and the columns in between, which do not change along x, are stretched.
/// One cached picture so serves a shelf or a pill of any width, and the stretched middle costs one
/// gradient fill. When the picture is at the target's own device resolution it is copied unscaled on
/// the pixel grid.
struct StretchImage {
    /// Upright, `pixelsPerUnit` pixels per shape unit. The shape box lies `margin` in from the left,
    /// right and bottom edges; any part pixel of the height belongs to the top margin.
    QImage image;
    double pixelsPerUnit = 1;
    /// The border around the shape's box inside the image, in shape units.
    double margin = 0;
    /// How far in from each end of the shape the columns still differ from the middle ones.
    double capWidth = 0;
    /// The middle column top to bottom as a gradient from (0, 0) to (0, 1), the top and bottom edges of
    /// the rectangle it fills.
    QLinearGradient middle;

    /// Wraps `image`, whose shape box lies `margin` units in from each side, and reads its middle
    /// column.
    static StretchImage make(QImage image, double pixelsPerUnit, double margin, double capWidth);

    bool isNull() const { return image.isNull(); }

    /// Draws the picture for the shape placed in `target` (painter units, y up). `unit` is the number
    /// of painter units per shape unit for the margin and the ends; the middle takes the rest of the
    /// target's width. Drawn at `opacity`.
    void draw(QPainter& painter, const Rect& target, double unit, double opacity) const;
};

} // namespace pilvo
