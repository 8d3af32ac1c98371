/*
 * Decides what a drag means for the dock and leaves the model untouched. A dragged application
 * gets a reorder slot, measured against frames saved at the start, so tiles shifting under the
 * pointer don't disturb the choice; other drags get a drop index from the current frames. A drop
 * returns its Action but leaves the session active, so `end` must still follow to clear it.
 */
#include "dock/input/dock_drag_session.h"

#include "model/dock_model.h"

#include <QFileInfo>
#include <algorithm>

namespace pilvo {

namespace {

std::optional<int> indexOfKey(const std::vector<DockEntry>& entries, const QString& key) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&key](const DockEntry& entry) { return entry.key() == key; });
    return found == entries.end() ? std::nullopt : std::optional(static_cast<int>(found - entries.begin()));
}

/// The first frame whose middle lies right of `x`.
std::optional<int> firstRightOf(const DockLayout::Frames& frames, double x) {
    const auto found =
        std::find_if(frames.begin(), frames.end(), [x](const Rect& frame) { return frame.midX() > x; });
    return found == frames.end() ? std::nullopt : std::optional(static_cast<int>(found - frames.begin()));
}

/// The item under `point`; null over a window entry or empty space.
const DockItem* itemAt(const std::vector<DockEntry>& entries, const DockLayout::Frames& frames, Point point) {
    // The shorter list bounds the walk, so a frame without an entry is not looked up.
    for (std::size_t i = 0; i < frames.size() && i < entries.size(); ++i) {
        if (frames[i].contains(point)) {
            return entries[i].item();
        }
    }
    return nullptr;
}

/// A folder "*.app" with Contents/Info.plist.
bool isApplicationBundle(const QUrl& url) {
    const QString path = url.toLocalFile();
    // The suffix test ignores case, and the plist test turns away a plain folder that merely ends
    // in ".app".
    return QFileInfo(path).suffix().toLower() == QStringLiteral("app") &&
           QFileInfo(path + QStringLiteral("/Contents/Info.plist")).isFile();
}

} // namespace

