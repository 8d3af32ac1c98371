/*
 * Drives drags through a dock view without a window system: mouse events start a drag, a fake drag
 * system plays its run, and the tests send the enter and drop events themselves. The drag runs
 * inside the mouse move, so what happens during it goes into `drag->during` and its result into
 * `drag->outcome`, both set before the pull. A drop is answered first and acted on later, which is
 * why runDropActions comes before the entries are checked. Drags from elsewhere skip the mouse
 * events and bring their own data.
 */
#include "dock/input/dock_drag_data.h"
#include "dock_view_fixture.h"
#include "support/event_wait.h"
#include "support/fake_drag_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace pilvo {
namespace {

/// Tiles dragged with the pointer, the drag itself scripted: while it runs, the test sends the
/// view the drag events the window system would.
class DockDrag : public DockViewFixture {
protected:
    // The view takes ownership of the fake; `drag` is a plain pointer to it, taken before the move
    // and null until this has run. Tests therefore open the dock first and script the drag
    // afterwards.
    DockView& shownDock() {
        DockView& view = openDock().dockView();
        auto system = std::make_unique<FakeDragSystem>();
        drag = system.get();
        view.setDragSystem(std::move(system));
        settle();
        return view;
    }

    static QStringList titles(const DockView& view) {
        QStringList result;
        for (const DockEntry& entry : view.entries()) {
            result << entry.title();
        }
        return result;
    }

    // `title` must be in the dock: indexOf gives -1 for an unknown one, which is no valid index.
    // The point is out of date once the tiles move.
    static Point centre(const DockView& view, const QString& title) {
        const Rect& frame = view.tiles()[static_cast<std::size_t>(indexOf(view, title))].frame;
        return {frame.midX(), frame.midY()};
    }

    static QPointF local(const DockView& view, Point point) { return {point.x, view.height() - point.y}; }

    /// Presses on `title` and moves the pointer 10 pt right: the drag starts and runs.
    static void pressAndPull(DockView& view, const QString& title) {
        const Point start = centre(view, title);
        // sendEvent delivers both events at once, so the scripted drag is over when this returns.
        for (const auto& [type, point] : {std::pair{QEvent::MouseButtonPress, start},
                                          std::pair{QEvent::MouseMove, Point{start.x + 10, start.y}}}) {
            const QPointF at = local(view, point);
            QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &event);
        }
    }

