/*
 * Maps a key to an outcome, changing the selection only for moves. Activating and ending are just
 * reported, so navigation stays on until the view calls `end`.
 */
#include "dock/input/dock_keyboard_navigation.h"

#include <Qt>
#include <algorithm>

namespace pilvo {

bool DockKeyboardNavigation::end() {
    const bool wasOn = index_.has_value();
    index_.reset();
    return wasOn;
}

void DockKeyboardNavigation::clamp(int count) {
    if (index_) {
        index_ = count > 0 ? std::optional(std::clamp(*index_, 0, count - 1)) : std::nullopt;
    }
}

DockKeyboardNavigation::Outcome DockKeyboardNavigation::key(int key, int count) {
    // Also keeps the clamp and remainders below from running with a count of zero.
    if (count <= 0) {
        return {Action::ignore};
    }
    // `select` accepts any index: 7 with 5 rows acts as 4. With navigation off, row 0 is assumed.
    const int i = std::clamp(index_.value_or(0), 0, count - 1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {Action::activate, i};
    case Qt::Key_Right:
    case Qt::Key_Tab:
    // Shift-Tab arrives as its own key and moves right as well.
    case Qt::Key_Backtab:
        index_ = (i + 1) % count;
        return {Action::move, *index_};
    case Qt::Key_Left:
        // Adding `count` avoids a negative remainder: row 0 of 5 gives 4.
        index_ = (i - 1 + count) % count;
        return {Action::move, *index_};
    case Qt::Key_Space:
    case Qt::Key_Down:
    case Qt::Key_Up:
        return {Action::showMenu, i};
    case Qt::Key_Escape:
        return {Action::end, i};
    default:
        return {Action::passOn, i};
    }
}

} // namespace pilvo
