#pragma once

#include "model/dock_item.h"
#include "model/pin.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pilvo::PinList {

/// The dock model's item id of a path: links resolved, standardised, Finder mapped to its id.
using ItemID = std::function<QString(const QString& path)>;

/// An application for a path ending in ".app" (any case), else a folder when a directory exists
/// there, else a file (also when nothing exists).
DockItem::Kind kind(const QString& path);

/// The program's own bundle, which can be neither pinned nor kept pinned: the main bundle's path
/// when it is a bundle (ends in ".app"); none when the program runs without one.
std::optional<QString> ownBundlePath(const QString& mainBundlePath);

/// `pins` without Trash pins, without pins of Finder, the Trash item or `ownBundle`, and without
/// later pins of an id already kept. Order and stored paths stay as they are.
std::vector<Pin> sanitized(const std::vector<Pin>& pins, const ItemID& itemID,
                           const std::optional<QString>& ownBundle);

/// `pins` with `pin` placed where the dock shows it at `displayedIndex` of `items` (the current
/// display list), or at the end of its group without an index. Earlier pins of its id go; the
/// applications stay before every other pin, each group in its order.
std::vector<Pin> inserted(const std::vector<Pin>& pins, const Pin& pin, std::optional<int> displayedIndex,
                          const std::vector<DockItem>& items, const ItemID& itemID);

/// Finder's and the Trash item's ids, which are never pinned.
inline const QString finderID = QStringLiteral("com.apple.finder");
inline const QString trashID = QStringLiteral("pilvo.trash");

} // namespace pilvo::PinList
