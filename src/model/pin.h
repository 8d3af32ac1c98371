#pragma once

#include "model/dock_item.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace pilvo {

/// One pinned item: the path as it was pinned (links not resolved), its kind and, for items
/// imported from the system Dock, the title to show.
struct Pin {
    QString path;
    DockItem::Kind kind = DockItem::Kind::file;
    std::optional<QString> title;

    friend bool operator==(const Pin&, const Pin&) = default;

    /// The stored form of a list: a JSON array of objects with "path", "kind" and, only when
    /// set, "title".
    static QByteArray encode(const std::vector<Pin>& pins);

    /// The list in `data`; none unless every element has a text "path", a "kind" that names a
    /// kind and a "title" that is a text, null or absent. Other keys are ignored.
    static std::optional<std::vector<Pin>> decode(const QByteArray& data);

    /// Where the model's user defaults keep the list.
    static inline const QString storageKey = QStringLiteral("Pilvo.pinnedItems.v1");
};

} // namespace pilvo
