#pragma once

#include <optional>

namespace pilvo {

/// Keyboard navigation along the dock: which row is selected and what each navigation key does.
/// Navigation is on exactly while a row is selected. The view performs the outcome.
class DockKeyboardNavigation {
public:
    /// What a key asks the view to do.
    enum class Action {
        /// Swallowed: the dock has no rows.
        ignore,
        /// The selection moved (or stayed); redraw.
        move,
        /// Activate the row `index` (which ends navigation).
        activate,
        /// Pop up the context menu of row `index`.
        showMenu,
        /// End navigation.
        end,
        /// Not a navigation key: hand it on.
        passOn,
    };

    struct Outcome {
        Action action;
        int index = 0;

        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    /// The selected row; none while navigation is off.
    std::optional<int> index() const { return index_; }
    bool isOn() const { return index_.has_value(); }

    /// Turns navigation on at the first row.
    void begin() { index_ = 0; }

    /// Selects `index` as it is (none: off); the frame loop ignores a row that does not exist.
    void select(std::optional<int> index) { index_ = index; }

    /// Turns navigation off; false when it was off already.
    bool end();

    /// Keeps the selection within `count` rows after the rows changed; none when there are none.
    void clamp(int count);

    /// Handles `key` (a Qt::Key) with `count` rows; modifiers play no part. Arrows and Tab wrap.
    Outcome key(int key, int count);

private:
    std::optional<int> index_;
};

} // namespace pilvo
