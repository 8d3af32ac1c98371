/*
 * Feeds hand-made presses, moves and releases to a DockPointerInput and checks which callbacks it
 * makes, recorded in the fixture's vectors. A plain left press on a tile starts a press that ends
 * as a click or, once the pointer has moved far enough, as a drag; a right press or a Control
 * press asks for a menu at once. The input works on the fixture's own tile vector, so a test can
 * change the tiles between press and release. Points have y running up from the bottom edge.
 */
#include "dock/input/dock_pointer_input.h"

#include <gtest/gtest.h>
#include <vector>

namespace pilvo {
namespace {

DockTile tile(const QString& id, DockItem::Kind kind, Rect frame) {
    DockItem item;
    item.id = id;
    item.url = id;
    item.title = id;
    item.kind = kind;
    DockTile result(DockEntry::item(std::move(item)));
    result.frame = frame;
    return result;
}

// The frames span x 100 to 150 and 160 to 210, with a 10 pt gap between them and a 10 pt strip
// below them. Clicks in that strip tell applications and folders apart.
constexpr Rect appFrame{100, 10, 50, 50};
constexpr Rect folderFrame{160, 10, 50, 50};
constexpr int app = 0;
constexpr int folder = 1;

/// An application tile and a folder tile above the bottom edge, and what the input asked for.
class PointerInput : public ::testing::Test {
protected:
    PointerInput()
        : input(tiles, {.activate = [this](int index) { activated.push_back(index); },
                        .showMenu = [this](int index, Point) { menus.push_back(index); },
                        .beginDrag = [this](int index) { drags.push_back(index); },
                        .showApplicationMenu = [this](Point point) { dockMenus.push_back(point); }}) {}

    // The optional point is reported as a move between press and release; without it the input
    // sees no movement before the release.
    void click(int index, Point down, Point up, std::optional<Point> through = std::nullopt) {
        input.press(index, down, Qt::LeftButton, Qt::NoModifier);
        if (through) {
            input.move(*through);
        }
        input.release(up);
    }

