#pragma once

#include "core/geometry.h"
#include "dock/input/dock_divider_resize_session.h"

#include <optional>

namespace pilvo {

/// Which way a divider drag resizes the dock: up and down change the icon size, sideways the width.
enum class DockResizeAxis { vertical, horizontal };

/// One drag of the dock's divider at a time: holds the drag from the press to the release, picks
/// its axis once the pointer moved `axisThreshold` points, and turns each pointer position into
/// the dock width it asks for. Points are in the dock view's coordinates (y up).
class DockDividerResize {
public:
    /// The tiles being resized: how many, and where the separator goes.
    struct Row {
        int count = 0;
        std::optional<int> separatorIndex;
    };

    void begin(const DockDividerResizeSession& session);

    /// The dock width the pointer at `pointer` asks for, not yet clamped; none outside a drag and
    /// while the pointer has not yet moved far enough to pick an axis.
    std::optional<double> requestedWidth(Point pointer, const Row& row);

    void end();

    /// The running drag; none outside one.
    const std::optional<DockDividerResizeSession>& session() const { return session_; }
    /// The axis the running drag picked; none before it picked one.
    std::optional<DockResizeAxis> axis() const { return axis_; }

    /// The dock width `steps` accessibility steps give from `iconSize`, within 16 … 96 pt icons.
    static double steppedWidth(double iconSize, int steps, const Row& row);

    /// How far the pointer moves before the drag picks its axis.
    static constexpr double axisThreshold = 3;
    /// Icon size change per point of vertical movement.
    static constexpr double verticalGain = 0.6;
    /// Width change per point of horizontal movement: both ends of the dock move.
    static constexpr double horizontalGain = 2;
    /// Icon size change per accessibility step.
    static constexpr double accessibilityStep = 2;

private:
    std::optional<DockDividerResizeSession> session_;
    std::optional<DockResizeAxis> axis_;
};

} // namespace pilvo
