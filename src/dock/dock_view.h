#pragma once

#include "core/geometry.h"
#include "core/notification_center.h"
#include "core/work_queue.h"
#include "dock/dock_entry.h"
#include "dock/dock_image_cache.h"
#include "dock/dock_input_region.h"
#include "dock/dock_layout.h"
#include "dock/dock_scene.h"
#include "dock/dock_surface.h"
#include "dock/dock_tile.h"
#include "dock/dock_transition.h"
#include "dock/input/dock_divider_resize.h"
#include "dock/input/dock_drag_session.h"
#include "dock/input/dock_drag_system.h"
#include "dock/input/dock_keyboard_navigation.h"
#include "dock/input/dock_menu_popup.h"
#include "dock/input/dock_pointer_input.h"
#include "dock/retiring_dock_icon.h"
#include "platform/screens.h"
#include "stacks/stack_controller.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QSinglePointEvent;
class QWindow;

namespace pilvo {

class DockHost;
class DockHoverLabel;

/// The content of one dock panel: turns the model's items and the minimised windows into entries,
/// keeps one tile per entry, and runs the dock's frame loop (auto-hide, magnification, hover,
/// membership animations, pointer pass-through). All logic works in the view's coordinates:
/// points, origin at the bottom left, y up. Main thread only.
class DockView : public QWidget {
public:
    /// A view of `size` (the screen's width and `panelHeight`) for the normal panel or the
    /// full-screen overlay. Builds its entries at once; the frame loop starts with `start()`.
    DockView(DockHost& host, Size size, bool fullScreenOverlay, QWidget* parent = nullptr);
    ~DockView() override;

    /// Rebuilds the entries from the model and the minimised windows and reconciles the tiles:
    /// tiles are kept by key, new ones fade in, removed ones fade out, and the row eases from
    /// where it was to where it belongs. Runs no frame itself.
    void reload();

    /// Lays the dock out again at once (after a preference change).
    void refreshLayout();

    /// Drops every derived image, then reloads (after new stack artwork).
    void reloadArtwork();

    /// The screen of the panel the view belongs to; a view without one runs no frames.
    void setScreen(ScreenInfo screen) { screen_ = std::move(screen); }
    const std::optional<ScreenInfo>& screenInfo() const { return screen_; }

    /// Starts ticking on the host's frame loop and following space changes; runs one frame.
    void start();

    /// Stops ticking and following space changes.
    void stop();

    /// One frame; see dock_view_tick.cpp.
    void tick();

    /// Where the separator between the applications and the other entries goes.
    std::optional<int> separatorIndex() const { return separatorIndex_; }

    /// The resting dock width. The icon size behind it ("restingIconSize") is derived once from
    /// "dockWidthFraction" and stored, so the icons keep their size while entries come and go.
    double preferredDockWidth();

    /// The height of the resting dock content in whole device pixels, for the avoidance band.
    double restingContentHeight();

    /// How far the tiles move down when the dock is fully hidden.
    double hideDistance() const;

    /// The tile a click at `point` reaches: while the dock is mostly shown, the first tile whose
    /// frame contains it, an application's tile reaching down to the screen edge. None outside
    /// the view's bounds.
    std::optional<int> tileAt(Point point) const;

    bool isFullScreenOverlay() const { return isFullScreenOverlay_; }
    const std::vector<DockEntry>& entries() const { return entries_; }
    const std::vector<DockTile>& tiles() const { return tiles_; }
    /// The current, animated frame of every entry, before the hide offset.
    const DockLayout::Frames& frames() const { return frames_; }
    /// The tile under the pointer, or the keyboard tile.
    std::optional<int> hovered() const { return hovered_; }
    /// 0 shown … 1 hidden.
    double hiddenAmount() const { return hiddenAmount_; }
    bool isInFullScreenSpace() const { return isInFullScreenSpace_; }
    bool awaitingFullScreenEdge() const { return awaitingFullScreenEdge_; }
    bool isAnimating() const { return isAnimating_; }
    /// True while the view needs frames at the screen's rate: it animates, its layout is due, the
    /// dock is busy, a hide is pending, or the pointer is in its zone. False for a view that runs
    /// no frames.
    bool wantsFrames() const { return wantsFrames_; }
    const QSet<QString>& runningIDs() const { return runningIDs_; }
    const QSet<QString>& appearingIDs() const { return appearingIDs_; }
    const std::optional<DockTransition>& membershipTransition() const { return membershipTransition_; }
    const std::vector<RetiringDockIcon>& retiringIcons() const { return retiringIcons_; }
    /// Where the panel takes pointer input, as of the latest frame.
    const DockInputRegion& inputRegion() const { return inputRegion_; }
    const DockHoverLabel& hoverLabel() const { return *hoverLabel_; }
    DockImageCache& imageCache() { return imageCache_; }

