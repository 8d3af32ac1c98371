/*
 * Checks how folder tiles open, swap and close their stacks, and how an open stack holds the dock
 * still. Activating a folder makes the view ask the host's factory for a stack controller, which
 * is built on the fixture's scripted folders, preferences, clock and read queue. The view keeps
 * that controller even after the stack is dismissed, so whether a stack exists and whether it is
 * visible are separate questions. Docks must go before the fixture's members, since the
 * controllers point into them.
 */
#include "dock/dock_hover_label.h"
#include "dock_view_fixture.h"
#include "stacks/stack_controller.h"
#include "stacks/stack_panel.h"
#include "stacks/stack_preferences.h"
#include "support/fake_directory_reader.h"
#include "support/fake_drag_system.h"
#include "support/fake_work_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace pilvo {
namespace {

/// Folder tiles on a driven dock whose stacks read a scripted folder listing.
class DockStacks : public DockViewFixture {
protected:
    // The folders really exist in a temporary home, because the model pins their URLs, but what a
    // stack lists comes from the scripted reader. All this happens before a dock opens, so its
    // first list has the pinned folders.
    void SetUp() override {
        for (const QString& name : {QStringLiteral("Alpha"), QStringLiteral("Beta")}) {
            const QString folder = QDir(home.path()).filePath(name);
            ASSERT_TRUE(QDir().mkpath(folder));
            directories.setItems(folder,
                                 {DirectoryItem{folder + "/a.txt", "a.txt", DirectoryItemAttributes{}}});
            model->pin(QUrl::fromLocalFile(folder));
        }
        launch(QStringLiteral("Mail"));
        // The controllers get bare pointers to members of this fixture and own none of them, so
        // each controller must be destroyed while the fixture is still whole.
        host->stacks = [this](const QString& url) {
            return std::make_unique<StackController>(url, StackController::Dependencies{workspace.get(),
                                                                                        &folderAccess,
                                                                                        &stackPreferences,
                                                                                        nullptr,
                                                                                        &directories,
                                                                                        nullptr,
                                                                                        nullptr,
                                                                                        appearance.get(),
                                                                                        &center,
                                                                                        &clock,
                                                                                        &reads,
                                                                                        {},
                                                                                        {}});
        };
    }

    // Members of this class are destroyed before those of the base class, which holds the docks.
    // Clearing the docks here ends their stacks while the reader, queue and preferences are still
    // alive. Objects handed to deleteLater would outlive that, so their deletion is forced as
    // well.
    void TearDown() override {
        docks.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DockView& shownDock() {
        DockView& view = openDock().dockView();
        settle();
        return view;
    }

    // The path is cleaned so that it compares equal, as text, with a stack's root.
    QString folder(const QString& name) const { return QDir::cleanPath(QDir(home.path()).filePath(name)); }

    QTemporaryDir home;
    NotificationCenter center;
    // Built from the notification centre, so it has to be declared after it.
    StackPreferences stackPreferences{defaults, QVariantMap(), nullptr, center};
    FakeDirectoryReader directories;
    // No test here runs this queue, so a freshly opened stack stays at its loading text.
    FakeWorkQueue reads;
};

TEST_F(DockStacks, AFolderClickOpensClosesAndSwapsItsStack) {
    appearance->setReduceMotion(true);
    DockView& view = shownDock();
    const int alpha = indexOf(view, QStringLiteral("Alpha"));
    const int beta = indexOf(view, QStringLiteral("Beta"));

    view.activate(alpha);
    StackController* first = view.stack();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rootURL(), folder(QStringLiteral("Alpha")));
    EXPECT_TRUE(view.isStackVisible());
    EXPECT_EQ(first->messageText(), StackController::loadingText);
    // Above the tile: the panel's bottom is 5 points over the tile's top.
    const QPointF tileTop = view.mapToGlobal(QPointF(0, view.height() - view.frames()[alpha].maxY()));
    // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the 1
    // added. The tolerance of one point allows for rounding to whole pixels.
    EXPECT_NEAR(first->panel()->geometry().bottom() + 1, tileTop.y() - 5, 1);

    view.activate(alpha);
    EXPECT_EQ(view.stack(), nullptr) << "a second click on the same folder closes its stack";

    // Alpha is opened afresh and then Beta is clicked without closing it: one click swaps the
    // stacks. The pointer taken from the first stack is no longer valid by now.
    view.activate(alpha);
    view.activate(beta);
    ASSERT_NE(view.stack(), nullptr);
    EXPECT_EQ(view.stack()->rootURL(), folder(QStringLiteral("Beta")));
    EXPECT_TRUE(view.isStackVisible());

    view.activate(indexOf(view, QStringLiteral("Mail")));
    ASSERT_NE(view.stack(), nullptr) << "the closed stack stays until the next folder click";
    EXPECT_FALSE(view.isStackVisible());
    EXPECT_TRUE(view.stack()->dismissed());
}

TEST_F(DockStacks, AnOpenStackKeepsTheDockShownAndFrozen) {
    defaults.setValue(PreferenceKey::autoHide, true);
    defaults.setValue(PreferenceKey::magnification, 2.0);
    DockView& view = shownDock();
    const int alpha = indexOf(view, QStringLiteral("Alpha"));
    const Rect tile = view.frames()[static_cast<std::size_t>(alpha)];
    pointAt(view, Point{tile.midX(), tile.midY()});
    settle();
    view.activate(alpha);
    const DockLayout::Frames frozen = view.frames();

    // The pointer leaves the dock: nothing follows it, and the dock does not hide.
    pointAt(view, Point{tile.midX() + 400, 300});
    // At 60 frames a second this is 2 s, well past the 0.8 s after which an idle dock starts to
    // hide.
    for (int i = 0; i < 120; ++i) {
        step();
    }
    EXPECT_EQ(view.frames(), frozen);
    EXPECT_EQ(view.hiddenAmount(), 0);
    EXPECT_TRUE(view.hoverLabel().isHidden());

    view.stack()->close();
    settle();
    EXPECT_NE(view.frames(), frozen) << "closing the stack lets the row follow the pointer again";
}

TEST_F(DockStacks, DraggingATileClosesTheOpenStack) {
    DockView& view = shownDock();
    // Put in before the drag begins, so that no real drag starts on the platform.
    view.setDragSystem(std::make_unique<FakeDragSystem>());
    view.activate(indexOf(view, QStringLiteral("Alpha")));
    ASSERT_TRUE(view.isStackVisible());

    view.beginDrag(indexOf(view, QStringLiteral("Beta")));
    EXPECT_FALSE(view.isStackVisible());
}

} // namespace
} // namespace pilvo
