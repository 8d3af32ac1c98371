/*
 * Turns pointer events into a menu, a drag or an activated tile. A press stores the tile's key and
 * the down point, a far enough move turns it into a drag once, and a release or cancel clears
 * both. The tile list may change in between, so the index is looked up from the key again when an
 * action needs it.
 */
#include "dock/input/dock_pointer_input.h"

#include <algorithm>
#include <cmath>

namespace pilvo {

DockPointerInput::DockPointerInput(const std::vector<DockTile>& tiles, Actions actions)
    : tiles_(tiles), actions_(std::move(actions)) {}

void DockPointerInput::press(std::optional<int> tile, Point point, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers) {
    const bool menuTrigger =
        button == Qt::RightButton || (button == Qt::LeftButton && modifiers.testFlag(Qt::ControlModifier));
    if (menuTrigger) {
        cancel();
        if (tile && actions_.showMenu) {
            actions_.showMenu(*tile, point);
        } else if (!tile && actions_.showApplicationMenu) {
            actions_.showApplicationMenu(point);
        }
        return;
    }
    if (button != Qt::LeftButton) {
        return;
    }
    cancel();
    if (!tile || *tile < 0 || static_cast<std::size_t>(*tile) >= tiles_.size()) {
        return;
    }
    pressedKey_ = tiles_[static_cast<std::size_t>(*tile)].entry().key();
    downPoint_ = point;
}

void DockPointerInput::move(Point point) {
    if (!pressedKey_ || dragged_) {
        return;
    }
    // A distance of exactly 5 is still a click: (3, 4) does nothing, (4, 4) at about 5.66 starts
    // the drag.
    if (std::hypot(point.x - downPoint_.x, point.y - downPoint_.y) <= dragThreshold) {
        return;
    }
    // Set even if beginDrag is unset or the tile is gone, so the release cannot become a click.
    dragged_ = true;
    const std::optional<int> index = pressedIndex();
    if (index && actions_.beginDrag) {
        actions_.beginDrag(*index);
    }
}

void DockPointerInput::release(Point point) {
    const bool click = pressedKey_ && !dragged_;
    const std::optional<int> index = pressedIndex();
    // The index must be taken before this drops the key; activate then runs with the press already
    // forgotten.
    cancel();
    if (click && index && clickFrame(tiles_[static_cast<std::size_t>(*index)]).contains(point) &&
        actions_.activate) {
        actions_.activate(*index);
    }
}

void DockPointerInput::cancel() {
    pressedKey_.reset();
    dragged_ = false;
}

Rect DockPointerInput::clickFrame(const DockTile& tile) {
    const Rect& frame = tile.frame;
    if (!tile.entry().isApplication()) {
        return frame;
    }
    return {frame.minX(), 0, frame.width(), std::max(frame.maxY(), 0.0)};
}

std::optional<int> DockPointerInput::pressedIndex() const {
    return pressedKey_ ? tileIndex(tiles_, *pressedKey_) : std::nullopt;
}

} // namespace pilvo