    std::vector<DockTile> tiles{tile("/Applications/Mail.app", DockItem::Kind::application, appFrame),
                                tile("/Users/me/Projects", DockItem::Kind::folder, folderFrame)};
    std::vector<int> activated;
    std::vector<int> menus;
    std::vector<int> drags;
    std::vector<Point> dockMenus;
    // Declared last so that the tiles and the recording vectors it and its callbacks use are built
    // before it and destroyed after it.
    DockPointerInput input;
};

TEST_F(PointerInput, ReleaseCountsAsAClickOnlyInsideThePressedTilesHalfOpenClickFrame) {
    struct Case {
        const char* name;
        int tile;
        Point release;
        bool activates;
    };
    // The application's click frame reaches down to the bottom edge, x 100 to 150 and y 0 to 60,
    // while the folder's is just its own frame. Left and lower edges belong to the frame, right
    // and upper edges do not: x 100 counts and x 150 does not, nor does y 60 (10 + 50).
    const Case cases[] = {
        {"a release on the application's icon", app, {125, 35}, true},
        {"a release below the application's icon at the bottom edge", app, {125, 0}, true},
        {"a release on the column's left edge", app, {100, 5}, true},
        {"a release on the column's right edge", app, {150, 5}, false},
        {"a release on the icon's top edge", app, {125, 60}, false},
        {"a release below the folder's icon", folder, {185, 5}, false},
        {"a release on the folder's bottom-left corner", folder, {160, 10}, true},
        {"a release on the folder's right edge", folder, {210, 35}, false},
        {"a release on the neighbouring tile", app, {185, 35}, false},
    };
    for (const Case& c : cases) {
        activated.clear();
        const Rect frame = tiles[static_cast<std::size_t>(c.tile)].frame;
        click(c.tile, {frame.midX(), frame.midY()}, c.release);
        EXPECT_EQ(activated, c.activates ? std::vector<int>{c.tile} : std::vector<int>{}) << c.name;
        EXPECT_FALSE(input.isPressed()) << c.name << ": the press ends with the release";
    }
}

TEST_F(PointerInput, MovingMoreThanFivePointsTurnsThePressIntoADragAndNoClick) {
    // The move is 3 pt across and 4 pt up, a distance of exactly 5, which does not exceed the
    // limit.
    click(app, {125, 35}, {128, 39}, Point{128, 39});
    EXPECT_EQ(activated, std::vector<int>{app}) << "3-4-5: exactly 5 pt is still a click";
    EXPECT_TRUE(drags.empty());

    click(app, {125, 35}, {125, 35}, Point{130.01, 35});
    // The list still holds the one entry from the first click, so an unchanged list means that the
    // second release added none.
    EXPECT_EQ(activated, std::vector<int>{app}) << "5.01 pt is a drag, even when released where it began";
    EXPECT_EQ(drags, std::vector<int>{app});
    EXPECT_FALSE(input.isDragging());
}

TEST_F(PointerInput, WithoutDraggingOfferedAMovedPressEndsWithoutAClick) {
    DockPointerInput plain(tiles, {.activate = [this](int index) { activated.push_back(index); },
                                   .showMenu = nullptr,
                                   .beginDrag = nullptr,
                                   .showApplicationMenu = nullptr});
    plain.press(app, {125, 35}, Qt::LeftButton, Qt::NoModifier);
    // 15 pt is past the limit. The press becomes a drag although there is no callback to tell, and
    // returning to the start does not turn it back into a click.
    plain.move({140, 35});
    EXPECT_TRUE(plain.isDragging());
    plain.release({125, 35});
    EXPECT_TRUE(activated.empty());
}

TEST_F(PointerInput, ControlClickAndSecondaryPressShowTheMenuAndStartNoPress) {
    input.press(folder, {185, 35}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(input.isPressed());
    // The Control press left nothing pending, so this release on the same tile must not activate
    // it.
    input.release({185, 35});
    input.press(app, {125, 35}, Qt::RightButton, Qt::NoModifier);
    input.press(std::nullopt, {20, 35}, Qt::RightButton, Qt::NoModifier);
    input.press(std::nullopt, {30, 35}, Qt::LeftButton, Qt::ControlModifier);

    EXPECT_EQ(menus, (std::vector<int>{folder, app})) << "no tile's menu outside the tiles";
    EXPECT_EQ(dockMenus, (std::vector<Point>{{20, 35}, {30, 35}})) << "the dock's own menu there";
    EXPECT_TRUE(activated.empty());
}

TEST_F(PointerInput, ThePressFollowsItsTileAcrossAReload) {
    input.press(folder, {185, 35}, Qt::LeftButton, Qt::NoModifier);
    // A new tile comes first; the folder moves right.
    tiles.insert(tiles.begin(),
                 tile("/Applications/Notes.app", DockItem::Kind::application, {40, 10, 50, 50}));
    // The folder's index goes from 1 to 2 and its frame now spans x 220 to 270. The release at 245
    // is inside the new frame and outside the old one, so both the index and the frame have to be
    // looked up again at release.
    tiles[2].frame = folderFrame.offsetBy(60, 0);
    input.release({245, 35});
    EXPECT_EQ(activated, std::vector<int>{2});

    input.press(folder + 1, {245, 35}, Qt::LeftButton, Qt::NoModifier);
    // Removes the folder while it is pressed; the 2 in the list comes from the earlier click.
    tiles.pop_back();
    input.release({245, 35});
    EXPECT_EQ(activated, std::vector<int>{2}) << "a tile that left takes no click";
}

TEST_F(PointerInput, APrimaryPressOutsideEveryTileDoesNothing) {
    // Both -1 and an absent index stand for no tile.
    click(-1, {20, 35}, {20, 35});
    input.press(std::nullopt, {20, 35}, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(input.isPressed());
    // Released over the application's tile, which must not count because no press began there.
    input.release({125, 35});
    EXPECT_TRUE(activated.empty());
}

} // namespace
} // namespace pilvo
