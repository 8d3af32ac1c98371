#include "dock/dock_hover_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

// The pill is a translucent backdrop in the palette's window colour, as the system's labels are.
constexpr double backdropAlpha = 0.86;

} // namespace

DockHoverLabel::DockHoverLabel(QWidget* dockView) : QWidget(dockView) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont labelFont = font();
    labelFont.setPixelSize(fontPixelSize);
    setFont(labelFont);
    hide();
}

Rect DockHoverLabel::frame(double textWidth, const Rect& tile, const Rect& bounds) {
    const double width =
        std::min(std::max(bounds.width() - 2 * sideInset, 0.0), std::ceil(textWidth) + textPadding);
    const double x = std::min(std::max(bounds.minX() + sideInset, tile.midX() - width / 2),
                              bounds.maxX() - width - sideInset);
    const double y = std::min(tile.maxY() + tileGap, bounds.maxY() - height - topInset);
    return {x, y, width, height};
}

double DockHoverLabel::textWidth(const QString& text) const {
    return QFontMetricsF(font()).horizontalAdvance(text);
}

void DockHoverLabel::show(const QString& text, const Rect& above, const Rect& within) {
    const bool textChanged = text != text_;
    if (textChanged) {
        text_ = text;
        textWidth_ = textWidth(text_);
        update();
    }
    const Rect placed = frame(textWidth_, above, within);
    if (placed != dockFrame_ || textChanged) {
        dockFrame_ = placed;
        // Widgets are placed y down from the top of the dock view.
        setGeometry(QRect(static_cast<int>(std::lround(placed.minX())),
                          static_cast<int>(std::lround(within.maxY() - placed.maxY())),
                          static_cast<int>(std::lround(placed.width())), static_cast<int>(placed.height())));
    }
    QWidget::show();
}

void DockHoverLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        textWidth_ = textWidth(text_);
    }
}

void DockHoverLabel::paintEvent(QPaintEvent*) {
    updatePicture();
    QPainter(this).drawImage(QPoint(0, 0), picture_);
}

void DockHoverLabel::drawInView(QPainter& painter) {
    updatePicture();
    painter.drawImage(pos(), picture_);
}

void DockHoverLabel::updatePicture() {
    QColor backdrop = palette().color(QPalette::Window);
    backdrop.setAlphaF(backdropAlpha);
    const QColor textColour = palette().color(QPalette::WindowText);
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture_.size() == pixels && picture_.devicePixelRatio() == ratio && pictureText_ == text_ &&
        pictureBackdrop_ == backdrop && pictureTextColour_ == textColour) {
        return;
    }
    picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    pictureText_ = text_;
    pictureBackdrop_ = backdrop;
    pictureTextColour_ = textColour;

    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(pill, backdrop);

    painter.setFont(font());
    const QRectF textBox = QRectF(rect()).adjusted(textPadding / 2, 0, -textPadding / 2, 0);
    const QString shown = QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, textBox.width());
    painter.setPen(textColour);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace pilvo
