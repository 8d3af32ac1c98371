// The dock view's activation of rows and its keyboard navigation; the pointer's part is in
// input/dock_pointer_input.cpp.
#include "dock/dock_frame_loop.h"
#include "dock/dock_host.h"
#include "dock/dock_panel.h"
#include "dock/dock_view.h"
#include "model/dock_model.h"
#include "windows/window_manager.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace pilvo {

void DockView::setKeyboardIndex(std::optional<int> index) {
    navigation_.select(index);
    needFrames();
}

void DockView::beginKeyboardNavigation() {
    auto* panel = dynamic_cast<DockPanel*>(window());
    if (entries_.empty() || panel == nullptr) {
        // Checked before any state changes, so a refused start leaves the selection, focus and
        // panel mode as they were.
        return;
    }
    navigation_.begin();
    layoutDirty_ = true;
    // Counts as user interaction, so the auto-hide time runs from here.
    lastInteraction_ = host_.frameLoop().clock().uptime();
    panel->beginKeyboardMode();
    setFocus(Qt::OtherFocusReason);
    host_.frameLoop().wake();
    tick();
}

void DockView::endKeyboardNavigation() {
    // A false result means there was nothing to end, which lets activate() call this for mouse
    // clicks too without touching the panel's keyboard mode.
    if (!navigation_.end()) {
        return;
    }
    needFrames();
    if (auto* panel = dynamic_cast<DockPanel*>(window())) {
        panel->endKeyboardMode();
    }
}

void DockView::activate(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    endKeyboardNavigation();
    // A copy, because the calls below can lead to a reload that rebuilds entries_; `window` and
    // `item` point into this copy and stay valid.
    const DockEntry entry = entries_[static_cast<std::size_t>(index)];
    if (const DockWindow* window = entry.window()) {
        if (stack_) {
            stack_->close();
        }
        host_.windowManager().focus(*window);
        return;
    }
    const DockItem& item = *entry.item();
    if (item.kind != DockItem::Kind::folder) {
        if (stack_) {
            stack_->close();
        }
        host_.model().activate(item);
        return;
    }
    // Only the row index is passed in, so the modifier is read from the keyboard now. With Meta
    // held, a folder is activated like any other item instead of opening its stack.
    if (QGuiApplication::queryKeyboardModifiers().testFlag(Qt::MetaModifier)) {
        host_.model().activate(item);
        return;
    }
    toggleStack(item, index);
}

// A second click on the same folder closes its stack; a click on another folder swaps them.
void DockView::toggleStack(const DockItem& item, int index) {
    // cleanPath drops a trailing slash, so an item stored as "/a/b/" still matches a stack rooted
    // at "/a/b".
    if (isStackVisible() && stack_->rootURL() == QDir::cleanPath(item.url)) {
        stack_->close();
        stack_.reset();
        return;
    }
    if (stack_) {
        stack_->close();
    }
    stack_ = host_.makeStack(item.url);
    if (!stack_) {
        return;
    }
    // The callback is kept by the stack, so it reaches the view through a QPointer, which turns
    // null when the widget is destroyed.
    const QPointer<DockView> self(this);
    stack_->onClose = [self] {
        if (self) {
            self->layoutDirty_ = true;
            self->tick();
        }
    };
    // Without a visible window there is nothing to anchor to: the new stack is kept but not shown.
    if (window() == nullptr || !window()->isVisible()) {
        return;
    }
    stack_->show(screenFrame(index), window());
    needFrames();
}

Rect DockView::screenFrame(int index) const {
    const Rect& frame = frames_[static_cast<std::size_t>(index)];
    // Flips y from bottom-up to top-down: in a view 340 high, a frame whose maxY is 74 has its top
    // edge at widget y 266. The caller must pass a valid index.
    const QPointF topLeft = mapToGlobal(QPointF(frame.minX(), height() - frame.maxY()));
    return Rect(topLeft.x(), topLeft.y(), frame.width(), frame.height());
}

void DockView::keyPressEvent(QKeyEvent* event) {
    const DockKeyboardNavigation::Outcome outcome =
        navigation_.key(event->key(), static_cast<int>(entries_.size()));
    using Action = DockKeyboardNavigation::Action;
    switch (outcome.action) {
    case Action::ignore:
        // Returning leaves the key event accepted, so it goes no further, and the layout is not
        // refreshed.
        return;
    case Action::activate:
        activate(outcome.index);
        return;
    case Action::showMenu: {
        const Rect& frame = frames_[static_cast<std::size_t>(outcome.index)];
        showContextMenu(outcome.index, Point{frame.midX(), frame.maxY()});
        break;
    }
    case Action::end:
        endKeyboardNavigation();
        break;
    case Action::move:
        lastInteraction_ = host_.frameLoop().clock().uptime();
        break;
    case Action::passOn:
        // The base class ignores the event, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(event);
        break;
    }
    refreshLayout();
}

// Tab and Shift-Tab move the keyboard selection instead of the focus.
bool DockView::focusNextPrevChild(bool) {
    // False tells Qt that focus did not move, so the key is then delivered to keyPressEvent().
    return false;
}

void DockView::showContextMenu(int index, Point point) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    popUp(contextMenu(entries_[static_cast<std::size_t>(index)]), point);
}
} // namespace pilvo
