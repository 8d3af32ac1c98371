/*
 * Renders the source to a pixmap and paints that through a scaling transform, unless the scale is
 * 1, when the source is drawn directly.
 */
#include "stacks/stack_scale_effect.h"

#include <QPainter>

namespace pilvo {

StackScaleEffect::StackScaleEffect(QObject* parent) : QGraphicsEffect(parent) {}

void StackScaleEffect::setScale(double scale) {
    if (scale != scale_) {
        scale_ = scale;
        update();
    }
}

void StackScaleEffect::draw(QPainter* painter) {
    if (scale_ == 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Painter transforms apply last to first: a point is taken relative to the centre, scaled and
    // moved back, so at 0.94 a point 100 from the centre lands 94 from it.
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace pilvo
