// The stack controller's life: showing, closing, the monitors of clicks and keys, the keys
// themselves, selection, opening, navigation and drags out of the stack.
#include "stacks/stack_controller.h"

#include "model/folder_access_lease.h"
#include "platform/workspace.h"
#include "stacks/preview/quick_look_panel.h"
#include "stacks/stack_card.h"
#include "stacks/stack_fan_view.h"
#include "stacks/stack_grid_layout.h"
#include "stacks/stack_grid_view.h"
#include "stacks/stack_item_view.h"
#include "stacks/stack_keys.h"
#include "stacks/stack_panel.h"
#include "stacks/stack_preferences.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QUrl>
#include <QWindow>
#include <algorithm>

namespace pilvo {

// Members are initialised in the order of their declaration, so `deps_` and `rootURL_` are ready
// when `folder_` and the panel read them. `dependencies` has been moved from by then, hence the
// use of `deps_`.
StackController::StackController(const QString& url, Dependencies dependencies)
    : deps_(std::move(dependencies)), log_(programSubsystem, QStringLiteral("Stacks")),
      rootURL_(QDir::cleanPath(url)), folder_(rootURL_),
      panel_(std::make_unique<StackPanel>(QFileInfo(rootURL_).fileName(), *deps_.clock, deps_.panels)) {
    // Restarting a running single-shot timer postpones it, so a burst of changes ends in one
    // reload: changes at 0, 100 and 150 ms reload at 350 ms.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(reloadDelayMilliseconds);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { loadFolder(false); });
}

// Takes down the monitors and the preview's callbacks, but does not run `onClose`; that belongs to
// `close()`.
StackController::~StackController() {
    removeMonitors();
    endPreview();
}

bool StackController::isVisible() const {
    return !dismissed_ && (panel_->isVisible() || isMenuTracking_);
}

void StackController::show(const Rect& anchor, QWidget* dockWindow) {
    anchor_ = anchor;
    dockWindow_ = dockWindow;
    // Must be cleared before the outcome of the load arrives, since `apply` drops outcomes of a
    // dismissed stack.
    dismissed_ = false;
    installMonitors();
    showMessage(loadingText, false, true);
    loadFolder(false);
}

void StackController::close() {
    if (dismissed_) {
        panel_->hide();
        return;
    }
    // Set before anything is taken down, so that events arriving during the teardown find the
    // stack dismissed and do not start a second close.
    dismissed_ = true;
    // Makes the token of a read still under way stale.
    ++generation_;
    stopWatching();
    removeMonitors();
    if (trackingMenu_) {
        trackingMenu_->close();
    }
    trackingMenu_ = nullptr;
    isMenuTracking_ = false;
    endPreview();
    // A read still under way holds its own share of the lease, so the folder's access lasts until
    // that read is done.
    accessLease_.reset();
    dropPresentation();
    activeSubmenus_.clear();
    menuFolders_.clear();
    loadedMenus_.clear();
    panel_->clearContent();
    panel_->hide();
    // The handler may delete the controller: nothing of it is touched after the call.
    const std::function<void()> closed = std::move(onClose);
    // A moved-from function is in an unspecified state, so it is emptied to make sure the handler
    // runs once. The local copy also keeps the handler alive if it deletes the controller.
    onClose = nullptr;
    if (closed) {
        closed();
    }
}

void StackController::dropPresentation() {
    grid_ = nullptr;
    fan_ = nullptr;
}

StackGridView* StackController::grid() const {
    return grid_;
}

StackFanView* StackController::fan() const {
    return fan_;
}

// A scroll area's widget is a child of the viewport, so the area is the grid's grandparent. Null
// while a fan or a message is shown.
QScrollArea* StackController::gridScrollArea() const {
    return grid_ ? qobject_cast<QScrollArea*>(grid_->parentWidget() ? grid_->parentWidget()->parentWidget()
                                                                    : nullptr)
                 : nullptr;
}

void StackController::installMonitors() {
    // Lets a repeated call replace the monitors instead of doubling them.
    removeMonitors();
    const QPointer<StackController> self(this);
    if (deps_.globalClicks != nullptr) {
        globalMonitor_ = deps_.globalClicks->observePresses([self] {
            // A file dragged out may be dropped in another program, so presses there must not
            // close the stack during the drag.
            if (self && !self->draggingFile_) {
                self->close();
            }
        });
    }
    localMonitor_ = std::make_unique<LocalEventMonitor>([self](QWindow* window, const QInputEvent& event) {
        return self && self->localEvent(window, event);
    });
    if (deps_.center != nullptr) {
        preferenceObserver_ =
            deps_.center->observe(StackPreferences::changedNotification, [self](const Notification& note) {
                if (!self) {
                    return;
                }
                const QString changed = note.userInfo.value(StackPreferences::folderKey).toString();
                // Settings belong to the root folder, so a change reloads the stack even while a
                // subfolder is shown. Notifications for other folders, or without a folder, are
                // ignored.
                if (QDir::cleanPath(changed) != self->rootURL_) {
                    return;
                }
                if (self->trackingMenu_) {
                    self->trackingMenu_->close();
                }
                self->loadFolder(false);
            });
    }
}

void StackController::removeMonitors() {
    localMonitor_.reset();
    globalMonitor_.reset();
    preferenceObserver_ = {};
}

// A press keeps the stack open on its panel, the dock window, the preview window, or a window
// that belongs to one of them (the access prompt, a card's menu).
bool StackController::keepsOpen(const QWindow* window) const {
    const QWindow* owners[] = {panel_->windowHandle(), dockWindow_ ? dockWindow_->windowHandle() : nullptr,
                               deps_.preview != nullptr ? deps_.preview->windowHandle() : nullptr};
    return std::any_of(std::begin(owners), std::end(owners), [window](const QWindow* owner) {
        return LocalEventMonitor::belongsTo(window, owner);
    });
}

bool StackController::localEvent(QWindow* window, const QInputEvent& event) {
    // A drag or an open menu handles its own input; the stack neither acts on it nor closes.
    if (dismissed_ || draggingFile_ || isMenuTracking_) {
        return false;
    }
    if (event.type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        // Keys typed in other windows are left alone, and they do not close the stack.
        return window != nullptr && window == panel_->windowHandle() && handleKey(key.key(), key.modifiers());
    }
    // The press is not consumed, so it still reaches what was clicked. After `close()` the
    // controller may be gone, hence the constant result.
    if (!keepsOpen(window)) {
        close();
    }
    return false;
}

// Closing, or opening a file, may delete the controller through `onClose`. The result therefore
// comes from the local `press`, and no member may be read after the switch.
bool StackController::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    const StackKeys::Press press = StackKeys::interpret(key, modifiers, showingEntries_, !entries_.empty());
    switch (press.action) {
    case StackKeys::Action::none:
        break;
    case StackKeys::Action::close:
        close();
        break;
    case StackKeys::Action::preview:
        quickLook();
        break;
    case StackKeys::Action::open:
        if (selected_) {
            openEntry(*selected_);
        }
        break;
    case StackKeys::Action::back:
        goBack();
        break;
    case StackKeys::Action::move:
        moveSelection(key, modifiers);
        break;
    }
    return press.consumed;
}

