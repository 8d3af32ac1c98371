/*
 * Checks what a dock view does when its list of entries changes: where tiles start, what fades,
 * and which images it keeps. Most tests change the fixture's applications or minimised windows,
 * and the view has reloaded by the time that call returns. Stepping and settling then run frames
 * on the fixture's clock, so a check before the first step sees the start of a transition and one
 * after settling sees the row at rest. The separator and accessibility tests need no dock, and the
 * last two wait for real worker threads.
 */
#include "dock_view_fixture.h"
#include "model/dock_artwork.h"
#include "support/event_wait.h"

#include <QPainter>

namespace pilvo {
namespace {

using Reconciliation = DockViewFixture;

// Works out the row the view should come to rest in from its present entries, width and separator,
// without reading the frames on show. The result belongs to the list of that moment, so ask again
// after a change.
DockLayout::Frames restingFrames(DockView& view) {
    return DockLayout::frames(static_cast<int>(view.entries().size()), view.width(), 58, 1, std::nullopt,
                              DockView::influence, view.preferredDockWidth(), view.separatorIndex());
}

// Both applications run before the dock opens, so the first list already holds them and there is
// no earlier row to animate from.
TEST_F(Reconciliation, FirstReloadShowsEveryTileAtRestWithoutAnimation) {
    launch(QStringLiteral("Mail"));
    launch(QStringLiteral("Notes"));
    DockView& view = openDock().dockView();

    EXPECT_EQ(keys(view), (QStringList{DockModel::finderID, "/Applications/Mail.app",
                                       "/Applications/Notes.app", DockModel::trashID}));
    EXPECT_EQ(view.frames(), restingFrames(view));
    for (const DockTile& tile : view.tiles()) {
        EXPECT_EQ(tile.opacity, 1);
    }
    EXPECT_FALSE(view.membershipTransition());
    EXPECT_TRUE(view.retiringIcons().empty());
    EXPECT_TRUE(view.appearingIDs().empty());
}

TEST_F(Reconciliation, NewTileGrowsOutOfTheGapBetweenItsOldNeighboursAndFadesIn) {
    launch(QStringLiteral("Mail"));
    DockView& view = openDock().dockView();
    settle();
    const Rect mail = view.frames()[1];
    const Rect trash = view.frames()[2];

    launch(QStringLiteral("Notes"));
    const int notes = indexOf(view, QStringLiteral("Notes"));
    ASSERT_EQ(notes, 2);
    const Rect start = view.frames()[2];
    // The start frame has no size and sits in the middle of the old gap: were Mail to end at 100
    // and the Trash to begin at 110, it would start at 105. Its bottom is already that of the
    // resting row.
    EXPECT_EQ(start, Rect((mail.maxX() + trash.minX()) / 2, restingFrames(view)[2].minY(), 0, 0));
    EXPECT_EQ(view.frames()[1], mail) << "old tiles start where they were";
    EXPECT_EQ(view.tiles()[2].opacity, 0);
    EXPECT_TRUE(view.appearingIDs().contains(QStringLiteral("/Applications/Notes.app")));
    // The clock has not moved since the launch, so the transition's start time can be compared
    // exactly.
    EXPECT_EQ(view.membershipTransition(), (DockTransition{clock.uptime(), false}));

    settle();
    EXPECT_EQ(view.frames(), restingFrames(view));
    EXPECT_EQ(view.tiles()[2].opacity, 1);
    EXPECT_FALSE(view.membershipTransition());
}

TEST_F(Reconciliation, RemovedTileLeavesAFadingCopyOfItsIconWhereItWas) {
    const pid_t notes = launch(QStringLiteral("Notes"));
    DockView& view = openDock().dockView();
    settle();
    const DockTile removed = view.tiles()[1];

    workspace->terminate(notes);
    ASSERT_EQ(view.retiringIcons().size(), 1U);
    EXPECT_EQ(view.retiringIcons()[0].frame, removed.frame);
    EXPECT_EQ(view.retiringIcons()[0].icon, removed.entry().icon());
    EXPECT_TRUE(view.membershipTransition()->closing);

    // The two steps add up to 0.101 s. At 0.05 s the copy is partly transparent, and just past 0.1
    // s it is taken off the list.
    step(0.05);
    EXPECT_GT(view.retiringIcons()[0].opacity, 0);
    EXPECT_LT(view.retiringIcons()[0].opacity, 1);
    step(0.051);
    EXPECT_TRUE(view.retiringIcons().empty());
}

// An overlay outside a full-screen space draws no frames, so drawing cannot clear the faded icons
// away. Each round retires one icon and then waits 0.2 s, longer than the fade. Five would be left
// if nothing else removed them; one is left, because a later change of the list clears those whose
// fade is over.
TEST_F(Reconciliation, ViewThatDrawsNoFramesKeepsOnlyTheIconsStillFading) {
    DockView& overlay = openDock(true).dockView();
    ASSERT_FALSE(overlay.isInFullScreenSpace());
    for (int round = 0; round < 5; ++round) {
        const pid_t notes = launch(QStringLiteral("Notes"));
        step(0.2);
        workspace->terminate(notes);
        fprintf(stderr, "after terminate %zu entries %zu\n", overlay.retiringIcons().size(),
                overlay.entries().size());
        step(0.2);
        fprintf(stderr, "after step %zu\n", overlay.retiringIcons().size());
    }
    EXPECT_EQ(overlay.retiringIcons().size(), 1U) << "icons that left long ago pile up";
}

// What counts is whether the number of entries falls. One window replaced by another leaves the
// count as it was, so the transition opens although an icon leaves.
TEST_F(Reconciliation, TransitionClosesOnlyWhenTheListShrinks) {
    const pid_t mail = launch(QStringLiteral("Mail"));
    struct Case {
        const char* name;
        std::vector<QString> before;
        std::vector<QString> after;
        bool closing;
    };
    const std::vector<Case> cases{
        {"adding a window opens", {"1"}, {"1", "2"}, false},
        {"removing a window closes", {"1", "2"}, {"1"}, true},
        {"replacing a window keeps the count and opens", {"1"}, {"2"}, false},
    };
    DockView& view = openDock().dockView();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto windows = [mail](const std::vector<QString>& ids) {
            std::vector<DockWindow> result;
            for (const QString& id : ids) {
                result.push_back(minimisedWindow(mail, id, QStringLiteral("Letter ") + id));
            }
            return result;
        };
        setMinimized(windows(row.before));
        // Settling ends the transition to the starting list, so the one examined below comes from
        // the second change.
        settle();
        setMinimized(windows(row.after));
        ASSERT_TRUE(view.membershipTransition());
        EXPECT_EQ(view.membershipTransition()->closing, row.closing);
    }
}

// A window's key comes from its id, not its title. Renaming window 7 from Draft to Sent leaves the
// keys alone, so the tile at index 2, after the Finder and Mail, changes its label without moving
// or fading.
TEST_F(Reconciliation, SameKeysUpdateTheTilesInPlace) {
    const pid_t mail = launch(QStringLiteral("Mail"));
    setMinimized({minimisedWindow(mail, QStringLiteral("7"), QStringLiteral("Draft"))});
    DockView& view = openDock().dockView();
    settle();
    const DockLayout::Frames frames = view.frames();

    setMinimized({minimisedWindow(mail, QStringLiteral("7"), QStringLiteral("Sent"))});
    EXPECT_EQ(view.tiles()[2].accessibilityLabel(), QStringLiteral("Sent"));
    EXPECT_EQ(view.frames(), frames);
    EXPECT_FALSE(view.membershipTransition());
    EXPECT_TRUE(view.appearingIDs().empty());
    for (const DockTile& tile : view.tiles()) {
        EXPECT_EQ(tile.opacity, 1);
    }
}

TEST_F(Reconciliation, MinimisedWindowsComeBeforeTheTrashWithTheirApplicationsIcon) {
    const pid_t mail = launch(QStringLiteral("Mail"));
    setMinimized({minimisedWindow(mail, QStringLiteral("7"), QStringLiteral("Draft")),
                  minimisedWindow(999, QStringLiteral("8"), QStringLiteral("Orphan"))});
    DockView& view = openDock().dockView();

    EXPECT_EQ(keys(view), (QStringList{DockModel::finderID, "/Applications/Mail.app", "window-7", "window-8",
                                       DockModel::trashID}));
    EXPECT_EQ(view.entries()[2].icon(), workspace->runningApplications().front().icon);
    ASSERT_TRUE(view.entries()[3].icon()) << "a window without a running application shows the generic icon";
    EXPECT_NE(view.entries()[3].icon(), view.entries()[2].icon());
    EXPECT_EQ(view.separatorIndex(), 2) << "the first window follows the last application";
}

TEST_F(Reconciliation, WithReduceMotionTilesComeAndGoAtOnce) {
    appearance->setReduceMotion(true);
    DockView& view = openDock().dockView();
    settle();

    // No frame runs between the launch and the next three checks: the new tile gets its resting
    // frame and full opacity from the reload itself, while its neighbours wait for the next step.
    const pid_t mail = launch(QStringLiteral("Mail"));
    EXPECT_FALSE(view.membershipTransition());
    EXPECT_EQ(view.frames()[1], restingFrames(view)[1]);
    EXPECT_EQ(view.tiles()[1].opacity, 1);
    step();
    EXPECT_EQ(view.frames(), restingFrames(view)) << "the others snap into place on the next frame";

    workspace->terminate(mail);
    EXPECT_TRUE(view.retiringIcons().empty());
}

TEST_F(Reconciliation, KeyboardSelectionFollowsTheLastEntryWhenTheListShrinks) {
    const pid_t mail = launch(QStringLiteral("Mail"));
    DockView& view = openDock().dockView();
    // Index 2 is the Trash, after the Finder and Mail. When Mail ends, two entries are left and
    // index 2 would point past them, so the selection falls back to 1, which is the Trash again.
    view.setKeyboardIndex(2);

    workspace->terminate(mail);
    EXPECT_EQ(view.keyboardIndex(), 1);
}

TEST_F(Reconciliation, ReloadDropsTheImagesOfEntriesThatLeft) {
    const pid_t mail = launch(QStringLiteral("Mail"));
    setMinimized({minimisedWindow(mail, QStringLiteral("7"), QStringLiteral("Draft"))});
    DockView& view = openDock().dockView();
    // Painting fills the cache under the key of each entry, and window 7 must have an image before
    // the reload can drop it.
    paint(view);
    ASSERT_TRUE(view.imageCache().keys().contains(QStringLiteral("window-7")));

    setMinimized({minimisedWindow(mail, QStringLiteral("8"), QStringLiteral("Reply"))});
    paint(view);
    EXPECT_FALSE(view.imageCache().keys().contains(QStringLiteral("window-7")));
    EXPECT_TRUE(view.imageCache().keys().contains(QStringLiteral("window-8")));
}

TEST_F(Reconciliation, RestingIconSizeIsDerivedFromTheWidthFractionOnceAndClamped) {
    struct Case {
        const char* name;
        std::optional<double> stored;
        double fraction;
        // 0 means that the size is not fixed in the table and is worked out with
        // DockLayout::iconSize instead.
        double expected;
    };
    const std::vector<Case> cases{
        {"a fraction in range gives its icon size", std::nullopt, 0.2, 0},
        {"a wide fraction stops at 96", std::nullopt, 0.9, 96},
        {"a narrow fraction stops at 16", std::nullopt, 0.01, 16},
        {"a stored icon size is kept", 40.0, 0.9, 40},
    };
    launch(QStringLiteral("Mail"));
    DockView& view = openDock().dockView();
    const int count = static_cast<int>(view.entries().size());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.stored) {
            defaults.setValue(PreferenceKey::restingIconSize, *row.stored);
        } else {
            // An earlier row leaves a size in the defaults, and a stored size wins over the
            // fraction. Without the removal the second row would keep the first row's size instead
            // of reaching 96.
            defaults.removeValue(PreferenceKey::restingIconSize);
        }
        defaults.setValue(PreferenceKey::dockWidthFraction, row.fraction);
        // A fraction of 0.2 asks for a dock 1280 * 0.2 = 256 wide, which the layout turns into an
        // icon size. A fraction of 0.9 asks for 1152 and is cut to 96; 0.01 asks for 12.8 and is
        // raised to 16.
        const double expected = row.expected != 0
                                    ? row.expected
                                    : DockLayout::iconSize(count, 1280 * row.fraction, view.separatorIndex());
        EXPECT_DOUBLE_EQ(view.preferredDockWidth(),
                         DockLayout::preferredWidth(count, expected, view.separatorIndex()));
        // The derived size has been written back, which is what keeps it from being derived again.
        EXPECT_DOUBLE_EQ(defaults.doubleValue(PreferenceKey::restingIconSize), expected);
    }
}

