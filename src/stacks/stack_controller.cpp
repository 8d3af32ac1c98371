// The stack controller's life: showing, closing, the monitors of clicks and keys, the keys
// themselves, selection, opening, navigation and drags out of the stack.
#include "stacks/stack_controller.h"

#include "model/folder_access_lease.h"
#include "platform/workspace.h"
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

namespace pilvo {

StackController::StackController(const QString& url, Dependencies dependencies)
    : deps_(std::move(dependencies)), log_(programSubsystem, QStringLiteral("Stacks")),
      rootURL_(QDir::cleanPath(url)), folder_(rootURL_),
      panel_(std::make_unique<StackPanel>(QFileInfo(rootURL_).fileName(), *deps_.clock)) {
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(reloadDelayMilliseconds);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { loadFolder(false); });
}

StackController::~StackController() {
    removeMonitors();
}

bool StackController::isVisible() const {
    return !dismissed_ && (panel_->isVisible() || isMenuTracking_);
}

void StackController::show(const Rect& anchor, QWidget* dockWindow) {
    anchor_ = anchor;
    dockWindow_ = dockWindow;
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
    dismissed_ = true;
    ++generation_;
    stopWatching();
    removeMonitors();
    if (trackingMenu_) {
        trackingMenu_->close();
    }
    trackingMenu_ = nullptr;
    isMenuTracking_ = false;
    accessLease_.reset();
    dropPresentation();
    activeSubmenus_.clear();
    menuFolders_.clear();
    loadedMenus_.clear();
    panel_->clearContent();
    panel_->hide();
    // The handler may delete the controller: nothing of it is touched after the call.
    const std::function<void()> closed = std::move(onClose);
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

QScrollArea* StackController::gridScrollArea() const {
    return grid_ ? qobject_cast<QScrollArea*>(grid_->parentWidget() ? grid_->parentWidget()->parentWidget()
                                                                    : nullptr)
                 : nullptr;
}

void StackController::installMonitors() {
    removeMonitors();
    qApp->installEventFilter(this);
    monitorsInstalled_ = true;
    if (deps_.center != nullptr) {
        const QPointer<StackController> self(this);
        preferenceObserver_ =
            deps_.center->observe(StackPreferences::changedNotification, [self](const Notification& note) {
                if (!self) {
                    return;
                }
                const QString changed = note.userInfo.value(StackPreferences::folderKey).toString();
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
    if (monitorsInstalled_) {
        qApp->removeEventFilter(this);
        monitorsInstalled_ = false;
    }
    preferenceObserver_ = {};
}

// A click keeps the stack open on its panel, the dock window, or a window that belongs to the
// panel (the access prompt, a card's menu).
bool StackController::keepsOpen(QWidget* clicked) const {
    if (clicked == nullptr) {
        return false;
    }
    QWidget* window = clicked->window();
    for (QWidget* w = window; w != nullptr; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == panel_.get() || (dockWindow_ && w == dockWindow_.data())) {
            return true;
        }
    }
    // A card's menu has no parent widget but is on screen while it is open.
    return qobject_cast<QMenu*>(window) != nullptr;
}

bool StackController::eventFilter(QObject* watched, QEvent* event) {
    if (dismissed_ || draggingFile_ || isMenuTracking_) {
        return false;
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != panel_.get()) {
            return false;
        }
        // A key the stack takes is accepted, or it would go on to the parents of its widget.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!handleKey(key->key(), key->modifiers())) {
            return false;
        }
        key->accept();
        return true;
    }
    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) && widget != nullptr &&
            !keepsOpen(widget)) {
            close();
        }
    }
    return false;
}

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
    const StackKeys::Press press = StackKeys::interpret(key, modifiers, true, true);
    const bool fanMode = mode_ == StackViewMode::fan && fan_;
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
}

void StackController::openEntry(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    const StackEntry entry = entries_[static_cast<std::size_t>(index)];
    if (entry.isDirectory && !entry.isPackage) {
        history_.push_back(folder_);
        folder_ = entry.url;
        selected_.reset();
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

void StackController::quickLook() {
    if (entries_.empty()) {
        return;
    }
    if (!selected_) {
        select(0);
    }
}

void StackController::dragStarted() {
    draggingFile_ = true;
    ++generation_;
    refreshTimer_.stop();
}

void StackController::dragEnded(Qt::DropAction action) {
    draggingFile_ = false;
    if (action == Qt::IgnoreAction) {
        panel_->raise();
        panel_->activateWindow();
        loadFolder(false);
        return;
    }
    close();
}

} // namespace pilvo