    /// The keyboard-navigation tile; none while navigation is off.
    std::optional<int> keyboardIndex() const { return navigation_.index(); }
    /// Drops the selection when another window took the keyboard; the next frame follows it.
    void setKeyboardIndex(std::optional<int> index);

    /// Gives the dock the keyboard with the first tile selected; nothing without entries or
    /// outside a dock panel.
    void beginKeyboardNavigation();

    /// Leaves keyboard navigation and gives the keyboard back to the window that had it.
    void endKeyboardNavigation();

    /// The primary action of row `index`: focus a minimised window, activate or open an item.
    /// Ends keyboard navigation first.
    void activate(int index);

    /// The stack pop-up opened from this dock, open or closed; null before the first.
    StackController* stack() const { return stack_.get(); }
    /// True while the stack pop-up shows.
    bool isStackVisible() const { return stack_ && stack_->isVisible(); }

    /// The context menu of `entry`, built from the state at this moment.
    std::unique_ptr<QMenu> contextMenu(const DockEntry& entry);

    /// Pops up the context menu of row `index` at `point` (view coordinates, y up).
    void showContextMenu(int index, Point point);

    /// Pops up the program's menu (the host's) at `point` (view coordinates, y up).
    void showApplicationMenu(Point point);

    /// The context menu on screen now; null when none is.
    QMenu* openMenu() const { return menuPopup_.openMenu(); }

    /// Starts dragging row `index` out of the dock and runs the drag to its end; Finder, the Trash
    /// and minimised windows do not move.
    void beginDrag(int index);

    /// The drag started in this view, and the view's answers to drags over it.
    const DockDragSession& dragSession() const { return drag_; }

    /// Replaces the window system's drag (the toolkit's by default).
    void setDragSystem(std::unique_ptr<DockDragSystem> system) { dragSystem_ = std::move(system); }

    // Sizing and divider resizing (dock_view_sizing.cpp).

    /// Clamps a dock width to the widths that icon sizes 16 and 96 give (at most 0.98 of the
    /// view) and stores it as "dockWidthFraction", measured so that the dock view that derives the
    /// resting icon size first gets the icon size `width` has here.
    void setDockWidth(double width);

    /// The width fraction the current entries need at `iconSize`, at most 0.98.
    double widthFraction(double iconSize) const;

    /// The resting dock width as a fraction of the view, within the fractions of 16 and 96 pt icons.
    double actualWidthFraction();

    /// A drag of the divider, with the pointer in the view's coordinates: the press (nothing
    /// without frames), every motion (each stores a width once the drag picked its axis), and the
    /// release.
    void beginDividerResize(Point pointer);
    void updateDividerResize(Point pointer);
    void endDividerResize(Point pointer);

    /// Steps the resting icon size by `steps` times 2 pt (accessibility), within 16 … 96.
    void stepDividerSize(int steps);

    /// The divider drag in progress and its axis.
    const DockDividerResize& dividerResize() const { return resize_; }
    /// Where the divider is, in the view's coordinates; only meaningful while it is shown.
    const Rect& dividerFrame() const { return dividerFrame_; }
    bool isDividerShown() const { return dividerShown_; }

    /// What the view draws now, as plain values.
    DockScene scene() const;

    /// Draws the dock (shelf, tiles, fading icons, badges) on `painter`, which is in the view's
    /// widget coordinates; the hover label draws itself.
    void paintDock(QPainter& painter);

    /// Where everything the view draws now lies, badges and shadows included, in the widget's
    /// coordinates (y down): the columns of the tiles and the shelf's band. A frame repaints this and
    /// what it covered before.
    QRegion contentRegion() const;

    /// The height of every dock panel and view, in points.
    static constexpr double panelHeight = 340;
    /// Magnification reach passed to the layout.
    static constexpr double influence = 150;
    /// Icons normalised at once per reload; any more are prepared on a worker thread and shown as
    /// they are until then, so that a long pin list never holds the main thread up.
    static constexpr int immediateNormalizations = 32;
    /// Reflections and icon shadows made at once per paint, of each; any more are made on a worker
    /// thread and drawn when they are ready, so that the first paint of a long dock never holds the
    /// main thread up.
    static constexpr int immediateBlurs = 32;
    /// Images made in one background job.
    static constexpr std::size_t blurJobSize = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Frame;

    // Reconciliation (dock_view_reload.cpp).
    std::vector<DockEntry> makeEntries(std::vector<ImageRef>& unprepared) const;
    void prepareArtwork(const std::vector<ImageRef>& images);
    void prepareBlurred(std::vector<DockImageCache::Deferred> deferred);
    void retireRemovedTiles(const QSet<QString>& newKeys, bool animate);
    DockLayout::Frames startFrames(const QHash<QString, Rect>& oldFrames, bool animate);
    void rebuildTiles(bool animate);