DockEntry itemEntry(DockItem::Kind kind, const QString& id) {
    DockItem item;
    item.id = id;
    item.title = id;
    item.kind = kind;
    return DockEntry::item(std::move(item));
}

// The separator index is the length of the leading run of applications, provided something follows
// it. Two applications and a folder give 2; an application, a window and a folder give 1. A folder
// in front makes the run empty, and a later application does not start a new one.
TEST(DockSeparator, SitsAfterTheLastApplicationOfTheLeadingGroup) {
    using Kind = DockItem::Kind;
    const auto app = [](const char* id) { return itemEntry(Kind::application, QString::fromUtf8(id)); };
    const auto folder = [](const char* id) { return itemEntry(Kind::folder, QString::fromUtf8(id)); };
    const DockEntry minimised = DockEntry::window(minimisedWindow(1, QStringLiteral("1"), {}), nullptr);
    struct Case {
        const char* name;
        std::vector<DockEntry> entries;
        std::optional<int> expected;
    };
    const std::vector<Case> cases{
        {"a single entry has none", {app("a")}, std::nullopt},
        {"only applications have none", {app("a"), app("b")}, std::nullopt},
        {"no application has none", {folder("f"), folder("g")}, std::nullopt},
        {"a folder after the applications", {app("a"), app("b"), folder("f")}, 2},
        {"a window after the applications", {app("a"), minimised, folder("f")}, 1},
        {"an application after a folder does not count", {folder("f"), app("a")}, std::nullopt},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(separatorIndex(row.entries), row.expected) << row.name;
    }
}

