/*
 * Draws a dark, partly see-through bubble whose outline is worked out again from the widget's
 * fixed size and the requested arrow position at each paint. setArrowX only stores the x and
 * schedules a repaint; shape passes it through StackPlacement::arrowTipX, so arrowX() can differ
 * from where the tip is drawn.
 */
#include "stacks/stack_bubble_view.h"

#include "stacks/stack_placement.h"

#include <QPainter>

namespace pilvo {

namespace {

constexpr double cornerRadius = 15;
constexpr double arrowHalfWidth = 13;
constexpr double arrowHeight = 13;
constexpr double headerRule = 43;

} // namespace

StackBubbleView::StackBubbleView(QSize size, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size);
}

void StackBubbleView::setArrowX(double arrowX) {
    arrowX_ = arrowX;
    update();
}

QPainterPath StackBubbleView::shape() const {
    const double w = width();
    const double h = height();
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 2, w - 2, h - 15), cornerRadius, cornerRadius);
    const double x = StackPlacement::arrowTipX(arrowX_, w);
    QPainterPath arrow;
    // For h = 100 the body ends at y = 87 and the arrow's base lies at y = 86. That one point of
    // overlap lets united merge both into a single outline, with no line between them.
    arrow.moveTo(x - arrowHalfWidth, h - 1 - arrowHeight);
    arrow.lineTo(x, h - 1);
    arrow.lineTo(x + arrowHalfWidth, h - 1 - arrowHeight);
    arrow.closeSubpath();
    return path.united(arrow);
}

void StackBubbleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shape();
    painter.fillPath(outline, QColor(32, 32, 36, 236));
    painter.setPen(QPen(QColor(255, 255, 255, 87), 1));
    painter.drawPath(outline);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.drawLine(QPointF(16, headerRule), QPointF(width() - 16, headerRule));
}

} // namespace pilvo
