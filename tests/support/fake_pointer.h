#pragma once

#include "platform/pointer.h"

namespace pilvo {

/// A pointer the test moves; it counts how often it was read.
class FakePointer final : public PointerService {
public:
    /// Global coordinates, y down; none makes the pointer unreadable.
    void moveTo(std::optional<Point> position) { position_ = position; }

    int reads() const { return reads_; }

    std::optional<Point> position() override {
        ++reads_;
        return position_;
    }

private:
    std::optional<Point> position_ = Point{-1000, -1000};
    int reads_ = 0;
};

} // namespace pilvo
