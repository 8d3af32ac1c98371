#pragma once

#include <QImage>
#include <QSize>

namespace pilvo {

/// Resizing of premultiplied images without Qt's painter, for pictures made on every frame.
struct ImageScale {
    /// The top `rows` rows (at most the height) of `source` scaled to `size` by bilinear sampling at
    /// pixel centres. Meant for scales between half and double; for smaller results, scale a halved
    /// copy. The result is premultiplied ARGB32; null for an empty size or source.
    static QImage bilinear(const QImage& source, QSize size, int rows);
};

} // namespace pilvo
