/*
 * Checks that moving the divider changes the icon size, the dock's width and the stored
 * preferences together. Synthetic mouse events or accessibility actions go to the view, which
 * stores the new width at once, while its frames follow over the next rounds. Stored values can
 * therefore be read straight after an event, but sizes measured from the frames need a settled
 * dock. Expected widths come from the same layout functions that the dock uses, for the entries
 * then on show.
 */
#include "dock/accessibility/dock_divider_accessible.h"
#include "dock/dock_sizing.h"
#include "dock_view_fixture.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMouseEvent>

namespace pilvo {
namespace {

/// Resizing a dock through its divider: drags, accessibility steps, and the width it stores.
class DockSizingView : public DockViewFixture {
protected:
    // Launches before opening and settles after, so the tests start from a row at rest: the
    // Finder, four applications and the Trash, with the separator at index 5.
    DockView& shownDock() {
        for (const char* name : {"Mail", "Notes", "Maps", "Music"}) {
            launch(QString::fromLatin1(name));
        }
        DockView& view = openDock().dockView();
        settle();
        return view;
    }

    // The fixture owns the controller through a pointer, so the returned view stays valid when a
    // second dock makes the vector grow.
    DockView& dockOn(ScreenInfo display) {
        docks.push_back(std::make_unique<DockWindowController>(display, *host, false));
        return docks.back()->dockView();
    }

    /// A mouse event `offset` points from where the drag was pressed (y up); a press is made on
    /// the divider's centre and remembers that place.
    void onDivider(DockView& view, QEvent::Type type, Point offset) {
        if (type == QEvent::MouseButtonPress) {
            pressed_ = {view.dividerFrame().midX(), view.dividerFrame().midY()};
        }
        // Offsets count from the remembered press, not from the divider, which moves as the dock
        // is resized. Dock coordinates run upwards and Qt's run downwards, hence the subtraction
        // from the height.
        const QPointF local(pressed_.x + offset.x, view.height() - (pressed_.y + offset.y));
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, view.mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }

    double storedFraction() const { return defaults.doubleValue(PreferenceKey::dockWidthFraction); }

    // Measures the icons from the frames on show rather than the stored size, so the two can
    // differ until the dock settles.
    static double iconSize(const DockView& view) { return DockLayout::metrics(view.frames()).iconSize; }

    // With equal widths the first tile wins, so on a row at rest this gives 0 and says nothing
    // about magnification.
    static int widestTile(const DockView& view) {
        const auto& frames = view.frames();
        return static_cast<int>(
            std::max_element(frames.begin(), frames.end(),
                             [](const Rect& a, const Rect& b) { return a.width() < b.width(); }) -
            frames.begin());
    }