TEST(DockTileAccessibility, HelpAndValueFollowTheEntry) {
    DockItem running;
    running.id = QStringLiteral("/Applications/Mail.app");
    running.title = QStringLiteral("Mail");
    running.kind = DockItem::Kind::application;
    running.runningApplication = RunningApplication{};
    running.badge = QStringLiteral("3");
    // This copy still has a running application, so its case shows that a detail takes the place
    // of the running help text. Without the badge its value is empty.
    DockItem described = running;
    described.detail = QStringLiteral("2 items");
    described.badge.reset();
    DockItem folder;
    folder.id = QStringLiteral("/Users/me/Downloads");
    folder.kind = DockItem::Kind::folder;
    struct Case {
        const char* name;
        DockEntry entry;
        QString help;
        std::optional<QString> value;
    };
    const std::vector<Case> cases{
        {"a running application", DockEntry::item(running), DockTile::runningHelp,
         QStringLiteral("Badge: 3")},
        {"an item with a detail", DockEntry::item(described), QStringLiteral("2 items"), std::nullopt},
        {"a folder", DockEntry::item(folder), DockTile::defaultHelp, std::nullopt},
        {"a minimised window", DockEntry::window(minimisedWindow(1, QStringLiteral("1"), {}), nullptr),
         DockTile::defaultHelp, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const DockTile tile(row.entry);
        EXPECT_EQ(tile.accessibilityHelp(), row.help);
        EXPECT_EQ(tile.accessibilityValue(), row.value);
    }
}

// A long list of new icons never holds the main thread up: the icons beyond a few are normalised on
// a worker thread, shown as they are meanwhile, and every dock shows the normalised ones after.
TEST_F(Reconciliation, IconsBeyondTheFirstFewAreNormalisedOffTheMainThread) {
    // The Finder and the Trash come on top of these, so the list exceeds the immediate share
    // whatever that constant is.
    for (int index = 0; index < DockView::immediateNormalizations + 8; ++index) {
        launch(QStringLiteral("Many %1").arg(index));
    }
    DockView& view = openDock().dockView();
    // An entry counts once it shows the very image the artwork cache holds for its original icon
    // and id. A result that is ready but not yet on show does not count, and a minimised window,
    // having no item, never would.
    const auto normalisedCount = [&view] {
        return std::ranges::count_if(view.entries(), [](const DockEntry& entry) {
            const DockItem* item = entry.item();
            return item && DockArtwork::cachedImage(item->icon, item->id) == entry.icon();
        });
    };
    EXPECT_LT(normalisedCount(), static_cast<long>(view.entries().size()));

    ASSERT_TRUE(waitUntil([&] { return normalisedCount() == static_cast<long>(view.entries().size()); }));
}

// A paint of a long dock makes a few reflections itself and leaves the others to the worker, whose
// results the view keeps (the panel is hidden and its images dropped, so that only this paint asks).
TEST_F(Reconciliation, ReflectionsBeyondTheFirstFewOfAPaintAreMadeOffTheMainThread) {
    for (int index = 0; index < DockView::immediateBlurs + 8; ++index) {
        launch(QStringLiteral("Many %1").arg(index));
    }
    DockView& view = openDock().dockView();
    const auto all = static_cast<long>(view.entries().size());
    // Reflections are asked for by key and icon, so the icons must have reached their final form
    // first; a later swap would call for new reflections.
    ASSERT_TRUE(waitUntil([&view, all] {
        return std::ranges::count_if(view.entries(), [](const DockEntry& entry) {
                   const DockItem* item = entry.item();
                   return item && DockArtwork::cachedImage(item->icon, item->id) == entry.icon();
               }) == all;
    })) << "the icons are normalised";
    view.window()->hide();
    view.imageCache().clear();
    // Asked with nothing left to make, the cache answers only what it holds.
    const auto reflected = [&view] {
        DockImageCache& cache = view.imageCache();
        cache.limitBlurring(0);
        const auto count = std::ranges::count_if(view.entries(), [&cache](const DockEntry& entry) {
            return cache.reflection(entry.key(), entry.icon()) != nullptr;
        });
        // Counting asks for the missing reflections too; taking the deferred ones here and
        // dropping them leaves no requests behind from the count itself.
        cache.takeDeferred();
        return count;
    };

    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    view.paintDock(painter);
    EXPECT_LT(reflected(), all);
    ASSERT_TRUE(waitUntil([&] { return reflected() == all; }));
}

} // namespace
} // namespace pilvo
