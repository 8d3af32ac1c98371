/*
 * Checks how keys move a selection along a list of rows and what they ask for. key() takes the key
 * and the current number of rows and returns an action with the row it applies to; in the table
 * only a move changes the stored selection. Carrying out the action is up to the caller, even for
 * Escape, which leaves the selection as it was. begin(), select(), clamp() and end() change the
 * state outside of key handling.
 */
#include "dock/input/dock_keyboard_navigation.h"

#include <Qt>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using Action = DockKeyboardNavigation::Action;

TEST(KeyboardNavigation, KeyTable) {
    struct Case {
        const char* name;
        std::optional<int> selected;
        int key;
        int count;
        DockKeyboardNavigation::Outcome outcome;
        // Kept apart from the outcome's row, since the two can differ: with nothing selected,
        // Return acts on row 0 but stores no selection, and a selection of 7 among 4 rows acts on
        // row 3 and stays 7.
        std::optional<int> selectedAfter;
    };
    const Case cases[] = {
        {"Return activates the selected row", 2, Qt::Key_Return, 4, {Action::activate, 2}, 2},
        {"keypad Enter activates the selected row", 1, Qt::Key_Enter, 4, {Action::activate, 1}, 1},
        {"Right moves to the next row", 1, Qt::Key_Right, 4, {Action::move, 2}, 2},
        {"Right on the last row wraps to the first", 3, Qt::Key_Right, 4, {Action::move, 0}, 0},
        {"Tab on the last row wraps to the first", 3, Qt::Key_Tab, 4, {Action::move, 0}, 0},
        {"Shift-Tab also moves right", 1, Qt::Key_Backtab, 4, {Action::move, 2}, 2},
        {"Left on the first row wraps to the last", 0, Qt::Key_Left, 4, {Action::move, 3}, 3},
        {"Space opens the selected row's menu", 2, Qt::Key_Space, 4, {Action::showMenu, 2}, 2},
        {"Down opens the menu", 0, Qt::Key_Down, 4, {Action::showMenu, 0}, 0},
        {"Up opens the menu", 3, Qt::Key_Up, 4, {Action::showMenu, 3}, 3},
        {"Escape ends navigation", 1, Qt::Key_Escape, 4, {Action::end, 1}, 1},
        {"another key is handed on", 1, Qt::Key_A, 4, {Action::passOn, 1}, 1},
        {"without a selection keys act on the first row",
         std::nullopt,
         Qt::Key_Return,
         4,
         {Action::activate, 0},
         std::nullopt},
        {"without a selection Right selects the second row",
         std::nullopt,
         Qt::Key_Right,
         4,
         {Action::move, 1},
         1},
        {"without rows every key is swallowed", 0, Qt::Key_Return, 0, {Action::ignore, 0}, 0},
        {"without rows even other keys are swallowed", 0, Qt::Key_A, 0, {Action::ignore, 0}, 0},
        {"a selection past the rows acts on the last row", 7, Qt::Key_Space, 4, {Action::showMenu, 3}, 7},
    };
    for (const Case& c : cases) {
        DockKeyboardNavigation navigation;
        // Sets the start directly instead of through begin(), so that a case can have no selection
        // or one beyond the last row.
        navigation.select(c.selected);
        EXPECT_EQ(navigation.key(c.key, c.count), c.outcome) << c.name;
        EXPECT_EQ(navigation.index(), c.selectedAfter) << c.name;
    }
}

TEST(KeyboardNavigation, StartsAtTheFirstRowAndKeepsWithinTheRows) {
    DockKeyboardNavigation navigation;
    EXPECT_FALSE(navigation.end()) << "ending while off reports it";
    navigation.begin();
    EXPECT_EQ(navigation.index(), 0);
    navigation.select(5);
    // Row 5 does not exist among 3 rows, so the selection becomes the last one, 3 - 1 = 2.
    navigation.clamp(3);
    EXPECT_EQ(navigation.index(), 2);
    navigation.clamp(0);
    EXPECT_FALSE(navigation.isOn()) << "no rows, no navigation";
    navigation.clamp(3);
    EXPECT_FALSE(navigation.isOn()) << "clamping never turns navigation on";
}

} // namespace
} // namespace pilvo