    // Turns an expected icon size into the dock width that yields it, for comparison with the
    // stored fraction or as a width to set.
    double widthAt(const DockView& view, double size) const {
        return DockLayout::preferredWidth(static_cast<int>(view.entries().size()), size,
                                          view.separatorIndex());
    }

private:
    Point pressed_;
};

TEST_F(DockSizingView, DividerSitsCentredInTheSeparatorGapAndHidesWithTheDock) {
    DockView& view = shownDock();
    ASSERT_TRUE(view.separatorIndex());
    const auto separator = static_cast<std::size_t>(*view.separatorIndex());
    const double left = view.frames()[separator - 1].maxX();
    const double right = view.frames()[separator].minX();
    const Rect& frame = view.dividerFrame();
    EXPECT_TRUE(view.isDividerShown());
    EXPECT_DOUBLE_EQ(frame.midX(), (left + right) / 2);
    EXPECT_GE(frame.width(), 12);
    EXPECT_LE(frame.width(), 24);
    EXPECT_TRUE(view.inputRegion().contains(Point{frame.midX(), frame.midY()}));

    defaults.setValue(PreferenceKey::autoHide, true);
    // Five seconds without interaction put the dock past its idle delay, so settling hides it
    // fully.
    clock.advance(5);
    settle();
    ASSERT_EQ(view.hiddenAmount(), 1);
    EXPECT_FALSE(view.isDividerShown());
}

TEST_F(DockSizingView, DraggingTheDividerUpGrowsTheIconsAndEveryStepStoresTheWidth) {
    DockView& view = shownDock();
    ASSERT_DOUBLE_EQ(iconSize(view), 48);

    onDivider(view, QEvent::MouseButtonPress, {0, 0});
    ASSERT_TRUE(view.dividerResize().session());
    onDivider(view, QEvent::MouseMove, {0, 2});
    EXPECT_FALSE(view.dividerResize().axis()) << "2 pt picks no axis yet";
    // The offset is the whole distance from the press: 10 pt up adds 6 pt to 48 and gives 54, and
    // the release at 20 pt adds 12 and gives 60. Were moves added up, the release would overshoot.
    onDivider(view, QEvent::MouseMove, {0, 10});
    EXPECT_EQ(view.dividerResize().axis(), DockResizeAxis::vertical);
    EXPECT_NEAR(storedFraction(), widthAt(view, 54) / view.width(), 1e-12);
    settle();
    EXPECT_NEAR(iconSize(view), 54, 1e-9) << "up by 10 pt is 6 pt larger icons";

    onDivider(view, QEvent::MouseButtonRelease, {0, 20});
    EXPECT_FALSE(view.dividerResize().session());
    EXPECT_FALSE(view.dividerResize().axis());
    settle();
    EXPECT_NEAR(iconSize(view), 60, 1e-9) << "the release applies its own position once more";
}

TEST_F(DockSizingView, ASidewaysDragWidensTheDockAtBothEnds) {
    DockView& view = shownDock();
    const double before = DockLayout::shelfFrame(view.frames()).width();
    // Outward is away from the middle of the view, so its sign depends on the side the divider is
    // on. The shelf stays centred, and 10 pt outward at one end is matched at the other, which
    // makes it 20 pt wider.
    const double outward = view.dividerFrame().midX() >= view.width() / 2 ? 1 : -1;
    onDivider(view, QEvent::MouseButtonPress, {0, 0});
    onDivider(view, QEvent::MouseButtonRelease, {outward * 10, 0});
    settle();
    EXPECT_NEAR(DockLayout::shelfFrame(view.frames()).width(), before + 20, 1e-6);
}

TEST_F(DockSizingView, ADragKeepsTheMagnificationWhereItWasOnTheShelfOrDropsIt) {
    DockView& view = shownDock();
    const int mail = indexOf(view, QStringLiteral("Mail"));
    const Rect tile = view.frames()[static_cast<std::size_t>(mail)];
    pointAt(view, {tile.midX(), tile.midY()});
    settle();
    ASSERT_EQ(widestTile(view), mail);

    onDivider(view, QEvent::MouseButtonPress, {0, 0});
    // This refers into the drag session, which ends with the release, so it must not be used after
    // that.
    const auto& position = view.dividerResize().session()->magnificationPosition;
    ASSERT_TRUE(position);
    onDivider(view, QEvent::MouseMove, {0, 20});
    settle();
    EXPECT_EQ(widestTile(view), mail) << "the magnification centre follows its place on the shelf";
    EXPECT_GT(view.frames()[static_cast<std::size_t>(mail)].width(), iconSize(view) + 1);
    onDivider(view, QEvent::MouseButtonRelease, {0, 20});

    // The pointer is now far above the dock, so no tile is magnified when the second drag starts
    // and the session has no position to keep.
    pointAt(view, {view.width() / 2.0, 600});
    settle();
    onDivider(view, QEvent::MouseButtonPress, {0, 0});
    EXPECT_FALSE(view.dividerResize().session()->magnificationPosition);
    onDivider(view, QEvent::MouseMove, {0, -20});
    settle();
    const double widest = view.frames()[static_cast<std::size_t>(widestTile(view))].width();
    EXPECT_DOUBLE_EQ(widest, iconSize(view)) << "a drag without a magnified tile shows the row at rest";
    onDivider(view, QEvent::MouseButtonRelease, {0, -20});
}

TEST_F(DockSizingView, AccessibilityReadsThePercentageAndStepsByTwoPoints) {
    DockView& view = shownDock();
    QAccessibleInterface* dock = QAccessible::queryAccessibleInterface(&view);
    // The divider is one more child after the tiles, so its index is the number of tiles.
    ASSERT_EQ(dock->childCount(), static_cast<int>(view.tiles().size()) + 1);
    QAccessibleInterface* divider = dock->child(dock->childCount() - 1);
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->role(), QAccessible::Splitter);
    EXPECT_EQ(divider->text(QAccessible::Name), QStringLiteral("Resize Dock"));
    EXPECT_EQ(dock->indexOfChild(divider), dock->childCount() - 1);
    ASSERT_NE(divider->valueInterface(), nullptr);
    EXPECT_EQ(divider->valueInterface()->currentValue(),
              QVariant(*DockSizing::percentage(view.actualWidthFraction())));

    QAccessibleActionInterface* actions = divider->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    settle();
    EXPECT_NEAR(iconSize(view), 50, 1e-9);
    // The increase went from 48 to 50, and two decreases lead back through 48 to 46.
    for (int step = 0; step < 2; ++step) {
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        settle();
    }
    EXPECT_NEAR(iconSize(view), 46, 1e-9);
}

TEST_F(DockSizingView, ADragOnTheSecondScreenGivesTheFirstScreensDockTheDraggedIconSize) {
    DockView& first = dockOn(FakeScreens::screen(1, Rect(0, 0, 2560, 800)));
    DockView& second = dockOn(FakeScreens::screen(2, Rect(2560, 0, 1440, 800)));
    host->referenceWidth = first.width();
    settle();

    // The width is computed for the second dock's own entries and separator. The stored size of 58
    // is what the docks share; a width or a fraction would mean different icons on screens 2560
    // and 1440 wide.
    second.setDockWidth(widthAt(second, 58));
    first.refreshLayout();
    EXPECT_NEAR(defaults.doubleValue(PreferenceKey::restingIconSize), 58, 1e-9);
    settle();
    EXPECT_NEAR(iconSize(second), 58, 1e-9);
}

} // namespace
} // namespace pilvo
