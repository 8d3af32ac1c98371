/*
 * Paints a calendar tile on a transparent dock canvas: a rounded face with a vertical gradient,
 * the weekday near the top and a large day number below. All measures are fractions of the content
 * side, so the drawing follows the dock's artwork size. The dark variant changes the face and the
 * figures, while the weekday keeps its colour.
 */
#include "model/calendar_icon.h"

#include "model/dock_artwork.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace pilvo {

namespace {

// Proportions of the face, as parts of its side.
constexpr double cornerRadius = 0.225;
// The text boxes overlap slightly: the weekday's spans 0.07 to 0.27 of the side, the day's 0.25 to
// 0.95. The text is centred in its box, so changing a height also moves the text.
constexpr double weekdayTop = 0.07;
constexpr double weekdayHeight = 0.2;
constexpr double weekdayFontSize = 0.15;
constexpr double dayTop = 0.25;
constexpr double dayHeight = 0.7;
constexpr double dayFontSize = 0.52;

const QColor weekdayColour(0xf0, 0x3a, 0x2f);
const QColor lightFace(0xff, 0xff, 0xff);
const QColor lightFaceBottom(0xe9, 0xe9, 0xeb);
const QColor lightFigures(0x1c, 0x1c, 0x1e);
const QColor darkFace(0x3a, 0x3a, 0x3c);
const QColor darkFaceBottom(0x24, 0x24, 0x26);
const QColor darkFigures(0xf5, 0xf5, 0xf7);

void drawText(QPainter& painter, const QRectF& box, const QString& text, double pixelSize,
              QFont::Weight weight, const QColor& colour) {
    QFont font = painter.font();
    // Pixel sizes are whole numbers, so the fraction is cut off: 61.8 becomes 61.
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(weight);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

QImage drawCalendarIcon(const QString& weekday, const QString& dayOfMonth, bool dark) {
    QImage image(DockArtwork::canvasSide, DockArtwork::canvasSide, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    // A new QImage has undefined pixels; without this the area around the face would show them.
    image.fill(Qt::transparent);
    const double side = DockArtwork::contentSide;
    const QRectF face(DockArtwork::baseline, DockArtwork::baseline, side, side);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Runs from the face's top edge to its bottom edge, not over the whole canvas, so both end
    // colours are reached on the face.
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, dark ? darkFace : lightFace);
    shade.setColorAt(1, dark ? darkFaceBottom : lightFaceBottom);
    QPainterPath outline;
    outline.addRoundedRect(face, side * cornerRadius, side * cornerRadius);
    painter.fillPath(outline, shade);

    drawText(painter, QRectF(face.left(), face.top() + side * weekdayTop, side, side * weekdayHeight),
             weekday, side * weekdayFontSize, QFont::DemiBold, weekdayColour);
    drawText(painter, QRectF(face.left(), face.top() + side * dayTop, side, side * dayHeight), dayOfMonth,
             side * dayFontSize, QFont::Light, dark ? darkFigures : lightFigures);
    return image;
}

} // namespace pilvo
