#include "model/dock_artwork.h"

#include "core/geometry.h"
#include "core/main_thread.h"
#include "core/serial_queue.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>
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

// Results by the image object they came from. The source is held weakly, so an entry goes stale,
// never wrong, when its image is gone (and its address is reused). A null result stands for "as it
// is".
struct IdentityEntry {
    std::weak_ptr<const QImage> source;
    Size sourceSize;
    ImageRef normalized;
};

QHash<const QImage*, IdentityEntry>& identityCache() {
    static QHash<const QImage*, IdentityEntry> entries;
    return entries;
}

// Images handed to the worker whose results have not reached the cache yet.
QSet<const QImage*>& beingPrepared() {
    static QSet<const QImage*> images;
    return images;
}

// Shut down with the application object, before the toolkit's own threads are gone: its image
// scaling uses them.
SerialQueue& preparationQueue() {
    static std::unique_ptr<SerialQueue> queue;
    if (!queue) {
        queue = std::make_unique<SerialQueue>(QStringLiteral("com.quorvalen.Pilvo.artwork"));
        qAddPostRoutine([] { queue.reset(); });
    }
    return *queue;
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

namespace {

std::optional<ImageRef> byIdentity(const ImageRef& source, const Size& size) {
    const auto found = identityCache().constFind(source.get());
    if (found == identityCache().constEnd() || found->source.lock() != source || found->sourceSize != size) {
        return std::nullopt;
    }
    return found->normalized ? found->normalized : source;
}

void remember(const ImageRef& source, const Size& size, const ImageRef& normalized) {
    identityCache().insert(source.get(), IdentityEntry{source, size, normalized});
}

void forgetImagesThatAreGone() {
    identityCache().removeIf([](const auto& entry) { return entry.value().source.expired(); });
}

// An image object that no key shows any more may live on elsewhere (the model keeps the Trash's
// every look); its result is not kept for it.
void forgetUnlessShown(const ImageRef& source) {
    const bool shown = std::any_of(cache().cbegin(), cache().cend(),
                                   [&](const Entry& entry) { return entry.source == source; });
    const auto found = identityCache().find(source.get());
    if (!shown && found != identityCache().end() && found->source.lock() == source) {
        identityCache().erase(found);
    }
}

constexpr std::size_t preparationJobSize = 16;

struct Prepared {
    ImageRef source;
    Size size;
    ImageRef normalized;
};

} // namespace

void retain(const QSet<QString>& keys) {
    std::vector<ImageRef> dropped;
    cache().removeIf([&](const auto& entry) {
        if (keys.contains(entry.key())) {
            return false;
        }
        dropped.push_back(entry.value().source);
        return true;
    });
    for (const ImageRef& source : dropped) {
        forgetUnlessShown(source);
    }
    forgetImagesThatAreGone();
}

QSet<QString> cachedKeys() {
    const QList<QString> keys = cache().keys();
    return QSet<QString>(keys.begin(), keys.end());
}

std::optional<ImageRef> cachedImage(const ImageRef& source, const QString& key) {
    if (!source) {
        return ImageRef();
    }
    const Size size = pointSize(*source);
    const auto found = cache().constFind(key);
    if (found != cache().constEnd() && found->source == source && found->sourceSize == size) {
        return found->normalized;
    }
    return byIdentity(source, size);
}

ImageRef image(const ImageRef& source, const QString& key) {
    if (!source) {
        return nullptr;
    }
    const Size size = pointSize(*source);
    std::optional<ImageRef> normalized = cachedImage(source, key);
    if (!normalized) {
        const ImageRef made = normalize(*source);
        remember(source, size, made);
        normalized = made ? made : source;
    }
    const auto previous = cache().constFind(key);
    const ImageRef replaced =
        previous != cache().constEnd() && previous->source != source ? previous->source : nullptr;
    cache().insert(key, Entry{source, size, *normalized});
    if (replaced) {
        forgetUnlessShown(replaced);
    }
    return *normalized;
}

// The worker only reads the sources (shared, never changed) and paints into images of its own. The
// work goes in small jobs, so that a queue being shut down (the program quitting) waits for one job
// at most; `done` rides on the last of them.
void prepare(const std::vector<ImageRef>& images, std::function<void()> done) {
    std::vector<std::vector<Prepared>> jobs(1);
    for (const ImageRef& source : images) {
        if (!source || beingPrepared().contains(source.get())) {
            continue;
        }
        const Size size = pointSize(*source);
        if (!byIdentity(source, size)) {
            beingPrepared().insert(source.get());
            if (jobs.back().size() == preparationJobSize) {
                jobs.emplace_back();
            }
            jobs.back().push_back({source, size, nullptr});
        }
    }
    for (std::size_t index = 0; index < jobs.size(); ++index) {
        std::function<void()> then = index + 1 == jobs.size() ? std::move(done) : std::function<void()>();
        preparationQueue().async([work = std::move(jobs[index]), then = std::move(then)]() mutable {
            for (Prepared& item : work) {
                item.normalized = normalize(*item.source);
            }
            dispatchToMain([work = std::move(work), then = std::move(then)] {
                for (const Prepared& item : work) {
                    beingPrepared().remove(item.source.get());
                    remember(item.source, item.size, item.normalized);
                }
                if (then) {
                    then();
                }
            });
        });
    }
}

} // namespace pilvo::DockArtwork
