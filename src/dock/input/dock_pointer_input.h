#pragma once

#include "core/geometry.h"
#include "dock/dock_tile.h"

#include <QString>
#include <Qt>
#include <functional>
#include <optional>
#include <vector>

namespace pilvo {

/// The pointer's buttons on the dock's tiles: a press, a drag that starts once the pointer moved
/// more than `dragThreshold` from the press, a release that counts as a click inside the pressed
/// tile's click frame, and the context-menu trigger (a secondary press, or a primary one with
/// Control held): a tile's menu on a tile, the dock's own menu elsewhere. Points are in the dock view's
/// coordinates (y up). The pressed tile is kept by its key, so a reload during the press does not turn the
/// release into a click on another tile.
class DockPointerInput {
public:
    struct Actions {
        /// A click on tile `index`.
        std::function<void(int index)> activate;
        /// The context menu of tile `index`, at `point`.
        std::function<void(int index, Point point)> showMenu;
        /// The press on tile `index` turned into a drag; unset while the dock offers no dragging,
        /// in which case the press simply ends without a click.
        std::function<void(int index)> beginDrag;
        /// The menu of the dock itself, for the trigger outside every tile, at `point`.
        std::function<void(Point point)> showApplicationMenu;
    };

    /// Works on `tiles`, which must outlive the input (the view's tiles).
    DockPointerInput(const std::vector<DockTile>& tiles, Actions actions);

    /// A button went down on tile `tile` (none: outside every tile).
    void press(std::optional<int> tile, Point point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    /// The pointer moved while a button is held.
    void move(Point point);

    /// The primary button came up at `point`.
    void release(Point point);

    /// Forgets the press without acting on it (the panel lost the pointer).
    void cancel();

    /// True from a primary press on a tile until its release.
    bool isPressed() const { return pressedKey_.has_value(); }
    bool isDragging() const { return dragged_; }

    /// Where a release counts as a click on `tile`: the whole column under an application's icon
    /// down to the view's bottom edge; any other tile's frame itself. Half-open.
    static Rect clickFrame(const DockTile& tile);

    /// How far the pointer may move from the press, in points, and the press still be a click.
    static constexpr double dragThreshold = 5;

private:
    std::optional<int> pressedIndex() const;

    const std::vector<DockTile>& tiles_;
    Actions actions_;
    std::optional<QString> pressedKey_;
    Point downPoint_;
    bool dragged_ = false;
};

} // namespace pilvo
