#pragma once

#include "model/dock_item.h"

#include <QMimeData>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

namespace pilvo {

/// What a drag of a dock item carries: the item's id under the dock's own type, so the dock knows
/// its own drags, and the item's file URL, so other programs see an ordinary file drag.
namespace DockDragData {

inline const QString itemType = QStringLiteral("com.quorvalen.Pilvo.item");

std::unique_ptr<QMimeData> make(const DockItem& item);

/// The dragged item's id; none for a drag from elsewhere.
std::optional<QString> itemID(const QMimeData& data);

/// The local file URLs the drag carries, in order; other URLs are left out.
std::vector<QUrl> fileURLs(const QMimeData& data);

} // namespace DockDragData

} // namespace pilvo
