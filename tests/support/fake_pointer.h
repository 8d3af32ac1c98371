#pragma once

#include "platform/pointer.h"

namespace pilvo {

/// A pointer the test moves; it counts how often it was read. Moves are reported to the motion
/// observer, as the host reports them.
class FakePointer final : public PointerService {
public:
    /// Global coordinates, y down; none makes the pointer unreadable.
    void moveTo(std::optional<Point> position) {
        position_ = position;
        if (moved_) {
            moved_();
        }
    }

    int reads() const { return reads_; }

    std::optional<Point> position() override {
        ++reads_;
        return position_;
    }

    bool observeMotion(std::function<void()> moved) override {
        moved_ = std::move(moved);
        return true;
    }

private:
    std::function<void()> moved_;
    std::optional<Point> position_ = Point{-1000, -1000};
    int reads_ = 0;
};

} // namespace pilvo
