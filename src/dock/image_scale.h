#pragma once

#include <QImage>
#include <QSize>

namespace pilvo {

/// Resizing of premultiplied images without Qt's painter, for pictures made on every frame.
struct ImageScale {
    /// The instructions the scaling runs on. Every path gives the same pixels.
    enum class Path { Portable, Sse2, Avx2 };

    /// The top `rows` rows (at most the height) of `source` scaled to `size` by bilinear sampling at
    /// pixel centres. Meant for scales between half and double; for smaller results, scale a halved
    /// copy. The result is premultiplied ARGB32; null for an empty size or source.
    static QImage bilinear(const QImage& source, QSize size, int rows);

    /// bilinear() on `path`, or on the fastest path below it where this processor lacks it.
    static QImage bilinear(const QImage& source, QSize size, int rows, Path path);

    /// The fastest path this build and processor run; what bilinear() takes.
    static Path fastestPath();
};

} // namespace pilvo
