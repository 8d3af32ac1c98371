// The dock view's activation of rows and its keyboard navigation; the pointer's part is in
// input/dock_pointer_input.cpp.
#include "dock/dock_frame_loop.h"
#include "dock/dock_host.h"
#include "dock/dock_panel.h"
#include "dock/dock_view.h"
#include "model/dock_model.h"
#include "windows/window_manager.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace pilvo {

void DockView::setKeyboardIndex(std::optional<int> index) {
    navigation_.select(index);
    needFrames();
}

void DockView::beginKeyboardNavigation() {
    auto* panel = dynamic_cast<DockPanel*>(window());
    if (entries_.empty() || panel == nullptr) {
        return;
    }
    navigation_.begin();
    layoutDirty_ = true;
    lastInteraction_ = host_.frameLoop().clock().uptime();
    panel->beginKeyboardMode();
    setFocus(Qt::OtherFocusReason);
    host_.frameLoop().wake();
    tick();
}

void DockView::endKeyboardNavigation() {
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
    const DockEntry entry = entries_[static_cast<std::size_t>(index)];
    if (const DockWindow* window = entry.window()) {
        host_.windowManager().focus(*window);
        return;
    }
    const DockItem& item = *entry.item();
    const bool commandHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::MetaModifier);
    if (item.kind == DockItem::Kind::folder && !commandHeld) {
        // A plain click on a folder toggles its stack pop-up, which the dock does not offer yet.
        return;
    }
    host_.model().activate(item);
}

void DockView::keyPressEvent(QKeyEvent* event) {
    const DockKeyboardNavigation::Outcome outcome =
        navigation_.key(event->key(), static_cast<int>(entries_.size()));
    using Action = DockKeyboardNavigation::Action;
    switch (outcome.action) {
    case Action::ignore:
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
        QWidget::keyPressEvent(event);
        break;
    }
    refreshLayout();
}

// Tab and Shift-Tab move the keyboard selection instead of the focus.
bool DockView::focusNextPrevChild(bool) {
    return false;
}

void DockView::showContextMenu(int index, Point point) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    std::unique_ptr<QMenu> menu = contextMenu(entries_[static_cast<std::size_t>(index)]);
    if (!menu || menu->isEmpty()) {
        return;
    }
    menuPopup_.show(std::move(menu), mapToGlobal(QPointF(point.x, height() - point.y)).toPoint());
}

} // namespace pilvo
