#pragma once

#include "core/geometry.h"

#include <optional>

namespace pilvo {

/// Where the mouse pointer is. The dock samples it once per frame round for every dock view.
class PointerService {
public:
    virtual ~PointerService() = default;

    /// The pointer in global coordinates (origin top left of the main display, y down, points);
    /// none when it cannot be read.
    virtual std::optional<Point> position() = 0;
};

} // namespace pilvo
