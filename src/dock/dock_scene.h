#pragma once

#include "dock/dock_layout.h"
#include "platform/image.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace pilvo {

/// What one dock view draws, as plain values: the painters read nothing else, so a dock can be drawn
/// into any image without a window.
struct DockScene {
    /// One entry as the painters see it.
    struct Tile {
        /// The entry key: the item's id, or "window-" followed by the window's id. The image cache is
        /// keyed by it.
        QString key;
        /// The normalised icon; for a minimised window, its application's icon (or the generic one).
        /// A null icon draws nothing.
        ImageRef icon;
        /// A minimised window: drawn as a window card, never with a running indicator or a badge.
        bool isWindow = false;
        /// An item whose application runs: drawn with a running indicator.
        bool isRunning = false;
        /// The badge text to draw, already shortened for display; none draws no badge.
        std::optional<QString> badge;
    };

    /// The entries in display order, parallel to `frames`.
    std::vector<Tile> tiles;
    /// The current tile frames before the hide offset. Nothing is drawn when there are none.
    DockLayout::Frames frames;
    /// The index of the first entry after the applications.
    std::optional<int> separatorIndex;
    /// The key of the entry being dragged out of the dock: its reflection, indicator and badge are not
    /// drawn.
    std::optional<QString> activeDragID;
    /// Where an internal drag would drop; the marker shows only while `reorderSlot` is none.
    std::optional<int> dropIndex;
    std::optional<int> reorderSlot;
    /// 0 shown … 1 hidden: the drawing slides down by this share of the hide distance.
    double hiddenAmount = 0;
    /// The stored "magnification" preference, for the hide distance.
    double magnification = 1;
    /// Draw with the dark palette.
    bool dark = false;
    /// Device pixels per point of the target.
    double backingScale = 1;
    /// The height of the dock view in points, where y up turns into Qt's y down.
    double viewHeight = 0;
    /// The colour of the drop marker.
    QColor accentColor = QColor(10, 130, 255);
};

} // namespace pilvo
