/*
 * Translates item kinds to their raw texts and back by searching one shared table, so the two
 * directions cannot disagree.
 */
#include "model/dock_item.h"

#include <array>

namespace pilvo {

namespace {

const std::array<std::pair<DockItem::Kind, QString>, 4>& kindNames() {
    // A kind without a row here gets an empty raw text and cannot be read back; adding one also
    // means raising the array's size.
    static const std::array<std::pair<DockItem::Kind, QString>, 4> names{{
        {DockItem::Kind::application, QStringLiteral("application")},
        {DockItem::Kind::folder, QStringLiteral("folder")},
        {DockItem::Kind::file, QStringLiteral("file")},
        {DockItem::Kind::trash, QStringLiteral("trash")},
    }};
    return names;
}

} // namespace

QString DockItem::rawValue(Kind kind) {
    for (const auto& [candidate, name] : kindNames()) {
        if (candidate == kind) {
            return name;
        }
    }
    return {};
}

std::optional<DockItem::Kind> DockItem::kindFromRawValue(const QString& text) {
    for (const auto& [kind, name] : kindNames()) {
        if (name == text) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace pilvo
