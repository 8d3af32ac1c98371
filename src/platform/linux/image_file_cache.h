#pragma once

#include "platform/image.h"
#include "platform/linux/file_stamp.h"

#include <QHash>
#include <QSet>

namespace pilvo {

/// Images loaded from files: the same handle for a file while it is unchanged.
class ImageFileCache {
public:
    /// The picture in the file at `path`; null when there is none or it is no image.
    ImageRef image(const QString& path);

    /// The picture in the file at `path` (the largest of those an icon file holds); null when there
    /// is none. Uncached; for any thread.
    static QImage load(const QString& path);

    /// Forgets the images of every file not in `paths`.
    void retain(const QSet<QString>& paths);

private:
    struct Entry {
        FileStamp stamp;
        ImageRef image;
    };

    QHash<QString, Entry> entries_;
};

} // namespace pilvo
