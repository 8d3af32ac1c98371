/*
 * Translates keys into stack actions and computes where an arrow leads, keeping no state. A caller
 * passes the direction from interpret() to moved() when the action is move; with other actions the
 * direction is only a filler.
 */
#include "stacks/stack_keys.h"

#include <algorithm>

namespace pilvo {

StackKeys::Press StackKeys::interpret(int key, Qt::KeyboardModifiers modifiers, bool showingEntries,
                                      bool hasEntries) {
    // Tested first, so Escape also closes a stack that shows a message.
    if (key == Qt::Key_Escape) {
        return {Action::close, Direction::left, true};
    }
    if (!showingEntries) {
        // An empty Press is not consumed, so the key is passed on.
        return {};
    }
    switch (key) {
    case Qt::Key_Space:
        return {Action::preview, Direction::left, true};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {Action::open, Direction::left, true};
    case Qt::Key_Backspace:
        return {Action::back, Direction::left, true};
    case Qt::Key_BracketLeft:
        return modifiers.testFlag(Qt::ControlModifier) ? Press{Action::back, Direction::left, true} : Press{};
    case Qt::Key_Left:
        return hasEntries ? Press{Action::move, Direction::left, true} : Press{};
    case Qt::Key_Right:
        return hasEntries ? Press{Action::move, Direction::right, true} : Press{};
    case Qt::Key_Up:
        return hasEntries ? Press{Action::move, Direction::up, true} : Press{};
    case Qt::Key_Down:
        return hasEntries ? Press{Action::move, Direction::down, true} : Press{};
    default:
        return {};
    }
}

int StackKeys::moved(std::optional<int> selected, Direction direction, int columns, bool fan, int count) {
    if (!selected) {
        return 0;
    }
    const int index = *selected;
    const int c = std::max(columns, 1);
    int next = index;
    switch (direction) {
    case Direction::left:
        next = index - 1;
        break;
    case Direction::right:
        next = index + 1;
        break;
    case Direction::down:
        // Card 0 is the lowest in a fan, so down lowers the index there.
        next = fan ? index - 1 : index + c;
        break;
    case Direction::up:
        next = fan ? index + 1 : index - c;
        break;
    }
    // In 4 columns with 10 items, down from 7 gives 11 and ends at 9. The inner max keeps the
    // bounds in order when count is 0.
    return std::clamp(next, 0, std::max(count - 1, 0));
}

} // namespace pilvo