    // The frame (dock_view_tick.cpp).
    bool beginFrame(Frame& frame);
    void followFullScreen(Frame& frame, bool inFullScreen);
    void locatePointer(Frame& frame) const;
    void updateHiddenAmount(Frame& frame);
    std::optional<double> magnificationCentre(const Frame& frame) const;
    DockLayout::Frames targetFrames(const Frame& frame);
    void easeFrames(Frame& frame, const DockLayout::Frames& target);
    void fadeTiles(Frame& frame);
    void placeTiles(const DockLayout::Frames& target);
    void updateHovered(Frame& frame);
    void updateInputRegion(const Frame& frame);
    DockInputRegion acceptingRegion(const Frame& frame) const;
    QRegion nextInputShape(Point pointer) const;
    void updateHoverLabel();
    void finishOverlayEntry();
    void noteWantsFrames(const Frame& frame);
    /// Places the divider in the separator gap, moved down by `offset`.
    void positionDivider(double offset);
    bool isOverDivider(Point point) const;
    /// A press on the divider: the primary button starts a drag, the secondary one (or Control)
    /// opens the program's menu.
    void pressDivider(const QMouseEvent& event, Point point);
    /// The up-down resize cursor over the divider and during its drag.
    void updateCursor(Point pointer);
    DockDividerResize::Row resizeRow() const;

    DockLayout::Frames restingFrames();
    double backingScale() const;
    QWindow* panelWindow() const;
    Point pointerInView() const;
    void requestRedraw();
    void drawIntoSurface(QPainter& painter);
    /// Hands the position of a pointer event on the panel to the frame loop.
    void notePointer(const QSinglePointEvent& event);
    /// Where a pointer event happened, in the view's coordinates.
    Point viewPoint(const QSinglePointEvent& event) const;
    /// A point in the widget's coordinates (y down) in the view's.
    Point viewPoint(QPointF position) const;
    // Drag and drop (dock_view_drag.cpp).
    void finishDrag(const DockDragSystem::Outcome& outcome);
    /// Carries out what a drop or a drag's end decided.
    void perform(const DockDragSession::Action& action);
    /// Lays the target frames out with a dragged application in its reorder slot.
    void applyReorderSlot(DockLayout::Frames& target) const;
    /// Opens, closes or swaps the stack pop-up of the folder `item` at row `index`.
    void toggleStack(const DockItem& item, int index);
    /// The frame of tile `index` on the screen (global coordinates, y down).
    Rect screenFrame(int index) const;
    // Menus (dock_view_menus.cpp).
    std::unique_ptr<QMenu> folderMenu(const DockItem& item);
    /// Shows `menu` at `point` (view coordinates, y up); nothing for a missing or empty menu.
    void popUp(std::unique_ptr<QMenu> menu, Point point);
    /// Marks the layout due and brings the frame loop to full rate.
    void needFrames();

    DockHost& host_;
    const bool isFullScreenOverlay_;
    std::vector<DockEntry> entries_;
    bool awaitingArtwork_ = false;
    std::vector<DockTile> tiles_;
    DockLayout::Frames frames_;
    std::optional<int> hovered_;
    NotificationCenter::Observation spaceObserver_;
    double hiddenAmount_ = 0;
    bool isInFullScreenSpace_ = false;
    bool awaitingFullScreenEdge_ = false;
    /// System uptime of the last user interaction, for auto-hide.
    double lastInteraction_;
    DockHoverLabel* hoverLabel_;
    DockSurface surface_;
    bool showsResizeCursor_ = false;
    Rect dividerFrame_;
    bool dividerShown_ = false;
    // Divider resizing sets the session; the frame reads it.
    DockDividerResize resize_;
    QSet<QString> runningIDs_;
    std::optional<Point> lastPointer_;
    bool layoutDirty_ = true;
    bool isAnimating_ = true;
    bool wantsFrames_ = true;
    double lastTickTime_;
    QSet<QString> appearingIDs_;
    std::optional<DockTransition> membershipTransition_;
    DockLayout::Frames membershipOrigins_;
    QHash<QString, double> appearanceOrigins_;
    std::vector<RetiringDockIcon> retiringIcons_;
    DockImageCache imageCache_;

    std::optional<int> separatorIndex_;
    std::optional<ScreenInfo> screen_;
    DockInputRegion inputRegion_;
    /// `inputRegion_` in window coordinates, whole points, and the rectangles it unites.
    QRegion inputShape_;
    std::vector<QRect> inputShapeRects_;
    std::optional<QRegion> writtenInputRegion_;
    QRegion paintedRegion_;

    DockKeyboardNavigation navigation_;
    DockPointerInput pointerInput_;
    DockMenuPopup menuPopup_;
    DockDragSession drag_;
    std::unique_ptr<DockDragSystem> dragSystem_;
    std::unique_ptr<StackController> stack_;
    // Made on first use; last, so that it stops first: the view waits for one job at most.
    std::unique_ptr<WorkQueue> blurQueue_;
};

} // namespace pilvo
