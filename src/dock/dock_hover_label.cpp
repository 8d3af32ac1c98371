/*
 * Shows a text pill above a dock tile, as a child widget of the dock view. `show` measures the
 * text, works out a frame in the dock's y-up coordinates and turns it into widget geometry.
 * Painting, by the widget itself or into another painter, copies a picture from a short list kept
 * in order of last use, so `updatePicture` has to run before the front picture is read.
 */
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
    // Pointer events pass through to the widgets beneath, so the pill does not interrupt hovering
    // over the dock.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont labelFont = font();
    labelFont.setPixelSize(fontPixelSize);
    setFont(labelFont);
    hide();
}

Rect DockHoverLabel::frame(double textWidth, const Rect& tile, const Rect& bounds) {
    // The text's width is rounded up and padded, then capped at the bounds less both side insets;
    // the inner maximum keeps that cap from going negative.
    const double width =
        std::min(std::max(bounds.width() - 2 * sideInset, 0.0), std::ceil(textWidth) + textPadding);
    // Centred on the tile, then pushed inside the side insets. The right limit is applied last, so
    // it wins where both cannot hold.
    const double x = std::min(std::max(bounds.minX() + sideInset, tile.midX() - width / 2),
                              bounds.maxX() - width - sideInset);
    // Near the top of the bounds the pill is lowered to stay inside, even if that brings it closer
    // to the tile.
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
        // New text may leave the geometry as it was, so the repaint is requested here.
        update();
    }
    // Widget y is the distance down from the top of `within`: with tops at 100 and 80.4 it is
    // 19.6, placed at 20.
    dockFrame_ = frame(textWidth_, above, within);
    // Widgets are placed y down from the top of the dock view, in whole points: a pill that moved by
    // less than one keeps its place.
    const QRect placed(static_cast<int>(std::lround(dockFrame_.minX())),
                       static_cast<int>(std::lround(within.maxY() - dockFrame_.maxY())),
                       static_cast<int>(std::lround(dockFrame_.width())),
                       static_cast<int>(dockFrame_.height()));
    if (placed != geometry()) {
        setGeometry(placed);
    }
    if (isHidden()) {
        QWidget::show();
    }
}

void DockHoverLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        textWidth_ = textWidth(text_);
        // `Picture::shows` does not compare fonts, so pictures in the old font would still match.
        pictures_.clear();
    }
}

void DockHoverLabel::paintEvent(QPaintEvent*) {
    updatePicture();
    QPainter(this).drawImage(QPoint(0, 0), pictures_.front().image);
}

void DockHoverLabel::drawInView(QPainter& painter) {
    updatePicture();
    painter.drawImage(pos(), pictures_.front().image);
}

bool DockHoverLabel::Picture::shows(const QString& shownText, const QColor& shownBackdrop,
                                    const QColor& shownTextColour, QSize pixels, double ratio) const {
    return image.size() == pixels && image.devicePixelRatio() == ratio && text == shownText &&
           backdrop == shownBackdrop && textColour == shownTextColour;
}

void DockHoverLabel::updatePicture() {
    QColor backdrop = palette().color(QPalette::Window);
    backdrop.setAlphaF(backdropAlpha);
    const QColor textColour = palette().color(QPalette::WindowText);
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const auto kept = std::find_if(pictures_.begin(), pictures_.end(), [&](const Picture& picture) {
        return picture.shows(text_, backdrop, textColour, pixels, ratio);
    });
    if (kept != pictures_.end()) {
        // Moves the match to the front and keeps the others in order: A B C with C found becomes C
        // A B. The last picture is therefore the one unused for longest, and the one dropped when
        // the list is full.
        std::rotate(pictures_.begin(), kept, kept + 1);
        return;
    }
    if (pictures_.size() >= keptPictures) {
        pictures_.pop_back();
    }
    pictures_.insert(pictures_.begin(),
                     Picture{drawPicture(backdrop, textColour, pixels, ratio), text_, backdrop, textColour});
}

QImage DockHoverLabel::drawPicture(const QColor& backdrop, const QColor& textColour, QSize pixels,
                                   double ratio) const {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so the painter works in the widget's points while the image
    // holds device pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(pill, backdrop);

    painter.setFont(font());
    const QRectF textBox = QRectF(rect()).adjusted(textPadding / 2, 0, -textPadding / 2, 0);
    // Shortens the text only where the frame was capped below its full width.
    const QString shown = QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, textBox.width());
    painter.setPen(textColour);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
    return image;
}

} // namespace pilvo
