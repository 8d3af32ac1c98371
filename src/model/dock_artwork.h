#pragma once

#include "platform/image.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pilvo::DockArtwork {

/// The side of every normalised icon, in pixels (and points).
inline constexpr int canvasSide = 512;

/// The box the visible content is scaled into; the content stands this far above the bottom edge.
inline constexpr double contentSide = 491.52;
inline constexpr double baseline = (canvasSide - contentSide) / 2;

/// A pixel is visible when its alpha byte exceeds this value.
inline constexpr int alphaThreshold = 20;

/// Transparent pixels kept around the visible content before scaling.
inline constexpr int cropMargin = 4;

/// The normalised copy of `image`: its visible content cropped, scaled so that its larger side is
/// `contentSide` and placed centred on the common baseline of a `canvasSide` square. Cached under
/// `key` and under the image object: the same image object of the same size gives the same result
/// object, whatever the key, while a key shows it (or it was prepared and no key has shown it yet).
/// An image that cannot be normalised (empty, infinite, nothing visible) is returned, and cached, as
/// it is. Main thread only.
ImageRef image(const ImageRef& image, const QString& key);

/// What `image(image, key)` gives when it needs no normalising: a cached result; none otherwise.
/// Main thread only.
std::optional<ImageRef> cachedImage(const ImageRef& image, const QString& key);

/// Normalises those of `images` that are neither cached nor already being prepared, on a worker
/// thread, and caches them under their image objects; then calls `done` on the main thread, after
/// every image asked for by this or an earlier call is cached. Main thread only.
void prepare(const std::vector<ImageRef>& images, std::function<void()> done);

/// Forgets the cached results of every key not in `keys`, also under their image objects unless
/// another key shows them, and those of image objects that are gone;
/// the dock model calls it with the ids of its items, so the cache holds no more than the dock shows.
void retain(const QSet<QString>& keys);

/// The keys that hold a cached result.
QSet<QString> cachedKeys();

/// The normalisation itself, uncached; none when the image cannot be normalised.
ImageRef normalize(const QImage& image);

} // namespace pilvo::DockArtwork
