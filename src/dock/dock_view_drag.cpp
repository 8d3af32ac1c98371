// The dock view as the source of tile drags and as the destination of drags over it; the
// decisions are the drag session's (input/dock_drag_session.cpp).
#include "dock/dock_frame_loop.h"
#include "dock/dock_host.h"
#include "dock/dock_view.h"
#include "dock/input/dock_drag_data.h"
#include "model/dock_model.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace pilvo {

namespace {

template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

Qt::DropAction toDropAction(DockDragSession::Operation operation) {
    switch (operation) {
    case DockDragSession::Operation::none:
        return Qt::IgnoreAction;
    case DockDragSession::Operation::copy:
        return Qt::CopyAction;
    case DockDragSession::Operation::move:
        return Qt::MoveAction;
    }
    return Qt::IgnoreAction;
}

} // namespace

void DockView::beginDrag(int index) {
    if (!drag_.begin(entries_, index, restingFrames())) {
        return;
    }
    if (stack_) {
        stack_->close();
    }
    hovered_.reset();
    membershipTransition_.reset();
    membershipOrigins_.clear();
    const auto row = static_cast<std::size_t>(index);
    tiles_[row].opacity = 0;
    needFrames();
    requestRedraw();
    const DockItem item = *entries_[row].item();
    const QPointer<DockView> alive(this);
    const DockDragSystem::Outcome outcome =
        dragSystem_->run(*this, DockDragData::make(item), item.icon ? *item.icon : QImage());
    if (alive) {
        finishDrag(outcome);
    }
}

void DockView::finishDrag(const DockDragSystem::Outcome& outcome) {
    const std::optional<QString> key = drag_.activeID();
    DockDragSession::End end{.accepted = outcome.action != Qt::IgnoreAction,
                             .point = std::nullopt,
                             .buttonPressed = outcome.buttonPressed,
                             .endedByKey = outcome.endedByKey};
    if (outcome.point) {
        end.point = viewPoint(mapFromGlobal(QPointF(outcome.point->x, outcome.point->y)));
    }
    const DockDragSession::Action action = drag_.end(end, host_.model().items(), frames_);
    for (DockTile& tile : tiles_) {
        if (key && tile.entry().key() == *key) {
            tile.opacity = 1;
        }
    }
    // The drag took the release: the press is over.
    pointerInput_.cancel();
    needFrames();
    requestRedraw();
    perform(action);
}

void DockView::perform(const DockDragSession::Action& action) {
    DockModel& model = host_.model();
    // The model's items change under its own actions, so each action works on a copy.
    const auto item = [&model](const QString& id) {
        const DockItem* found = DockDragSession::itemWithID(model.items(), id);
        return found != nullptr ? std::optional(*found) : std::nullopt;
    };
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](const DockDragSession::Move& move) {
                       if (const std::optional<DockItem> moved = item(move.id)) {
                           model.move(*moved, move.index);
                       }
                   },
                   [&](const DockDragSession::Remove& remove) {
                       if (const std::optional<DockItem> removed = item(remove.id)) {
                           model.remove(*removed);
                       }
                   },
                   [&](const DockDragSession::Open& open) {
                       if (const std::optional<DockItem> target = item(open.id)) {
                           model.open(open.urls, *target, open.copyFiles);
                       }
                   },
                   [&](const DockDragSession::Pin& pin) {
                       for (const QUrl& url : pin.urls) {
                           model.pin(url);
                       }
                   },
               },
               action);
}

void DockView::applyReorderSlot(DockLayout::Frames& target) const {
    const std::optional<int> slot = drag_.reorderSlot();
    const std::optional<QString>& key = drag_.activeID();
    if (!slot || !key || *slot < 0 || static_cast<std::size_t>(*slot) >= target.size()) {
        return;
    }
    const auto dragged = std::find_if(entries_.begin(), entries_.end(),
                                      [&key](const DockEntry& entry) { return entry.key() == *key; });
    if (dragged == entries_.end() || entries_.size() != target.size()) {
        return;
    }
    std::vector<std::size_t> order;
    order.reserve(target.size());
    const auto from = static_cast<std::size_t>(dragged - entries_.begin());
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (i != from) {
            order.push_back(i);
        }
    }
    order.insert(order.begin() + *slot, from);
    const DockLayout::Frames laidOut = target;
    for (std::size_t k = 0; k < order.size(); ++k) {
        target[order[k]] = laidOut[k];
    }
}

void DockView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void DockView::dragMoveEvent(QDragMoveEvent* event) {
    lastInteraction_ = host_.frameLoop().clock().uptime();
    const Point point = viewPoint(event->position());
    const QMimeData& carried = *event->mimeData();
    if (DockDragData::itemID(carried)) {
        drag_.updateInternal(point, frames_, separatorIndex_.value_or(static_cast<int>(entries_.size())));
        needFrames();
        requestRedraw();
        // Inside the dock every answer is a move, done by the dock itself; the source offers copy.
        event->acceptProposedAction();
        return;
    }
    const Qt::DropAction action = toDropAction(DockDragSession::externalOperation(
        entries_, frames_, point, DockDragData::fileURLs(carried),
        event->modifiers().testFlag(Qt::AltModifier), event->possibleActions().testFlag(Qt::MoveAction)));
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void DockView::dragLeaveEvent(QDragLeaveEvent*) {
    drag_.exit();
    requestRedraw();
}

void DockView::dropEvent(QDropEvent* event) {
    const Point point = viewPoint(event->position());
    const QMimeData& carried = *event->mimeData();
    const std::vector<QUrl> urls = DockDragData::fileURLs(carried);
    const bool optionHeld = event->modifiers().testFlag(Qt::AltModifier);
    const bool sourceAllowsMove = event->possibleActions().testFlag(Qt::MoveAction);
    const std::optional<QString> id = DockDragData::itemID(carried);
    const DockDragSession::Action action =
        id ? drag_.dropInternal(*id, urls, entries_, frames_, host_.model().items(), point, optionHeld,
                                sourceAllowsMove)
           : drag_.dropExternal(urls, entries_, frames_, point, optionHeld, sourceAllowsMove);
    if (std::holds_alternative<std::monostate>(action)) {
        event->ignore();
        return;
    }
    // Answered as a copy whatever the dock did, so no source deletes anything after the drop.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    needFrames();
    requestRedraw();
    // The model's actions may ask the user (a name clash, a failure) in a modal alert. Run inside
    // this handler, the alert's loop would take the window system's next drag events while the
    // toolkit is still in the middle of this one: the source would never hear that the drop is
    // over, and the toolkit's drop state would be torn down under it. So the drop is answered first.
    QTimer::singleShot(0, this, [this, action] { perform(action); });
}

} // namespace pilvo