// The result points into `items`, so it lasts only as long as that vector stays unchanged.
const DockItem* DockDragSession::itemWithID(const std::vector<DockItem>& items, const QString& id) {
    const auto found =
        std::find_if(items.begin(), items.end(), [&id](const DockItem& item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

bool DockDragSession::canDrag(const DockEntry& entry) {
    const DockItem* item = entry.item();
    return item != nullptr && item->kind != DockItem::Kind::trash && item->url != DockModel::finderURL;
}

bool DockDragSession::begin(const std::vector<DockEntry>& entries, int index, DockLayout::Frames resting) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return false;
    }
    const DockEntry& entry = entries[static_cast<std::size_t>(index)];
    if (!canDrag(entry)) {
        return false;
    }
    // Cleared only after the checks, so a refused start leaves the session as it was.
    clear();
    // `end` later looks this key up among the model's items as an id.
    activeID_ = entry.key();
    if (entry.isApplication()) {
        reorderSlot_ = index;
        reorderSlots_ = std::move(resting);
    }
    return true;
}

void DockDragSession::updateInternal(Point point, const DockLayout::Frames& frames, int slotEnd) {
    if (reorderSlot_ && !reorderSlots_.empty()) {
        int slot = *reorderSlot_;
        // The last slot an application can step right to: a `slotEnd` of 5 with 7 saved frames
        // gives 4.
        const int last = std::min(slotEnd, static_cast<int>(reorderSlots_.size())) - 1;
        const auto mid = [this](int i) { return reorderSlots_[static_cast<std::size_t>(i)].midX(); };
        // Loops because a fast pointer can pass several slots between two calls. With middles at
        // 50, 110 and 170 and slot 0, x = 112 stays put (it must exceed 113), while x = 175 goes
        // straight to slot 2. Going back to slot 1 then needs x below 107.
        while (slot < last && point.x > mid(slot + 1) + slotHysteresis) {
            ++slot;
        }
        // Finder keeps the first place.
        while (slot >= 2 && slot - 1 < static_cast<int>(reorderSlots_.size()) &&
               point.x < mid(slot - 1) - slotHysteresis) {
            --slot;
        }
        reorderSlot_ = slot;
        return;
    }
    // Right of the last middle this is the last frame; without frames, max(-1, 0) gives 0.
    dropIndex_ = firstRightOf(frames, point.x).value_or(std::max(static_cast<int>(frames.size()) - 1, 0));
}

DockDragSession::Operation DockDragSession::externalOperation(const std::vector<DockEntry>& entries,
                                                              const DockLayout::Frames& frames, Point point,
                                                              const std::vector<QUrl>& urls, bool optionHeld,
                                                              bool sourceAllowsMove) {
    if (urls.empty()) {
        return Operation::none;
    }
    const DockItem* target = itemAt(entries, frames, point);
    if (target != nullptr && target->kind == DockItem::Kind::folder && !optionHeld && sourceAllowsMove) {
        return Operation::move;
    }
    return Operation::copy;
}

// The slot and saved frames refer to the old entries by position, so both go. `activeID_` stays,
// and further moves set the drop index instead.
void DockDragSession::membershipChanged() {
    reorderSlot_.reset();
    reorderSlots_.clear();
}

DockDragSession::Action DockDragSession::dropInternal(const QString& id, const std::vector<QUrl>& urls,
                                                      const std::vector<DockEntry>& entries,
                                                      const DockLayout::Frames& frames,
                                                      const std::vector<DockItem>& items, Point point,
                                                      bool optionHeld, bool sourceAllowsMove) {
    // An item that left the dock during the drag is no longer moved: its file is dropped instead.
    if (itemWithID(items, id) == nullptr) {
        return dropExternal(urls, entries, frames, point, optionHeld, sourceAllowsMove);
    }
    dropIndex_.reset();
    if (reorderSlot_ && !entries.empty()) {
        if (const std::optional<int> from = indexOfKey(entries, id)) {
            const int slot = *reorderSlot_;
            reorderSlot_.reset();
            // The index counts places with the dragged tile still in its old one, so a move to the
            // right adds one: from 1 to slot 3 gives 4, from 3 to slot 1 gives 1.
            return Move{id, *from < slot ? slot + 1 : slot};
        }
    }
    // Worked out afresh from the drop point, not read from `dropIndex_`. `items` contains `id`
    // here, so the fallback is at least 0.
    const int target = firstRightOf(frames, point.x).value_or(static_cast<int>(items.size()) - 1);
    return Move{id, target};
}

DockDragSession::Action DockDragSession::dropExternal(const std::vector<QUrl>& urls,
                                                      const std::vector<DockEntry>& entries,
                                                      const DockLayout::Frames& frames, Point point,
                                                      bool optionHeld, bool sourceAllowsMove) {
    // `all_of` is true for an empty list, so without this check an empty drop would become a Pin.
    if (urls.empty()) {
        return {};
    }
    dropIndex_.reset();
    const DockItem* target = itemAt(entries, frames, point);
    // Tested before the bundle check, so applications dropped on the Trash go to it and are not
    // pinned.
    if (target != nullptr && target->kind == DockItem::Kind::trash) {
        return Open{urls, target->id, false};
    }
    // Only a drop made up entirely of bundles is pinned over another tile; a mixed one goes to the
    // tile as a whole.
    if (std::all_of(urls.begin(), urls.end(), isApplicationBundle)) {
        return Pin{urls};
    }
    if (target != nullptr) {
        // For a folder this is the opposite of the move condition in `externalOperation`, so the
        // drop does what the pointer announced.
        return Open{urls, target->id, optionHeld || !sourceAllowsMove};
    }
    return Pin{urls};
}

DockDragSession::Action DockDragSession::end(const End& end, const std::vector<DockItem>& items,
                                             const DockLayout::Frames& frames) {
    Action action;
    const DockItem* item = activeID_ ? itemWithID(items, *activeID_) : nullptr;
    // `item` is null when no drag started here or the item has since left the model; then there is
    // nothing to remove.
    if (!end.accepted && !end.buttonPressed && !end.endedByKey && end.point && item != nullptr &&
        item->isPinned) {
        double top = topWithoutFrames;
        if (!frames.empty()) {
            top = std::max_element(frames.begin(), frames.end(), [](const Rect& a, const Rect& b) {
                      return a.maxY() < b.maxY();
                  })->maxY();
        }
        // With the tallest tile ending at 80, the release must lie above 155; without frames,
        // above 165.
        if (end.point->y > top + removalHeight) {
            action = Remove{item->id};
        }
    }
    // Comes after the decision, because the lookup above needs `activeID_`.
    clear();
    return action;
}

void DockDragSession::clear() {
    activeID_.reset();
    reorderSlot_.reset();
    reorderSlots_.clear();
    dropIndex_.reset();
}

} // namespace pilvo
