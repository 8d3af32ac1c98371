#include "stacks/stack_artwork_painter.h"

#include "imaging/image_blur.h"

#include <QPainter>
#include <QTransform>
#include <array>
#include <cmath>

namespace pilvo::StackArtworkPainter {

namespace {

struct Placement {
    double x;
    double y;
    double degrees;
};

// Bottom-left corners with y up, and counter-clockwise turns, as the picture is laid out.
constexpr std::array<Placement, 3> placements{{{81, 28, 0}, {91, 56, 4}, {73, 84, -5}}};
constexpr int documentSide = 350;

constexpr double shadowAlpha = 0.28;
// The shadow's blur radius; the Gaussian's deviation is half of it.
constexpr double shadowBlur = 9;
constexpr double shadowSigma = shadowBlur / 2;
// Downward by four points (y up: (0, -4)).
constexpr int shadowDrop = 4;
// The blur's reach beyond a document's edge.
constexpr int shadowMargin = static_cast<int>(3 * shadowSigma) + 1;

// Where a document lands on the y-down canvas: its square and the turn about its centre, with
// counter-clockwise on the y-up layout being a negative angle here.
QTransform documentTransform(const Placement& placement) {
    const double top = canvasSide - placement.y - documentSide;
    const QPointF centre(placement.x + documentSide / 2, top + documentSide / 2);
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(-placement.degrees);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

QRectF documentRect(const Placement& placement) {
    return QRectF(placement.x, canvasSide - placement.y - documentSide, documentSide, documentSide);
}

// Shadows are soft, so they are made at a quarter of the resolution and drawn scaled up.
constexpr int shadowReduction = 4;

struct Shadow {
    QImage image;
    QRect bounds;
};

// The document's silhouette, turned like the document, in black at the shadow's alpha, blurred.
Shadow shadowOf(const QImage& document, const Placement& placement) {
    const QTransform transform = documentTransform(placement);
    const QRect bounds = transform.mapRect(documentRect(placement))
                             .toAlignedRect()
                             .adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
    Shadow shadow{QImage(bounds.size() / shadowReduction, QImage::Format_ARGB32_Premultiplied), bounds};
    shadow.image.fill(Qt::transparent);
    QPainter painter(&shadow.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(1.0 / shadowReduction, 1.0 / shadowReduction);
    painter.translate(-bounds.topLeft());
    painter.setTransform(transform, true);
    painter.drawImage(documentRect(placement), document);
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.image.rect(), QColor::fromRgbF(0, 0, 0, shadowAlpha));
    painter.end();
    ImageBlur::gaussian(shadow.image, shadowSigma / shadowReduction);
    return shadow;
}

} // namespace

ImageRef render(const std::vector<ImageRef>& documents) {
    QImage canvas(canvasSide, canvasSide, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull() || documents.empty()) {
        return nullptr;
    }
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const std::size_t count = std::min(documents.size(), placements.size());
    // The last first, so that the first ends on top.
    for (std::size_t i = count; i-- > 0;) {
        if (!documents[i] || documents[i]->isNull()) {
            continue;
        }
        const QImage& document = *documents[i];
        const Shadow shadow = shadowOf(document, placements[i]);
        painter.resetTransform();
        painter.drawImage(QRectF(shadow.bounds.translated(0, shadowDrop)), shadow.image);
        painter.setTransform(documentTransform(placements[i]));
        painter.drawImage(documentRect(placements[i]), document);
    }
    painter.end();
    return makeImageRef(std::move(canvas));
}

} // namespace pilvo::StackArtworkPainter
