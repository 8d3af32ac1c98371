#pragma once

#include "core/geometry.h"
#include "dock/dock_entry.h"

#include <QString>
#include <optional>
#include <vector>

namespace pilvo {

/// One entry's tile as the dock view places and draws it. Tiles are kept by key across reloads,
/// so a tile keeps its place and opacity while its entry is replaced.
class DockTile {
public:
    explicit DockTile(DockEntry entry) : entry_(std::move(entry)) {}

    const DockEntry& entry() const { return entry_; }
    void setEntry(DockEntry entry) { entry_ = std::move(entry); }

    /// Where the tile is shown, in the dock view's coordinates (y up), hide offset included.
    Rect frame;
    /// 0 transparent … 1 opaque.
    double opacity = 1;

    /// The entry's title.
    const QString& accessibilityLabel() const { return entry_.title(); }

    /// "Badge: " and the item's badge; none without a badge (window entries never have one).
    std::optional<QString> accessibilityValue() const;

    /// The item's detail when it has one; else what a click on the tile does.
    QString accessibilityHelp() const;

    static inline const QString runningHelp =
        QStringLiteral("Running. Click to switch. Right-click for app and window actions.");
    static inline const QString defaultHelp =
        QStringLiteral("Click to open. Drag to arrange. Right-click for options.");

private:
    DockEntry entry_;
};

/// The row of the tile whose entry has `key`; none when no tile has it.
std::optional<int> tileIndex(const std::vector<DockTile>& tiles, const QString& key);

} // namespace pilvo
