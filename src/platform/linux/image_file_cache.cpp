/*
 * Keeps decoded pictures by path, each with the stamp its file had, and decodes again only when
 * the stamp differs.
 */
#include "platform/linux/image_file_cache.h"

#include <QImageReader>

namespace pilvo {

// Icon files (.icns, .ico) hold several sizes; the largest scales down best.
QImage ImageFileCache::load(const QString& path) {
    QImageReader reader(path);
    QImage largest;
    do {
        QImage image = reader.read();
        // A failed read gives a null image of area 0, which never replaces a picture found
        // earlier.
        if (image.width() * image.height() > largest.width() * largest.height()) {
            largest = std::move(image);
        }
    } while (reader.jumpToNextImage());
    return largest;
}

ImageRef ImageFileCache::image(const QString& path) {
    // Taken before loading: if the file changes in between, the older stamp is stored and the next
    // call loads again.
    const auto stamp = FileStamp::of(path);
    if (!stamp) {
        entries_.remove(path);
        return nullptr;
    }
    const auto found = entries_.find(path);
    if (found != entries_.end() && found->stamp == *stamp) {
        return found->image;
    }
    QImage loaded = load(path);
    ImageRef image = loaded.isNull() ? nullptr : makeImageRef(std::move(loaded));
    // A failed load is stored as null too, so a file that is no image is not decoded on every
    // call.
    entries_.insert(path, {*stamp, image});
    return image;
}

void ImageFileCache::retain(const QSet<QString>& paths) {
    entries_.removeIf([&paths](const auto& entry) { return !paths.contains(entry.key()); });
}

} // namespace pilvo