void StackController::moveSelection(int key, Qt::KeyboardModifiers modifiers) {
    // Interprets the key once more to get its direction, with both flags true because a move was
    // already decided on.
    const StackKeys::Press press = StackKeys::interpret(key, modifiers, true, true);
    const bool fanMode = mode_ == StackViewMode::fan && fan_;
    // A fan counts its cards, not the entries, so that the keyboard cannot move to an item without
    // a card.
    const int count = fanMode ? static_cast<int>(fan_->cards().size()) : static_cast<int>(entries_.size());
    const int columns = grid_ ? grid_->columns() : 1;
    const int index = StackKeys::moved(selected_, press.direction, columns, fanMode, count);
    select(index);
    scrollToCell(index);
}

void StackController::scrollToCell(int index) {
    QScrollArea* area = gridScrollArea();
    if (!grid_ || area == nullptr) {
        return;
    }
    const Rect cell = StackGridLayout::cell(index, grid_->columns());
    // The margins of half a cell around its centre bring the whole cell into view: a centre at 150
    // with a width of 100 shows 100 to 200.
    area->ensureVisible(static_cast<int>(cell.midX()), static_cast<int>(cell.midY()),
                        static_cast<int>(cell.width() / 2), static_cast<int>(cell.height() / 2));
    grid_->realize();
}

