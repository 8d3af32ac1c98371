#pragma once

#include <QImage>
#include <memory>

namespace pilvo {

/// An image whose identity matters: the same picture keeps the same handle, and callers compare
/// handles, not pixels. Null means no image.
using ImageRef = std::shared_ptr<const QImage>;

inline ImageRef makeImageRef(QImage image) {
    return std::make_shared<const QImage>(std::move(image));
}

} // namespace pilvo
