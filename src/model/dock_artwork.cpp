#include "model/dock_artwork.h"

#include "core/geometry.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace pilvo::DockArtwork {

namespace {

struct Entry {
    ImageRef source;
    Size sourceSize;
    ImageRef normalized;
};

QHash<QString, Entry>& cache() {
    static QHash<QString, Entry> entries;
    return entries;
}

QImage transparentCanvas() {
    // Premultiplied 8-bit RGBA in Qt's native word order, which QPainter draws fastest, also when the
    // dock paints the result.
    QImage canvas(canvasSide, canvasSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

void drawSmoothly(QImage& canvas, const QRectF& target, const QImage& source) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, source);
}

// Rows count from the top. Each row is searched from both ends, so a row with content costs only
// its transparent margins.
std::optional<QRect> visibleBounds(const QImage& canvas) {
    const auto visible = [](QRgb pixel) { return qAlpha(pixel) > alphaThreshold; };
    int left = canvasSide, right = -1, top = -1, bottom = -1;
    for (int row = 0; row < canvasSide; ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(canvas.constScanLine(row));
        const QRgb* end = pixels + canvasSide;
        const QRgb* first = std::find_if(pixels, end, visible);
        if (first == end) {
            continue;
        }
        const QRgb* last = end - 1;
        while (!visible(*last)) { // stops at `first` at the latest
            --last;
        }
        left = std::min(left, static_cast<int>(first - pixels));
        right = std::max(right, static_cast<int>(last - pixels));
        top = top < 0 ? row : top;
        bottom = row;
    }
    if (top < 0) {
        return std::nullopt;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect withMargin(const QRect& bounds) {
    const int last = canvasSide - 1;
    return QRect(
        QPoint(std::max(bounds.left() - cropMargin, 0), std::max(bounds.top() - cropMargin, 0)),
        QPoint(std::min(bounds.right() + cropMargin, last), std::min(bounds.bottom() + cropMargin, last)));
}

// The size in points, compared exactly (QSizeF's equality is fuzzy).
Size pointSize(const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    return {size.width(), size.height()};
}

} // namespace

ImageRef normalize(const QImage& image) {
    const auto [w, h] = pointSize(image);
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
        return nullptr;
    }
    QImage fitted = transparentCanvas();
    const double s = canvasSide / std::max(w, h);
    drawSmoothly(fitted, QRectF((canvasSide - w * s) / 2, (canvasSide - h * s) / 2, w * s, h * s), image);

    const std::optional<QRect> bounds = visibleBounds(fitted);
    if (!bounds) {
        return nullptr;
    }
    const QImage crop = fitted.copy(withMargin(*bounds));
    if (crop.isNull()) {
        return nullptr;
    }
    QImage result = transparentCanvas();
    const double t = contentSide / std::max(crop.width(), crop.height());
    const double width = crop.width() * t, height = crop.height() * t;
    // The baseline is measured from the bottom edge; Qt's rows count from the top.
    drawSmoothly(result, QRectF((canvasSide - width) / 2, canvasSide - baseline - height, width, height),
                 crop);
    return makeImageRef(std::move(result));
}

void retain(const QSet<QString>& keys) {
    cache().removeIf([&keys](const auto& entry) { return !keys.contains(entry.key()); });
}

QSet<QString> cachedKeys() {
    const QList<QString> keys = cache().keys();
    return QSet<QString>(keys.begin(), keys.end());
}

ImageRef image(const ImageRef& source, const QString& key) {
    if (!source) {
        return nullptr;
    }
    QHash<QString, Entry>& entries = cache();
    const Size size = pointSize(*source);
    const auto found = entries.constFind(key);
    if (found != entries.constEnd() && found->source == source && found->sourceSize == size) {
        return found->normalized;
    }
    ImageRef normalized = normalize(*source);
    if (!normalized) {
        normalized = source;
    }
    entries.insert(key, Entry{source, size, normalized});
    return normalized;
}

} // namespace pilvo::DockArtwork
