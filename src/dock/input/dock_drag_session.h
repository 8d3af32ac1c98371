#pragma once

#include "core/geometry.h"
#include "dock/dock_entry.h"
#include "dock/dock_layout.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <variant>
#include <vector>

namespace pilvo {

/// One drag of a dock tile, from its start to its end, and the dock's answers to drags over it:
/// the reorder slot of a dragged application (stepped against the resting frames, with a
/// hysteresis), the drop index of any other internal drag, and what a drop or a drag off the dock
/// does. It decides; the view carries the decisions out on the model. Points are in the dock
/// view's coordinates (y up). Main thread only.
class DockDragSession {
public:
    /// What a drop, or the end of a drag, asks of the model.
    struct Move {
        QString id;
        int index;
    };
    struct Remove {
        QString id;
    };
    /// Hand `urls` to the item `id`, copying them into a folder when `copyFiles`.
    struct Open {
        std::vector<QUrl> urls;
        QString id;
        bool copyFiles;
    };
    /// Pin `urls` in order, each where the model puts new pins.
    struct Pin {
        std::vector<QUrl> urls;
    };
    using Action = std::variant<std::monostate, Move, Remove, Open, Pin>;

    /// What the pointer over the dock would do with an external drag.
    enum class Operation { none, copy, move };

    /// How a drag that started here ended, as the window system reports it.
    struct End {
        /// Something accepted the drop (this dock or another program).
        bool accepted = false;
        /// Where the pointer was, in the view's coordinates; none when unknown.
        std::optional<Point> point;
        /// A mouse button was still held.
        bool buttonPressed = false;
        /// A key (Escape) ended the drag.
        bool endedByKey = false;
    };

    /// The first of `items` with `id`; null when none has it.
    static const DockItem* itemWithID(const std::vector<DockItem>& items, const QString& id);

    /// Finder, the Trash and minimised windows stay where they are.
    static bool canDrag(const DockEntry& entry);

    /// Starts dragging `entries[index]`; nothing for a tile that cannot be dragged. An
    /// application gets a reorder slot, measured against `resting` (the resting frames).
    /// Returns whether a drag started.
    bool begin(const std::vector<DockEntry>& entries, int index, DockLayout::Frames resting);

    bool isActive() const { return activeID_.has_value(); }
    /// The key of the entry being dragged out of this dock.
    const std::optional<QString>& activeID() const { return activeID_; }
    const std::optional<int>& reorderSlot() const { return reorderSlot_; }
    const DockLayout::Frames& reorderSlots() const { return reorderSlots_; }
    const std::optional<int>& dropIndex() const { return dropIndex_; }

    /// An internal drag moved to `point`: steps the reorder slot, or else follows the pointer with
    /// the drop index. `slotEnd` is the separator index, or the entry count without one.
    void updateInternal(Point point, const DockLayout::Frames& frames, int slotEnd);

    /// An external drag carrying `urls` is at `point`.
    static Operation externalOperation(const std::vector<DockEntry>& entries,
                                       const DockLayout::Frames& frames, Point point,
                                       const std::vector<QUrl>& urls, bool optionHeld, bool sourceAllowsMove);

    /// The drag left the view.
    void exit() { dropIndex_.reset(); }

    /// The dock's entries changed under the drag: it goes on without a slot.
    void membershipChanged();

    /// A drag of the dock item `id` dropped at `point`. `items` are the model's items; an `id`
    /// no longer among them drops its `urls` as an external drop would.
    Action dropInternal(const QString& id, const std::vector<QUrl>& urls,
                        const std::vector<DockEntry>& entries, const DockLayout::Frames& frames,
                        const std::vector<DockItem>& items, Point point, bool optionHeld,
                        bool sourceAllowsMove);

    /// Files from elsewhere dropped at `point`; nothing without file URLs.
    Action dropExternal(const std::vector<QUrl>& urls, const std::vector<DockEntry>& entries,
                        const DockLayout::Frames& frames, Point point, bool optionHeld,
                        bool sourceAllowsMove);

    /// The drag that started here ended: removes a pinned item released high enough above the
    /// tiles over nothing, and clears the session in every case.
    Action end(const End& end, const std::vector<DockItem>& items, const DockLayout::Frames& frames);

    /// How far above the tallest tile a released item leaves the dock.
    static constexpr double removalHeight = 75;
    /// The top of the tiles of a dock without frames.
    static constexpr double topWithoutFrames = 90;
    /// How far past a neighbour slot's middle the pointer must go to take it.
    static constexpr double slotHysteresis = 3;

private:
    void clear();

    std::optional<QString> activeID_;
    std::optional<int> reorderSlot_;
    DockLayout::Frames reorderSlots_;
    std::optional<int> dropIndex_;
};

} // namespace pilvo
