#pragma once

#include <Qt>
#include <optional>

namespace pilvo {

/// What a key pressed in a stack asks for, and where the arrow keys move the selection.
struct StackKeys {
    enum class Action { none, close, preview, open, back, move };
    enum class Direction { left, right, up, down };

    struct Press {
        Action action = Action::none;
        Direction direction = Direction::left;
        /// The key is not passed on.
        bool consumed = false;
    };

    /// The meaning of `key` with `modifiers` while the stack shows its entries
    /// (`showingEntries`) or a message; arrows mean something only with entries.
    static Press interpret(int key, Qt::KeyboardModifiers modifiers, bool showingEntries, bool hasEntries);

    /// The index an arrow moves the selection to among `count` items laid out in `columns`: the
    /// first item without a selection; in a fan (one column, the first card lowest) up and down
    /// step along the cards. Clamped to the items.
    static int moved(std::optional<int> selected, Direction direction, int columns, bool fan, int count);
};

} // namespace pilvo