void StackController::select(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    // A fan shows only its first cards: an entry beyond them cannot be the selection.
    if (mode_ == StackViewMode::fan && fan_ && static_cast<std::size_t>(index) >= fan_->cards().size()) {
        return;
    }
    selected_ = index;
    if (grid_) {
        grid_->setSelection(index);
    }
    if (fan_) {
        for (std::size_t i = 0; i < fan_->cards().size(); ++i) {
            fan_->cards()[i]->setSelected(static_cast<int>(i) == index);
        }
    }
    // An open preview follows the selection.
    if (isPreviewing()) {
        deps_.preview->preview(entries_[static_cast<std::size_t>(index)], panel_->windowHandle());
    }
}

void StackController::openEntry(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    // A copy, because `openItem` takes the path by reference and ends in `close()`, which may
    // delete the controller and its entries.
    const StackEntry entry = entries_[static_cast<std::size_t>(index)];
    // A package is a directory on disk but is opened like a file.
    if (entry.isDirectory && !entry.isPackage) {
        // Pushed before `folder_` is overwritten: entering /a/b/c from /a/b leaves /a/b on the
        // history for `goBack`.
        history_.push_back(folder_);
        folder_ = entry.url;
        // Otherwise the load would remember the URL selected in the folder being left.
        selected_.reset();
        // Also cancels a pending reload, which would otherwise restart the read of the new folder.
        stopWatching();
        loadFolder(true);
        return;
    }
    openItem(entry.url);
}

void StackController::openItem(const QString& path) {
    if (deps_.workspace != nullptr) {
        deps_.workspace->open(QUrl::fromLocalFile(path));
    }
    close();
}

void StackController::goBack() {
    if (history_.empty()) {
        return;
    }
    folder_ = history_.back();
    history_.pop_back();
    selected_.reset();
    stopWatching();
    loadFolder(true);
}

// The preview window is shared, so its being visible is not enough: `previewing_` tells whether
// this stack is the one using it.
bool StackController::isPreviewing() const {
    return previewing_ && deps_.preview != nullptr && deps_.preview->isVisible();
}

void StackController::quickLook() {
    if (entries_.empty()) {
        return;
    }
    if (!selected_) {
        select(0);
    }
    // Tested again because `select` may refuse the index, for example in a fan without cards.
    if (deps_.preview == nullptr || !selected_) {
        return;
    }
    if (isPreviewing()) {
        endPreview();
        panel_->takeKeyboard();
        return;
    }
    const QPointer<StackController> self(this);
    // Keys pressed in the preview window act on the stack, so arrows move the selection from there
    // too.
    deps_.preview->onKey = [self](const QKeyEvent& key) {
        return self && self->handleKey(key.key(), key.modifiers());
    };
    deps_.preview->onDismissed = [self] {
        if (self) {
            self->previewing_ = false;
            self->panel_->takeKeyboard();
        }
    };
    previewing_ = true;
    deps_.preview->preview(entries_[static_cast<std::size_t>(*selected_)], panel_->windowHandle());
}

// Hides the preview window when it shows this stack's item, and lets go of it.
void StackController::endPreview() {
    // The callbacks stay untouched here, since another stack may have set them.
    if (!previewing_ || deps_.preview == nullptr) {
        previewing_ = false;
        return;
    }
    previewing_ = false;
    // Cleared before the dismissal, so that it does not call back into this stack and take the
    // keyboard for a panel about to close.
    deps_.preview->onKey = nullptr;
    deps_.preview->onDismissed = nullptr;
    deps_.preview->dismiss();
}

void StackController::dragStarted() {
    draggingFile_ = true;
    // Drops a read under way, whose outcome would replace the cards during the drag.
    ++generation_;
    refreshTimer_.stop();
}

void StackController::dragEnded(Qt::DropAction action) {
    // Must come before the reload below, because `loadFolder` does nothing during a drag.
    draggingFile_ = false;
    // A cancelled drag keeps the stack open, and the reload catches up with changes ignored
    // meanwhile.
    if (action == Qt::IgnoreAction) {
        panel_->takeKeyboard();
        loadFolder(false);
        return;
    }
    close();
}

} // namespace pilvo