    /// The drag reaching `point`; sent as an enter, which the view answers as any move.
    static bool dragOver(DockView& view, const QMimeData& data, Point point) {
        QDragEnterEvent event(local(view, point).toPoint(), Qt::CopyAction | Qt::MoveAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    static bool drop(DockView& view, const QMimeData& data, Point point) {
        QDropEvent event(local(view, point), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    /// A drag that nothing accepted, released `height` points above the view's tiles.
    DockDragSystem::Outcome releasedAbove(const DockView& view, double height, bool byKey = false) const {
        // The height is measured from the highest tile edge, not from the edge of the view, so it
        // does not depend on the room above the tiles. The result is in global coordinates, where
        // y grows downwards.
        double top = 0;
        for (const Rect& frame : view.frames()) {
            top = std::max(top, frame.maxY());
        }
        const QPointF global = view.mapToGlobal(local(view, Point{300, top + height}));
        return {.action = Qt::IgnoreAction,
                .point = Point{global.x(), global.y()},
                .buttonPressed = false,
                .endedByKey = byKey};
    }

    /// The view acts on a drop once it has answered it: on the loop's next turn.
    void runDropActions() {
        QCoreApplication::processEvents();
        settle();
    }

    static void expectCleared(const DockView& view) {
        EXPECT_FALSE(view.dragSession().isActive());
        EXPECT_FALSE(view.dragSession().reorderSlot());
        EXPECT_FALSE(view.dragSession().dropIndex());
        EXPECT_FALSE(view.scene().activeDragID);
        // A dragged tile is hidden with opacity 0, so one left at that value would be a gap in the
        // dock.
        for (const DockTile& tile : view.tiles()) {
            EXPECT_EQ(tile.opacity, 1) << tile.entry().title().toStdString();
        }
    }

    FakeDragSystem* drag = nullptr;
};

TEST_F(DockDrag, AnApplicationDraggedTwoSlotsRightIsShownThereAndStaysThere) {
    QTemporaryDir home;
    for (const char* name : {"Mail", "Notes", "Calendar", "Maps"}) {
        const QString contents = home.filePath(QStringLiteral("%1.app/Contents").arg(QLatin1String(name)));
        ASSERT_TRUE(QDir().mkpath(contents));
        QFile(contents + QStringLiteral("/Info.plist")).open(QIODevice::WriteOnly);
        model->pin(QUrl::fromLocalFile(home.filePath(QStringLiteral("%1.app").arg(QLatin1String(name)))));
    }
    DockView& view = shownDock();
    ASSERT_EQ(titles(view), (QStringList{"Finder", "Mail", "Notes", "Calendar", "Maps", "Trash"}));
    // The point and the frame are both copied before the drag, because the tiles move while it
    // runs.
    const Point target = centre(view, QStringLiteral("Calendar"));
    const Rect calendarSlot = view.tiles()[static_cast<std::size_t>(indexOf(view, "Calendar"))].frame;
    drag->during = [&](QWidget&, const QMimeData& data) {
        EXPECT_EQ(DockDragData::itemID(data), view.entries()[1].key());
        EXPECT_EQ(DockDragData::fileURLs(data), std::vector{QUrl::fromLocalFile(home.filePath("Mail.app"))});
        EXPECT_EQ(view.tiles()[1].opacity, 0);
        EXPECT_TRUE(dragOver(view, data, {target.x + 4, target.y}));
        // Slot 3 is the index Mail ends at: Finder 0, Mail 1, Notes 2, Calendar 3 becomes Finder
        // 0, Notes 1, Calendar 2, Mail 3.
        EXPECT_EQ(view.dragSession().reorderSlot(), 3);
        settle();
        // Mail keeps index 1 until the drop; only its frame moves to the slot.
        EXPECT_NEAR(view.tiles()[1].frame.midX(), calendarSlot.midX(), 0.5) << "Mail is laid out in the slot";
        EXPECT_TRUE(drop(view, data, {target.x + 4, target.y}));
    };
    // Tells the view that a target took the drag; IgnoreAction would mean that nothing accepted
    // it.
    drag->outcome.action = Qt::CopyAction;

    pressAndPull(view, QStringLiteral("Mail"));
    runDropActions();

    EXPECT_EQ(drag->runs, 1);
    EXPECT_EQ(titles(view), (QStringList{"Finder", "Notes", "Calendar", "Mail", "Maps", "Trash"}));
    // The stored pins leave out Finder and the Trash: Notes 0, Calendar 1, Mail 2, Maps 3.
    EXPECT_EQ(Pin::decode(defaults.dataValue(Pin::storageKey).value_or(QByteArray()))->at(2).path,
              home.filePath("Mail.app"))
        << "the new order is stored";
    expectCleared(view);
}

TEST_F(DockDrag, APinnedFolderReleasedHighAboveTheDockIsRemoved) {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Projects"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Row {
        const char* name;
        double height;
        bool byKey;
        bool kept;
    };
    // The rows share one folder, so the one that removes it has to come last: after it there is no
    // tile to press. The limit lies between 40 and 120 pt, and Escape overrides it at 200.
    const std::vector<Row> rows = {
        {"40 pt up is kept", 40, false, true},
        {"Escape keeps it however high", 200, true, true},
        {"120 pt up is removed", 120, false, false},
    };
    model->pin(QUrl::fromLocalFile(folder));
    DockView& view = shownDock();
    for (const Row& row : rows) {
        drag->outcome = releasedAbove(view, row.height, row.byKey);
        pressAndPull(view, QStringLiteral("Projects"));
        settle();
        EXPECT_EQ(indexOf(view, QStringLiteral("Projects")) >= 0, row.kept) << row.name;
        expectCleared(view);
    }
}

TEST_F(DockDrag, FinderAndTheTrashDoNotMoveAndARunningApplicationIsNeverRemoved) {
    launch(QStringLiteral("Mail"));
    DockView& view = shownDock();
    pressAndPull(view, QStringLiteral("Finder"));
    pressAndPull(view, QStringLiteral("Trash"));
    // A pull on a fixed tile does not even start a drag, so there is nothing to release.
    EXPECT_EQ(drag->runs, 0);

    drag->outcome = releasedAbove(view, 200);
    pressAndPull(view, QStringLiteral("Mail"));
    // Mail can be dragged, so it stays because of how the release is handled, not because no drag
    // began.
    EXPECT_EQ(drag->runs, 1);
    EXPECT_GE(indexOf(view, QStringLiteral("Mail")), 0);
    expectCleared(view);
}

TEST_F(DockDrag, FilesFromElsewhereArePinnedOnEmptySpaceAndDragsWithoutFilesRefused) {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("report.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    DockView& view = shownDock();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    const Point empty{20, 30};

    EXPECT_FALSE(dragOver(view, text, empty));
    EXPECT_FALSE(drop(view, text, empty));
    // Makes sure the data counts as a file, so a refusal below would be the view's own.
    ASSERT_EQ(DockDragData::fileURLs(files).size(), 1u);
    EXPECT_TRUE(dragOver(view, files, empty));
    EXPECT_FALSE(view.dragSession().dropIndex()) << "no marker for drags from elsewhere";
    EXPECT_TRUE(drop(view, files, empty));
    runDropActions();
    EXPECT_GE(indexOf(view, QStringLiteral("report.txt")), 0);
}

TEST_F(DockDrag, ADropIsAnsweredBeforeTheAlertItEndsInAsksTheUser) {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Inbox"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString outside = home.filePath(QStringLiteral("Outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const auto write = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(folder + QStringLiteral("/one.txt"), "kept");
    write(outside + QStringLiteral("/one.txt"), "new");
    model->pin(QUrl::fromLocalFile(folder));
    DockView& view = shownDock();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(outside + QStringLiteral("/one.txt"))});

    const Point inbox = centre(view, QStringLiteral("Inbox"));
    // Over the middle of the folder's tile the files are meant for the folder, unlike over empty
    // space, where they are pinned.
    EXPECT_TRUE(dragOver(view, files, inbox));
    EXPECT_TRUE(drop(view, files, inbox));
    EXPECT_TRUE(alerts.shown().empty()) << "no alert runs inside the drop, before the source hears of it";

    // The files are checked only once the alert is there; before that they would be unchanged
    // whatever the dock went on to do.
    ASSERT_TRUE(waitUntil([&] { return !alerts.shown().empty(); })) << "the name clash is reported after";
    QFile kept(folder + QStringLiteral("/one.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The clash leaves both sides as they were: the folder keeps its own one.txt, and the source
    // is not taken away.
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/one.txt")));
}

} // namespace
} // namespace pilvo
